// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/SocketProvisioning.h"

#include "platform/Analytics.h"
#include "platform/WifiInfo.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletMQTTMessageListener.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletSearch.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/MVWiFiSocketOutletStream.h"
#include "store/MVDataManager.h"

namespace {

constexpr int32_t kJoinStream = 403;

class DefaultEnvironment final : public SocketProvisioningEnvironment {
 public:
  void searchOverLan(const std::optional<std::string>& mac, SearchCompletion completion) override {
    MVWiFiSocketOutletHelper::sharedInstance()->searchOverLan(mac, std::move(completion));
  }
  void stopSearch() override {
    if (auto searcher = MVWiFiSocketOutletHelper::sharedInstance()->searcher()) searcher->close();
  }
  std::shared_ptr<MVWiFiSocketOutletService> connectCoAP(const std::optional<std::string>& userToken,
                                                         const std::shared_ptr<MVWiFiSocketOutlet>& socket) override {
    return MVWiFiSocketOutletHelper::sharedInstance()->connectCoAP(userToken, socket);
  }
  void listenForJoin(const std::string& mac, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) override {
    // Closing the previous listener first means at most one is held at a time.
    closeListener();
    listener_ = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(mac, kJoinStream);
    if (listener_) listener_->listen(seconds, std::move(callback));
  }
  void closeListener() override {
    if (listener_) listener_->close();
    listener_.reset();
  }
  void saveAuthInfo(const std::shared_ptr<MVWiFiSocketOutletAuthInfo>& info, CodeCallback callback) override {
    MVWiFiSocketOutletNetClient::sharedClient().saveAuthInfo(info, std::move(callback));
  }
  std::optional<std::string> currentSSID() override {
    // Without Wi-Fi information there is no name, which searchSocket treats as not being on the
    // target network.
    auto info = platform::wifiInfo();
    return info ? info->currentSSID() : std::nullopt;
  }
  platform::CancelHandle after(int64_t ms, std::function<void()> fn) override {
    return platform::mainQueue().after(ms, std::move(fn));
  }
  bool socketBound(const std::shared_ptr<MVWiFiSocketOutlet>& socket, const std::string& wifiName) override {
    MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi(socket->_token, wifiName);
    auto store = MVDataManager::sharedManager();
    // True only when a store exists and accepts the socket. The analytics event is sent in either
    // case.
    const bool kept = store && store->addWifiSocket(socket);
    platform::analytics()->event("插座配置OK", "");
    return kept;
  }

 private:
  std::shared_ptr<MVWiFiSocketOutletMQTTMessageListener> listener_;
};

}  // namespace

// Each call makes an environment with its own join listener, while the helper, network client and
// store behind it are shared by the process.
std::shared_ptr<SocketProvisioningEnvironment> defaultProvisioningEnvironment() {
  return std::make_shared<DefaultEnvironment>();
}

SocketProvisioning::SocketProvisioning(std::shared_ptr<SocketProvisioningEnvironment> environment, Account account,
                                       std::string wifiName, std::string wifiPassword)
    : env_(std::move(environment)),
      account_(std::move(account)),
      wifiName_(std::move(wifiName)),
      wifiPassword_(std::move(wifiPassword)) {}

SocketProvisioning::~SocketProvisioning() {
  // Only the timers are cancelled here; the search and the listener are closed by stop().
  // Callbacks still pending hold weak pointers and do nothing once the object is gone.
  for (const auto& timer : timers_) timer.cancel();
}

void SocketProvisioning::later(int64_t ms, std::function<void(SocketProvisioning&)> fn) {
  // The weak pointer keeps a waiting timer from prolonging the object's life. It requires the
  // object to be owned by a shared_ptr: otherwise the pointer is empty and the step never runs.
  std::weak_ptr<SocketProvisioning> weak = weak_from_this();
  timers_.push_back(env_->after(ms, [weak, fn = std::move(fn)] {
    auto self = weak.lock();
    // The locked pointer keeps the object alive while `fn` runs, and the flag drops a timer that
    // fires after stop().
    if (self && !self->stopped_) fn(*self);
  }));
}

