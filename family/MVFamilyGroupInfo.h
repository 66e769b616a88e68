// SPDX-License-Identifier: GPL-3.0-or-later
// A family group of the messaging service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVFamilyGroupInfo : public MVLongIdModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _im_token;
  std::optional<std::string> _declare;
  std::optional<std::string> _owner;
  int64_t _host_id = 0;
  uint64_t _createTime = 0;
  int32_t _type = 0;

  MV_MODEL(MVFamilyGroupInfo, MVLongIdModel)
};
