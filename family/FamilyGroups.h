// SPDX-License-Identifier: GPL-3.0-or-later
// The signed-in user's family groups as the family service lists them, kept
// in the message store's shared list (MVIMDataManager::groups) for every
// screen that names a group.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "family/MVIMDataManager.h"

namespace familygroups {

// `listed`: whether the service answered; `groups`: its list (absent when it
// listed none), already kept in the shared list. Called on the main thread.
using Done = std::function<void(bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& groups)>;

// Asks the family service for the current user's groups; an answer replaces
// the shared list, a failure leaves it as it is.
void refresh(Done done = nullptr);

// The group of `groups` whose messaging group is `imToken` (the last such),
// or none.
std::shared_ptr<MVFamilyGroupInfo> withImToken(const std::shared_ptr<MVIMDataManager::GroupList>& groups,
                                               const std::optional<std::string>& imToken);
// Whether `groups` holds the group of family id `familyId`.
bool holds(const std::shared_ptr<MVIMDataManager::GroupList>& groups, int64_t familyId);
// Takes `group` out of `groups`: that record and any other of its family id.
void drop(const std::shared_ptr<MVIMDataManager::GroupList>& groups, const std::shared_ptr<MVFamilyGroupInfo>& group);

}  // namespace familygroups
