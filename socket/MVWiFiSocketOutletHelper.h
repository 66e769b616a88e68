// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of the smart-socket subsystem: the MQTT client id of each
// socket and the Wi-Fi network on which each socket was provisioned or last
// seen. The socket services join it later; closing it empties it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class MVWiFiSocketOutletHelper {
 public:
  // Length of an MQTT client id made here.
  static constexpr size_t kClientIdLength = 16;

  // Reads the network map from the user default "DeviceWiFiMap".
  MVWiFiSocketOutletHelper();

  static std::shared_ptr<MVWiFiSocketOutletHelper> sharedInstance();
  static void resetForTesting();

  // The MQTT client id of a socket: 16 characters of a new record id, made
  // on first use and kept for the life of the process; a fresh one on every
  // call for an absent or empty token. The request channel uses it as it is,
  // the other connections of the socket put their own prefix in front.
  std::string getMQTTClientId(const std::optional<std::string>& deviceToken);

  // Device token to network name (SSID).
  std::map<std::string, std::string>& deviceWiFiMap() { return deviceWiFiMap_; }
  // Records the pair and stores the whole map when both texts are given
  // (not empty); otherwise changes nothing.
  void updateDeviceWiFi(const std::optional<std::string>& deviceToken, const std::optional<std::string>& wifi);
  // Writes the map to "DeviceWiFiMap" and synchronises the user defaults.
  void syncDeviceWiFi();

  // Closes every socket service and empties the registry; harmless when empty.
  void close();
  // How often close() was called (tests).
  int closeCount() const { return closes_; }

 private:
  std::map<std::string, std::string> deviceWiFiMap_;
  std::mutex clientIdsMutex_;
  std::map<std::string, std::string> mqttClientIds_;
  int closes_ = 0;
};
