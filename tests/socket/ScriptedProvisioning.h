// SPDX-License-Identifier: GPL-3.0-or-later
// A provisioning environment whose searches, broker listens and cloud answers
// a test scripts, each delivered after its own delay on the main queue; the
// CoAP services it hands out are FakeSocketServices made per request and kept
// in order, so a test sees which address each request went to.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeSocketService.h"
#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletStream.h"
#include "socket/SocketProvisioning.h"

namespace scripted_provisioning {

inline std::shared_ptr<MVWiFiSocketOutlet> socketAt(const std::string& ip, const std::string& token = "dev-token",
                                                    const std::string& mac = "AC:CF:23:00:11:22") {
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_ip = ip;
  socket->_token = token;
  socket->_mac = mac;
  return socket;
}

// The broker's 403 message carrying a socket record as text.
inline MVWiFiSocketOutletStreamList joinMessage(const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
  auto stream = std::make_shared<MVWiFiSocketOutletStream>();
  stream->_id = 403;
  stream->_value = Json(socket->toJsonObject().dump());
  return {stream};
}

class ScriptedEnvironment : public SocketProvisioningEnvironment {
 public:
  struct Search {
    int64_t delayMs = 0;
    int32_t code = 100;
    std::vector<std::shared_ptr<MVWiFiSocketOutlet>> found;
    bool never = false;
  };
  struct Listen {
    int64_t delayMs = 0;
    std::optional<MVWiFiSocketOutletStreamList> streams;  // nothing: time-out
  };

  // Answers, taken in order; without one a search fails at once, a listen
  // times out after its seconds, "auth" answers 10000.
  std::deque<Search> accessPointSearches;  // searches without a MAC
  std::deque<Search> homeSearches;         // searches for the socket's MAC
  std::deque<Listen> listens;
  int32_t authCode = 10000;
  int64_t authDelayMs = 0;
  std::optional<std::string> ssid;
  // Scripts each CoAP service before it is handed out.
  std::function<void(fakes::FakeSocketService&)> prepare;

  // What happened.
  std::vector<std::optional<std::string>> searchedMacs;
  std::vector<std::string> listenedMacs;
  int stopSearches = 0;
  int closedListeners = 0;
  std::vector<std::shared_ptr<fakes::FakeSocketService>> services;
  std::vector<std::shared_ptr<MVWiFiSocketOutletAuthInfo>> auths;
  std::vector<std::pair<std::shared_ptr<MVWiFiSocketOutlet>, std::string>> bound;
  // What socketBound answers: whether the socket is kept on this computer.
  bool keepBound = true;

  void searchOverLan(const std::optional<std::string>& mac, SearchCompletion completion) override {
    searchedMacs.push_back(mac);
    auto& queue = mac ? homeSearches : accessPointSearches;
    Search s;
    if (!queue.empty()) {
      s = queue.front();
      queue.pop_front();
    }
    if (s.never) return;
    platform::mainQueue().after(s.delayMs, [s, completion] { completion(s.code, s.found); });
  }
  void stopSearch() override { ++stopSearches; }
  std::shared_ptr<MVWiFiSocketOutletService> connectCoAP(const std::optional<std::string>& userToken,
                                                         const std::shared_ptr<MVWiFiSocketOutlet>& socket) override {
    auto service = std::make_shared<fakes::FakeSocketService>(MVWiFiSocketOutletHelper::Transport::CoAP, userToken,
                                                              socket);
    if (prepare) prepare(*service);
    services.push_back(service);
    return service;
  }
  void listenForJoin(const std::string& mac, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) override {
    listenedMacs.push_back(mac);
    Listen l;
    l.delayMs = seconds * 1000LL;
    if (!listens.empty()) {
      l = listens.front();
      listens.pop_front();
    }
    platform::mainQueue().after(l.delayMs, [l, callback] { callback(l.streams); });
  }
  void closeListener() override { ++closedListeners; }
  void saveAuthInfo(const std::shared_ptr<MVWiFiSocketOutletAuthInfo>& info, CodeCallback callback) override {
    auths.push_back(info);
    platform::mainQueue().after(authDelayMs, [code = authCode, callback] { callback(code); });
  }
  std::optional<std::string> currentSSID() override { return ssid; }
  platform::CancelHandle after(int64_t ms, std::function<void()> fn) override {
    return platform::mainQueue().after(ms, std::move(fn));
  }
  bool socketBound(const std::shared_ptr<MVWiFiSocketOutlet>& socket, const std::string& wifiName) override {
    bound.emplace_back(socket, wifiName);
    return keepBound;
  }

  // The services that were asked for a request, by the address they serve.
  std::vector<std::string> addressesOf(const std::string& operation) const {
    std::vector<std::string> out;
    for (const auto& s : services)
      if (!s->callsOf(operation).empty()) out.push_back(s->currentDevice()->_ip.value_or(""));
    return out;
  }
};

}  // namespace scripted_provisioning