// Starts a chain in which each step is begun from the callback of the one before: find the socket
// on its access point, hand over the Wi-Fi details, find it again at home, bind it to the account
// and save the authorisation.
void SocketProvisioning::start() {
  stopped_ = false;
  connectSocket();
}

void SocketProvisioning::stop() {
  if (stopped_) return;
  // Set before anything is closed, so a callback set off by the closing already finds the run
  // stopped.
  stopped_ = true;
  for (const auto& timer : timers_) timer.cancel();
  timers_.clear();
  env_->stopSearch();
  env_->closeListener();
}

void SocketProvisioning::fail() {
  // Only reports: it neither stops the run nor marks it as failed, so pending retries go on and
  // onFailed can be called more than once.
  if (stopped_ || finished_) return;
  if (onFailed) onFailed();
}

// ---- step 1

void SocketProvisioning::connectSocket() {
  std::weak_ptr<SocketProvisioning> weak = weak_from_this();
  // No MAC is given, because the socket is not known yet; the first non-null device in the answer
  // is taken.
  env_->searchOverLan(std::nullopt, [weak](int32_t code, const MVWiFiSocketOutletHelper::DeviceList& devices) {
    auto self = weak.lock();
    // The flag drops later answers once a socket has been chosen, so the hand-over is not started
    // twice.
    if (!self || self->stopped_ || self->connectSocketFlag_) return;
    std::shared_ptr<MVWiFiSocketOutlet> first;
    if (code == 0) {
      for (const auto& d : devices)
        if (d && !first) first = d;
    }
    if (!first) {
      // The deadline is armed once, at the first miss. Arming it on every miss would queue a
      // further failure report for each retry.
      if (!self->checkArmed_) {
        self->checkArmed_ = true;
        self->later(kFailCheckMs, [](SocketProvisioning& p) {
          if (!p.connectSocketFlag_) p.fail();
        });
      }
      // Each miss schedules the next search. The flag is tested again when the timer fires,
      // because another answer may have found the socket in the meantime.
      self->later(kRetryMs, [](SocketProvisioning& p) {
        if (!p.connectSocketFlag_) p.connectSocket();
      });
      return;
    }
    self->connectSocketFlag_ = true;
    self->socket_ = first;
    if (self->onStepDone) self->onStepDone(kFindOnAccessPoint);
    self->pushWiFiInfo();
  });
}

// ---- step 2

void SocketProvisioning::pushWiFiInfo() {
  // Kept in a member so that setMainAccount can close it before it connects to the socket's new
  // address.
  accessPointService_ = env_->connectCoAP(account_.userToken, socket_);
  if (!accessPointService_) {
    fail();
    return;
  }
  std::weak_ptr<SocketProvisioning> weak = weak_from_this();
  accessPointService_->joinNetwork(wifiName_, std::nullopt, wifiPassword_, [weak](int32_t code) {
    auto self = weak.lock();
    if (!self || self->stopped_) return;
    if (code != 0) {
      self->fail();
      return;
    }
    // After the socket accepts the details, the search at home waits kJoinWaitMs. Going through
    // later() lets stop() cancel that wait.
    self->later(kJoinWaitMs, [](SocketProvisioning& p) {
      if (p.onStepDone) p.onStepDone(kHandOver);
      p.searchSocket();
    });
  });
}

// ---- step 3

std::shared_ptr<MVWiFiSocketOutlet> SocketProvisioning::socketFromJoinMessage(
    const std::optional<MVWiFiSocketOutletStreamList>& streams) {
  if (!streams || streams->empty() || !streams->front() || !streams->front()->_value) return nullptr;
  Json value = *streams->front()->_value;
  // The value may be a JSON object or a string containing one. Parsing runs without exceptions, so
  // malformed text comes back as discarded; text such as "5" parses but fails the object test
  // below.
  if (value.is_string()) {
    value = Json::parse(value.get<std::string>(), nullptr, false);
    if (value.is_discarded()) return nullptr;
  }
  if (!value.is_object()) return nullptr;
  return MVWiFiSocketOutlet::objectWithDictionary(value);
}

