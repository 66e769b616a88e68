// SPDX-License-Identifier: GPL-3.0-or-later
// The central store: scenes, the shown remote list, the set-top boxes of the
// scenes, and the login state with its users.
#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include "model/MVRemoteUtil.h"
#include "net/MVNetUtil.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"

namespace {

// Keeps scenes, their links to remotes, the list of remotes on show and the signed-in user.
// Scenes, links and users are SQLite rows, while set-top boxes and the login state live in the
// user defaults. The current scene is the one set by changeScene or else the front of the scene
// list, so the order of last use decides where a session starts. Changes to links run in
// transactions, and their effects on the shown list and the notifications wait for the commit. The
// shown list is loaded on first use and then edited in place.
Json text(const std::optional<std::string>& value) { return Json(value.value_or(std::string())); }

bool empty(const std::optional<std::string>& value) { return !value || value->empty(); }

// A set-top box or a null on either side is never the same remote; otherwise isEqual decides, so
// two objects loaded separately can match.
bool sameRemote(const MVDataManager::RemoteItem& item, const std::shared_ptr<MVRemote>& remote) {
  auto stored = std::dynamic_pointer_cast<MVRemote>(item);
  return stored && remote && stored->isEqual(remote);
}

// The user default "wifiRemotes" as an object; anything else reads as empty.
Json storedWifiRemotes() {
  auto all = platform::UserDefaults::standard().dictionaryForKey("wifiRemotes");
  return all && all->is_object() ? *all : Json::object();
}

// The setting maps a scene id to an object that maps each box's _mac to its name. This returns a
// copy of one scene's part, so a caller that changes it must assign it back before storing.
Json sceneEntry(const Json& all, const std::string& sceneId) {
  auto it = all.find(sceneId);
  if (it == all.end() || !it->is_object()) return Json::object();
  return *it;
}


}  // namespace

// ---------------------------------------------------------------- scenes

MVDataManager::List<MVScene> MVDataManager::getSceneList() {
  List<MVScene> scenes;
  if (auto handle = db()) {
    // Most recently used first: curScene() takes the front of this list when no scene has been
    // chosen.
    scenes = MVScene::objectsWithSQLiteRowArray(handle->fetchAll("SELECT * FROM tb_scene ORDER BY lastUseTime DESC"));
  }
  // The cached list is replaced even when the database gives no handle, and is empty then.
  sceneList_ = scenes;
  return scenes;
}

void MVDataManager::reloadSceneList() { getSceneList(); }

MVDataManager::Ptr<MVScene> MVDataManager::getSceneByID(const std::optional<std::string>& sceneId) {
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_scene WHERE id =?", {text(sceneId)});
  return row ? MVScene::objectWithSQLiteRow(*row) : nullptr;
}

bool MVDataManager::saveScene(const Ptr<MVScene>& scene) {
  if (!scene) return false;
  return inTransaction(db(), [this, &scene](MVSQLiteDatabase& h) {
    return replaceRecord(h.shared_from_this(), scene, MVScene::modelClass());
  });
}

bool MVDataManager::addScene(const std::optional<std::string>& name, const std::optional<std::string>& displayText,
                             const std::optional<std::string>& image) {
  auto scene = std::make_shared<MVScene>();
  scene->_id = newStringID();
  scene->_name = name;
  scene->_displayText = displayText;
  // Not used yet: the scene in use stays the newest, so the next launch
  // opens the scene the user was in, not the one just made.
  scene->_lastUseTime = std::string();
  scene->_displayImg_path = image;
  if (!saveScene(scene)) return false;
  // The cached list lacks the new scene, so it is dropped until getSceneList reads the table
  // again.
  sceneList_.clear();
  return true;
}

bool MVDataManager::renameScene(const Ptr<MVScene>& scene) {
  if (!scene) return false;
  return inTransaction(db(), [&](MVSQLiteDatabase& h) {
    // Writes only the two texts, so the stored last use and image stay as they are, whatever the
    // object holds.
    return h.execute("UPDATE tb_scene SET name=?, displayText=? WHERE id=?",
                     {text(scene->_name), text(scene->_displayText), text(scene->_id)});
  });
}

