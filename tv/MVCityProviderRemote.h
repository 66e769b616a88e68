// SPDX-License-Identifier: GPL-3.0-or-later
// A remote that the programme-guide server recommends for a city's provider;
// the id is the remote's id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVCityProviderRemote : public MVStringIdModel {
 public:
  std::optional<std::string> _name;
  bool _valid = false;
  int32_t _times = 0;

  MV_MODEL(MVCityProviderRemote, MVStringIdModel)
};
