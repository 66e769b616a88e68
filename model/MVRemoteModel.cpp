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

MV_MODEL_FIELDS(MVRemoteModel, "tb_controller_model", MV_FIELD(_name), MV_FIELD(_enName), MV_FIELD(_twName),
                MV_FIELD(_machineType), MV_FIELD(_style), MV_FIELD(_backgroundImg_path), MV_FIELD(_default_show),
                MV_FIELD(_modelType), MV_FIELD(_model_layout), MV_FIELD(_isMultiModel), MV_FIELD(_deleted))