bool MVDataManager::removeScene(const Ptr<MVScene>& scene) {
  if (!scene) return false;
  const bool done = inTransaction(db(), [this, &scene](MVSQLiteDatabase& h) {
    if (!h.execute("DELETE FROM tb_scene WHERE id =?", {text(scene->_id)})) return false;
    bool ok = true;
    // The remotes are found through the link table, so they can still be read after the scene's
    // own row is gone. A remote that no other scene links is deleted completely by
    // removeRemoteFromScene.
    for (const auto& remote : getRemotesBySceneID(scene->_id.value_or(std::string()))) {
      // The call stands before "&& ok" so that it runs for each remote even after one has failed.
      // A single failure is enough to roll back the scene's deletion too.
      ok = removeRemoteFromScene(remote, scene) && ok;
    }
    return ok;
  });
  if (done) {
    // The cached list and the current scene change only after the deletion has succeeded. With
    // curScene_ cleared, curScene() falls back to the front of the list.
    std::erase_if(sceneList_, [&scene](const Ptr<MVScene>& s) { return s && s->isEqual(scene); });
    if (curScene_ && curScene_->isEqual(scene)) curScene_.reset();
  }
  return done;
}

namespace {

// Stamps the scene's last use now, after every other scene's; the stamp, or
// nothing when it could not be written.
std::optional<std::string> markSceneUsed(MVDataManager& store, const std::string& sceneId) {
  auto handle = store.db();
  if (!handle) return std::nullopt;
  // Strictly newer than every other scene's use, even within one second, so
  // that the newest use is the one the next launch opens.
  std::string stamp = store.getCurDateString();
  // The scene itself is left out of the comparison, so using the same scene again does not push
  // its time ahead of the clock.
  auto newest = handle->getString("SELECT max(lastUseTime) FROM tb_scene WHERE id <>?", {Json(sceneId)});
  // With the clock at second 05 and another scene stamped 05, this one gets 06; if the other is
  // ahead at 20, it gets 21. When no other scene has a time the clock's value stands, and it
  // stands as well when the newest one cannot be parsed.
  if (newest && *newest >= stamp) {
    if (auto date = MVNetUtil::parseDateString(*newest)) stamp = MVNetUtil::formatDateTime(*date + std::chrono::seconds(1));
  }
  if (!handle->execute("UPDATE tb_scene SET lastUseTime =? WHERE id =?", {Json(stamp), Json(sceneId)})) return std::nullopt;
  return stamp;
}

}  // namespace

std::optional<std::string> MVDataManager::storeSceneUse(const std::string& sceneId) {
  std::optional<std::string> stamp;
  // A write of its own, checked and said like every other one.
  const bool stored = inTransaction(db(), [&](MVSQLiteDatabase&) {
    stamp = markSceneUsed(*this, sceneId);
    return stamp.has_value();
  });
  // The stamp may have been set although the transaction failed afterwards, so the outcome of the
  // transaction decides, not the stamp.
  if (!stored) return std::nullopt;
  return stamp;
}

bool MVDataManager::updateSceneLastUseTimeBySceneID(const std::optional<std::string>& sceneId) {
  return storeSceneUse(sceneId.value_or(std::string())).has_value();
}

bool MVDataManager::changeScene(const Ptr<MVScene>& scene) {
  // Set before any check: passing null clears the choice and returns false, after which curScene()
  // falls back to the scene list.
  curScene_ = scene;
  if (!scene || empty(scene->_id)) return false;
  // The scene is shown either way; its last use in memory is the stored one,
  // so a use that could not be written is not taken for the newest.
  const auto stamp = storeSceneUse(*scene->_id);
  if (stamp) scene->_lastUseTime = *stamp;
  std::vector<RemoteItem> items;
  // The list is replaced whether or not the stamp was written; the return value tells only about
  // the stamp.
  for (const auto& remote : getRemotesBySceneID(*scene->_id)) items.push_back(remote);
  remoteList_ = std::move(items);
  return stamp.has_value();
}

