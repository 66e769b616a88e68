// SPDX-License-Identifier: GPL-3.0-or-later
// The CoAP channel to one socket on the local network: a first-in first-out
// queue of streams requests, at most one of them on the wire at a time, each
// sent as a confirmable POST without token to the socket's request resource.
//
// The request on the wire is kept apart from the waiting ones:
//  - its reply or failure completes it (and only it), then the next goes out;
//    a reply or failure for a message no longer on the wire is dropped;
//  - its time-out abandons the message (the client stops sending it and no
//    later reply is heard) and starts the next;
//  - a waiting request that times out is removed and never sent.
// Every request ends exactly once, on the main queue: with the reply's
// streams, or with nothing after a failure, a reply without payload or one
// that does not read as a reply (MVWiFiSocketOutletResponseUtil::readStreams:
// the exchange is over, no other answer can come), its time-out, or close(). The one
// exception is a request without payload, answered with nothing at once on
// the caller's thread.
//
// Client events are handed to the main queue before they touch the queue;
// the queue's lock is held only around the queue, never while a callback runs.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/CoapClient.h"
#include "socket/MVWiFiSocketOutletRequest.h"

class MVWiFiSocketOutletCoAPUtil {
 public:
  static constexpr int32_t kTimeoutSeconds = 20;
  static constexpr int32_t kLongTimeoutSeconds = 60;
  static constexpr uint16_t kUriPathOption = 11;
  static constexpr uint16_t kContentFormatOption = 12;
  static constexpr uint8_t kJsonContentFormat = 50;
  static constexpr uint8_t kPostCode = 2;

  // `uriPath` is split at "/" with empty parts dropped. The client is made
  // with platform::newCoapClient() unless one is given.
  MVWiFiSocketOutletCoAPUtil(std::string host, const std::string& uriPath,
                             std::shared_ptr<platform::CoapClient> client = nullptr);
  ~MVWiFiSocketOutletCoAPUtil();
  MVWiFiSocketOutletCoAPUtil(const MVWiFiSocketOutletCoAPUtil&) = delete;
  MVWiFiSocketOutletCoAPUtil& operator=(const MVWiFiSocketOutletCoAPUtil&) = delete;

  bool connected() const;
  const std::string& host() const { return host_; }
  const std::vector<std::string>& uriPath() const { return uriPath_; }

  // Listens to the client again and sends what waits.
  void connect();
  // Stops listening, ends the message on the wire and every waiting request
  // (each completes with nothing, on the main queue). Requests made later
  // wait unsent until connect(), or end by their time-outs.
  void close();

  void sendMessage(const std::string& payload, MVWiFiSocketOutletStreamsCallback callback);
  void sendLongMessage(const std::string& payload, MVWiFiSocketOutletStreamsCallback callback);
  void sendMessage(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback);
  // Sends the head of the waiting requests when nothing is on the wire.
  void sendNext();

  // The message a request becomes on the wire.
  platform::CoapRequest messageFor(const std::string& payload) const;

 private:
  struct Channel;
  const std::string host_;
  const std::vector<std::string> uriPath_;
  std::shared_ptr<Channel> channel_;
};
