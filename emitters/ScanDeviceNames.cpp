// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/ScanDeviceNames.h"

#include <vector>

#include "emitters/MorvekBlueStd.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"

namespace emitters {

// Reads and updates two user defaults: the object of names by identifier and the list of
// remembered names. The getters return copies, so every change follows one path: fetch the value,
// edit the copy and pass it whole to keep(), whose answer goes back to the caller. An edit that is
// not passed on is lost.
Json getScanDeviceNames() {
  auto names = platform::UserDefaults::standard().dictionaryForKey(kScanDeviceNameKey);
  return names ? *names : Json::object();
}

namespace {

// The settings of `values` (an object) set and written in one write; when
// they are not kept, the stored values come back and the shared store says
// why.
bool keep(const Json& values) {
  // The shared data manager does the writing when there is one; otherwise the values go straight
  // to the user defaults.
  auto store = MVDataManager::sharedManager();
  if (store) return store->storeSettingValues(values);
  return platform::UserDefaults::standard().setValues(values);
}

bool keep(const char* key, const Json& value) { return keep(Json{{key, value}}); }

}  // namespace

bool setScanDeviceNames(const Json& names) { return keep(kScanDeviceNameKey, names); }

bool reconcileScanName(MVBlueDevice& device) {
  if (device.identifier.empty()) return true;
  Json names = getScanDeviceNames();
  auto it = names.find(device.identifier);
  // An entry that is not text counts as unknown and is overwritten with the device's current name.
  if (it != names.end() && it->is_string()) {
    device.name = it->get<std::string>();
    return true;
  }
  names[device.identifier] = device.name;
  // Shown under its advertised name all the same.
  return setScanDeviceNames(names);
}

std::vector<std::string> localBlueDeviceNames() {
  std::vector<std::string> out;
  auto list = platform::UserDefaults::standard().arrayForKey(kLocalBlueDeviceListKey);
  if (!list) return out;
  for (const auto& value : *list)
    if (value.is_string()) out.push_back(value.get<std::string>());
  return out;
}

bool removeLocalBlueDeviceName(const std::string& name) {
  auto& defaults = platform::UserDefaults::standard();
  auto list = defaults.arrayForKey(kLocalBlueDeviceListKey);
  // With no list there is nothing to remove, which counts as success.
  if (!list) return true;
  Json kept = Json::array();
  for (const auto& value : *list)
    if (!(value.is_string() && value.get<std::string>() == name)) kept.push_back(value);
  // Equal sizes mean nothing matched, so no write is made. Removing "A" from ["A","B","A"] leaves
  // one of three members and does write.
  if (kept.size() == list->size()) return true;
  return keep(kLocalBlueDeviceListKey, kept);
}

// Duplicates are not checked: a name appended twice is stored twice, and
// removeLocalBlueDeviceName() later drops both.
bool appendLocalBlueDeviceName(const std::string& name) {
  auto list = platform::UserDefaults::standard().arrayForKey(kLocalBlueDeviceListKey).value_or(Json::array());
  list.push_back(name);
  return keep(kLocalBlueDeviceListKey, list);
}

bool renameLocalBlueDeviceName(const std::string& from, const std::string& to, const std::string& identifier) {
  Json list = platform::UserDefaults::standard().arrayForKey(kLocalBlueDeviceListKey).value_or(Json::array());
  bool found = false;
  for (Json& value : list) {
    // The loop runs to the end, so repeated entries of the old name are all renamed.
    if (!(value.is_string() && value.get<std::string>() == from)) continue;
    value = to;
    found = true;
  }
  if (!found) list.push_back(to);
  Json values = {{kLocalBlueDeviceListKey, list}};
  // An identifier without an entry is not added; only a known one gets the new name. Both values
  // travel in one object, so keep() is called once for the pair.
  if (Json names = getScanDeviceNames(); !identifier.empty() && names.contains(identifier)) {
    names[identifier] = to;
    values[kScanDeviceNameKey] = names;
  }
  return keep(values);
}

}  // namespace emitters
