// SPDX-License-Identifier: GPL-3.0-or-later
// The central store: remotes, keys, codes and layouts; brands, machines, key
// images and match keys.
#include <algorithm>

#include "model/MVRemoteUtil.h"
#include "net/MVNetUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "store/MVSQLiteTableInfo.h"

namespace {

// Maps a remote and what hangs from it (keys, codes, positions, author, machine, brand) onto
// SQLite rows and back. Single saves go through replaceRecord; larger changes group them in
// inTransaction, where a step returning false makes the whole change fail. These grouped calls
// nest, as refreshRemote calls saveCompletedRemote, which calls saveMachine, so an inner one has
// to share the outcome of the outer. Work outside the database waits in afterCommit, and memory
// changed ahead of a write is put back through onRollback. Without a database handle, lists come
// back empty and single lookups come back null.
Json text(const std::optional<std::string>& value) { return Json(value.value_or(std::string())); }

bool empty(const std::optional<std::string>& value) { return !value || value->empty(); }

// ICU-free case folding is enough for the sort keys (Latin after transliteration).
std::string foldCase(const std::string& s) { return MVRemoteUtil::asciiLowercase(s); }

}  // namespace

// ---------------------------------------------------------------- single saves

bool MVDataManager::saveRemote(const Ptr<MVRemote>& remote) {
  if (!remote) return false;
  // Filled only when empty, so saving a remote again keeps its first creation time.
  if (empty(remote->_createTime)) remote->_createTime = getCurDateString();
  return replaceRecord(db(), remote, MVRemote::modelClass());
}

bool MVDataManager::saveKey(const Ptr<MVIrKey>& key) {
  if (!key) return false;
  return replaceRecord(db(), key, MVIrKey::modelClass());
}

bool MVDataManager::saveInfrared(const Ptr<MVInfrared>& infrared) {
  if (!infrared) return false;
  // An id is made only for a code that has none; a code saved a second time keeps the id it was
  // given here.
  if (empty(infrared->_id)) infrared->_id = newStringID();
  return replaceRecord(db(), infrared, MVInfrared::modelClass());
}

bool MVDataManager::saveKeyPosition(const Ptr<MVKeyPosition>& position) {
  if (!position) return false;
  if (empty(position->_id)) position->_id = newStringID();
  return replaceRecord(db(), position, MVKeyPosition::modelClass());
}

bool MVDataManager::saveKeyModelPosition(const Ptr<MVModelPosition>& position) {
  if (!position) return false;
  // Overwrites whatever resolution the object carried, because getModelPositionByKeyType and
  // getModelPositions look only for rows of the current screen factor.
  position->_resolution = getScreenFactor();
  return replaceRecord(db(), position, MVModelPosition::modelClass());
}

bool MVDataManager::saveRemoteAuthor(const Ptr<MVUser>& author) {
  if (!author) return false;
  return replaceRecord(db(), author, MVUser::modelClass(), "INSERT OR IGNORE");
}

bool MVDataManager::saveCompletedRemote(const Ptr<MVRemote>& remote) {
  if (!remote) return false;
  return inTransaction(db(), [this, &remote](MVSQLiteDatabase&) {
    // All rows or none: the first row that fails ends the work, and the
    // transaction is rolled back.
    if (!saveRemote(remote)) return false;
    for (const auto& key : remote->keys().value_or(List<MVIrKey>{})) {
      if (!key) continue;
      if (!saveKey(key)) return false;
      for (const auto& position : key->positions().value_or(List<MVKeyPosition>{})) {
        // A null position fails the save and with it the whole transaction, unlike a null key,
        // which the loop skips.
        if (!saveKeyPosition(position)) return false;
      }
      for (const auto& code : key->infrareds().value_or(List<MVInfrared>{})) {
        if (!saveInfrared(code)) return false;
      }
    }
    // An author already stored is kept (INSERT OR IGNORE writes nothing then).
    if (auto author = remote->author(); author && !saveRemoteAuthor(author)) return false;
    // saveMachine refuses null, so a remote whose machine() gives nothing is not stored at all:
    // its keys and codes are rolled back too.
    return saveMachine(remote->machine());
  });
}

