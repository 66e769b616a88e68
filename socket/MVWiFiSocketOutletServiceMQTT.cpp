// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletServiceMQTT.h"

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletMQTTConnection.h"
#include "socket/MVWiFiSocketOutletMQTTUtil.h"

// Runs the shared socket operations over the broker by passing the channel work to one util
// object, made from the device held at construction. For a change, the base class asks
// unansweredCode() first and then calls send(), so the fallback code reflects the connection just
// before the request goes out. The reply streams come back through the callback handed to send().
std::shared_ptr<MVWiFiSocketOutletServiceMQTT> MVWiFiSocketOutletServiceMQTT::initWithUser(
    std::optional<std::string> userToken, std::shared_ptr<MVWiFiSocketOutlet> device) {
  return std::make_shared<MVWiFiSocketOutletServiceMQTT>(Private{}, std::move(userToken), std::move(device));
}

MVWiFiSocketOutletServiceMQTT::MVWiFiSocketOutletServiceMQTT(Private, std::optional<std::string> userToken,
                                                             std::shared_ptr<MVWiFiSocketOutlet> device)
    : MVWiFiSocketOutletStreamsService(std::move(userToken), std::move(device)),
      mqtt_(MVWiFiSocketOutletMQTTUtil::initWithDevice(currentDevice())) {}

// close() has to run here: once this destructor ends, closeChannel() no longer resolves to this
// class and mqtt_ is gone.
MVWiFiSocketOutletServiceMQTT::~MVWiFiSocketOutletServiceMQTT() { close(); }

void MVWiFiSocketOutletServiceMQTT::connect(CodeCallback completion) { mqtt_->connect(std::move(completion)); }

bool MVWiFiSocketOutletServiceMQTT::isConnected() const {
  return mqtt_->connectionState() == MVWiFiSocketOutletMQTTConnection::kConnected;
}

int32_t MVWiFiSocketOutletServiceMQTT::unansweredCode(const std::string&) {
  // Published on a connected channel, the broker hands it to the socket when
  // it is back; otherwise it never went out.
  return isConnected() ? MVWiFiSocketOutletResponseUtil::kUnanswered : MVWiFiSocketOutletResponseUtil::kNoReply;
}

void MVWiFiSocketOutletServiceMQTT::joinNetwork(const std::optional<std::string>&, const std::optional<std::string>&,
                                                const std::optional<std::string>&, CodeCallback completion) {
  if (!completion) return;
  // Queued rather than called directly, so the completion never runs inside the caller's own
  // joinNetwork() call. The lambda owns the completion and does not use the service, which may be
  // gone by then.
  platform::mainQueue().async([completion = std::move(completion)] {
    completion(MVWiFiSocketOutletResponseUtil::kNoReply);
  });
}

void MVWiFiSocketOutletServiceMQTT::send(const std::string& payload, int32_t seconds,
                                         MVWiFiSocketOutletStreamsCallback callback) {
  mqtt_->sendMessage(payload, seconds, std::move(callback));
}

void MVWiFiSocketOutletServiceMQTT::closeChannel() { mqtt_->close(); }
