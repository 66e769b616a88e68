// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/FamilyGroups.h"

#include <algorithm>

#include <utility>
#include <vector>

#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"

namespace familygroups {

void refresh(Done done) {
  const uint64_t ticket = MVIMDataManager::sharedManager()->groupsReadTicket();
  MVFamilyClient::sharedClient().loadGroupForUser(
      MVFamilyIdentity::current().userId,
      [ticket, done = std::move(done)](int32_t code,
                                       const std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>>& groups) {
        if (code != MVFamilyClient::kSuccess) {
          if (done) done(false, nullptr);
          return;
        }
        std::shared_ptr<MVIMDataManager::GroupList> list;
        if (groups) list = std::make_shared<MVIMDataManager::GroupList>(*groups);
        auto store = MVIMDataManager::sharedManager();
        // An answer older than what the list holds now (a later read's, or a
        // change made here since this read was sent) is not kept: the caller
        // acts on the list as it now stands.
        if (!store->setGroupsAsRead(list, ticket)) list = store->groups();
        if (done) done(true, list);
      });
}

void drop(const std::shared_ptr<MVIMDataManager::GroupList>& groups, const std::shared_ptr<MVFamilyGroupInfo>& group) {
  if (!groups || !group) return;
  auto erase = [&](MVIMDataManager::GroupList& list) {
    std::erase_if(list, [&](const auto& g) { return g == group || (g && g->_id == group->_id); });
  };
  auto store = MVIMDataManager::sharedManager();
  // The shared list: changed as the newest state of the groups.
  if (groups == store->groups()) store->editGroups(erase);
  else erase(*groups);
}

std::shared_ptr<MVFamilyGroupInfo> withImToken(const std::shared_ptr<MVIMDataManager::GroupList>& groups,
                                               const std::optional<std::string>& imToken) {
  std::shared_ptr<MVFamilyGroupInfo> found;
  if (!groups) return found;
  for (const auto& g : *groups)
    if (g && g->_im_token == imToken) found = g;
  return found;
}

bool holds(const std::shared_ptr<MVIMDataManager::GroupList>& groups, int64_t familyId) {
  return groups && std::any_of(groups->begin(), groups->end(), [familyId](const auto& g) { return g && g->_id == familyId; });
}

}  // namespace familygroups