MVDataManager::Ptr<MVScene> MVDataManager::curScene() const {
  if (curScene_) return curScene_;
  // The front is the scene used last as of the latest getSceneList, or null when the list is
  // empty.
  return sceneList_.empty() ? nullptr : sceneList_.front();
}

MVDataManager::List<MVRemote> MVDataManager::getRemotesBySceneID(const std::string& sceneId) {
  auto handle = db();
  if (!handle) return {};
  return MVRemote::objectsWithSQLiteRowArray(handle->fetchAll(
      "SELECT * FROM tb_controller WHERE id IN (SELECT controller_id FROM tb_scene_controller WHERE scene_id =?) "
      "ORDER BY lastUseTime DESC",
      {Json(sceneId)}));
}

int32_t MVDataManager::getRemoteCountBySceneID(const std::optional<std::string>& sceneId) {
  auto handle = db();
  if (!handle) return 0;
  // Counts remotes and not links, with the same condition as getRemotesBySceneID, so a link whose
  // remote has no row is not counted.
  return handle->getInt(
      "SELECT count(*) FROM tb_controller WHERE id IN (SELECT controller_id FROM tb_scene_controller WHERE scene_id =?)",
      {text(sceneId)});
}

// ---------------------------------------------------------------- links

bool MVDataManager::isRemoteInScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene) {
  if (!remote || !scene) return false;
  auto handle = db();
  if (!handle) return false;
  return handle->getInt("SELECT count(*) FROM tb_scene_controller WHERE scene_id=? AND controller_id=?",
                        {text(scene->_id), text(remote->_id)}) >= 1;
}

namespace {

// Links the remote to the scene when it is not linked yet; false when it cannot.
bool linkRemote(MVDataManager& store, const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVScene>& scene) {
  if (!remote || !scene || empty(remote->_id) || empty(scene->_id)) return false;
  // An existing link is a success and is not written again, so its style is kept instead of going
  // back to 0.
  if (store.isRemoteInScene(remote, scene)) return true;
  auto handle = store.db();
  if (!handle) return false;
  Json link = {{"scene_id", *scene->_id}, {"controller_id", *remote->_id}, {"style", 0}};
  return handle->insert(link, "tb_scene_controller", "REPLACE");
}

void showInList(MVDataManager& store, const std::shared_ptr<MVRemote>& remote) {
  auto& list = store.remoteList();
  // remoteList() may load the list at this very moment, and the new link then already brings the
  // remote in. Without this test it would be shown twice.
  if (std::none_of(list.begin(), list.end(), [&remote](const auto& item) { return sameRemote(item, remote); })) {
    list.push_back(remote);
  }
}

}  // namespace

bool MVDataManager::addRemoteToScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene) {
  if (!remote || !scene || empty(remote->_id) || empty(scene->_id)) return false;
  // A remote added to the scene in use is a use of it; scenes filled in
  // the background (a restored backup) keep their own times.
  auto current = curScene();
  // Ids are compared without regard to case, as they are when a remote is taken out of the current
  // scene.
  const bool inUse = current && current->_id && MVRemoteUtil::equalsIgnoringCase(*current->_id, *scene->_id);
  std::optional<std::string> stamp;
  const bool stored = inTransaction(db(), [&](MVSQLiteDatabase&) {
    if (!linkRemote(*this, remote, scene)) return false;
    if (inUse) stamp = markSceneUsed(*this, *scene->_id);
    // For a scene not in use the link alone is enough. For the scene in use the stamp must be
    // written as well, or the link is rolled back with it.
    return !inUse || stamp.has_value();
  });
  if (!stored) return false;
  // Shown and announced once the link is committed (with the caller's
  // transaction, when it runs in one).
  afterCommit([this, remote, current, stamp] {
    showInList(*this, remote);
    if (current && stamp) current->_lastUseTime = *stamp;
    platform::NotificationCenter::defaultCenter().post(
        "updateRemoteList", {},
        {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(remote))}, {"remoteChanged", std::any(true)}});
  });
  return true;
}

