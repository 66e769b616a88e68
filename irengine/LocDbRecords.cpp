// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/LocDbRecords.h"

#include "net/MVNetUtil.h"

// Turns rows of the local database into the shared model objects, field by field. Each call makes
// a new object, so later changes to the row do not reach it. Ids come from the row, the caller or
// a newly made string id, depending on the type.
std::shared_ptr<MVBrand> LocDbBrand::toBrand() const {
  auto b = std::make_shared<MVBrand>();
  b->_id = brand_id;
  b->_brand_number = brand_number;
  b->_brand_cn = brand_cn;
  b->_brand_en = brand_en;
  b->_brand_tw = brand_tw;
  b->_pinyin = brand_pinyin;
  b->_remarks = remarks;
  return b;
}

std::shared_ptr<MVMachine> LocDbMachine::toMachine(const std::string& machineId) const {
  auto m = std::make_shared<MVMachine>();
  m->_id = machineId;
  m->_machineType = type;
  m->_brand_number = brand_number;
  m->_serialnumber = serial;
  m->_remarks = remarks;
  return m;
}

void LocDbInfrared::setType(int32_t type) {
  type_ = type;
  // Only types 1 and 2 set the remark; any other type leaves the earlier one in place.
  if (type == 1) remarks = "A";
  else if (type == 2) remarks = "B";
}

std::shared_ptr<MVInfrared> LocDbInfrared::toInfrared(const std::string& keyId, int32_t keyType) const {
  auto c = std::make_shared<MVInfrared>();
  c->_id = MVNetUtil::newStringId();
  c->_key_id = keyId;
  // The key type comes from the caller, not from the row's own type_.
  c->_keyType = keyType;
  c->_priority = priority;
  c->_functionType = functionType;
  c->_infraredValue = infraredValue;
  c->_freq = freq;
  c->_quality = quality;
  c->_remarks = remarks;
  c->_ir_mark = ir_mark;
  return c;
}

std::shared_ptr<MVIrKey> LocDbIrKey::toKey(const std::string& remoteId, const std::string& keyId) const {
  auto k = std::make_shared<MVIrKey>();
  k->_id = keyId;
  k->_controller_id = remoteId;
  k->_displayText = displayText;
  k->_protocol = protocol;
  k->_keyType = keyType;
  return k;
}

std::shared_ptr<MVRemote> LocDbRemote::toRemote() const {
  auto r = std::make_shared<MVRemote>();
  r->_id = _id;
  r->_model_id = model_id;
  r->_author_id = author_id;
  r->_langue = language;
  r->_usedTimes = usedTimes;
  r->_style = style;
  r->_ctr_source_type = ctr_source_type;
  r->_app_version = version;
  r->_visibility = visibility;
  r->_source = 2;
  // A machine is attached only when both parts are present; otherwise _machine_id is not set here.
  // The same new id goes to the machine and the remote, so the two match.
  if (brand && machine) {
    std::string machineId = MVNetUtil::newStringId();
    auto m = machine->toMachine(machineId);
    m->setBrand(brand->toBrand());
    r->_machine_id = machineId;
    r->setMachine(m);
  }
  return r;
}
