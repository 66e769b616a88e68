// SPDX-License-Identifier: GPL-3.0-or-later
// One member of a family group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVFamilyMemberInfo : public MVModel {
 public:
  int64_t _member_id = 0;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _im_token;  // the member's messaging account
  std::optional<std::string> _name;
  int64_t _family_id = 0;
  std::optional<std::string> _family_alias;
  std::optional<Date> _add_time;
  std::optional<std::string> _groupId;  // the messaging group id

  // "add_time" as "yyyy-MM-dd HH:mm:ss" text is read as local time; any other
  // value, or text that does not parse, leaves no date.
  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(MVFamilyMemberInfo, MVModel)
};
