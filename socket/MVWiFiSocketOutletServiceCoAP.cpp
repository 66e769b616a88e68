// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletServiceCoAP.h"

#include "platform/Json.h"
#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"
#include "socket/MVWiFiSocketOutletHelper.h"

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

MVWiFiSocketOutletServiceCoAP::~MVWiFiSocketOutletServiceCoAP() { close(); }

void MVWiFiSocketOutletServiceCoAP::connect(CodeCallback completion) {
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

bool MVWiFiSocketOutletServiceCoAP::needsBroker(std::string_view payload) {
  if (payload.size() > kLargestPayload) return true;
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

void MVWiFiSocketOutletServiceCoAP::send(const std::string& payload, int32_t seconds,
                                         MVWiFiSocketOutletStreamsCallback callback) {
  if (needsBroker(payload)) {
    // The same socket through the broker (a service the registry keeps, so
    // it connects once); a registry that makes other services keeps CoAP.
    auto broker = std::dynamic_pointer_cast<MVWiFiSocketOutletStreamsService>(
        MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(userToken(), currentDevice()));
    if (broker && broker.get() != this) {
      sendThroughBroker(broker, payload, seconds, std::move(callback));
      return;
    }
  }
  coap_->sendMessage(payload, seconds, std::move(callback));
}

void MVWiFiSocketOutletServiceCoAP::sendThroughBroker(const std::shared_ptr<MVWiFiSocketOutletStreamsService>& broker,
                                                      const std::string& payload, int32_t seconds,
                                                      MVWiFiSocketOutletStreamsCallback callback) {
  if (broker->isConnected()) {
    broker->forward(payload, seconds, std::move(callback));
    return;
  }
  // Until the broker has the connection the request waits here, for at most
  // its time-out; every answer to the connection hands over what waits (the
  // request then has its time-out again on the broker). As the registry's
  // own reconnection does, this takes the connection's completion.
  auto waiting = std::make_shared<MVWiFiSocketOutletStreamsCallback>(std::move(callback));
  brokerWaiting_.push_back(BrokerRequest{payload, seconds, waiting});
  platform::mainQueue().after(int64_t{seconds} * 1000, [waiting] {
    if (!*waiting) return;
    auto late = std::move(*waiting);
    *waiting = nullptr;
    late(std::nullopt);
  });
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weakSelf = weak_from_this();
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weakBroker = broker;
  broker->connect([weakSelf, weakBroker](int32_t code) {
    auto self = std::dynamic_pointer_cast<MVWiFiSocketOutletServiceCoAP>(weakSelf.lock());
    if (!self) return;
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

void MVWiFiSocketOutletServiceCoAP::closeChannel() { coap_->close(); }