bool MVDataManager::addWifiSocketDownloadRemote(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene) {
  // Unlike addRemoteToScene, this leaves the scene's last use alone and only makes the link. Null
  // arguments and empty ids are refused by linkRemote.
  if (!inTransaction(db(), [&](MVSQLiteDatabase&) { return linkRemote(*this, remote, scene); })) return false;
  afterCommit([this, remote] {
    showInList(*this, remote);
    auto sockets = getLocalWiFiSocketList();
    // Announces the last entry of the local socket list, or a Json null when that list is empty,
    // so a receiver has to expect two different types in "showRemote".
    std::any shown = sockets.empty() ? std::any(Json(nullptr))
                                     : std::any(std::static_pointer_cast<MVBaseRemote>(sockets.back()));
    platform::NotificationCenter::defaultCenter().post("updateRemoteList", {}, {{"showRemote", shown}});
  });
  return true;
}

bool MVDataManager::removeRemoteFromScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene) {
  if (!remote || !scene) return false;
  const bool done = inTransaction(db(), [&](MVSQLiteDatabase& h) {
    if (!h.execute("DELETE FROM tb_scene_controller WHERE controller_id =? AND scene_id=?",
                   {text(remote->_id), text(scene->_id)}))
      return false;
    // Counted after the deletion, so it covers only the other scenes. A remote linked to two
    // scenes leaves 1 and stays stored; one linked only here leaves 0 and is removed with its keys
    // and codes.
    auto left = h.fetchScalar("SELECT count(*) FROM tb_scene_controller WHERE controller_id =?", {text(remote->_id)});
    if (!left) return false;
    if (MVDatabaseExt::longLongValue(*left) != 0) return true;
    if (!removeRemote(remote->_id)) return false;
    // A box's guide configuration goes with it, in the same outcome.
    const int32_t type = remote->machine() ? remote->machine()->_machineType : 0;
    // Only machine types 5 and 10 have a configuration to remove, and its failure undoes the whole
    // removal. A remote without a machine counts as type 0 and is done at this point.
    return (type != 5 && type != 10) || removeProviderConfigByRemoteID(remote->_id);
  });
  if (!done) return false;
  // What is shown belongs to the current scene: unlinking the remote from
  // another scene leaves it there. Inside a caller's change (a scene
  // removed) it goes once that change is stored.
  afterCommit([this, remote, scene] {
    auto current = curScene();
    if (!current || !current->_id || !scene->_id || !MVRemoteUtil::equalsIgnoringCase(*current->_id, *scene->_id))
      return;
    // A list that has not been loaded needs no change: loading it later reads the links as they
    // are then.
    if (remoteList_) {
      std::erase_if(*remoteList_, [&remote](const RemoteItem& item) { return sameRemote(item, remote); });
    }
    // The scene object keeps its own list of remotes, apart from the shown one. It is edited as a
    // copy and then set back.
    auto remotes = current->remotes();
    if (remotes) {
      std::erase_if(*remotes, [&remote](const Ptr<MVRemote>& r) { return r && r->isEqual(remote); });
      current->setRemotes(remotes);
    }
  });
  return true;
}

bool MVDataManager::removeRemoteRelation(const Ptr<MVRemote>& remote) {
  if (!remote) return false;
  auto handle = db();
  if (!handle) return false;
  // Takes the remote out of all scenes but leaves its own rows in place, even when no link
  // remains; removeRemoteFromScene is the one that deletes it.
  return handle->execute("DELETE FROM tb_scene_controller WHERE controller_id=?", {text(remote->_id)});
}

