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

}  // namespace

std::optional<int> machineTypeOfName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (size_t type = 1; type < ir::kIrDbTypeShortNames.size(); ++type) {
    std::string_view names = ir::kIrDbTypeShortNames[type];
    while (!names.empty()) {
      const size_t comma = names.find(',');
      if (names.substr(0, comma) == name) return static_cast<int>(type);
      if (comma == std::string_view::npos) break;
      names.remove_prefix(comma + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> firstRemoteId(const ir::IrDbTables& tables, int machineType) {
  for (const uint32_t kind : {0u, 1u, 7u}) {
    const ir::IrDbCollection* collection = ir::irDbCollection(tables, static_cast<int>(kind), machineType);
    if (!collection) continue;
    for (size_t index = 0; index < collection->groups.size(); ++index) {
      const ir::IrDbGroup& group = collection->groups[index];
      ir::RemoteIdParts parts;
      parts.kind = kind;
      parts.machineType = static_cast<uint32_t>(machineType);
      if (kind == 7) {
        if (group.brandIndex >= tables.brands.size()) continue;
        parts.group = tables.brands[group.brandIndex].brandId;
        parts.position = group.countOrSubId;
      } else {
        if (group.members.empty()) continue;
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
    const auto id = firstRemoteId(ir::irDbTables(), *type);
    if (!id) {
      result.error = "the built-in code database has no remote of this type";
      continue;
    }
    auto remote = MVLocalIrDb::getIrDb()->downloadReomte(*id, std::nullopt, store->curLang());
    if (!remote) {
      result.error = "remote " + *id + " could not be read from the built-in code database";
      continue;
    }
    if (*type == kAirConditioner) remote->_model_id = kAirTemplateWithDisplay;
    store->saveCompletedRemote(remote);
    if (!store->getRemote(remote->_id)) {
      result.error = "remote " + *id + " could not be stored";
      continue;
    }
    result.remote = remote;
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
