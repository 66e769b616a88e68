// SPDX-License-Identifier: GPL-3.0-or-later
// The socket service that reaches the socket through the broker, from
// anywhere: each request on a topic of its own under the socket's token,
// answered on the matching response topic. Making it starts the broker
// connection; it reads as connected only while the broker has it (a lost
// connection reads as lost at once; a failed one is tried again by itself,
// see MVWiFiSocketOutletMQTTConnection). A request made while disconnected
// answers -1 before it returns (and asks the client to reconnect).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "socket/MVWiFiSocketOutletStreamsService.h"

class MVWiFiSocketOutletMQTTUtil;

class MVWiFiSocketOutletServiceMQTT final : public MVWiFiSocketOutletStreamsService {
 public:
  static std::shared_ptr<MVWiFiSocketOutletServiceMQTT> initWithUser(std::optional<std::string> userToken,
                                                                     std::shared_ptr<MVWiFiSocketOutlet> device);
  ~MVWiFiSocketOutletServiceMQTT() override;

  // Connects to the broker; the completion (may be empty) gets 0 when the
  // broker accepts, 100 otherwise, on the main queue (and again at each
  // later reconnection of the client).
  void connect(CodeCallback completion) override;
  // While the broker connection is up.
  bool isConnected() const override;
  int32_t unansweredCode(const std::string& payload) override;
  // Not a broker request: answers -1 on the main queue, sends nothing.
  void joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                   const std::optional<std::string>& password, CodeCallback completion) override;

  const MVWiFiSocketOutletMQTTUtil& mqtt() const { return *mqtt_; }

  struct Private {};
  MVWiFiSocketOutletServiceMQTT(Private, std::optional<std::string> userToken,
                                std::shared_ptr<MVWiFiSocketOutlet> device);

 protected:
  void send(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) override;
  void closeChannel() override;

 private:
  std::shared_ptr<MVWiFiSocketOutletMQTTUtil> mqtt_;
};
