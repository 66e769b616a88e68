// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyMemberInfo.h"

#include "net/MVNetUtil.h"

// Reads a group member from JSON, parsing the date text itself and leaving other keys to the base
// class.
void MVFamilyMemberInfo::setObject(const Json& value, const std::string& key) {
  if (key == "add_time") {
    // Assigned in either case, so a non-string value clears an earlier date.
    _add_time = value.is_string() ? MVNetUtil::parseDateString(value.get<std::string>()) : std::nullopt;
    return;
  }
  MVModel::setObject(value, key);
}

MV_MODEL_FIELDS(MVFamilyMemberInfo, std::nullopt, MV_FIELD(_member_id), MV_FIELD(_portrait_url), MV_FIELD(_im_token),
                MV_FIELD(_name), MV_FIELD(_family_id), MV_FIELD(_family_alias), MV_FIELD(_add_time),
                MV_FIELD(_groupId))
