// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletHelper.h"

#include "net/MVNetUtil.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kDeviceWiFiMapKey = "DeviceWiFiMap";

std::mutex& registryMutex() {
  static auto* m = new std::mutex();
  return *m;
}

std::shared_ptr<MVWiFiSocketOutletHelper>& registryInstance() {
  static auto* instance = new std::shared_ptr<MVWiFiSocketOutletHelper>();
  return *instance;
}

bool given(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

MVWiFiSocketOutletHelper::MVWiFiSocketOutletHelper() {
  const auto stored = platform::UserDefaults::standard().dictionaryForKey(kDeviceWiFiMapKey);
  if (!stored) return;
  for (const auto& [token, wifi] : stored->items()) {
    if (wifi.is_string()) deviceWiFiMap_[token] = wifi.get<std::string>();
  }
}

std::shared_ptr<MVWiFiSocketOutletHelper> MVWiFiSocketOutletHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto& instance = registryInstance();
  if (!instance) instance = std::make_shared<MVWiFiSocketOutletHelper>();
  return instance;
}

void MVWiFiSocketOutletHelper::resetForTesting() {
  std::lock_guard<std::mutex> lock(registryMutex());
  registryInstance().reset();
}

std::string MVWiFiSocketOutletHelper::getMQTTClientId(const std::optional<std::string>& deviceToken) {
  if (!given(deviceToken)) return MVNetUtil::newStringId().substr(0, kClientIdLength);
  std::lock_guard<std::mutex> lock(clientIdsMutex_);
  auto [it, made] = mqttClientIds_.try_emplace(*deviceToken);
  if (made) it->second = MVNetUtil::newStringId().substr(0, kClientIdLength);
  return it->second;
}

void MVWiFiSocketOutletHelper::updateDeviceWiFi(const std::optional<std::string>& deviceToken,
                                                const std::optional<std::string>& wifi) {
  if (!given(deviceToken) || !given(wifi)) return;
  deviceWiFiMap_[*deviceToken] = *wifi;
  syncDeviceWiFi();
}

void MVWiFiSocketOutletHelper::syncDeviceWiFi() {
  Json map = Json::object();
  for (const auto& [token, wifi] : deviceWiFiMap_) map[token] = wifi;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setDictionary(kDeviceWiFiMapKey, map);
  defaults.synchronize();
}

// The registry holds no socket service yet, so there is nothing to close;
// the call is counted.
void MVWiFiSocketOutletHelper::close() { ++closes_; }
