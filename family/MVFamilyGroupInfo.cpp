// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyGroupInfo.h"

#include "family/MVFamilyIdentity.h"

// Fills a family group from JSON, founds one from the current user's ids and finds members by id;
// null "members" is caught before the base class sees it.
void MVFamilyGroupInfo::setObject(const Json& value, const std::string& key) {
  if (key == "members" && value.is_null()) {
    _members.emplace();
    return;
  }
  MVLongIdModel::setObject(value, key);
}

std::shared_ptr<MVFamilyGroupInfo> MVFamilyGroupInfo::create() {
  const MVFamilyIdentity me = MVFamilyIdentity::current();
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_name = "家人群聊";
  group->_declare = "Morvek超级遥控";
  // With neither a logged-in user nor a store, the host stays 0 and the owner absent.
  group->_host_id = me.userId;
  group->_owner = me.imToken;
  group->_type = 1;
  return group;
}

std::shared_ptr<MVFamilyMemberInfo> MVFamilyGroupInfo::member(int64_t memberId) const {
  std::shared_ptr<MVFamilyMemberInfo> found;
  if (!_members || memberId == 0) return found;
  // Runs to the end: with ids 5, 7, 5 the third entry wins.
  for (const auto& m : *_members)
    if (m && m->_member_id == memberId) found = m;
  return found;
}

MV_MODEL_FIELDS(MVFamilyGroupInfo, std::nullopt, MV_FIELD(_foundation_id), MV_FIELD(_name), MV_FIELD(_portrait_url),
                MV_FIELD(_im_token), MV_FIELD(_type), MV_FIELD(_host_id), MV_FIELD(_declare), MV_FIELD(_owner),
                MV_FIELD(_createTime), MV_FIELD(_members))
