// SPDX-License-Identifier: GPL-3.0-or-later
// TCP for the local-network peers (the set-top box): a listener that accepts
// connections and a connection that connects, writes and reads. The Linux
// adapter runs on asio, on one I/O thread shared by every TCP socket and
// started on first use.
//
// Every event is posted to the main queue (platform::mainQueue()). After
// close() no further event reaches the handlers. There are no time-outs
// here: callers guard their operations with main-queue timers and close
// what a timer guards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace platform {

class TcpConnection {
 public:
  struct Handlers {
    // The connection attempt succeeded.
    std::function<void()> connected;
    // The bytes of one read (readExactly: exactly n; readSome: what arrived).
    std::function<void(const Bytes&)> received;
    // A write finished.
    std::function<void()> wrote;
    // The connection failed or ended (a refused connect, a failed write or
    // read, the peer closed). Comes once; nothing follows it.
    std::function<void(const std::string& error)> closed;
  };

  virtual ~TcpConnection() = default;
  virtual void setHandlers(Handlers handlers) = 0;
  // Connects to `host` (numeric) and `port`, from `localAddress` when it is
  // not empty. Writes and reads asked for before the connection is made wait
  // for it.
  virtual void connect(const std::string& host, uint16_t port, const std::string& localAddress = {}) = 0;
  virtual void write(const Bytes& data) = 0;
  // Reads exactly `count` bytes (a peer closing before that closes the connection).
  virtual void readExactly(size_t count) = 0;
  // Reads whatever arrives next, at most `maxCount` bytes.
  virtual void readSome(size_t maxCount) = 0;
  // Closes the connection; harmless when closed. No event follows.
  virtual void close() = 0;
  virtual bool isConnected() const = 0;
  virtual bool isClosed() const = 0;
  // The peer's numeric address, empty before the connection is made.
  virtual std::string peerAddress() const = 0;
};

class TcpListener {
 public:
  // A connection was accepted from `peerAddress` (numeric).
  using AcceptHandler = std::function<void(std::shared_ptr<TcpConnection>, const std::string& peerAddress)>;

  virtual ~TcpListener() = default;
  virtual void setAcceptHandler(AcceptHandler handler) = 0;
  // Listens on `address` and `port` (0: any free port) with reuse-address
  // set. False when that fails or the listener is already listening.
  virtual bool listen(uint16_t port, const std::string& address = "0.0.0.0") = 0;
  // Stops listening; connections already accepted stay open. A closed
  // listener may listen again.
  virtual void close() = 0;
  virtual bool isListening() const = 0;
  virtual uint16_t localPort() const = 0;
};

std::shared_ptr<TcpConnection> makeTcpConnection();
std::shared_ptr<TcpListener> makeTcpListener();

}  // namespace platform