bool MVDataManager::saveRemoteInScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene) {
  if (!remote || !scene) return false;
  return inTransaction(db(), [&](MVSQLiteDatabase&) {
    // The remote's rows come before its link, and a link that fails takes the freshly saved rows
    // back with it. A remote already linked to the scene counts as success.
    return saveCompletedRemote(remote) && addRemoteToScene(remote, scene);
  });
}

// ---------------------------------------------------------------- reading

MVDataManager::Ptr<MVRemote> MVDataManager::getRemote(const std::optional<std::string>& remoteId) {
  if (empty(remoteId)) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_controller WHERE id=?", {Json(*remoteId)});
  return row ? MVRemote::objectWithSQLiteRow(*row) : nullptr;
}

MVDataManager::List<MVRemote> MVDataManager::getAllRemotes() {
  auto handle = db();
  if (!handle) return {};
  return MVRemote::objectsWithSQLiteRowArray(handle->fetchAll("SELECT * FROM tb_controller ORDER BY lastUseTime DESC"));
}

MVDataManager::List<MVRemote> MVDataManager::getDownloadRemotes() {
  auto handle = db();
  if (!handle) return {};
  // The IN test asks only whether some scene links the remote, so one linked to two scenes still
  // comes back once, and one linked to none is left out.
  return MVRemote::objectsWithSQLiteRowArray(handle->fetchAll(
      "SELECT * FROM tb_controller WHERE ctr_source_type >= 1 AND id IN (SELECT controller_id FROM "
      "tb_scene_controller)"));
}

MVDataManager::List<MVIrKey> MVDataManager::getKeysByCtrlID(const std::string& remoteId) {
  auto handle = db();
  if (!handle) return {};
  return MVIrKey::objectsWithSQLiteRowArray(
      handle->fetchAll("SELECT * FROM tb_key WHERE controller_id =?", {Json(remoteId)}));
}

MVDataManager::List<MVInfrared> MVDataManager::getKeyInfraredsByKeyID(const std::string& keyId) {
  auto handle = db();
  if (!handle) return {};
  // The code with the lowest priority number comes first; callers that take the front of the list
  // depend on this order.
  return MVInfrared::objectsWithSQLiteRowArray(
      handle->fetchAll("SELECT * FROM tb_infrared WHERE key_id =? ORDER BY priority ASC", {Json(keyId)}));
}

MVDataManager::Ptr<MVKeyPosition> MVDataManager::getKeyPositionByKeyID(const std::string& keyId) {
  if (keyId.empty()) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  // Only the row for screen 0 and orientation value 0 counts. Rows with other values stay
  // invisible here, and therefore to isEmptyLayout as well.
  auto row = handle->fetchOne("SELECT * FROM tb_key_position WHERE screenNum=0 AND verOrHoz=0 AND key_id =?",
                              {Json(keyId)});
  return row ? MVKeyPosition::objectWithSQLiteRow(*row) : nullptr;
}

MVDataManager::Ptr<MVModelPosition> MVDataManager::getModelPositionByKeyType(
    int32_t keyType, const std::optional<std::string>& modelId) {
  auto handle = db();
  if (!handle) return nullptr;
  // The model id passes through getRemoteModelPositionUsedModelId first, so the rows searched may
  // belong to another id than the one given. getModelPositions maps it the same way, which keeps
  // both lookups on the same layout.
  auto row = handle->fetchOne("SELECT * FROM tb_model_position WHERE resolution=? AND keyType =? AND model_id=?",
                              {Json(getScreenFactor()), Json(keyType),
                               Json(MVRemoteUtil::getRemoteModelPositionUsedModelId(modelId))});
  return row ? MVModelPosition::objectWithSQLiteRow(*row) : nullptr;
}

MVDataManager::List<MVModelPosition> MVDataManager::getModelPositions(const std::optional<std::string>& modelId) {
  auto handle = db();
  if (!handle) return {};
  return MVModelPosition::objectsWithSQLiteRowArray(
      handle->fetchAll("SELECT * FROM tb_model_position WHERE resolution=? AND model_id=?",
                       {Json(getScreenFactor()), Json(MVRemoteUtil::getRemoteModelPositionUsedModelId(modelId))}));
}

MVDataManager::Ptr<MVRemoteModel> MVDataManager::getRemoteModel(const std::optional<std::string>& modelId) {
  auto handle = db();
  if (!handle) return nullptr;
  // A missing model id is searched for as an empty string rather than refused.
  auto row = handle->fetchOne("SELECT * FROM tb_controller_model WHERE id=?", {text(modelId)});
  return row ? MVRemoteModel::objectWithSQLiteRow(*row) : nullptr;
}

