// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/ScanDeviceNames.h"

#include "emitters/MorvekBlueStd.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"

namespace emitters {

Json getScanDeviceNames() {
  auto names = platform::UserDefaults::standard().dictionaryForKey(kScanDeviceNameKey);
  return names ? *names : Json::object();
}

void setScanDeviceNames(const Json& names) { platform::UserDefaults::standard().setObject(kScanDeviceNameKey, names); }

void reconcileScanName(MVBlueDevice& device) {
  if (device.identifier.empty()) return;
  Json names = getScanDeviceNames();
  auto it = names.find(device.identifier);
  if (it != names.end() && it->is_string()) {
    device.name = it->get<std::string>();
    return;
  }
  names[device.identifier] = device.name;
  setScanDeviceNames(names);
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
  if (!list) return true;
  Json kept = Json::array();
  for (const auto& value : *list)
    if (!(value.is_string() && value.get<std::string>() == name)) kept.push_back(value);
  if (kept.size() == list->size()) return true;
  defaults.setObject(kLocalBlueDeviceListKey, kept);
  auto store = MVDataManager::sharedManager();
  return store ? store->storeSettings({kLocalBlueDeviceListKey}) : defaults.synchronize();
}

void appendLocalBlueDeviceName(const std::string& name) {
  auto list = platform::UserDefaults::standard().arrayForKey(kLocalBlueDeviceListKey).value_or(Json::array());
  list.push_back(name);
  platform::UserDefaults::standard().setObject(kLocalBlueDeviceListKey, list);
}

}  // namespace emitters
