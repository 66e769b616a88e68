// SPDX-License-Identifier: GPL-3.0-or-later
// The socket service that talks to the socket directly on the local network:
// confirmable CoAP POSTs to "/v1/feeds/<token>/request" at the socket's
// address and the sockets' CoAP port. Making it sends nothing; connect()
// answers 0 at once, whether the socket is reachable or not.
//
// A request is one CoAP message, and one message is one datagram, which the
// socket (as libcoap) reads into a buffer of about 1.5 kB. A request larger
// than kLargestPayload (a sleep curve carries five codes) goes to the same
// socket through the broker instead. The reads of the constant-temperature
// task and the sleep curve, whose answers carry codes, go over CoAP first,
// for half their time-out: when the answer does not come or comes cut (it
// does not read as a reply), the broker carries the read for the time that
// is left. A socket on a network without the broker is read over CoAP alone.
//
// A broker service this service had the registry make for such a request is
// closed once its requests are answered, unless someone else holds it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  int32_t unansweredCode(const std::string& payload) override;
  // Stream 402, for a socket's own access point.
  void joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                   const std::optional<std::string>& password, CodeCallback completion) override;

  const MVWiFiSocketOutletCoAPUtil& coap() const { return *coap_; }

  // The largest request text sent as one CoAP message.
  static constexpr size_t kLargestPayload = 1024;
  static constexpr int32_t kConstTempStream = 1200;
  static constexpr int32_t kSleepCurveStream = 1203;
  // Whether a request travels by the broker at once (see above).
  static bool needsBroker(std::string_view payload);
  // Whether a request reads the constant-temperature task or the sleep curve.
  static bool readsCodes(std::string_view payload);

  struct Private {};
  MVWiFiSocketOutletServiceCoAP(Private, std::optional<std::string> userToken,
                                std::shared_ptr<MVWiFiSocketOutlet> device);

 protected:
  void send(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) override;
  void closeChannel() override;

 private:
  // A request for the broker made before the broker service was connected.
  struct BrokerRequest {
    std::string payload;
    int32_t seconds = 0;
    std::shared_ptr<MVWiFiSocketOutletStreamsCallback> callback;  // emptied once answered
  };
  // The socket's broker service from the registry (none when the registry
  // makes other services); remembered as this service's own when the
  // registry had none for the socket.
  std::shared_ptr<MVWiFiSocketOutletStreamsService> brokerService();
  void sendLocalFirst(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback);
  void sendThroughBroker(const std::shared_ptr<MVWiFiSocketOutletStreamsService>& broker, const std::string& payload,
                         int32_t seconds, MVWiFiSocketOutletStreamsCallback callback);
  // Closes the broker service this service made once none of its requests
  // waits and nothing else holds it.
  void releaseBrokerWhenUnused();

  std::unique_ptr<MVWiFiSocketOutletCoAPUtil> coap_;
  std::vector<BrokerRequest> brokerWaiting_;
  std::shared_ptr<MVWiFiSocketOutletStreamsService> ownBroker_;
  int brokerRequests_ = 0;  // requests handed to the broker and not answered yet
  bool closed_ = false;     // closed and not connected again
};
