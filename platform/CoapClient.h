// SPDX-License-Identifier: GPL-3.0-or-later
// A CoAP client over UDP: confirmable requests to a host and port, one
// message at a time per request, with its events on a background thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

struct CoapOption {
  uint16_t number = 0;
  Bytes value;
};

// One confirmable request. It leaves without a token (zero length); options
// go out in the order of their numbers, those of one number in the order given.
struct CoapRequest {
  std::string host;  // IPv4 address text
  uint16_t port = 0;
  uint8_t code = 0;  // method code: 1 GET, 2 POST, 3 PUT, 4 DELETE
  std::vector<CoapOption> options;
  Bytes payload;
};

// The events of one client. They run on a thread of the client's own (never
// the caller's), one at a time; the receiver hands them to the main queue
// before it touches anything of its own.
struct CoapEvents {
  // The reply to a message: its payload, or none when it came without one.
  std::function<void(int messageId, std::optional<Bytes> payload)> received;
  // The message could not be delivered: reset by the peer, no acknowledgement
  // after the last retransmission, or the network refused it.
  std::function<void(int messageId)> failed;
  // The message was sent again for want of an acknowledgement.
  std::function<void(int messageId)> retransmitted;
};

// Each message is in transmission from send() until its reply or failure is
// reported (it stops counting before the event runs), or until it is abandoned
// or the client closed. No event follows abandon() or close() for the
// messages they end, except one already running.
class CoapClient {
 public:
  virtual ~CoapClient() = default;

  // Replaces the events; empty events stop them. Safe from any thread.
  virtual void setEvents(CoapEvents events) = 0;
  // Sends one confirmable request and returns its message id (0 to 65535).
  // A request that cannot leave (a host that is no address, a closed
  // network) is reported as failed, never inside this call.
  virtual int send(const CoapRequest& request) = 0;
  // Whether any message is in transmission.
  virtual bool isTransmitting() const = 0;
  // Stops the transmission of one message; any later reply or reset for it
  // goes unheard. Unknown or finished ids are ignored.
  virtual void abandon(int messageId) = 0;
  // Abandons every message. The client stays usable for later requests.
  virtual void close() = 0;
};

// How a confirmable message is sent again while no acknowledgement comes:
// first after the acknowledgement time-out times a random factor between 1
// and `ackRandomFactor`, then after twice as long each time, at most
// `maxRetransmit` times; the message fails when the last wait ends. The
// defaults are CoAP's own (2 s, 1.5, 4). libcoap takes an acknowledgement
// time-out of at least 1 s and a factor of at least 1; it keeps its
// defaults for smaller ones.
struct CoapTransmission {
  int ackTimeoutMs = 2000;
  double ackRandomFactor = 1.5;
  int maxRetransmit = 4;
};

// The libcoap adapter: one I/O thread owns the library's context and runs it;
// sends, abandons and closes are handed to that thread. Each request has a
// client session of its own (local port chosen by the system), released when
// the request ends or is abandoned, so that a late reply finds no listener
// and no retransmission of it follows.
class LibcoapClient final : public CoapClient {
 public:
  explicit LibcoapClient(CoapTransmission transmission = {});
  ~LibcoapClient() override;
  LibcoapClient(const LibcoapClient&) = delete;
  LibcoapClient& operator=(const LibcoapClient&) = delete;

  void setEvents(CoapEvents events) override;
  int send(const CoapRequest& request) override;
  bool isTransmitting() const override;
  void abandon(int messageId) override;
  void close() override;

  struct Impl;  // the adapter's state (its own source file)

 private:
  std::shared_ptr<Impl> impl_;
};

// Makes the client of a new channel: a LibcoapClient unless a factory was set.
std::shared_ptr<CoapClient> newCoapClient();
// Installs the factory newCoapClient() uses; an empty one restores the default.
void setCoapClientFactory(std::function<std::shared_ptr<CoapClient>()> factory);

}  // namespace platform
