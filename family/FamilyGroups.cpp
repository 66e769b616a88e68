// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/FamilyGroups.h"

#include <algorithm>

#include <utility>
#include <vector>

#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"

namespace familygroups {

void refresh(Done done) {
  MVFamilyClient::sharedClient().loadGroupForUser(
      MVFamilyIdentity::current().userId,
      [done = std::move(done)](int32_t code,
                               const std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>>& groups) {
        if (code != MVFamilyClient::kSuccess) {
          if (done) done(false, nullptr);
          return;
        }
        std::shared_ptr<MVIMDataManager::GroupList> list;
        if (groups) list = std::make_shared<MVIMDataManager::GroupList>(*groups);
        MVIMDataManager::sharedManager()->setGroups(list);
        if (done) done(true, list);
      });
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

void drop(const std::shared_ptr<MVIMDataManager::GroupList>& groups, const std::shared_ptr<MVFamilyGroupInfo>& group) {
  if (!groups || !group) return;
  std::erase_if(*groups, [&](const auto& g) { return g == group || (g && g->_id == group->_id); });
}

}  // namespace familygroups
