// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletServiceCoAP.h"

#include <algorithm>
#include <chrono>

#include "platform/Json.h"
#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletMQTTUtil.h"
#include "socket/MVWiFiSocketOutletServiceMQTT.h"

namespace {

// Closes a broker service that only the caller and the registry hold, with
// no request of anyone else waiting on it.
void closeBrokerIfUnused(std::shared_ptr<MVWiFiSocketOutletStreamsService> broker) {
  if (!broker) return;
  const auto& listed = MVWiFiSocketOutletHelper::sharedInstance()->mqttClients();
  const auto device = broker->currentDevice();
  const auto entry = listed.find(device ? device->_token.value_or(std::string()) : std::string());
  // One that left the registry was closed by whoever took it out.
  if (entry == listed.end() || entry->second != broker) return;
  const auto* mqtt = dynamic_cast<const MVWiFiSocketOutletServiceMQTT*>(broker.get());
  // The parameter is the caller's own hold, so callers move their pointer in: with the registry's
  // entry that makes a use count of 2. A caller that kept a copy would make it 3, and the service
  // would stay open.
  if (broker.use_count() != 2 || (mqtt && mqtt->mqtt().pendingRequests() > 0)) return;
  broker->close();
}

}  // namespace

std::shared_ptr<MVWiFiSocketOutletServiceCoAP> MVWiFiSocketOutletServiceCoAP::initWithUser(
    std::optional<std::string> userToken, std::shared_ptr<MVWiFiSocketOutlet> device) {
  return std::make_shared<MVWiFiSocketOutletServiceCoAP>(Private{}, std::move(userToken), std::move(device));
}

MVWiFiSocketOutletServiceCoAP::MVWiFiSocketOutletServiceCoAP(Private, std::optional<std::string> userToken,
                                                             std::shared_ptr<MVWiFiSocketOutlet> device)
    : MVWiFiSocketOutletStreamsService(std::move(userToken), std::move(device)) {
  const std::shared_ptr<MVWiFiSocketOutlet> socket = currentDevice();
  coap_ = std::make_unique<MVWiFiSocketOutletCoAPUtil>(socket ? socket->_ip.value_or(std::string()) : std::string(),
                                                       "/v1/feeds/" + token() + "/request");
}

MVWiFiSocketOutletServiceCoAP::~MVWiFiSocketOutletServiceCoAP() {
  close();
  // A release put on the main queue cannot reach an object being destroyed, as its weak pointer no
  // longer locks, so the service is passed on directly. With requests still under way it is left
  // open for their answers.
  if (brokerRequests_ == 0) closeBrokerIfUnused(std::move(ownBroker_));
}

// Clears closed_, so that unanswered reads may turn to the broker again after a close. The
// completion runs inside this call.
void MVWiFiSocketOutletServiceCoAP::connect(CodeCallback completion) {
  closed_ = false;
  coap_->connect();
  if (completion) completion(0);
}

bool MVWiFiSocketOutletServiceCoAP::isConnected() const { return coap_->connected(); }

void MVWiFiSocketOutletServiceCoAP::joinNetwork(const std::optional<std::string>& ssid,
                                                const std::optional<std::string>& bssid,
                                                const std::optional<std::string>& password,
                                                CodeCallback completion) {
  request(payloadUtil().joinNetwork(ssid, bssid, password), kRequestTimeout,
          MVWiFiSocketOutletResponseUtil::onGetResponse, std::move(completion));
}

bool MVWiFiSocketOutletServiceCoAP::needsBroker(std::string_view payload) { return payload.size() > kLargestPayload; }

// One stream with method 1 and either of the two ids is enough, whatever else the request holds.
// Text that does not parse gives false and so takes the plain CoAP route in send().
bool MVWiFiSocketOutletServiceCoAP::readsCodes(std::string_view payload) {
  const auto request = platform::parseJson(payload);
  if (!request || !request->is_object() || !request->contains("streams") || !(*request)["streams"].is_array())
    return false;
  for (const auto& stream : (*request)["streams"]) {
    if (!stream.is_object() || stream.value("method", Json()) != Json(1)) continue;
    const Json id = stream.value("id", Json());
    if (id == Json(kConstTempStream) || id == Json(kSleepCurveStream)) return true;
  }
  return false;
}

