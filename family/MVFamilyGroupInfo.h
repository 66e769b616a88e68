// SPDX-License-Identifier: GPL-3.0-or-later
// A family group: its family id ("id"), its messaging group (im_token) and,
// when the service or the messaging layer gives them, its members.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/MVFamilyMemberInfo.h"
#include "model/MVModel.h"

class MVFamilyGroupInfo : public MVLongIdModel {
 public:
  std::optional<std::string> _foundation_id;
  std::optional<std::string> _name;
  std::optional<std::string> _portrait_url;
  std::optional<std::string> _im_token;  // the messaging group id
  int32_t _type = 0;
  int64_t _host_id = 0;
  std::optional<std::string> _declare;
  std::optional<std::string> _owner;
  uint64_t _createTime = 0;
  std::optional<std::vector<std::shared_ptr<MVFamilyMemberInfo>>> _members;

  // "members": an array of objects gives the members, JSON null an empty
  // list; a group object without the key keeps no list.
  void setObject(const Json& value, const std::string& key) override;

  // A new group the current user founds: "家人群聊", hosted by the user's
  // family user id and owned by the user's messaging account, type 1.
  static std::shared_ptr<MVFamilyGroupInfo> create();

  // The member of id `memberId` (the last such), or none; none for id 0.
  std::shared_ptr<MVFamilyMemberInfo> member(int64_t memberId) const;

  MV_MODEL(MVFamilyGroupInfo, MVLongIdModel)
};
