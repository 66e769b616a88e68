// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVRemote.h"

#include "model/BrandKindName.h"
#include "model/KeyNames.h"
#include "model/MVRecordLookup.h"
#include "model/MVRemoteUtil.h"

// Fills a remote's author, machine and keys on demand and answers questions that need them. Each
// getter returns the held value or asks mvlookup by the stored id and keeps what it finds; a
// lookup that finds no author or keys is tried again on the next call. The shown name is built
// from the machine, while the ownership check works on the id fields alone and may rewrite one of
// them.
std::shared_ptr<MVUser> MVRemote::author() {
  if (!author_ && _author_id) author_ = mvlookup::getUserByID(*_author_id);
  return author_;
}

std::shared_ptr<MVMachine> MVRemote::machine() {
  if (machine_) return machine_;
  if (_machine_id) machine_ = mvlookup::getMachineByMachineID(*_machine_id);
  // The new machine is kept like a loaded one, so later calls return the same object and do not
  // ask the store again. A fan template gives it type 3, an unknown template 0.
  if (!machine_) {
    auto made = std::make_shared<MVMachine>();
    made->_id = _machine_id;
    made->_machineType = MVRemoteUtil::getMachineTypeByModelId(_model_id);
    machine_ = std::move(made);
  }
  return machine_;
}

// The list is returned by value but its keys are shared: editing a key changes the remote's key,
// while adding to the list has no effect without setKeys.
MVRemote::Keys MVRemote::keys() {
  if (!keys_ && _id) keys_ = mvlookup::getKeysByCtrlID(*_id);
  return keys_;
}

mvkeynames::RemoteKeyNames mvkeynames::RemoteKeyNames::of(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return {};
  const MVRemote::Keys keys = remote->keys();
  return RemoteKeyNames(keys ? *keys : std::vector<std::shared_ptr<MVIrKey>>());
}

std::string MVRemote::localeName() {
  const std::shared_ptr<MVMachine> m = machine();
  const std::string serial = m->_serialnumber.value_or(std::string());
  return mvnames::brandKindName(m->brand(), m->getLocaleName(_model_id)) + " " + serial;
}

bool MVRemote::belongToCurrentUser() {
  std::optional<std::string> uid;
  if (auto user = mvlookup::curUser(); user && user->hasValidUserId()) uid = user->_id;

  // The mender decides when set; the author counts only without one. The member pointer and the
  // column name are chosen together so that a claim changes the same field in memory and in the
  // store.
  std::optional<std::string> MVRemote::*owner = nullptr;
  const char* column = nullptr;
  if (_mender_id && !_mender_id->empty()) {
    owner = &MVRemote::_mender_id;
    column = "mender_id";
  } else if (_author_id && !_author_id->empty()) {
    owner = &MVRemote::_author_id;
    column = "author_id";
  } else {
    return false;
  }
  const std::string& ownerId = *(this->*owner);
  if (uid && MVRemoteUtil::equalsIgnoringCase(*uid, ownerId)) return true;
  if (MVRemoteUtil::equalsIgnoringCase(ownerId, MVRemoteUtil::kAnonymousUserId)) {
    if (uid) {
      // ownerId refers to this very string, so it must not be compared after this assignment.
      this->*owner = *uid;
      if (!mvlookup::updateRemote(_id.value_or(std::string()), column, *uid)) {
        // Silence is right: the owner claimed in memory is claimed again at the
        // next check while the stored one is anonymous.
      }
    }
    return true;
  }
  return false;
}

// The field list below includes the category, so it is removed after the base class has written
// the record.
Json MVRemote::toJsonObject(unsigned options) const {
  Json json = MVStringIdModel::toJsonObject(options);
  json.erase("category");
  return json;
}

Json MVRemote::toDictionary() const {
  Json dict = MVStringIdModel::toDictionary();
  dict.erase("category");
  return dict;
}

MV_MODEL_FIELDS(MVRemote, "tb_controller", MV_FIELD(_name), MV_FIELD(_style), MV_FIELD(_displayImg_path),
                MV_FIELD(_backgroundImg_path), MV_FIELD(_displayText), MV_FIELD(_note), MV_FIELD(_lastUseTime),
                MV_FIELD(_usedTimes), MV_FIELD(_createTime), MV_FIELD(_lastUpdateTime), MV_FIELD(_default_show),
                MV_FIELD(_model_id), MV_FIELD(_machine_id), MV_FIELD(_author_id), MV_FIELD(_mender_id),
                MV_FIELD(_ctr_source_type), MV_FIELD(_praise_times), MV_FIELD(_criticize_times), MV_FIELD(_rate),
                MV_FIELD(_diyResolution), MV_FIELD(_deleted), MV_FIELD(_uploaded), MV_FIELD(_pinyin),
                MV_FIELD(_app_version), MV_FIELD(_langue), MV_FIELD(_uei), MV_FIELD(_category), MV_FIELD(_visibility),
                MV_FIELD(_source), MV_FIELD_ACCESSORS(_author, author, setAuthor),
                MV_FIELD_ACCESSORS(_machine, machine, setMachine), MV_FIELD_ACCESSORS(_keys, keys, setKeys))