std::optional<MVDataManager::List<MVRemoteModel>> MVDataManager::getRemoteTemplate(int32_t type) {
  auto handle = db();
  if (!handle) return std::nullopt;
  auto rows = handle->fetchAll("SELECT * FROM tb_controller_model WHERE modelType != -1 AND machineType=?",
                               {Json(type)});
  // No matching template and no database both give nullopt, so a caller cannot tell the two apart.
  if (rows.empty()) return std::nullopt;
  return MVRemoteModel::objectsWithSQLiteRowArray(rows);
}

bool MVDataManager::isEmptyLayout(const std::optional<std::string>& remoteId) {
  // Looks for a position key by key, one query each, and stops at the first one found. A remote
  // without keys, or an unknown id, counts as having an empty layout.
  for (const auto& key : getKeysByCtrlID(remoteId.value_or(std::string()))) {
    if (key && key->_id && getKeyPositionByKeyID(*key->_id)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- changing

bool MVDataManager::updateRemoteAttribute(const std::optional<std::string>& remoteId,
                                          const std::optional<std::string>& column, const std::optional<Json>& value) {
  // Only an absent value is refused here; a Json null is a value and passes this test.
  if (!remoteId || !column || !value) return false;
  auto handle = db();
  if (!handle) return false;
  auto info = handle->getTableInfo("tb_controller");
  // A column name cannot be bound with a question mark, so it becomes part of the SQL text below.
  // It must name an existing column of tb_controller first, and unquote strips its quoting before
  // the backticks are added.
  if (!info || !info->hasColumn(*column)) return false;
  const std::string name = MVSQLiteDatabase::unquote(*column);
  return inTransaction(handle, [&](MVSQLiteDatabase&) {
    return handle->execute("UPDATE tb_controller SET `" + name + "`=? WHERE id=?", {*value, Json(*remoteId)});
  });
}

bool MVDataManager::updateRemote(const std::string& remoteId, const std::string& column, const std::string& value) {
  return updateRemoteAttribute(remoteId, column, Json(value));
}

// Gives the remote, its keys, positions, codes and machine new ids, stores them as a new remote
// and removes the old one. The ids change in the caller's own objects, not in a clone, which is
// why each old value is kept until the outcome is known.
bool MVDataManager::refreshRemote(const Ptr<MVRemote>& remote) {
  if (!remote) return false;
  const std::optional<std::string> oldId = remote->_id;
  const std::string newId = newStringID();
  // What the copy changes in memory, to put back when it cannot be stored.
  struct KeyIds {
    Ptr<MVIrKey> key;
    std::optional<std::string> id, controllerId;
    std::optional<List<MVKeyPosition>> positions;
    std::optional<List<MVInfrared>> codes;
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> positionIds, codeIds;
  };
  std::vector<KeyIds> before;
  // Positions and codes are read in while the old ids still find them.
  auto keys = remote->keys().value_or(List<MVIrKey>{});
  for (const auto& key : keys) {
    if (!key) continue;
    auto positions = key->positions();
    auto codes = key->infrareds();
    KeyIds kept{key, key->_id, key->_controller_id, positions, codes, {}, {}};
    // One new key id is shared by the key and all its positions and codes. It is made before the
    // loops, while the key itself still has its old id.
    const std::string keyId = MVNetUtil::newStringId();
    for (const auto& position : positions.value_or(List<MVKeyPosition>{})) {
      // One pair is recorded for each element, in list order; restore() matches them up again by
      // index.
      kept.positionIds.emplace_back(position->_id, position->_key_id);
      position->_id = newStringID();
      position->_key_id = keyId;
    }
    for (const auto& code : codes.value_or(List<MVInfrared>{})) {
      kept.codeIds.emplace_back(code->_id, code->_key_id);
      code->_id = newStringID();
      code->_key_id = keyId;
    }
    before.push_back(std::move(kept));
    // The lists are set on the key before its id changes, so saveCompletedRemote stores these same
    // objects under the new ids.
    key->setPositions(positions);
    key->setInfrareds(codes);
    key->_id = keyId;
    key->_controller_id = newId;
  }
  remote->setKeys(keys);
  auto machine = remote->machine();
  // The results of this call and the next are not used here. Both are made before the machine's id
  // and the remote's _machine_id and _mender_id change below.
  remote->author();
  machine->brand();
  const auto oldMachineId = machine->_id;
  // The order of these fields must match the std::tie in restore(). A field that this method
  // starts to change has to be added in both places, or a failed copy leaves it altered in memory.
  const auto oldRemote = std::make_tuple(remote->_machine_id, remote->_mender_id, remote->_visibility,
                                         remote->_uploaded, remote->_ctr_source_type, remote->_lastUpdateTime);
  machine->_id = newStringID();
  remote->_machine_id = machine->_id;
  auto user = curUser();
  // The copy belongs to the signed-in user when that user has a valid id, and to the anonymous id
  // otherwise.
  remote->_mender_id = (user && user->hasValidUserId()) ? user->_id : std::string(MVRemoteUtil::kAnonymousUserId);
  remote->_visibility = 0;
  remote->_uploaded = false;
  // The same source type that updateDIYRemote writes. Being at least 1, it also lets
  // getDownloadRemotes find the copy once a scene links it.
  remote->_ctr_source_type = 2;
  remote->_lastUpdateTime = getCurDateString();
  remote->_id = newId;
  // The guide's configurations of the remote, then its place on the list
  // of untested remotes, move with it: last, so that nothing is left to move
  // back when an earlier step fails, and moved back when the remotes'
  // transaction does not commit. A list that cannot be written fails the
  // copy (lastWriteFault() says why).
  const bool stored = inTransaction(db(), [&](MVSQLiteDatabase&) {
    // The order matters: the copy is stored under the new id, the scene links move to it, and only
    // then do the old rows go. removeRemote reads the old keys from the database, so the new ids
    // in memory do not disturb it. It refuses an empty id, so a remote that had none fails here.
    if (!(saveCompletedRemote(remote) && replaceScenesRemoteID(oldId, newId) && removeRemote(oldId))) return false;
    if (!updateEpgRemote(oldId, newId)) return false;
    // Registered only after the move has succeeded, so a rollback undoes just the moves that took
    // place.
    onRollback([this, oldId, newId] {
      if (!updateEpgRemote(newId, oldId)) {
        // Silence is right: an undo after a failed write that is said already.
      }
    });
    if (!moveNotAudioRemote(oldId, newId)) return false;
    onRollback([this, oldId, newId] {
      if (!moveNotAudioRemote(newId, oldId)) {
        // Silence is right: an undo after a failed write that is said already.
      }
    });
    return true;
  });
  // The remote on screen stays the one that is stored: its ids are put back
  // when the copy is not stored (now, or when a caller's transaction rolls
  // back).
  auto restore = [before, machine, oldMachineId, oldRemote, remote, oldId]() mutable {
    for (auto& kept : before) {
      for (size_t i = 0; i < kept.positionIds.size(); ++i) {
        // The positions optional is read only when an id was recorded for it, which means it held
        // a list. The index is valid as long as nobody has reordered or shortened that list since.
        const auto& position = (*kept.positions)[i];
        std::tie(position->_id, position->_key_id) = kept.positionIds[i];
      }
      for (size_t i = 0; i < kept.codeIds.size(); ++i) {
        const auto& code = (*kept.codes)[i];
        std::tie(code->_id, code->_key_id) = kept.codeIds[i];
      }
      kept.key->_id = kept.id;
      kept.key->_controller_id = kept.controllerId;
    }
    machine->_id = oldMachineId;
    std::tie(remote->_machine_id, remote->_mender_id, remote->_visibility, remote->_uploaded,
             remote->_ctr_source_type, remote->_lastUpdateTime) = oldRemote;
    remote->_id = oldId;
  };
  // A failure here is undone at once. After a success the same undo is handed to onRollback, since
  // an enclosing transaction may still fail.
  if (!stored) {
    restore();
    return false;
  }
  onRollback(restore);
  return true;
}

void MVDataManager::updateDIYRemote(const Ptr<MVRemote>& remote) {
  if (!remote || empty(remote->_id)) return;
  auto keys = remote->keys().value_or(List<MVIrKey>{});
  // Every key's codes are in memory before the first deletion.
  for (const auto& key : keys) {
    // Sets each key's codes to what infrareds() returns, so that the insert loop below still has
    // them once their rows are deleted.
    if (key) key->setInfrareds(key->infrareds());
  }
  const bool stored = inTransaction(db(), [&](MVSQLiteDatabase& handle) {
    for (const auto& key : keys) {
      // Codes go before keys and are found through the key ids held in memory. Keys are then
      // deleted by remote id, so a key the remote no longer holds loses its row even though
      // nothing below writes it again.
      if (key && !handle.execute("DELETE FROM tb_infrared WHERE key_id =?", {text(key->_id)})) return false;
    }
    if (!handle.execute("DELETE FROM tb_key WHERE controller_id =?", {Json(*remote->_id)})) return false;
    for (const auto& key : keys) {
      if (!key) continue;
      if (!saveKey(key)) return false;
      for (const auto& code : key->infrareds().value_or(List<MVInfrared>{})) {
        if (!saveInfrared(code)) return false;
      }
    }
    return updateRemoteAttribute(remote->_id, std::string("ctr_source_type"), Json(2));
  });
  // The object in memory changes only after the transaction has succeeded; a failed update leaves
  // these fields as they were.
  if (stored) {
    remote->_ctr_source_type = 2;
    remote->_visibility = 1;
  }
}

bool MVDataManager::removeRemote(const std::optional<std::string>& remoteId) {
  if (empty(remoteId)) return false;
  auto handle = db();
  if (!handle || handle->isClosed()) return false;
  // The key ids are collected first, because positions and codes are reached only through key_id.
  // Once the rows of tb_key are gone, nothing would lead to them any more.
  const auto keys = getKeysByCtrlID(*remoteId);
  const bool done = inTransaction(handle, [&](MVSQLiteDatabase& h) {
    for (const auto& key : keys) {
      if (!h.execute("DELETE FROM tb_key_position WHERE key_id =?", {text(key->_id)})) return false;
      if (!h.execute("DELETE FROM tb_infrared WHERE key_id =?", {text(key->_id)})) return false;
    }
    return h.execute("DELETE FROM tb_key WHERE controller_id =?", {Json(*remoteId)}) &&
           h.execute("DELETE FROM tb_controller WHERE id =?", {Json(*remoteId)});
  });
  if (!done) return false;
  // The remote's id is itself the name of a user default. Removing that waits for the commit,
  // since a rollback restores rows but not settings.
  afterCommit([id = *remoteId] {
    auto& defaults = platform::UserDefaults::standard();
    if (defaults.objectForKey(id)) {
      if (!defaults.removeObjectForKey(id)) {
        // Silence is right: the removed remote's own setting names no remote any
        // more, and the window's notice says the data folder.
      }
    }
  });
  return true;
}

MVDataManager::List<MVRemote> MVDataManager::heldRemotes() const {
  List<MVRemote> held;
  // Items of other kinds, such as set-top boxes, fail the cast and are passed over. Repeats are
  // recognised by pointer, so two separate objects with the same id are both kept, and both get
  // updated by the callers.
  auto add = [&held](const RemoteItem& item) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(item);
    if (remote && std::find(held.begin(), held.end(), remote) == held.end()) held.push_back(std::move(remote));
  };
  add(curRemote_);
  // Reads the member directly: remoteList() would load the list from the database just to look
  // through it.
  if (remoteList_) {
    for (const auto& item : *remoteList_) add(item);
  }
  return held;
}

bool MVDataManager::removeLayout(const std::optional<std::string>& remoteId) {
  const auto keys = getKeysByCtrlID(remoteId.value_or(std::string()));
  const bool removed = inTransaction(db(), [&](MVSQLiteDatabase& h) {
    for (const auto& key : keys) {
      if (!h.execute("DELETE FROM tb_key_position WHERE key_id=?", {text(key->_id)})) return false;
    }
    return true;
  });
  // The rows are gone, but remotes in memory may still hold the old positions. They are cleared
  // after the commit, on every held object with this id, so that a rollback leaves memory and
  // database in agreement.
  if (removed && !empty(remoteId)) {
    afterCommit([this, id = *remoteId] {
      for (const auto& remote : heldRemotes()) {
        if (remote->_id != id) continue;
        for (const auto& key : remote->heldKeys().value_or(List<MVIrKey>{})) {
          if (key) key->setPositions(std::nullopt);
        }
      }
    });
  }
  return removed;
}

bool MVDataManager::removeModelLayout(const std::optional<std::string>& modelId) {
  auto handle = db();
  if (!handle) return false;
  // Only the layout for the current screen factor is deleted; rows stored for other resolutions
  // remain.
  return handle->execute("DELETE FROM tb_model_position WHERE model_id =? AND resolution=?",
                         {text(modelId), Json(getScreenFactor())});
}

bool MVDataManager::removeMacroKey(const std::optional<std::string>& keyId) {
  const bool removed = inTransaction(db(), [&](MVSQLiteDatabase& h) {
    // Both deletions run even when the first one fails; the transaction succeeds only if both did.
    const bool codes = h.execute("DELETE FROM tb_infrared WHERE key_id =?", {text(keyId)});
    const bool key = h.execute("DELETE FROM tb_key WHERE id =?", {text(keyId)});
    return codes && key;
  });
  if (removed && !empty(keyId)) {
    afterCommit([this, id = *keyId] {
      for (const auto& remote : heldRemotes()) {
        if (!remote->heldKeys()) continue;
        // Works on a copy of the key list and sets it back only when something was erased. A
        // remote that did not hold the key is left untouched.
        auto keys = *remote->heldKeys();
        if (std::erase_if(keys, [&id](const auto& key) { return key && key->_id == id; }) == 0) continue;
        remote->setKeys(std::move(keys));
      }
    });
  }
  return removed;
}

// ---------------------------------------------------------------- brands

MVDataManager::List<MVBrand> MVDataManager::getBrandList(int32_t type) {
  return getBrandListForTags(MVRemoteUtil::getMachineTag(type));
}

MVDataManager::List<MVBrand> MVDataManager::getBrandListForTags(const std::string& tags) {
  auto handle = db();
  if (!handle) return {};
  std::string sql;
  // An empty string, "all" and "other" mean no filter, so every brand is listed.
  if (tags.empty() || tags == "all" || tags == "other") {
    sql = "SELECT * FROM tb_brand";
  } else {
    // Commas are put around remarks so that only whole tags match: for the tag tv, the remarks
    // "tv,box" become ",tv,box," and match, while "tvbox" does not. This first condition admits
    // brands marked "all" whatever the tag. It also keeps the WHERE clause from being empty when
    // the given tags are only blanks and commas.
    std::vector<std::string> conditions{"',' || remarks || ',' LIKE '%,all,%'"};
    for (const auto& part : mvstring::removeEmptyEntries(mvstring::split(tags, ","))) {
      const std::string tag = mvstring::trim(part);
      if (tag.empty()) continue;
      // LIKE wildcards are escaped first and the SQL string afterwards, since the tag is first a
      // pattern and then part of a quoted literal. The ESCAPE clause below names the backslash for
      // the pattern.
      const std::string escaped = MVSQLiteDatabase::escape(MVSQLiteDatabase::escapeLike(tag));
      conditions.push_back("',' || remarks || ',' LIKE '%," + escaped + ",%' ESCAPE '\\'");
    }
    sql = "SELECT * FROM tb_brand WHERE " + mvstring::join(" OR ", conditions);
  }
  auto brands = MVBrand::objectsWithSQLiteRowArray(handle->fetchAll(sql));
  for (const auto& brand : brands) {
    // Gaps are filled in the returned objects only, not in the table. The pinyin has to come
    // first, because a missing English name falls back to it.
    if (empty(brand->_pinyin)) brand->_pinyin = mvstring::toPinyin(brand->getLocaleName(0).value_or(std::string()));
    if (empty(brand->_brand_en)) brand->_brand_en = brand->_pinyin;
  }
  const bool chinese = curLang_ == 0 || curLang_ == 1;
  // Each sort key is computed once per brand instead of in every comparison. The stable sort keeps
  // brands with equal keys in the order in which the query returned them.
  std::vector<std::pair<std::string, Ptr<MVBrand>>> keyed;
  keyed.reserve(brands.size());
  for (const auto& brand : brands) {
    keyed.emplace_back(foldCase((chinese ? brand->_pinyin : brand->_brand_en).value_or(std::string())), brand);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  List<MVBrand> sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
  return sorted;
}

MVDataManager::Ptr<MVBrand> MVDataManager::getBrandByNumber(const std::string& brandNumber) {
  if (brandNumber.empty()) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_brand WHERE brand_number=?", {Json(brandNumber)});
  return row ? MVBrand::objectWithSQLiteRow(*row) : nullptr;
}

MVDataManager::Ptr<MVBrand> MVDataManager::getBrandByCityName(const std::optional<std::string>& name) {
  const std::string subject = MVSQLiteDatabase::escape(mvstring::trim(name.value_or(std::string())));
  if (subject.empty()) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  // The match runs backwards from the usual: the given name is the text and the stored name the
  // pattern, so a stored "ABC" is found for "ABCDE", but not the other way round. Blank stored
  // names are excluded because their pattern would be a bare "%", which matches everything.
  auto row = handle->fetchOne("SELECT * FROM tb_brand WHERE length(trim(brand_cn)) > 0 AND '" + subject +
                              "' LIKE trim(brand_cn) || '%'");
  return row ? MVBrand::objectWithSQLiteRow(*row) : nullptr;
}

bool MVDataManager::saveBrand(const Ptr<MVBrand>& brand, int32_t type) {
  if (!brand) return false;
  auto stored = getBrandByNumber(brand->_brand_number.value_or(std::string()));
  // When mergeBrand reports nothing to write, the stored row stands, and that counts as success.
  if (!brand->mergeBrand(stored, type)) return true;
  auto handle = db();
  if (!handle) return false;
  // Exactly one row must have been written; any other count is reported as a failure.
  return handle->insertManyWithoutId(std::vector<std::shared_ptr<MVModel>>{brand}, "REPLACE",
                                     MVBrand::modelClass()) == 1;
}

bool MVDataManager::saveMachine(const Ptr<MVMachine>& machine) {
  if (!machine) return false;
  // The machine and its brand, both or neither.
  return inTransaction(db(), [&](MVSQLiteDatabase&) {
    if (!replaceRecord(db(), machine, MVMachine::modelClass())) return false;
    auto brand = machine->brand();
    if (brand && !saveBrand(brand, machine->_machineType)) return false;
    // The brand is read back after the save, so the machine holds what the table now contains and
    // not the object that was passed in. When no row has the number, the machine keeps the brand
    // it had.
    if (auto stored = getBrandByNumber(machine->_brand_number.value_or(std::string()))) machine->setBrand(stored);
    return true;
  });
}

MVDataManager::Ptr<MVMachine> MVDataManager::getMachineByMachineID(const std::string& machineId) {
  if (machineId.empty()) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_machine WHERE id =?", {Json(machineId)});
  return row ? MVMachine::objectWithSQLiteRow(*row) : nullptr;
}

std::optional<std::string> MVDataManager::getMachineIDByControllerID(const std::optional<std::string>& remoteId) {
  if (empty(remoteId)) return std::nullopt;
  auto handle = db();
  if (!handle) return std::nullopt;
  return handle->getString("SELECT machine_id FROM tb_controller WHERE id =?", {Json(*remoteId)});
}

std::string MVDataManager::getKeyImage(int32_t keyType) {
  std::string name;
  if (auto handle = db()) {
    name = handle->getString("SELECT imgname FROM tb_key_image WHERE keyid=" + std::to_string(keyType))
               .value_or(std::string());
  }
  // Names for key types -97 to -91 are returned as stored; the others get the "white/" folder, so
  // -98 and -90 are both prefixed. A type without a row gives an empty name inside that range and
  // a bare "white/" outside it.
  if (keyType >= -97 && keyType <= -91) return name;
  return "white/" + name;
}

MVDataManager::Ptr<MVKeyInfo> MVDataManager::getKeyInfo(int32_t keyType) {
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_key_image WHERE keyid=?", {Json(keyType)});
  return row ? MVKeyInfo::objectWithSQLiteRow(*row) : nullptr;
}

MVDataManager::List<MVMatchKey> MVDataManager::getMatchKey(int32_t type) {
  auto handle = db();
  if (!handle) return {};
  // The caller gets the keys in ascending seq, the order kept in the table.
  return MVMatchKey::objectsWithSQLiteRowArray(
      handle->fetchAll("SELECT * FROM tb_match_key WHERE appliance_type=? ORDER BY seq ASC", {Json(type)}));
}
