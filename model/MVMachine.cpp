// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVMachine.h"

#include "model/MVRecordLookup.h"
#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"

// Loads the brand of a machine on first use and translates the machine type between its number and
// its exchange name. setObject accepts the type under two keys and hands the rest to the base
// class, while toJsonObject writes both forms from the same number. A brand that was not found is
// not remembered, so the next call asks the store again.
std::shared_ptr<MVBrand> MVMachine::brand() {
  if (!brand_ && _brand_number) brand_ = mvlookup::getBrandByNumber(*_brand_number);
  return brand_;
}

std::string MVMachine::getLocaleName(const std::optional<std::string>& modelId) const {
  std::optional<std::string> typeName;
  // An absent remark stays absent instead of becoming empty text when it is passed on.
  if (_remarks) typeName = mvstring::trim(*_remarks);
  return MVRemoteUtil::localeMachineTypeName(_machineType, modelId, typeName);
}

void MVMachine::setObject(const Json& value, const std::string& key) {
  if (key == "machineType") {
    if (value.is_number() || value.is_boolean()) {
      mvmodel_detail::readInt32(value, _machineType);
    } else if (value.is_string()) {
      // A name is turned into its number, since the number is the one form kept. Values that are
      // neither number, boolean nor text leave the type as it was.
      _machineType = MVRemoteUtil::valueForAndroidMachineTypeName(value.get<std::string>());
    }
    return;
  }
  if (key == "machine_type_value") {
    mvmodel_detail::readInt32(value, _machineType);
    return;
  }
  MVStringIdModel::setObject(value, key);
}

Json MVMachine::objectForKey(const std::string& key) const {
  if (key == "machine_type_value") return Json(_machineType);
  return MVStringIdModel::objectForKey(key);
}

Json MVMachine::toJsonObject(unsigned options) const {
  Json json = MVStringIdModel::toJsonObject(options);
  json["machine_type_value"] = _machineType;
  // Overwrites the entry the base class wrote for this field, replacing the number by the name.
  json["machineType"] = MVRemoteUtil::androidMachineTypeName(_machineType);
  return json;
}

MV_MODEL_FIELDS(MVMachine, "tb_machine", MV_FIELD(_machineType), MV_FIELD(_brand_number), MV_FIELD(_serialnumber),
                MV_FIELD(_remarks), MV_FIELD(_deleted), MV_FIELD_ACCESSORS(_brand, brand, setBrand))
