// SPDX-License-Identifier: GPL-3.0-or-later
// Stores one remote of each named machine type from the built-in code
// database, so the remote screens can be tried before remotes can be added
// through the application: the first remote of the type, or for "air" the
// first protocol remote of the air-conditioner group that has the timer key
// (else its first), with the layout template that has a display. Each is saved with its keys and codes and linked to the
// current scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "irengine/IrDbTables.h"
#include "model/MVRemote.h"

namespace remoteseed {

// The layout template with a display given to the seeded air conditioner.
inline constexpr const char* kAirTemplateWithDisplay = "c5c0c5cbeb034a29834c43d70737f9b3";

// The machine type of a short name ("tv", "air", "stb", "dvd", "pjt", "box",
// ... as the built-in database names them), or nothing.
std::optional<int> machineTypeOfName(const std::string& name);

// The id of the first remote of a machine type in `tables` (collections of
// kinds 0, 1 and 7 in that order), or nothing. For air conditioners the
// position is a protocol of the group.
std::optional<std::string> firstRemoteId(const ir::IrDbTables& tables, int machineType);

// The ids of the protocol remotes of the first air-conditioner group of
// `tables`, in the group's order.
std::vector<std::string> airRemoteIds(const ir::IrDbTables& tables);

struct SeedResult {
  std::string name;                  // as asked
  std::shared_ptr<MVRemote> remote;  // stored; null on failure
  std::string sceneName;             // the scene it was linked to ("" when none)
  std::string error;                 // why nothing was stored
};

// Stores one remote per name in the store (MVDataManager::sharedManager())
// from the built-in tables in use.
std::vector<SeedResult> seedRemotes(const std::vector<std::string>& names);

// One line about a result.
std::string describe(const SeedResult& result);

}  // namespace remoteseed