// Chooses the route by payload. One too large goes to the broker, or over CoAP when
// brokerService() gives none; one that readsCodes() accepts tries CoAP first and the broker after;
// the rest go over CoAP alone. unansweredCode() repeats the size test, so the two must change
// together.
void MVWiFiSocketOutletServiceCoAP::send(const std::string& payload, int32_t seconds,
                                         MVWiFiSocketOutletStreamsCallback callback) {
  if (needsBroker(payload)) {
    // The same socket through the broker; a registry that makes other
    // services keeps CoAP.
    if (auto broker = brokerService()) {
      sendThroughBroker(broker, payload, seconds, std::move(callback));
      return;
    }
  } else if (readsCodes(payload)) {
    sendLocalFirst(payload, seconds, std::move(callback));
    return;
  }
  coap_->sendMessage(payload, seconds, std::move(callback));
}

int32_t MVWiFiSocketOutletServiceCoAP::unansweredCode(const std::string& payload) {
  if (!needsBroker(payload)) return MVWiFiSocketOutletResponseUtil::kUnansweredLocal;
  const std::shared_ptr<MVWiFiSocketOutlet> device = currentDevice();
  // Looked up only: connectMQTT() here could make a service just to name a code.
  const auto& brokers = MVWiFiSocketOutletHelper::sharedInstance()->mqttClients();
  const auto it = device ? brokers.find(device->_token.value_or(std::string())) : brokers.end();
  const bool connected = it != brokers.end() && it->second && it->second->isConnected();
  return connected ? MVWiFiSocketOutletResponseUtil::kUnanswered : MVWiFiSocketOutletResponseUtil::kNoReply;
}

std::shared_ptr<MVWiFiSocketOutletStreamsService> MVWiFiSocketOutletServiceCoAP::brokerService() {
  const std::shared_ptr<MVWiFiSocketOutlet> device = currentDevice();
  if (!device) return nullptr;
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  // Asked before connectMQTT(), which may add the entry. Only a service that was not listed before
  // becomes ownBroker_ and is later released here; one that others opened is left to them.
  const bool known = registry->mqttClients().count(device->_token.value_or(std::string())) > 0;
  auto broker = std::dynamic_pointer_cast<MVWiFiSocketOutletStreamsService>(registry->connectMQTT(userToken(), device));
  // A registry that returned this very service would have it forward to itself.
  if (!broker || broker.get() == this) return nullptr;
  if (!known) ownBroker_ = broker;
  return broker;
}

void MVWiFiSocketOutletServiceCoAP::sendLocalFirst(const std::string& payload, int32_t seconds,
                                                   MVWiFiSocketOutletStreamsCallback callback) {
  const Date start = platform::mainQueue().now();
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weakSelf = weak_from_this();
  // CoAP gets half the time, at least one second. With 20 s it has 10, and silence until then
  // leaves about 10000 ms for the broker. With 1 s it takes the whole second and nothing is left,
  // so the callback gets no list.
  coap_->sendMessage(
      payload, std::max<int32_t>(1, seconds / 2),
      [weakSelf, payload, seconds, start,
       callback = std::move(callback)](const std::optional<MVWiFiSocketOutletStreamList>& streams) mutable {
        if (streams) {
          callback(streams);
          return;
        }
        // No answer, or a cut one: the broker, for the time that is left.
        auto self = std::dynamic_pointer_cast<MVWiFiSocketOutletServiceCoAP>(weakSelf.lock());
        const int64_t leftMs =
            int64_t{seconds} * 1000 -
            std::chrono::duration_cast<std::chrono::milliseconds>(platform::mainQueue().now() - start).count();
        auto broker = self && !self->closed_ && leftMs > 0 ? self->brokerService() : nullptr;
        if (!broker) {
          callback(std::nullopt);
          return;
        }
        // Rounded up to whole seconds: 9400 ms gives 10, and 1 ms gives 1 instead of a time-out of
        // 0.
        self->sendThroughBroker(broker, payload, static_cast<int32_t>((leftMs + 999) / 1000), std::move(callback));
      });
}

