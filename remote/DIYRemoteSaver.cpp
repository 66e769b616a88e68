// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/DIYRemoteSaver.h"

#include <algorithm>

#include "app/SharedHelpers.h"
#include "model/MVMachine.h"
#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"
#include "store/MVDataManager.h"

namespace remote {

namespace {

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

bool sameId(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && MVRemoteUtil::equalsIgnoringCase(*a, *b);
}

// Each key's codes (and, when `withPositions`, its positions) in memory:
// they load by key id, which a deletion or a new id would leave empty.
void readIntoMemory(const DIYRemoteSaver::KeyList& keys, bool withPositions) {
  for (const auto& key : keys) {
    if (!key) continue;
    key->setInfrareds(key->infrareds());
    if (withPositions) key->setPositions(key->positions());
  }
}

// The copy's own keys: each key with its codes and positions as new records
// under new ids, linked to the copy `remoteId`. The keys the screens show
// keep theirs: until the copy is stored, they are the stored remote's.
DIYRemoteSaver::KeyList copiedKeys(const DIYRemoteSaver::KeyList& keys, const std::string& remoteId) {
  DIYRemoteSaver::KeyList copies;
  for (const auto& key : keys) {
    if (!key) continue;
    auto copy = std::make_shared<MVIrKey>(*key);
    const std::string keyId = app::newCompactUuid();
    copy->_id = keyId;
    copy->_controller_id = remoteId;
    if (const auto codes = key->infrareds()) {
      std::vector<std::shared_ptr<MVInfrared>> copied;
      for (const auto& code : *codes) {
        if (!code) continue;
        auto c = code->copy();
        c->_id = app::newCompactUuid();
        c->_key_id = keyId;
        copied.push_back(std::move(c));
      }
      copy->setInfrareds(std::move(copied));
    }
    if (const auto positions = key->positions()) {
      std::vector<std::shared_ptr<MVKeyPosition>> copied;
      for (const auto& position : *positions) {
        if (!position) continue;
        auto p = std::make_shared<MVKeyPosition>(*position);
        p->_id = app::newCompactUuid();
        p->_key_id = keyId;
        copied.push_back(std::move(p));
      }
      copy->setPositions(std::move(copied));
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

// The copy takes the original's place in a list of remotes.
template <class Item>
void replaceInList(std::vector<std::shared_ptr<Item>>& list, const std::optional<std::string>& oldId,
                   const std::shared_ptr<MVRemote>& copy) {
  for (auto& item : list) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(item);
    if (remote && sameId(remote->_id, oldId)) item = copy;
  }
}

}  // namespace

std::shared_ptr<MVRemote> DIYRemoteSaver::editedRemote() const {
  if (isNewRemote) return nullptr;
  auto store = MVDataManager::sharedManager();
  return store ? std::dynamic_pointer_cast<MVRemote>(store->curRemote()) : nullptr;
}

int32_t DIYRemoteSaver::templateMachineType() const { return model ? model->_machineType : machineType; }

bool DIYRemoteSaver::checkModification() const {
  if (saveFailed_ || isNewRemote || remoteKeyChanged) return true;
  auto current = editedRemote();
  if (!current) return true;
  auto machine = current->machine();
  const std::optional<std::string> templateId = model ? model->_id : std::nullopt;
  const bool sameType = machine && machine->_machineType == templateMachineType();
  const bool sameTemplate = !current->_model_id || sameId(current->_model_id, templateId);
  const bool sameModelName = machine && machine->_serialnumber && *machine->_serialnumber == modelName;
  const bool sameNote = current->_note && *current->_note == remoteRemarks;
  return !(sameType && sameTemplate && sameModelName && sameNote);
}

bool DIYRemoteSaver::saveDIYRemote() {
  saved_.reset();
  auto store = MVDataManager::sharedManager();
  if (!store) {
    saveFailed_ = true;
    return false;
  }
  const std::string now = store->getCurDateString();
  auto current = editedRemote();

  // Ids and times.
  std::optional<std::string> oldId, oldMachineId, remoteId, machineId, createTime, oldRemarks;
  if (current) {
    oldId = current->_id;
    oldMachineId = current->_machine_id;
    createTime = current->_createTime;
    oldRemarks = current->machine()->_remarks;
    if (current->belongToCurrentUser()) {
      remoteId = present(oldId) ? *oldId : app::newCompactUuid();
      machineId = current->_machine_id;
    }
  }
  if (!present(remoteId)) remoteId = app::newCompactUuid();
  if (!present(machineId)) machineId = app::newCompactUuid();
  if (!present(createTime)) createTime = now;
  const bool copying = present(oldId) && !sameId(oldId, remoteId);
  const bool inPlace = current && !copying;
  auto record = inPlace ? current : std::make_shared<MVRemote>();
  // Saved in place, the remote the screens show is changed before it is
  // stored: a save that fails gives it back what is stored.
  std::optional<MVRemote> remoteBefore;
  std::optional<MVMachine> machineBefore;
  if (inPlace) {
    remoteBefore = *current;
    if (auto machine = current->machine()) machineBefore = *machine;
  }

  readIntoMemory(diyKeys, copying);
  // A copy is made of records of its own: the original, shown on the
  // screens, changes nothing until the copy is stored and takes its place.
  const KeyList keys = copying ? copiedKeys(diyKeys, *remoteId) : diyKeys;

  // The remote.
  record->_id = remoteId;
  record->setKeys(keys);
  record->_langue = store->curLang();
  record->_note = remoteRemarks;
  record->_ctr_source_type = 2;
  record->_createTime = createTime;
  record->_lastUpdateTime = now;
  record->_lastUseTime = createTime;
  record->_model_id = model ? model->_id : std::nullopt;
  record->_uploaded = false;

  // The machine.
  auto machine = inPlace ? current->machine() : std::make_shared<MVMachine>();
  machine->_id = machineId;
  machine->setBrand(brand);
  machine->_machineType = templateMachineType();
  machine->_serialnumber = modelName;
  machine->_remarks = oldRemarks.value_or(std::string());
  machine->_brand_number = brand ? brand->_brand_number : std::nullopt;
  record->setMachine(machine);
  record->_machine_id = machineId;

  // The owner.
  auto user = store->curUser();
  const std::string owner =
      user && user->hasValidUserId() && user->_id ? *user->_id : std::string(MVRemoteUtil::kAnonymousUserId);
  if (!current) {
    record->_author_id = owner;
    record->_visibility = MVRemoteUtil::checkRemoteVisibility(record);
  } else if (copying) {
    record->_mender_id = owner;
    record->_visibility = 0;
  }

  // The keys.
  for (const auto& key : keys) {
    if (key) key->_controller_id = remoteId;
  }

  auto db = store->db();
  auto scene = store->curScene();
  const bool stored = store->runInTransaction([&] {
    bool ok = true;
    if (inPlace) {
      for (const auto& key : keys) {
        if (key) ok = ok && db->execute("DELETE FROM tb_infrared WHERE key_id =?", {Json(key->_id.value_or(""))});
      }
    }
    ok = ok && store->saveCompletedRemote(record);
    if (copying) {
      ok = ok && store->replaceScenesRemoteID(oldId, remoteId);
      ok = ok && store->removeRemote(oldId);
      // The original's machine goes with it unless another remote names it.
      ok = ok && db->execute("DELETE FROM tb_machine WHERE id =? AND id NOT IN "
                             "(SELECT machine_id FROM tb_controller WHERE machine_id IS NOT NULL)",
                             {Json(oldMachineId.value_or(""))});
      // The guide's configurations of the remote move with it, and back when
      // the remotes' transaction does not commit.
      ok = ok && store->updateEpgRemote(oldId, remoteId);
      if (ok) {
        store->onRollback([store, oldId, remoteId] {
          if (!store->updateEpgRemote(remoteId, oldId)) {
            // Silence is right: an undo after a failed write that is said already.
          }
        });
      }
    } else if (ok && scene) {
      // A new remote and its scene link are one change (shown and announced
      // once committed).
      ok = store->addRemoteToScene(record, scene);
    }
    return ok;
  });
  saveFailed_ = !stored;
  if (!stored) {
    if (remoteBefore) {
      auto machine = current->machine();
      *current = *remoteBefore;
      if (machine && machineBefore) *machine = *machineBefore;
    }
    return false;
  }

  if (copying) {
    // The copy is the remote in use where the original was.
    if (auto shown = std::dynamic_pointer_cast<MVRemote>(store->curRemote()); shown && sameId(shown->_id, oldId))
      store->setCurRemote(record);
    replaceInList(store->remoteList(), oldId, record);
    if (scene) {
      auto cached = scene->remotes();
      if (cached) {
        replaceInList(*cached, oldId, record);
        scene->setRemotes(cached);
      }
    }
  }
  // The copy took over the original's links: it is shown in its place.
  if (copying && !store->addRemoteToScene(record, scene)) {
    // Silence is right: the links moved with the copy in the transaction
    // above; only its stamp of use in the scene was not written, said on
    // standard error and in the window's notice.
  }
  saved_ = record;
  return true;
}

std::shared_ptr<MVBrand> DIYRemoteSaver::typedBrand(const std::string& text, const std::string& placeholder,
                                                    int32_t type) {
  const std::string name = mvstring::trim(text);
  if (name.empty() || name == placeholder) return nullptr;
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = app::newCompactUuid();
  brand->_brand_cn = brand->_brand_tw = brand->_brand_en = brand->_brand_ja = brand->_brand_other = name;
  brand->_pinyin = mvstring::toPinyin(name);
  brand->_remarks = MVRemoteUtil::getMachineTag(type);
  return brand;
}

int DIYRemoteSaver::keyboardOverlap(double keyboardHeight, double top, double height, double scrollHeight) {
  return static_cast<int>(keyboardHeight + (top + height + 2) - scrollHeight);
}

std::optional<int> DIYRemoteSaver::keyboardOffset(double keyboardHeight, double top, double height,
                                                  double scrollHeight) {
  const int overlap = keyboardOverlap(keyboardHeight, top, height, scrollHeight);
  if (overlap < 1) return std::nullopt;
  return overlap;
}

}  // namespace remote
