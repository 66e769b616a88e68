// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide registry of the smart-socket subsystem: the MQTT client id
// of each socket, the Wi-Fi network on which each socket was provisioned or
// last seen, the socket services and the local-network search.
//
// Screens never make a socket service themselves: they ask the registry,
// which chooses the transport (the local network when the socket has an
// address and the phone is on the very network recorded for it, letter case
// included; else the broker), keeps one service per socket and transport, so
// that all screens share its connection and requests, and closes them all
// when the application goes to the background. A service keeps the user
// token and the socket record it was made with until it is closed; a
// service's own close() takes it out of its map.
//
// Main thread only, except getMQTTClientId().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MVWiFiSocketOutlet;
class MVWiFiSocketOutletSearch;
class MVWiFiSocketOutletService;

class MVWiFiSocketOutletHelper : public std::enable_shared_from_this<MVWiFiSocketOutletHelper> {
 public:
  enum class Transport { CoAP, MQTT };
  // Device token to service.
  using ServiceMap = std::map<std::string, std::shared_ptr<MVWiFiSocketOutletService>>;
  using ServiceFactory = std::function<std::shared_ptr<MVWiFiSocketOutletService>(
      Transport transport, const std::optional<std::string>& userToken,
      const std::shared_ptr<MVWiFiSocketOutlet>& device)>;
  using DeviceList = std::vector<std::shared_ptr<MVWiFiSocketOutlet>>;
  // 0 and the sockets found, or 100 and an empty list.
  using SearchCompletion = std::function<void(int32_t code, const DeviceList& devices)>;
  static constexpr int32_t kNothingFound = 100;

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

  // ---- services
  // The service to use for a socket: the local one when the socket has an
  // address and the phone's Wi-Fi name equals the one recorded for it, else
  // the broker one. Chosen again at every call.
  std::shared_ptr<MVWiFiSocketOutletService> connect(const std::optional<std::string>& userToken,
                                                     const std::shared_ptr<MVWiFiSocketOutlet>& device);
  // The socket's service of that transport, made on the first request for
  // its token and the same object afterwards.
  std::shared_ptr<MVWiFiSocketOutletService> connectCoAP(const std::optional<std::string>& userToken,
                                                         const std::shared_ptr<MVWiFiSocketOutlet>& device);
  std::shared_ptr<MVWiFiSocketOutletService> connectMQTT(const std::optional<std::string>& userToken,
                                                         const std::shared_ptr<MVWiFiSocketOutlet>& device);
  // The socket's local service, else its broker service, else nothing; one
  // that reads as not connected is first told to connect.
  std::shared_ptr<MVWiFiSocketOutletService> getConnectServiceClient(const std::optional<std::string>& deviceToken);
  const ServiceMap& coapClients() const { return coapClients_; }
  const ServiceMap& mqttClients() const { return mqttClients_; }
  // Forgets `service` if it is in one of the maps (a service closing itself).
  void removeService(const MVWiFiSocketOutletService* service);

  // Services are made by `factory` (nullptr: the real ones); for tests.
  static void setServiceFactoryForTesting(ServiceFactory factory);

  // ---- local-network search
  // searchOverLan(nothing, completion).
  void searchOverLan(SearchCompletion completion);
  // Ends the running search (its own completion gets what it had found),
  // then searches for sockets, only the one with `mac` when given.
  void searchOverLan(const std::optional<std::string>& mac, SearchCompletion completion);
  const std::shared_ptr<MVWiFiSocketOutletSearch>& searcher() const { return searcher_; }

  // Closes every socket service of both maps and empties them; their waiting
  // requests complete with -1. Harmless when empty.
  void close();
  // The same for the services of the socket of `token` alone (a socket
  // deleted).
  void close(const std::string& token);

 private:
  std::shared_ptr<MVWiFiSocketOutletService> service(Transport transport, const std::optional<std::string>& userToken,
                                                     const std::shared_ptr<MVWiFiSocketOutlet>& device);

  ServiceMap coapClients_;
  ServiceMap mqttClients_;
  std::shared_ptr<MVWiFiSocketOutletSearch> searcher_;
  std::map<std::string, std::string> deviceWiFiMap_;
  std::mutex clientIdsMutex_;
  std::map<std::string, std::string> mqttClientIds_;
};