bool MVDataManager::replaceScenesRemoteID(const std::optional<std::string>& oldId,
                                          const std::optional<std::string>& newId) {
  return inTransaction(db(), [&](MVSQLiteDatabase& h) {
    if (!h.execute("UPDATE tb_scene_controller SET controller_id =? WHERE controller_id =?",
                   {text(newId), text(oldId)}))
      return false;
    // A remote given a new id keeps its air conditioner's state, once the
    // change is committed.
    afterCommit([oldId, newId] { MVAirRemoteStateManager::sharedManager()->moveAirRemoteState(oldId, newId); });
    return true;
  });
}

// ---------------------------------------------------------------- shown list and set-top boxes

std::vector<MVDataManager::RemoteItem>& MVDataManager::remoteList() {
  // Loads on first use. The reference points into the optional, so it must not be kept across
  // setRemoteList(nullopt), which destroys the vector.
  if (!remoteList_) reloadRemoteList();
  return *remoteList_;
}

void MVDataManager::reloadRemoteList() {
  std::vector<RemoteItem> items;
  // Set-top boxes come before the scene's remotes. Without a current scene the result is an empty
  // list that still counts as loaded, so it is not read again on each access.
  for (const auto& box : getWifiRemoteList()) items.push_back(box);
  if (auto scene = curScene(); scene && scene->_id) {
    for (const auto& remote : getRemotesBySceneID(*scene->_id)) items.push_back(remote);
  }
  remoteList_ = std::move(items);
}

// Passing nullopt marks the list as not loaded, and the next remoteList() builds it afresh.
void MVDataManager::setRemoteList(std::optional<std::vector<RemoteItem>> list) { remoteList_ = std::move(list); }

MVDataManager::List<MVOttRemote> MVDataManager::getWifiRemoteList() {
  List<MVOttRemote> boxes;
  auto scene = curScene();
  if (!scene || !scene->_id) return boxes;
  const Json entry = sceneEntry(storedWifiRemotes(), *scene->_id);
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    auto box = std::make_shared<MVOttRemote>();
    box->_mac = it.key();
    // A stored value that is not text leaves the box without a name, but the box is still listed
    // by its _mac.
    if (it.value().is_string()) box->_name = it.value().get<std::string>();
    boxes.push_back(box);
  }
  return boxes;
}

bool MVDataManager::addWifiRemote(const Ptr<MVOttRemote>& box, const Ptr<MVScene>& scene) {
  if (!box || !scene) return false;
  // The setting is stored as one object, so it is read whole, changed for one scene and written
  // whole; the entries of other scenes pass through unchanged.
  Json all = storedWifiRemotes();
  const std::string sceneId = scene->_id.value_or(std::string());
  Json entry = sceneEntry(all, sceneId);
  // The _mac is the key, so adding a box that is already stored replaces its name instead of
  // making a second entry.
  entry[box->_mac.value_or(std::string())] = box->_name.value_or(std::string());
  all[sceneId] = entry;
  if (!storeSetting("wifiRemotes", all)) return false;
  remoteList().push_back(box);
  platform::NotificationCenter::defaultCenter().post("updateRemoteList");
  return true;
}

bool MVDataManager::removeWifiRemote(const Ptr<MVOttRemote>& box, const Ptr<MVScene>&) {
  if (!box) return false;
  auto scene = curScene();
  const std::string sceneId = scene ? scene->_id.value_or(std::string()) : std::string();
  Json all = storedWifiRemotes();
  Json entry = sceneEntry(all, sceneId);
  entry.erase(box->_mac.value_or(std::string()));
  all[sceneId] = entry;
  // The setting is written first. When that is refused, the shown list still has the box, in step
  // with what is stored.
  if (!storeSetting("wifiRemotes", all)) return false;
  if (remoteList_) {
    std::erase_if(*remoteList_, [&box](const RemoteItem& item) {
      auto other = std::dynamic_pointer_cast<MVOttRemote>(item);
      // Boxes are compared by _mac and not by pointer, because getWifiRemoteList makes new objects
      // each time it is called.
      return other && other->_mac == box->_mac;
    });
  }
  return true;
}

