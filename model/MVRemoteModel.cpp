// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVRemoteModel.h"

#include <vector>

#include "model/MVRecordLookup.h"
#include "model/MVRemoteUtil.h"
#include "platform/Strings.h"

// Picks the template's shown name by collecting candidates in order of preference and returning
// the first that is not empty. The content language sets the order, while the string table
// translates each candidate into the interface language. The type name is always among the
// candidates, so a template without stored names still gets a name.
std::string MVRemoteModel::localeName() const {
  const std::string typeName = MVRemoteUtil::localeMachineTypeName(_machineType, _id, std::nullopt);
  std::vector<std::optional<std::string>> candidates;
  // Pushed before the language's candidates, so it wins over the stored names.
  if (_machineType == -1) candidates.emplace_back(platform::localized("Other Layout"));
  const std::optional<std::string> n(typeName);
  // A stored name is the string table's key of the template's name in the
  // interface language (one the table lacks reads as stored).
  const auto named = [](const std::optional<std::string>& stored) {
    return stored && !stored->empty() ? std::optional<std::string>(platform::localized(*stored)) : stored;
  };
  switch (mvlookup::curLang()) {
    case 1:
      // The other Chinese script comes before the type name, and English comes last. The default
      // order puts the type name right after English, ahead of both Chinese names.
      candidates.insert(candidates.end(), {named(_twName), named(_name), n, named(_enName)});
      break;
    case 0:
      candidates.insert(candidates.end(), {named(_name), named(_twName), n, named(_enName)});
      break;
    default:
      candidates.insert(candidates.end(), {named(_enName), n, named(_name), named(_twName)});
      break;
  }
  for (const auto& c : candidates) {
    if (c && !c->empty()) return *c;
  }
  return typeName;
}

MV_MODEL_FIELDS(MVRemoteModel, "tb_controller_model", MV_FIELD(_name), MV_FIELD(_enName), MV_FIELD(_twName),
                MV_FIELD(_machineType), MV_FIELD(_style), MV_FIELD(_backgroundImg_path), MV_FIELD(_default_show),
                MV_FIELD(_modelType), MV_FIELD(_model_layout), MV_FIELD(_isMultiModel), MV_FIELD(_deleted))
