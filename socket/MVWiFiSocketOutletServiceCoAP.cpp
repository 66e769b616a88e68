// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletServiceCoAP.h"

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"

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

void MVWiFiSocketOutletServiceCoAP::send(const std::string& payload, int32_t seconds,
                                         MVWiFiSocketOutletStreamsCallback callback) {
  coap_->sendMessage(payload, seconds, std::move(callback));
}

void MVWiFiSocketOutletServiceCoAP::closeChannel() { coap_->close(); }