namespace {

template <class T>
MVDataManager::RemoteItem firstOfKind(const std::vector<MVDataManager::RemoteItem>& items) {
  for (const auto& item : items)
    if (std::dynamic_pointer_cast<T>(item)) return item;
  return nullptr;
}

}  // namespace

// After the removal, next becomes the first item left of the same kind, else the first of any
// kind, else null. With boxes A and B and remote R listed, removing A gives B, and removing B
// after that gives R. On failure next stays null.
bool MVDataManager::removeFromCurrentScene(const RemoteItem& item, RemoteItem& next) {
  next = nullptr;
  if (auto remote = std::dynamic_pointer_cast<MVRemote>(item)) {
    if (!removeRemoteFromScene(remote, curScene())) return false;
    next = firstOfKind<MVRemote>(remoteList());
  } else if (auto box = std::dynamic_pointer_cast<MVOttRemote>(item)) {
    if (!removeWifiRemote(box, curScene())) return false;
    next = firstOfKind<MVOttRemote>(remoteList());
  }
  const auto& left = remoteList();
  if (!next && !left.empty()) next = left.front();
  return true;
}

bool MVDataManager::updateWifiRemoteName(const Ptr<MVOttRemote>& box, const Ptr<MVScene>&) {
  if (!box) return false;
  auto scene = curScene();
  const std::string sceneId = scene ? scene->_id.value_or(std::string()) : std::string();
  Json all = storedWifiRemotes();
  Json entry = sceneEntry(all, sceneId);
  // Renaming is the same write as adding: the value under the box's _mac is replaced, or created
  // when it was not there.
  entry[box->_mac.value_or(std::string())] = box->_name.value_or(std::string());
  all[sceneId] = entry;
  return storeSetting("wifiRemotes", all);
}

bool MVDataManager::isWifiRemote(const Ptr<MVOttRemote>& box, const Ptr<MVScene>&) {
  if (!box) return false;
  for (const auto& item : remoteList()) {
    auto other = std::dynamic_pointer_cast<MVOttRemote>(item);
    if (other && other->_mac == box->_mac) return true;
  }
  return false;
}

MVDataManager::Ptr<MVSceneRemoteSettings> MVDataManager::getLocalSceneRemoteSettings() {
  auto user = curUser();
  if (!user) return nullptr;
  auto settings = std::make_shared<MVSceneRemoteSettings>();
  settings->_user_id = user->_id;
  // getSceneList also replaces the cached scene list, so asking for the settings refreshes it as a
  // side effect.
  settings->_settings = getSceneList();
  return settings;
}

bool MVDataManager::deleteSceneRemoteSettings() {
  return inTransaction(db(), [](MVSQLiteDatabase& h) {
    // Scenes and their links go together or not at all, since a link without its scene would name
    // nothing. The remotes' own rows stay in tb_controller.
    return h.truncateTable("tb_scene") && h.truncateTable("tb_scene_controller");
  });
}

// ---------------------------------------------------------------- users

bool MVDataManager::login(const Ptr<MVUser>& user) {
  if (!user) return false;
  // The user's row first: settings saying logged in without it would log
  // the user out at the next start.
  if (!saveUser(user)) return false;
  // One write; refused, the settings take back what the file holds.
  if (!storeSettingValues({{"login", true},
                           {"email", user->_email.value_or(std::string())},
                           {"token", user->_token.value_or(std::string())}}))
    return false;
  // The session in memory changes only after both writes, so a failed login leaves the earlier
  // user in place.
  loggedOutThisRun_ = false;
  curUser_ = user;
  return true;
}

bool MVDataManager::logout() {
  const bool kept =
      storeSettingValues({{"login", false}, {"member_id", nullptr}, {"user_id", nullptr}, {"im_token", nullptr}});
  // Refused, the settings hold the login again; the session ends all the
  // same for this run, and the caller says that the next start finds it.
  loggedOutThisRun_ = !kept;
  curUser_.reset();
  // Only a connected device of type 4 is closed along with the session; other connections outlast
  // it.
  if (auto current = device(); current && current->isConnected() && current->deviceType() == 4) current->close();
  return kept;
}

