// SPDX-License-Identifier: GPL-3.0-or-later
// A place: the user's location, and the result of the one-shot location.
#pragma once

#include <optional>
#include <string>

#include "model/MVModel.h"

class MVLocationInfo : public MVIntIdModel {
 public:
  std::optional<std::string> _country;
  std::optional<std::string> _province;
  std::optional<std::string> _city;
  std::optional<std::string> _district;
  std::optional<std::string> _county;

  MV_MODEL(MVLocationInfo, MVIntIdModel)
};
