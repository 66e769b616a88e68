// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/remote-seed/RemoteSeed.h"

#include <sstream>
#include <string_view>

#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/RemoteIdParts.h"
#include "store/MVDataManager.h"

namespace remoteseed {

namespace {

constexpr int kAirConditioner = 2;
// Key type that decides which air conditioner remote is seeded; a remote without it is taken only
// when no candidate has it.
constexpr int kAirTimerKey = 876;

}  // namespace

// The index in the short-name table is the machine type, and one entry may hold several names
// parted by commas. The search starts at 1, so type 0 is never returned. The match is exact and
// case-sensitive. An empty name is turned away first because it would equal an empty piece between
// two commas.
std::optional<int> machineTypeOfName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (size_t type = 1; type < ir::kIrDbTypeShortNames.size(); ++type) {
    std::string_view names = ir::kIrDbTypeShortNames[type];
    while (!names.empty()) {
      const size_t comma = names.find(',');
      // For an entry "a,b", find gives 1, "a" is compared, and removing 2 characters leaves "b".
      // There find gives npos, so substr takes the whole rest and the last name is still compared
      // before the loop breaks.
      if (names.substr(0, comma) == name) return static_cast<int>(type);
      if (comma == std::string_view::npos) break;
      names.remove_prefix(comma + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> firstRemoteId(const ir::IrDbTables& tables, int machineType) {
  // The order of kinds is the order of preference: a later kind is tried only when the earlier
  // ones have no collection for the type or no usable group.
  for (const uint32_t kind : {0u, 1u, 7u}) {
    const ir::IrDbCollection* collection = ir::irDbCollection(tables, static_cast<int>(kind), machineType);
    if (!collection) continue;
    for (size_t index = 0; index < collection->groups.size(); ++index) {
      const ir::IrDbGroup& group = collection->groups[index];
      ir::RemoteIdParts parts;
      parts.kind = kind;
      parts.machineType = static_cast<uint32_t>(machineType);
      if (kind == 7) {
        // The brand index comes from the table data, so it is checked before it is used as a
        // subscript. Kind 7 ids carry the brand's own id as their group, not the group's place in
        // the collection.
        if (group.brandIndex >= tables.brands.size()) continue;
        parts.group = tables.brands[group.brandIndex].brandId;
        parts.position = group.countOrSubId;
      } else {
        if (group.members.empty()) continue;
        // Skipped groups still count: if group 0 is empty and group 1 is usable, the id says 1.
        parts.group = static_cast<uint32_t>(index);
        parts.brandIndex = group.brandIndex;
        // An air conditioner's position is one of its group's protocols.
        if (machineType == kAirConditioner) {
          if (group.members.front() == 0) continue;
          parts.position = group.members.front();
        }
      }
      return ir::formatRemoteId(parts);
    }
  }
  return std::nullopt;
}

// Protocol 0 entries are left out, so members 0, 12, 40 give two ids, for 12 and then 40. The
// result is empty when there is no collection or no group has a nonzero protocol.
std::vector<std::string> airRemoteIds(const ir::IrDbTables& tables) {
  std::vector<std::string> ids;
  const ir::IrDbCollection* collection = ir::irDbCollection(tables, 0, kAirConditioner);
  if (!collection) return ids;
  for (size_t index = 0; index < collection->groups.size(); ++index) {
    const ir::IrDbGroup& group = collection->groups[index];
    for (const uint16_t protocol : group.members) {
      if (protocol == 0) continue;
      ir::RemoteIdParts parts;
      parts.kind = 0;
      parts.machineType = kAirConditioner;
      parts.group = static_cast<uint32_t>(index);
      parts.brandIndex = group.brandIndex;
      parts.position = protocol;
      ids.push_back(ir::formatRemoteId(parts));
    }
    // Groups that gave no id are passed over; the first that gave one ends the search, so ids of
    // different groups are never mixed.
    if (!ids.empty()) break;
  }
  return ids;
}

namespace {

bool hasKeyOfType(const std::shared_ptr<MVRemote>& remote, int keyType) {
  const auto keys = remote->keys();
  if (!keys) return false;
  for (const auto& key : *keys)
    if (key && key->_keyType == keyType) return true;
  return false;
}

// The remote to seed for a machine type: the first of the type; for the air
// conditioner the first protocol of its group that has the timer key, so that
// the panel and the timer can both be tried (else the group's first).
std::shared_ptr<MVRemote> seedRemote(int machineType, std::string* error) {
  // Looked up before anything is read: it settles whether the type has a remote at all, and it is
  // the fallback when no air candidate has the timer key.
  const auto id = firstRemoteId(ir::irDbTables(), machineType);
  if (!id) {
    *error = "the built-in code database has no remote of this type";
    return nullptr;
  }
  const int lang = MVDataManager::sharedManager()->curLang();
  if (machineType == kAirConditioner) {
    for (const std::string& candidate : airRemoteIds(ir::irDbTables())) {
      auto remote = MVLocalIrDb::getIrDb()->downloadReomte(candidate, std::nullopt, lang);
      if (remote && hasKeyOfType(remote, kAirTimerKey)) return remote;
    }
  }
  auto remote = MVLocalIrDb::getIrDb()->downloadReomte(*id, std::nullopt, lang);
  if (!remote) *error = "remote " + *id + " could not be read from the built-in code database";
  return remote;
}

}  // namespace

// Gives one result per name, in the order asked and with repeats kept. A failure is noted in its
// own result and the loop goes on; a null remote is what marks it.
std::vector<SeedResult> seedRemotes(const std::vector<std::string>& names) {
  std::vector<SeedResult> results;
  auto store = MVDataManager::sharedManager();
  for (const std::string& name : names) {
    SeedResult& result = results.emplace_back();
    result.name = name;
    const auto type = machineTypeOfName(name);
    if (!type) {
      result.error = "unknown machine type";
      continue;
    }
    auto remote = seedRemote(*type, &result.error);
    if (!remote) continue;
    // Set before saving, so that the stored remote carries this template.
    if (*type == kAirConditioner) remote->_model_id = kAirTemplateWithDisplay;
    // Stored as a remote the user found and added is: the pickers that list
    // the user's own remotes (the socket's thermostat, the accessory's
    // "Add") take it as any other.
    remote->_ctr_source_type = 1;
    // Reading the remote back by its id confirms that the store really holds it; a failed save
    // skips that lookup.
    if (!store->saveCompletedRemote(remote) || !store->getRemote(remote->_id)) {
      result.error = "remote " + remote->_id.value_or("") + " could not be stored";
      continue;
    }
    result.remote = remote;
    // Linking is optional: with no current scene, or when the link fails, the remote still counts
    // as stored and sceneName stays empty.
    if (auto scene = store->curScene()) {
      if (store->addRemoteToScene(remote, scene)) result.sceneName = scene->_name.value_or("");
    }
  }
  return results;
}

std::string describe(const SeedResult& result) {
  std::ostringstream line;
  line << result.name << ": ";
  if (!result.remote) {
    line << "nothing stored (" << result.error << ")";
    return line.str();
  }
  const auto keys = result.remote->keys();
  line << "stored remote " << result.remote->_id.value_or("") << " \"" << result.remote->localeName() << "\", "
       << (keys ? keys->size() : 0) << " keys, template " << result.remote->_model_id.value_or("");
  if (result.sceneName.empty())
    line << ", in no scene";
  else
    line << ", in scene \"" << result.sceneName << "\"";
  return line.str();
}

}  // namespace remoteseed