bool MVDataManager::isLogin() const {
  // The flag outweighs the stored setting for this run: when a logout could not be written, the
  // file still says logged in, but the answer here is false.
  return !loggedOutThisRun_ && platform::UserDefaults::standard().boolForKey("login");
}

// Returns the user in memory and never looks one up; getCurrentUser does that. Missing session
// values are filled in from the settings on each call, directly on the shared object.
MVDataManager::Ptr<MVUser> MVDataManager::curUser() {
  if (!curUser_) return nullptr;
  if (empty(curUser_->_token)) curUser_->_token = getCurUserToken();
  // One missing value is enough to read all three again. An id of 0 means missing, which is also
  // what storedLong returns when the setting is absent.
  if (curUser_->_user_id == 0 || !curUser_->_im_token || curUser_->_member_id == 0) {
    curUser_->_user_id = getCurUserId();
    curUser_->_im_token = getCurUserImToken();
    curUser_->_member_id = getMemberId();
  }
  return curUser_;
}

MVDataManager::Ptr<MVUser> MVDataManager::getCurrentUser() {
  // The user in memory wins. Only without one are the settings asked, and then both the login flag
  // and an email with a row in tb_user are needed to restore the session.
  if (auto user = curUser()) return user;
  if (!isLogin()) return nullptr;
  auto email = platform::UserDefaults::standard().stringForKey("email");
  if (!email) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_user WHERE email=?", {Json(*email)});
  if (!row) return nullptr;
  curUser_ = MVUser::objectWithSQLiteRow(*row);
  // Goes through curUser() rather than returning the row's object directly, so that the token and
  // ids are filled in from the settings.
  return curUser();
}

bool MVDataManager::updateLoginUser(const Ptr<MVUser>& user) {
  // Saved first, so a refused write leaves the earlier user current. Unlike login, this does not
  // touch the login settings.
  if (!saveUser(user)) return false;
  curUser_ = user;
  return true;
}

bool MVDataManager::saveUser(const Ptr<MVUser>& user) {
  if (!user) return false;
  // tb_user has no password column: only the stored fields are written.
  return inTransaction(db(), [&](MVSQLiteDatabase& h) {
    return replaceRecord(h.shared_from_this(), user, MVUser::modelClass());
  });
}

MVDataManager::Ptr<MVUser> MVDataManager::getUser(const std::optional<std::string>& email) {
  if (empty(email)) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_user WHERE email =?", {Json(*email)});
  return row ? MVUser::objectWithSQLiteRow(*row) : nullptr;
}

MVDataManager::Ptr<MVUser> MVDataManager::getUserByID(const std::string& userId) {
  if (userId.empty()) return nullptr;
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_user WHERE id =?", {Json(userId)});
  return row ? MVUser::objectWithSQLiteRow(*row) : nullptr;
}

std::optional<std::string> MVDataManager::getLastLoginUserName() const {
  return platform::UserDefaults::standard().stringForKey("email");
}

std::optional<std::string> MVDataManager::getCurUserToken() {
  return platform::UserDefaults::standard().stringForKey("token");
}

std::optional<std::string> MVDataManager::getCurUserImToken() {
  return platform::UserDefaults::standard().stringForKey("im_token");
}

namespace {

// A number, or decimal text; anything else 0.
int64_t storedLong(const char* key) {
  auto value = platform::UserDefaults::standard().objectForKey(key);
  if (!value) return 0;
  if (value->is_number()) return platform::jsonNumber<int64_t>(*value).value_or(0);
  if (value->is_string()) {
    try {
      size_t used = 0;
      const std::string& s = value->get_ref<const std::string&>();
      // stoll throws when the text does not start with a number or the number does not fit 64
      // bits; the catch turns both into 0. The text "42" gives 42.
      int64_t n = std::stoll(s, &used, 10);
      return n;
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

int64_t MVDataManager::getCurUserId() const { return storedLong("user_id"); }

int64_t MVDataManager::getMemberId() const { return storedLong("member_id"); }
