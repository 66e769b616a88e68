// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletHelper.h"

#include "net/MVNetUtil.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletSearch.h"
#include "socket/MVWiFiSocketOutletServiceCoAP.h"
#include "socket/MVWiFiSocketOutletServiceMQTT.h"

namespace {

// Keeps one shared registry that hands out socket services, client ids and the local-network
// search. A request for a service goes from connect(), which picks the transport, through
// service(), which looks in that transport's map, to makeService() when the token has no entry
// yet. The network map is loaded from the user defaults on construction and written back after
// each recorded change. The singleton, the test factory and the client ids each have a mutex; the
// service maps, the network map and the searcher have none, so they must stay on one thread.
constexpr const char* kDeviceWiFiMapKey = "DeviceWiFiMap";

std::mutex& registryMutex() {
  // Allocated once and never deleted, so the mutex still works for code that runs while static
  // objects are being destroyed at exit. The other function-local statics here follow the same
  // pattern.
  static auto* m = new std::mutex();
  return *m;
}

std::shared_ptr<MVWiFiSocketOutletHelper>& registryInstance() {
  static auto* instance = new std::shared_ptr<MVWiFiSocketOutletHelper>();
  return *instance;
}

bool given(const std::optional<std::string>& text) { return text && !text->empty(); }

std::mutex& factoryMutex() {
  static auto* m = new std::mutex();
  return *m;
}

MVWiFiSocketOutletHelper::ServiceFactory& serviceFactory() {
  static auto* factory = new MVWiFiSocketOutletHelper::ServiceFactory();
  return *factory;
}

std::shared_ptr<MVWiFiSocketOutletService> makeService(MVWiFiSocketOutletHelper::Transport transport,
                                                       const std::optional<std::string>& userToken,
                                                       const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  MVWiFiSocketOutletHelper::ServiceFactory factory;
  {
    // The factory is copied under the lock and called after it is released, so a factory that
    // itself calls setServiceFactoryForTesting() does not deadlock.
    std::lock_guard<std::mutex> lock(factoryMutex());
    factory = serviceFactory();
  }
  if (factory) return factory(transport, userToken, device);
  if (transport == MVWiFiSocketOutletHelper::Transport::CoAP) {
    return MVWiFiSocketOutletServiceCoAP::initWithUser(userToken, device);
  }
  return MVWiFiSocketOutletServiceMQTT::initWithUser(userToken, device);
}

}  // namespace

MVWiFiSocketOutletHelper::MVWiFiSocketOutletHelper() {
  const auto stored = platform::UserDefaults::standard().dictionaryForKey(kDeviceWiFiMapKey);
  if (!stored) return;
  for (const auto& [token, wifi] : stored->items()) {
    // Entries whose value is not a string are skipped, because get<std::string>() would throw on
    // them.
    if (wifi.is_string()) deviceWiFiMap_[token] = wifi.get<std::string>();
  }
}

std::shared_ptr<MVWiFiSocketOutletHelper> MVWiFiSocketOutletHelper::sharedInstance() {
  // The lock covers both the test and the creation, so threads racing on the first call get the
  // same object. The constructor runs under this non-recursive mutex and must therefore never call
  // sharedInstance().
  std::lock_guard<std::mutex> lock(registryMutex());
  auto& instance = registryInstance();
  if (!instance) instance = std::make_shared<MVWiFiSocketOutletHelper>();
  return instance;
}

void MVWiFiSocketOutletHelper::resetForTesting() {
  std::lock_guard<std::mutex> lock(registryMutex());
  // Callers that still hold the old registry keep it alive. The next sharedInstance() builds a new
  // one, with empty service maps and new client ids.
  registryInstance().reset();
}

std::string MVWiFiSocketOutletHelper::getMQTTClientId(const std::optional<std::string>& deviceToken) {
  if (!given(deviceToken)) return MVNetUtil::newStringId().substr(0, kClientIdLength);
  std::lock_guard<std::mutex> lock(clientIdsMutex_);
  // try_emplace inserts an empty id only when the token is new, and `made` tells which case it
  // was. The lock is held until the id is filled in and copied out, so two threads asking for one
  // token get the same id.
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

// Code that edits the map through deviceWiFiMap() must call this itself; only updateDeviceWiFi()
// does so on its own.
void MVWiFiSocketOutletHelper::syncDeviceWiFi() {
  Json map = Json::object();
  for (const auto& [token, wifi] : deviceWiFiMap_) map[token] = wifi;
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.setDictionary(kDeviceWiFiMapKey, map)) {
    // Silence is right: the sockets' network names, learnt again when each
    // socket is configured or heard.
  }
}

// Affects only services made from now on; those already in the maps stay as they are.
void MVWiFiSocketOutletHelper::setServiceFactoryForTesting(ServiceFactory factory) {
  std::lock_guard<std::mutex> lock(factoryMutex());
  serviceFactory() = std::move(factory);
}

