// SPDX-License-Identifier: GPL-3.0-or-later
// The socket service that talks to the socket directly on the local network:
// confirmable CoAP POSTs to "/v1/feeds/<token>/request" at the socket's
// address and the sockets' CoAP port. Making it sends nothing; connect()
// answers 0 at once, whether the socket is reachable or not.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "socket/MVWiFiSocketOutletStreamsService.h"

class MVWiFiSocketOutletCoAPUtil;

class MVWiFiSocketOutletServiceCoAP final : public MVWiFiSocketOutletStreamsService {
 public:
  static std::shared_ptr<MVWiFiSocketOutletServiceCoAP> initWithUser(std::optional<std::string> userToken,
                                                                     std::shared_ptr<MVWiFiSocketOutlet> device);
  ~MVWiFiSocketOutletServiceCoAP() override;

  // Listens to the channel again; the completion (may be empty) gets 0 at once.
  void connect(CodeCallback completion) override;
  bool isConnected() const override;
  // Stream 402, for a socket's own access point.
  void joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                   const std::optional<std::string>& password, CodeCallback completion) override;

  const MVWiFiSocketOutletCoAPUtil& coap() const { return *coap_; }

  struct Private {};
  MVWiFiSocketOutletServiceCoAP(Private, std::optional<std::string> userToken,
                                std::shared_ptr<MVWiFiSocketOutlet> device);

 protected:
  void send(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) override;
  void closeChannel() override;

 private:
  std::unique_ptr<MVWiFiSocketOutletCoAPUtil> coap_;
};
