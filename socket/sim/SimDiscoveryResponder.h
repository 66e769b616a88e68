// SPDX-License-Identifier: GPL-3.0-or-later
// Simulated smart sockets answering the local discovery, on a loopback UDP
// socket (127.0.0.x, a given or a free port). Each datagram that is exactly
// the discovery request is counted with the time it came (the process clock)
// and answered, to the sender's address and port, with the scripted answer
// texts in order; other datagrams are ignored. Delayed answers wait on the
// main queue, so a test moves them on with its virtual time; each request
// and each answer sent also posts an empty task there, so a test waiting on
// the main queue looks at the counts again.
//
// Every member is safe from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

class SimDiscoveryResponder {
 public:
  // One datagram answering a request.
  struct Answer {
    std::string text;
    int64_t delayMs = 0;  // main-queue time after the request

    // The compact JSON text of `fields`.
    static Answer record(const Json& fields, int64_t delayMs = 0);
    // A socket's description: "token", "ip", "mac" and "name" (left out when empty).
    static Answer socket(const std::string& token, const std::string& ip, const std::string& mac,
                         const std::string& name = {}, int64_t delayMs = 0);
    static Answer raw(std::string text, int64_t delayMs = 0);
  };

  struct Request {
    Date at;
    std::string host;
    uint16_t port = 0;
  };

  SimDiscoveryResponder();
  ~SimDiscoveryResponder();
  SimDiscoveryResponder(const SimDiscoveryResponder&) = delete;
  SimDiscoveryResponder& operator=(const SimDiscoveryResponder&) = delete;

  // Binds `address` at `port` (0: a free port) and starts answering.
  bool start(const std::string& address = "127.0.0.1", uint16_t port = 0);
  // Closes the socket; delayed answers not yet sent are dropped.
  void stop();
  std::string address() const;
  uint16_t port() const;

  // The answers to every request.
  void setAnswers(std::vector<Answer> answers);
  // The answers to the next request only (first in, first out); a request
  // without queued answers gets those of setAnswers.
  void enqueueAnswers(std::vector<Answer> answers);

  std::vector<Request> requests() const;
  size_t requestCount() const;
  // Answer datagrams that have left the socket.
  size_t answersSent() const;

 private:
  class State;
  std::shared_ptr<State> state_;
};