void MVWiFiSocketOutletServiceCoAP::sendThroughBroker(const std::shared_ptr<MVWiFiSocketOutletStreamsService>& broker,
                                                      const std::string& payload, int32_t seconds,
                                                      MVWiFiSocketOutletStreamsCallback callback) {
  // Counted until answered, so that a broker service made for it can be
  // released afterwards.
  ++brokerRequests_;
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weakSelf = weak_from_this();
  // The count goes down before the callback and the release is tried after it, so that a request
  // the callback sends is counted by then and keeps the broker service open. The locked pointer
  // keeps this service alive in between.
  callback = [weakSelf, callback = std::move(callback)](const std::optional<MVWiFiSocketOutletStreamList>& streams) {
    auto self = std::dynamic_pointer_cast<MVWiFiSocketOutletServiceCoAP>(weakSelf.lock());
    if (self) --self->brokerRequests_;
    callback(streams);
    if (self) self->releaseBrokerWhenUnused();
  };
  if (broker->isConnected()) {
    broker->forward(payload, seconds, std::move(callback));
    return;
  }
  // Until the broker has the connection the request waits here, for at most
  // its time-out; the answer to this very connection attempt hands over what
  // waits (the request then has its time-out again on the broker).
  auto waiting = std::make_shared<MVWiFiSocketOutletStreamsCallback>(std::move(callback));
  // The timer below and the connection's answer share this one callback. Whichever comes first
  // moves it out and leaves the slot empty, which the other takes as done, so it runs once.
  brokerWaiting_.push_back(BrokerRequest{payload, seconds, waiting});
  platform::mainQueue().after(int64_t{seconds} * 1000, [waiting] {
    if (!*waiting) return;
    auto late = std::move(*waiting);
    *waiting = nullptr;
    late(std::nullopt);
  });
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weakBroker = broker;
  broker->connect([weakSelf, weakBroker](int32_t code) {
    auto self = std::dynamic_pointer_cast<MVWiFiSocketOutletServiceCoAP>(weakSelf.lock());
    if (!self) return;
    // Taken out before any callback runs, since a callback may send again and add to
    // brokerWaiting_ during the loop. The first answer takes along requests queued by later calls
    // too; a later answer then finds the list empty or only newer ones.
    auto requests = std::move(self->brokerWaiting_);
    self->brokerWaiting_.clear();
    auto target = weakBroker.lock();
    for (auto& request : requests) {
      if (!*request.callback) continue;  // its time was up
      auto callback = std::move(*request.callback);
      *request.callback = nullptr;
      if (code != 0 || !target) {
        callback(std::nullopt);
        continue;
      }
      target->forward(request.payload, request.seconds, std::move(callback));
    }
  });
}

void MVWiFiSocketOutletServiceCoAP::releaseBrokerWhenUnused() {
  if (brokerRequests_ > 0 || !ownBroker_) return;
  // Later, on the main queue: not from inside the broker's own answer.
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weakSelf = weak_from_this();
  platform::mainQueue().async([weakSelf] {
    auto self = std::dynamic_pointer_cast<MVWiFiSocketOutletServiceCoAP>(weakSelf.lock());
    if (!self || self->brokerRequests_ > 0 || !self->ownBroker_) return;
    // The move empties ownBroker_ even when the service stays open because someone else uses it;
    // from then on it is no longer this object's to close.
    closeBrokerIfUnused(std::move(self->ownBroker_));
  });
}

void MVWiFiSocketOutletServiceCoAP::closeChannel() {
  // Set before the channel closes, so that a read which ends unanswered because of it does not
  // start over through the broker.
  closed_ = true;
  coap_->close();
  releaseBrokerWhenUnused();
}
