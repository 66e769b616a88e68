// SPDX-License-Identifier: GPL-3.0-or-later
// The central store: device lists in the user defaults (smart sockets, hubs,
// Bluetooth names, remotes added without a test) and the two property-list
// files of Documents (Wi-Fi names, local timer tasks).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/MVNetUtil.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/WifiInfo.h"
#include "store/MVDataManager.h"

namespace {

// Keeps small lists as JSON in the user defaults and two more as property-list files. A change
// reads the whole stored value, edits a copy in memory and writes the whole value back, so a
// change that stops early leaves the stored value as it was. Sockets sit in two objects keyed by
// the current user's token, and an operation that touches both hands them over in one
// storeSettingValues call. The true of a writer here can also mean that there was nothing to
// change.
constexpr const char* kSocketList = "LocalMVWiFiSocketOutletList";
constexpr const char* kSocketDeviceList = "LocalMVWiFiSocketOutletDeviceList";
constexpr const char* kManagerList = "kMorvekManagerList";
constexpr const char* kBlueDeviceList = "LocalBlueDeviceList";
constexpr const char* kNotAudioRemoteIdList = "NotAudioRemoteIdList";
constexpr const char* kWifiNamesFile = "MVWiFiNames.plist";
constexpr const char* kTimerTasksFile = "MVWiFiSocketOutletTimerTasks.plist";

// A null record, a missing token and an empty token all count as having no token. addWifiSockets
// relies on this check before it dereferences _token.
bool hasToken(const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
  return socket && socket->_token && !socket->_token->empty();
}

// duration_cast drops the fraction, so two sockets stamped within the same second get equal times.
int64_t nowSeconds() {
  const Date now = platform::currentClock()->now();
  return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

// A missing value, or one of another JSON type, reads as an empty object, so callers can search it
// and assign keys without checking the type.
Json storedObject(const char* key) {
  auto value = platform::UserDefaults::standard().dictionaryForKey(key);
  return value && value->is_object() ? *value : Json::object();
}

// The same rule as storedObject, for arrays: a caller can append at once, and its write then
// replaces whatever odd value was stored.
Json storedArray(const char* key) {
  auto value = platform::UserDefaults::standard().arrayForKey(key);
  return value && value->is_array() ? *value : Json::array();
}

// The records that have a token, as the settings keep them.
Json recordsToStore(const std::vector<std::shared_ptr<MVWiFiSocketOutlet>>& records) {
  Json stored = Json::array();
  for (const auto& r : records) {
    // Null records and records without a token are dropped at this point, so each rewrite of an
    // account's list also clears such entries from it.
    if (hasToken(r)) stored.push_back(r->toJsonObject());
  }
  return stored;
}

// `all` (the accounts' lists of sockets) with `socket` first in the list of
// `account`, an earlier record of it taken out.
Json withSocketFirst(Json all, const std::string& account, const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
  // An account without an entry, or whose entry is not an array, starts from an empty list.
  Json mine = all.contains(account) && all[account].is_array() ? all[account] : Json::array();
  auto records = MVWiFiSocketOutlet::objectsWithDictionaryArray(mine);
  // Erasing before the insert leaves one record per socket, the fresh one. With A, B, C stored and
  // a socket equal to B, the list becomes B, A, C.
  std::erase_if(records, [&socket](const auto& r) { return r && r->isEqual(socket); });
  records.insert(records.begin(), socket);
  // Only this account's entry is replaced; the lists of the other accounts go back unchanged in
  // the same object.
  all[account] = recordsToStore(records);
  return all;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name, and a folder that ends in a slash gets no second one:
  // "docs/" and "a.plist" give "docs/a.plist".
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

// ---------------------------------------------------------------- smart sockets

std::optional<std::string> MVDataManager::accountToken() {
  // No user, no token and an empty token all read as no account. The socket and timer methods stop
  // there, so nothing is filed under an empty key.
  auto user = curUser();
  if (!user || !user->_token || user->_token->empty()) return std::nullopt;
  return user->_token;
}

// nullopt means that there is no account or no array stored for it. That differs from an empty
// list, which comes from an array without a usable record.
std::optional<MVDataManager::List<MVWiFiSocketOutlet>> MVDataManager::socketsOf(const char* key) {
  auto token = accountToken();
  if (!token) return std::nullopt;
  const Json all = storedObject(key);
  auto it = all.find(*token);
  if (it == all.end() || !it->is_array()) return std::nullopt;
  List<MVWiFiSocketOutlet> sockets;
  for (const auto& socket : MVWiFiSocketOutlet::objectsWithDictionaryArray(*it)) {
    if (hasToken(socket)) sockets.push_back(socket);
  }
  // Readers get the oldest socket first, while the stored array has the last written one in front.
  // Among equal times the stable sort keeps that stored order.
  std::stable_sort(sockets.begin(), sockets.end(),
                   [](const auto& a, const auto& b) { return a->_createTime < b->_createTime; });
  return sockets;
}

// Keeps the difference between no stored list and an empty one; getLocalWiFiSocketList turns both
// into an empty list.
std::optional<MVDataManager::List<MVWiFiSocketOutlet>> MVDataManager::localWiFiSocketList() { return socketsOf(kSocketList); }

std::optional<MVDataManager::List<MVWiFiSocketOutlet>> MVDataManager::localWiFiSocketDeviceList() {
  return socketsOf(kSocketDeviceList);
}

MVDataManager::List<MVWiFiSocketOutlet> MVDataManager::getLocalWiFiSocketList() {
  return localWiFiSocketList().value_or(List<MVWiFiSocketOutlet>{});
}

MVDataManager::List<MVWiFiSocketOutlet> MVDataManager::getLocalWiFiSocketDeviceList() {
  return localWiFiSocketDeviceList().value_or(List<MVWiFiSocketOutlet>{});
}

// Builds the whole new value for `key` but does not store it, so that a caller can write it
// together with the other list. nullopt means no account or a socket without a token.
std::optional<Json> MVDataManager::socketsWith(const char* key, const Ptr<MVWiFiSocketOutlet>& socket, bool stampTime) {
  auto token = accountToken();
  if (!token || !hasToken(socket)) return std::nullopt;
  // The stamp goes on the caller's own object before anything is written, so it stays changed even
  // when the write fails later.
  if (stampTime) socket->_createTime = nowSeconds();
  return withSocketFirst(storedObject(key), *token, socket);
}

std::optional<Json> MVDataManager::socketsWithout(const char* key, const Ptr<MVWiFiSocketOutlet>& socket) {
  auto token = accountToken();
  if (!token || !socket) return std::nullopt;
  Json all = storedObject(key);
  Json mine = all.contains(*token) && all[*token].is_array() ? all[*token] : Json::array();
  auto records = MVWiFiSocketOutlet::objectsWithDictionaryArray(mine);
  const size_t before = records.size();
  std::erase_if(records, [&socket](const auto& r) { return r && r->isEqual(socket); });
  // An unchanged size means that nothing matched. nullopt therefore stands for no account, a null
  // socket and an absent socket alike, and callers turn to `listed` to decide what to return.
  if (records.size() == before) return std::nullopt;
  all[*token] = recordsToStore(records);
  return all;
}

namespace {

// The optionals are compared directly, so two missing tokens would match. The caller gets here
// only after socketsWith has accepted the socket's token.
bool listHasToken(const std::vector<std::shared_ptr<MVWiFiSocketOutlet>>& list, const std::optional<std::string>& token) {
  return std::any_of(list.begin(), list.end(), [&token](const auto& s) { return s && s->_token == token; });
}

}  // namespace

// The socket list gets the socket each time, but the device list only if `asEmitter` is set or if
// it has no record with this token. Without `asEmitter`, an existing device record thus stays as
// it is.
bool MVDataManager::storeSocketInLists(const Ptr<MVWiFiSocketOutlet>& socket, bool asEmitter) {
  // This call must come first: it stamps the time, and the later call for the device list passes
  // false to reuse that time instead of taking a second one.
  auto list = socketsWith(kSocketList, socket, true);
  if (!list) return false;
  Json values = Json::object();
  values[kSocketList] = std::move(*list);
  if (asEmitter || !listHasToken(getLocalWiFiSocketDeviceList(), socket->_token))
    if (auto devices = socketsWith(kSocketDeviceList, socket, false)) values[kSocketDeviceList] = std::move(*devices);
  return storeSettingValues(values);
}

bool MVDataManager::addWifiSocket0(const Ptr<MVWiFiSocketOutlet>& socket) { return storeSocketInLists(socket, false); }

bool MVDataManager::addWifiSocket(const Ptr<MVWiFiSocketOutlet>& socket) {
  if (!addWifiSocket0(socket)) return false;
  // Posted only after a successful store. The cast matters because std::any_cast needs the exact
  // type: a listener has to ask for a shared_ptr to MVBaseRemote, not to the socket class.
  platform::NotificationCenter::defaultCenter().post(
      "updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(socket))}});
  return true;
}

// Works all sockets into copies of both lists and writes once, rather than once per socket.
// Sockets without a token are skipped and the others still stored, but the result is then false.
bool MVDataManager::addWifiSockets(const List<MVWiFiSocketOutlet>& sockets) {
  Json values = Json::object();
  List<MVWiFiSocketOutlet> added;
  if (auto token = accountToken()) {
    Json list = storedObject(kSocketList);
    Json devices = storedObject(kSocketDeviceList);
    // The tokens already in the device list, whose records are to be left alone. It grows in the
    // loop, so a token repeated in the input enters that list once.
    std::vector<std::string> listedDevices;
    for (const auto& s : getLocalWiFiSocketDeviceList()) listedDevices.push_back(s->_token.value_or(std::string()));
    bool devicesChanged = false;
    for (const auto& socket : sockets) {
      if (!hasToken(socket)) continue;
      socket->_createTime = nowSeconds();
      // Each socket goes in front of the one before: A then B, added to an empty list, are stored
      // as B, A.
      list = withSocketFirst(std::move(list), *token, socket);
      if (std::find(listedDevices.begin(), listedDevices.end(), *socket->_token) == listedDevices.end()) {
        devices = withSocketFirst(std::move(devices), *token, socket);
        listedDevices.push_back(*socket->_token);
        devicesChanged = true;
      }
      // A socket given twice is counted twice, so the size comparison at the end still holds, and
      // it is announced twice.
      added.push_back(socket);
    }
    if (!added.empty()) values[kSocketList] = std::move(list);
    if (devicesChanged) values[kSocketDeviceList] = std::move(devices);
  }
  // Nothing to store: true for an empty input, false when sockets were given but there is no
  // account or none of them has a token.
  if (values.empty()) return added.size() == sockets.size();
  if (!storeSettingValues(values)) return false;
  // Announced after the one write, so a failed write announces nothing.
  for (const auto& socket : added)
    platform::NotificationCenter::defaultCenter().post(
        "updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(socket))}});
  return added.size() == sockets.size();
}

// Takes the same path as an add, so the update stamps a new creation time and puts the socket
// first in the stored list.
bool MVDataManager::updateWifiSocket(const Ptr<MVWiFiSocketOutlet>& socket) {
  if (!socket) return false;
  // The connection state belongs to the running session, so it is reset before the record is
  // written; the caller's object is changed too.
  socket->_connectState = 0;
  return addWifiSocket0(socket);
}

// Unlike updateWifiSocket, this also replaces a record that the device list already has.
bool MVDataManager::updateWifiSocketInBothLists(const Ptr<MVWiFiSocketOutlet>& socket) {
  if (!socket) return false;
  socket->_connectState = 0;
  return storeSocketInLists(socket, true);
}

bool MVDataManager::removeWifiSocket(const Ptr<MVWiFiSocketOutlet>& socket) {
  auto list = socketsWithout(kSocketList, socket);
  // Nothing was removed. A null socket, a missing account and a socket not in the list all end as
  // true here, and the device list is not touched.
  if (!list) return !listed(kSocketList, socket);
  Json values = Json::object();
  values[kSocketList] = std::move(*list);
  if (auto devices = socketsWithout(kSocketDeviceList, socket)) values[kSocketDeviceList] = std::move(*devices);
  return storeSettingValues(values);
}

bool MVDataManager::addWifiSocketDevice(const Ptr<MVWiFiSocketOutlet>& socket) {
  auto devices = socketsWith(kSocketDeviceList, socket, true);
  return devices && storeSetting(kSocketDeviceList, *devices);
}

// Keeps the socket's creation time, unlike addWifiSocketDevice, so the update itself does not move
// it in the sorted list. A socket not yet in the list is added.
bool MVDataManager::updateWifiSocketDevice(const Ptr<MVWiFiSocketOutlet>& socket) {
  auto devices = socketsWith(kSocketDeviceList, socket, false);
  return devices && storeSetting(kSocketDeviceList, *devices);
}

bool MVDataManager::removeWifiSocketDevice(const Ptr<MVWiFiSocketOutlet>& socket) {
  auto devices = socketsWithout(kSocketDeviceList, socket);
  if (!devices) return !listed(kSocketDeviceList, socket);
  return storeSetting(kSocketDeviceList, *devices);
}

// socketsOf has already dropped null records and those without a token, so each `s` can be used
// directly.
bool MVDataManager::listed(const char* key, const Ptr<MVWiFiSocketOutlet>& socket) {
  if (!socket) return false;
  const auto sockets = socketsOf(key).value_or(List<MVWiFiSocketOutlet>{});
  return std::any_of(sockets.begin(), sockets.end(), [&socket](const auto& s) { return s->isEqual(socket); });
}

// ---------------------------------------------------------------- hubs

MVDataManager::List<MVManager> MVDataManager::getMVManagerList() {
  return MVManager::objectsWithDictionaryArray(storedArray(kManagerList));
}

// Returns the new hub also when its entry was stored before, and null when the group is null or
// the write fails.
MVDataManager::Ptr<MVManager> MVDataManager::saveMVManagerRemote(const Ptr<MVFamilyGroupInfo>& group) {
  if (!group) return nullptr;
  auto hub = std::make_shared<MVManager>();
  hub->_groupId = group->_id;
  hub->_name = group->_name;
  hub->_portrait_url = group->_portrait_url;
  hub->_im_token = group->_im_token;
  hub->_host_id = group->_host_id;
  hub->_declare = group->_declare;
  hub->_owner = group->_owner;
  hub->_createTime = group->_createTime;
  hub->_type = group->_type;
  Json list = storedArray(kManagerList);
  const Json dict = hub->toDictionary();
  // Whole dictionaries are compared here, not just the group id as in updateMVManager.
  if (std::find(list.begin(), list.end(), dict) == list.end()) {
    list.push_back(dict);
    if (!storeSetting(kManagerList, list)) return nullptr;
  }
  return hub;
}

// An entry goes only if it equals the hub's whole dictionary. Without a match nothing is written
// or posted, and the result is true.
bool MVDataManager::removeMVManager(const Ptr<MVManager>& hub) {
  if (!hub) return true;
  const Json dict = hub->toDictionary();
  Json list = storedArray(kManagerList);
  Json kept = Json::array();
  for (const auto& entry : list) {
    if (entry != dict) kept.push_back(entry);
  }
  if (kept.size() == list.size()) return true;
  if (!storeSetting(kManagerList, kept)) return false;
  platform::NotificationCenter::defaultCenter().post(kMVManagerRemovedNotification, hub->_groupId);
  return true;
}

// Replaces the first entry with the hub's group id. A hub that is not in the list is not added,
// and the result is then true.
bool MVDataManager::updateMVManager(const Ptr<MVManager>& hub) {
  if (!hub) return true;
  Json list = storedArray(kManagerList);
  Json dict = hub->toDictionary();
  // The stored entry says not connected whatever the hub's state; only the dictionary is changed,
  // not the hub.
  dict["connected"] = false;
  bool replaced = false;
  for (auto& entry : list) {
    if (!entry.is_object()) continue;
    auto group = entry.find("groupId");
    if (group == entry.end() || platform::jsonNumber<int64_t>(*group) != hub->_groupId) continue;
    entry = dict;
    replaced = true;
    break;
  }
  return !replaced || storeSetting(kManagerList, list);
}

// ---------------------------------------------------------------- other lists

bool MVDataManager::addConnectedBlueDeviceName(const std::optional<std::string>& name) {
  if (!name || name->empty()) return true;
  Json list = storedArray(kBlueDeviceList);
  // An exact comparison: names that differ only in case are stored as two entries.
  if (std::find(list.begin(), list.end(), Json(*name)) != list.end()) return true;
  list.push_back(*name);
  return storeSetting(kBlueDeviceList, list);
}

// Ids are appended without a check for duplicates, which is why removing and moving an id go
// through the whole list instead of stopping at the first match.
bool MVDataManager::addNotAudioRemoteIds(const std::optional<std::string>& remoteId) {
  if (!remoteId) return true;
  Json list = storedArray(kNotAudioRemoteIdList);
  list.push_back(*remoteId);
  return storeSetting(kNotAudioRemoteIdList, list);
}

bool MVDataManager::alertNotAudioRemote(const std::optional<std::string>& remoteId) const {
  if (!remoteId) return false;
  const Json list = storedArray(kNotAudioRemoteIdList);
  return std::find(list.begin(), list.end(), Json(*remoteId)) != list.end();
}

bool MVDataManager::removeNotAudioRemote(const std::optional<std::string>& remoteId) {
  if (!remoteId) return true;
  Json list = storedArray(kNotAudioRemoteIdList);
  Json kept = Json::array();
  for (const auto& entry : list) {
    if (entry != Json(*remoteId)) kept.push_back(entry);
  }
  // Equal sizes mean that the id was not listed, so the write is skipped and the result is true.
  return kept.size() == list.size() || storeSetting(kNotAudioRemoteIdList, kept);
}

// Each entry equal to `oldId` is changed in place, so the order stays. Without a match nothing is
// written.
bool MVDataManager::moveNotAudioRemote(const std::optional<std::string>& oldId,
                                       const std::optional<std::string>& newId) {
  if (!oldId || !newId) return true;
  Json list = storedArray(kNotAudioRemoteIdList);
  bool listed = false;
  for (auto& entry : list) {
    if (entry != Json(*oldId)) continue;
    entry = *newId;
    listed = true;
  }
  return !listed || storeSetting(kNotAudioRemoteIdList, list);
}

// ---------------------------------------------------------------- Documents files

std::string MVDataManager::wifiNamesPath() { return joinPath(MVNetUtil::documentDirectory(), kWifiNamesFile); }

std::string MVDataManager::timerTasksPath() { return joinPath(MVNetUtil::documentDirectory(), kTimerTasksFile); }

namespace {

// The Wi-Fi names of a read of their file (none when it is absent, damaged or
// of another shape).
std::vector<std::string> wifiNamesOf(const platform::StoredFile& stored) {
  std::vector<std::string> names;
  if (!stored.value || !stored.value->is_array()) return names;
  for (const auto& item : *stored.value) {
    if (item.is_string()) names.push_back(item.get<std::string>());
  }
  return names;
}

}  // namespace

// Keeps each name once, the latest at the end. With home, office, cafe stored and office as the
// current network, the list becomes home, cafe, office.
void MVDataManager::addWifiInfo() {
  auto ssid = platform::wifiInfo()->currentSSID();
  if (!ssid || ssid->empty()) return;
  const std::string path = wifiNamesPath();
  const platform::StoredFile stored = platform::PropertyList::readStoredFile(path);
  // A local copy: one that cannot be read now is kept as it is.
  if (!stored.writable()) {
    platform::sayWriteSkipped(path);
    return;
  }
  std::vector<std::string> names = wifiNamesOf(stored);
  // The current name is already last, so the file needs no rewrite.
  if (!names.empty() && names.back() == *ssid) return;
  std::erase(names, *ssid);
  names.push_back(*ssid);
  // errno is read right after the failed write, before other calls can change it.
  if (!platform::PropertyList::writeFile(path, Json(names))) platform::sayWriteFailed(path, std::strerror(errno));
}

// nullopt means that no array could be read; an array without strings gives an empty vector.
std::optional<std::vector<std::string>> MVDataManager::getWiFiInfos() const {
  const platform::StoredFile stored = platform::PropertyList::readStoredFile(wifiNamesPath());
  if (!stored.value || !stored.value->is_array()) return std::nullopt;
  return wifiNamesOf(stored);
}

// Replaces the tasks of one account and one socket. The key joins both tokens with a plus sign, so
// T1 and D1 give "T1+D1". getLocalTimerTaskWithDeviceToken builds the same key, and the two must
// change together.
void MVDataManager::setLocalTimerTask(const List<MVWiFiSocketOutletTimerTask>& tasks,
                                      const std::optional<std::string>& deviceToken) {
  auto token = accountToken();
  if (!token || !deviceToken) return;
  const std::string path = timerTasksPath();
  const platform::StoredFile stored = platform::PropertyList::readStoredFile(path);
  // The socket holds the tasks; this is its local copy, for every account
  // and socket: one that cannot be read now is kept as it is.
  if (!stored.writable()) {
    platform::sayWriteSkipped(path);
    return;
  }
  // The other keys of the file are carried over, since writeFile gets the whole object. A value of
  // another shape is replaced by a new object.
  Json all = stored.value && stored.value->is_object() ? *stored.value : Json::object();
  all[*token + "+" + *deviceToken] = MVModel::objectToJsonArray(tasks);
  if (!platform::PropertyList::writeFile(path, all)) platform::sayWriteFailed(path, std::strerror(errno));
}

// No account, no device token, no readable file and no entry all give an empty list, which a
// caller cannot tell from a socket without tasks.
MVDataManager::List<MVWiFiSocketOutletTimerTask> MVDataManager::getLocalTimerTaskWithDeviceToken(
    const std::optional<std::string>& deviceToken) {
  auto token = accountToken();
  if (!token || !deviceToken) return {};
  const std::optional<Json> stored = platform::PropertyList::readStoredFile(timerTasksPath()).value;
  if (!stored || !stored->is_object()) return {};
  auto it = stored->find(*token + "+" + *deviceToken);
  if (it == stored->end()) return {};
  auto tasks = MVWiFiSocketOutletTimerTask::objectsWithDictionaryArray(*it);
  // As for the socket's own list: an unusable task is left out.
  std::erase_if(tasks, [](const auto& task) { return !task || !task->isUsable(); });
  return tasks;
}
