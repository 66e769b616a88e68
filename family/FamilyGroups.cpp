// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/FamilyGroups.h"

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

}  // namespace familygroups
