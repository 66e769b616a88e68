// SPDX-License-Identifier: GPL-3.0-or-later
// The CoAP front end of the simulated socket: a libcoap server on a loopback
// address that answers POSTs to v1/feeds/<token>/request through the shared
// SimSocketDevice. It checks each message as the socket expects it
// (confirmable, empty token, Content-Format 50, the four Uri-Path segments)
// and records a failed check with the device; it answers with a piggybacked
// 2.05 holding the reply text, or as the request's scripted fault says.
//
// libcoap acknowledges a confirmable request whose answer is not given at
// once with an empty acknowledgement; a deferred answer (a delay, a held
// answer, a separate response, the second of two, one sent after the next)
// then follows as a confirmable 2.05 of its own, to the address the request
// came from. Each message received and each deferred answer sent posts an
// empty task to the main queue, so that a loop waiting for it wakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "socket/sim/SimSocketDevice.h"

class SimSocketCoap {
 public:
  // One message as it arrived.
  struct Message {
    int messageId = 0;
    bool confirmable = false;
    uint8_t code = 0;
    size_t tokenLength = 0;
    std::vector<std::string> uriPath;
    std::optional<uint32_t> contentFormat;
    std::string payload;
    std::chrono::steady_clock::time_point at;
  };

  // Serves `device` on `address` at `port`; port 0 takes a free one.
  SimSocketCoap(SimSocketDevice& device, std::string address = "127.0.0.1", uint16_t port = 0);
  ~SimSocketCoap();
  SimSocketCoap(const SimSocketCoap&) = delete;
  SimSocketCoap& operator=(const SimSocketCoap&) = delete;

  // Whether the server listens.
  bool ready() const;
  const std::string& address() const;
  uint16_t port() const;

  // The messages received, in order.
  std::vector<Message> messages() const;
  size_t messageCount() const;
  // Sends the answers kept by Hold faults, oldest first; returns how many.
  size_t releaseHeld();
  // Deferred answers sent so far (not counting piggybacked ones).
  size_t deferredSent() const;

  struct Server;

 private:
  std::shared_ptr<Server> server_;
};
