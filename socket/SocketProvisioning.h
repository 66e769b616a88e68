// SPDX-License-Identifier: GPL-3.0-or-later
// The four steps that take a reset socket onto the home Wi-Fi and the user's
// account, apart from any screen:
//   1. find the socket on its own access point (a search over the LAN,
//      repeated 3 s after each failure until a socket answers or stop());
//      the first failure arms a 180-s check that fails the flow unless a
//      socket was found by then (the search goes on behind it);
//   2. hand it the home network over CoAP (stream 402); 10 s later,
//   3. find it on the home network, over the LAN (only while the phone is on
//      the entered network) and through the broker (stream 403 on its MAC)
//      at once: the first to find it wins; the step fails when both failed
//      (or the broker alone failed when no LAN search ran);
//   4. make the user its main account over CoAP at the address found in
//      step 3 (the access-point service is closed first), then bind it in
//      the socket cloud ("auth", group 1).
// Each step reports when it is done; any failure reports once per cause.
// Everything runs on the main queue; the network pieces come from an
// environment that tests script.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletRequest.h"

class MVWiFiSocketOutlet;
class MVWiFiSocketOutletAuthInfo;
class MVWiFiSocketOutletService;

class SocketProvisioningEnvironment {
 public:
  using SearchCompletion = MVWiFiSocketOutletHelper::SearchCompletion;
  using CodeCallback = std::function<void(int32_t code)>;
  virtual ~SocketProvisioningEnvironment() = default;

  // A search over the local network, for the socket of `mac` when given.
  virtual void searchOverLan(const std::optional<std::string>& mac, SearchCompletion completion) = 0;
  // Ends a running search (its completion may still come).
  virtual void stopSearch() = 0;
  // The CoAP service of a socket (made for its address on first request).
  virtual std::shared_ptr<MVWiFiSocketOutletService> connectCoAP(const std::optional<std::string>& userToken,
                                                                 const std::shared_ptr<MVWiFiSocketOutlet>& socket) = 0;
  // Listens `seconds` on the broker for stream 403 of the socket of `mac`;
  // the callback gets the streams, or nothing on time-out. A new listen
  // replaces (closes) the previous one.
  virtual void listenForJoin(const std::string& mac, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) = 0;
  virtual void closeListener() = 0;
  // The cloud's "auth".
  virtual void saveAuthInfo(const std::shared_ptr<MVWiFiSocketOutletAuthInfo>& info, CodeCallback callback) = 0;
  // The phone's current Wi-Fi name.
  virtual std::optional<std::string> currentSSID() = 0;
  virtual platform::CancelHandle after(int64_t ms, std::function<void()> fn) = 0;
  // The socket is bound: remember its network, add it to the user's list,
  // record the analytics event. Whether the list with it is stored on this
  // computer.
  virtual bool socketBound(const std::shared_ptr<MVWiFiSocketOutlet>& socket, const std::string& wifiName) = 0;
};

// The real pieces: the registry, the broker listener, the cloud client, the
// platform's Wi-Fi facts and main queue, the data manager and analytics.
std::shared_ptr<SocketProvisioningEnvironment> defaultProvisioningEnvironment();

class SocketProvisioning : public std::enable_shared_from_this<SocketProvisioning> {
 public:
  enum Step : int { kFindOnAccessPoint = 1, kHandOver = 2, kFindAtHome = 3, kBind = 4 };
  static constexpr int64_t kRetryMs = 3000;
  static constexpr int64_t kFailCheckMs = 180000;
  static constexpr int64_t kJoinWaitMs = 10000;
  static constexpr int32_t kListenSeconds = 90;
  static constexpr const char* kAccessPointPrefix = "MorVek_Socket";

  struct Account {
    std::optional<std::string> userToken;
    std::optional<std::string> nickName;
  };

  SocketProvisioning(std::shared_ptr<SocketProvisioningEnvironment> environment, Account account,
                     std::string wifiName, std::string wifiPassword);
  ~SocketProvisioning();

  // Called when a step completes, when the socket is bound, and on failure.
  std::function<void(int step)> onStepDone;
  std::function<void()> onFinished;
  std::function<void()> onFailed;

  // Starts step 1.
  void start();
  // Ends the search loop and every pending timer; nothing is reported after.
  void stop();

  bool connectSocketFlag() const { return connectSocketFlag_; }
  bool finished() const { return finished_; }
  // Whether the bound socket is kept in the device lists on this computer
  // (it is bound in the cloud either way).
  bool keptHere() const { return keptHere_; }
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }

  // The socket a 403 message carries: the first stream's value as an object,
  // or as text holding one; nothing otherwise.
  static std::shared_ptr<MVWiFiSocketOutlet> socketFromJoinMessage(const std::optional<MVWiFiSocketOutletStreamList>& streams);

 private:
  void connectSocket();
  void pushWiFiInfo();
  void searchSocket();
  void onHomeFound(int how, const std::shared_ptr<MVWiFiSocketOutlet>& socket);
  void setMainAccount();
  void saveAuthInfo();
  void fail();
  void later(int64_t ms, std::function<void(SocketProvisioning&)> fn);

  std::shared_ptr<SocketProvisioningEnvironment> env_;
  Account account_;
  std::string wifiName_;
  std::string wifiPassword_;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<MVWiFiSocketOutletService> accessPointService_;
  bool connectSocketFlag_ = false;
  bool checkArmed_ = false;
  bool stopped_ = false;
  bool finished_ = false;
  bool keptHere_ = false;
  // Step 3: 0 none yet, 1 the LAN search, 2 the broker; failures count 1
  // per LAN failure and 2 per broker failure.
  int found_ = 0;
  int failures_ = 0;
  bool localSearch_ = false;
  // Each step-3 round has its own number, so answers of an older round are dropped.
  int round_ = 0;
  std::vector<platform::CancelHandle> timers_;
};
