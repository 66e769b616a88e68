// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVRemoteModel.h"

#include <vector>

#include "model/MVRecordLookup.h"
#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"

std::string MVRemoteModel::localeName() const {
  const std::string typeName = MVRemoteUtil::localeMachineTypeName(_machineType, _id, std::nullopt);
  std::vector<std::optional<std::string>> candidates;
  if (_machineType == -1) candidates.emplace_back(platform::localized("Other Layout"));
  const std::optional<std::string> n(typeName);
  switch (mvlookup::curLang()) {
    case 1:
      candidates.insert(candidates.end(), {_twName, _name, n, _enName});
      break;
    case 0:
      candidates.insert(candidates.end(), {_name, _twName, n, _enName});
      break;
    default:
      candidates.insert(candidates.end(), {_enName, n, _name, _twName});
      break;
  }
  for (const auto& c : candidates) {
    if (c && !c->empty()) return *c;
  }
  return typeName;
}
