// SPDX-License-Identifier: GPL-3.0-or-later
// A UDP socket for datagram exchanges on the local network (the socket
// discovery). The Linux adapter runs on asio, with one I/O thread per socket.
//
// Events reach the delegate on the socket's I/O thread, one at a time; a
// delegate hands them to the main queue before it touches shared state.
// The delegate is held weakly; after setDelegate(nullptr) returns, no event
// is started for the former delegate (one already running may finish).
// Failures are reported as results and events, never as exceptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace platform {

class UdpSocket;

class UdpSocketDelegate {
 public:
  virtual ~UdpSocketDelegate() = default;
  // A datagram arrived from `host` (numeric address) and `port`.
  virtual void udpSocketDidReceive(UdpSocket& /*socket*/, const Bytes& /*data*/, const std::string& /*host*/,
                                   uint16_t /*port*/) {}
  // The datagram of `tag` left the socket.
  virtual void udpSocketDidSend(UdpSocket& /*socket*/, int64_t /*tag*/) {}
  // The datagram of `tag` could not be sent (no route, a bad address, a
  // closed socket, or its time-out passed first).
  virtual void udpSocketDidNotSend(UdpSocket& /*socket*/, int64_t /*tag*/, const std::string& /*error*/) {}
  // The socket closed, by close() (empty error) or after a fatal error.
  // Comes once; no event follows it.
  virtual void udpSocketDidClose(UdpSocket& /*socket*/, const std::string& /*error*/) {}
};

class UdpSocket {
 public:
  virtual ~UdpSocket() = default;

  virtual void setDelegate(std::weak_ptr<UdpSocketDelegate> delegate) = 0;
  // Opens the socket on `address` (numeric) and `port`; port 0 takes any
  // free port. Returns false when that fails or the socket is closed.
  virtual bool bind(uint16_t port, const std::string& address = "0.0.0.0") = 0;
  // Whether bind() lets other sockets bind the same address and port (so
  // that several listeners on the wildcard address all hear a broadcast).
  // Takes effect at the next bind(); off by default.
  virtual void setReuseAddress(bool reuse) = 0;
  virtual bool enableBroadcast(bool enable) = 0;
  // Starts delivering received datagrams. Returns false on a socket that is
  // not bound or is closed.
  virtual bool beginReceiving() = 0;
  // Sends one datagram to `host` (a numeric IPv4 or IPv6 address) and
  // `port`. The outcome comes as udpSocketDidSend or udpSocketDidNotSend
  // with `tag`; a send still pending after `timeoutMs` fails.
  virtual void send(const Bytes& data, const std::string& host, uint16_t port, int64_t timeoutMs, int64_t tag) = 0;
  // Closes the socket; harmless when closed. Pending sends fail.
  virtual void close() = 0;
  virtual bool isClosed() const = 0;
  // The bound port, 0 before binding.
  virtual uint16_t localPort() const = 0;
};

// A new socket of the Linux adapter (asio). Destroying it closes it and
// waits for its I/O thread, unless that thread is the caller.
std::shared_ptr<UdpSocket> makeUdpSocket();

}  // namespace platform