void SocketProvisioning::searchSocket() {
  env_->closeListener();
  found_ = 0;
  failures_ = 0;
  localSearch_ = false;
  // Callbacks carry the number of the round that created them, so a late answer from an earlier
  // search cannot count towards this one.
  const int round = ++round_;
  const std::string mac = socket_ && socket_->_mac ? *socket_->_mac : std::string();
  std::weak_ptr<SocketProvisioning> weak = weak_from_this();
  // The local search runs only when this device is on the network the socket was told to join; the
  // join message is awaited in both cases.
  if (env_->currentSSID() == std::optional<std::string>(wifiName_)) {
    localSearch_ = true;
    env_->searchOverLan(mac, [weak, round](int32_t code, const MVWiFiSocketOutletHelper::DeviceList& devices) {
      auto self = weak.lock();
      if (!self || self->stopped_ || round != self->round_) return;
      std::shared_ptr<MVWiFiSocketOutlet> first = code == 0 && !devices.empty() ? devices.front() : nullptr;
      if (first) {
        self->onHomeFound(1, first);
        return;
      }
      // A local miss counts 1 and a listener miss 2, so one of each reaches 3 whichever comes
      // first, and a single local miss does not end the step while the listener may still succeed.
      self->failures_ += 1;
      if (self->found_ == 0 && self->failures_ >= 3) self->fail();
    });
  }
  env_->listenForJoin(mac, kListenSeconds, [weak, round](const std::optional<MVWiFiSocketOutletStreamList>& streams) {
    auto self = weak.lock();
    if (!self || self->stopped_ || round != self->round_) return;
    if (auto socket = socketFromJoinMessage(streams)) {
      self->onHomeFound(2, socket);
      return;
    }
    self->failures_ += 2;
    // Without a local search nothing else can succeed, so the listener's miss fails at once
    // although the count is only 2.
    if (self->found_ == 0 && (!self->localSearch_ || self->failures_ >= 3)) self->fail();
  });
}

void SocketProvisioning::onHomeFound(int how, const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
  // The first of the two ways to answer wins, 1 for the local search and 2 for the join message;
  // the other is ignored, so binding starts once per round.
  if (found_ != 0) return;
  found_ = how;
  // Replaces the access-point entry, so the following steps use the address and token found at
  // home.
  socket_ = socket;
  if (onStepDone) onStepDone(kFindAtHome);
  setMainAccount();
}

// ---- step 4

void SocketProvisioning::setMainAccount() {
  // The access-point service still points at the socket's old address; its
  // close takes it out of the registry, so the bind gets a service for the
  // address found on the home network.
  if (accessPointService_) {
    accessPointService_->close();
    accessPointService_.reset();
  }
  auto service = env_->connectCoAP(account_.userToken, socket_);
  if (!service) {
    fail();
    return;
  }
  std::weak_ptr<SocketProvisioning> weak = weak_from_this();
  service->setMainAccount(account_.userToken, [weak](int32_t code) {
    auto self = weak.lock();
    if (!self || self->stopped_) return;
    if (code != 0) {
      self->fail();
      return;
    }
    self->saveAuthInfo();
  });
}

void SocketProvisioning::saveAuthInfo() {
  auto info = std::make_shared<MVWiFiSocketOutletAuthInfo>();
  // Uses the token of the socket found at home, which onHomeFound stored before this step.
  info->_device_token = socket_->_token;
  info->_user_name = account_.nickName;
  info->_user_token = account_.userToken;
  info->_wifi_name = wifiName_;
  info->_wifi_pw = wifiPassword_;
  info->_group = 1;
  std::weak_ptr<SocketProvisioning> weak = weak_from_this();
  env_->saveAuthInfo(info, [weak](int32_t code) {
    auto self = weak.lock();
    if (!self || self->stopped_) return;
    // This call reports success as 10000, unlike the join and bind calls on the socket, which
    // report 0.
    if (code != 10000) {
      self->fail();
      return;
    }
    // The group is set before socketBound so that the socket handed to the store already carries
    // it.
    self->socket_->_group = 1;
    // A store that does not keep the socket does not fail the run; the result is only remembered.
    self->keptHere_ = self->env_->socketBound(self->socket_, self->wifiName_);
    // Set before the listener is closed and the callbacks run, so a late fail() reports nothing
    // after success.
    self->finished_ = true;
    self->env_->closeListener();
    if (self->onStepDone) self->onStepDone(kBind);
    if (self->onFinished) self->onFinished();
  });
}
