// SPDX-License-Identifier: GPL-3.0-or-later
// A tag of a video catalogue category: the code sent to the catalogue service
// and its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVCategoryTag : public MVModel {
 public:
  int32_t _tag = 0;
  std::optional<std::string> _name;

  MV_MODEL(MVCategoryTag, MVModel)
};