std::shared_ptr<MVWiFiSocketOutletService> MVWiFiSocketOutletHelper::connect(
    const std::optional<std::string>& userToken, const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  // A null device also takes this way and comes back as nullptr from service().
  if (!device || !given(device->_ip)) return connectMQTT(userToken, device);
  const auto recorded = deviceWiFiMap_.find(device->_token.value_or(std::string()));
  const std::optional<Json> network = MVNetUtil::getCurrentNetworkInfo();
  // `ssid` points into `network`, so `network` has to outlive the comparison below. It stays null
  // when the phone reports no network name, which leads to the broker.
  const Json* ssid = network && network->is_object() && network->contains("SSID") ? &(*network)["SSID"] : nullptr;
  // The match is exact: a socket recorded on "Home" is reached locally while the phone is on
  // "Home", but through the broker on "home" or when nothing was recorded for it.
  if (recorded != deviceWiFiMap_.end() && ssid && ssid->is_string() &&
      recorded->second == ssid->get<std::string>()) {
    return connectCoAP(userToken, device);
  }
  return connectMQTT(userToken, device);
}

std::shared_ptr<MVWiFiSocketOutletService> MVWiFiSocketOutletHelper::connectCoAP(
    const std::optional<std::string>& userToken, const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  return service(Transport::CoAP, userToken, device);
}

std::shared_ptr<MVWiFiSocketOutletService> MVWiFiSocketOutletHelper::connectMQTT(
    const std::optional<std::string>& userToken, const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  return service(Transport::MQTT, userToken, device);
}

std::shared_ptr<MVWiFiSocketOutletService> MVWiFiSocketOutletHelper::service(
    Transport transport, const std::optional<std::string>& userToken,
    const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  if (!device) return nullptr;
  ServiceMap& services = transport == Transport::CoAP ? coapClients_ : mqttClients_;
  const std::string token = device->_token.value_or(std::string());
  // A hit ignores `userToken` and `device`: a changed user token takes effect only after the old
  // service has been closed and removed.
  if (auto found = services.find(token); found != services.end()) return found->second;
  auto made = makeService(transport, userToken, device);
  // A failed attempt is not stored, so the next request for the token tries again.
  if (!made) return nullptr;
  // The maps own the service, so it gets only a weak pointer back; a strong one could keep
  // registry and service alive through each other. The pointer is empty unless a shared_ptr holds
  // the registry.
  made->setRegistry(weak_from_this());
  services[token] = made;
  return made;
}

std::shared_ptr<MVWiFiSocketOutletService> MVWiFiSocketOutletHelper::getConnectServiceClient(
    const std::optional<std::string>& deviceToken) {
  const std::string token = deviceToken.value_or(std::string());
  std::shared_ptr<MVWiFiSocketOutletService> found;
  // A socket can have a service in both maps, since connect() chooses afresh each time; the local
  // one wins here. Nothing is created for a token without an entry.
  if (auto coap = coapClients_.find(token); coap != coapClients_.end()) {
    found = coap->second;
  } else if (auto mqtt = mqttClients_.find(token); mqtt != mqttClients_.end()) {
    found = mqtt->second;
  }
  if (found && !found->isConnected()) found->connect(nullptr);
  return found;
}

void MVWiFiSocketOutletHelper::removeService(const MVWiFiSocketOutletService* service) {
  // Only the entry that holds this very service: a newer service of the
  // same socket stays.
  for (ServiceMap* services : {&coapClients_, &mqttClients_}) {
    for (auto it = services->begin(); it != services->end(); ++it) {
      // The pointer is only compared, never dereferenced.
      if (it->second.get() != service) continue;
      // This may drop the service's last owner: a closing service holds
      // itself until its close() has returned.
      services->erase(it);
      return;
    }
  }
}

void MVWiFiSocketOutletHelper::searchOverLan(SearchCompletion completion) {
  searchOverLan(std::nullopt, std::move(completion));
}

void MVWiFiSocketOutletHelper::searchOverLan(const std::optional<std::string>& mac, SearchCompletion completion) {
  // The old search is moved out before it is closed, so `searcher_` is already empty if its
  // completion calls back into the registry.
  if (auto running = std::move(searcher_)) running->close();
  searcher_ = MVWiFiSocketOutletSearch::create();
  searcher_->setFilterMac(mac);
  // The callback captures only `completion`, not the registry, so it does not depend on the
  // registry's lifetime. Two sockets found give code 0 and both devices; an empty list gives 100.
  searcher_->search([completion = std::move(completion)](const MVWiFiSocketOutletSearch::DeviceList& devices) {
    if (completion) completion(devices.empty() ? kNothingFound : 0, devices);
  });
}

void MVWiFiSocketOutletHelper::close() {
  // Each service's own close() looks for its entry: the maps are emptied
  // first so that nothing changes them while they are walked.
  for (ServiceMap* services : {&coapClients_, &mqttClients_}) {
    ServiceMap closing;
    // `closing` now owns the services and keeps them alive through their close(). A
    // removeService() call from one of them finds no entry and leaves this walk undisturbed.
    closing.swap(*services);
    for (const auto& [token, service] : closing) service->close();
  }
}

void MVWiFiSocketOutletHelper::close(const std::string& token) {
  // Both transports are tried, because the socket may have a service in each.
  for (ServiceMap* services : {&coapClients_, &mqttClients_}) {
    auto it = services->find(token);
    if (it == services->end()) continue;
    // Out of the map first, as above.
    const auto service = std::move(it->second);
    services->erase(it);
    service->close();
  }
}
