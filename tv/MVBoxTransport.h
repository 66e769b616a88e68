// SPDX-License-Identifier: GPL-3.0-or-later
// The sockets the set-top box service speaks through: TCP connections to the
// box, the listener its discovery answers arrive on, and the UDP sockets of
// the discovery broadcast, the event datagrams and their acknowledgements.
// Every event reaches the sink on the main queue. The service guards every
// operation with its own main-queue timers; the transport has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"

class MVBoxTransport {
 public:
  using ConnId = int64_t;

  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void transportConnected(ConnId conn) = 0;
    virtual void transportReceived(ConnId conn, const Bytes& data) = 0;
    // A connect, write or read failed, or the peer closed. Once per
    // connection; never after close().
    virtual void transportClosed(ConnId conn) = 0;
    // A connection was accepted by the listener.
    virtual void transportAccepted(ConnId conn, const std::string& peerAddress) = 0;
    // A datagram arrived at the event socket.
    virtual void transportDatagram(const Bytes& data, const std::string& senderAddress) = 0;
  };

  virtual ~MVBoxTransport() = default;
  virtual void setSink(std::weak_ptr<Sink> sink) = 0;

  // A new connection to `host`:`port` from `localAddress` (empty: any).
  virtual ConnId connect(const std::string& host, uint16_t port, const std::string& localAddress) = 0;
  virtual void write(ConnId conn, const Bytes& data) = 0;
  virtual void readExactly(ConnId conn, size_t count) = 0;
  virtual void readSome(ConnId conn, size_t maxCount) = 0;
  // Closes the connection; no event of it follows.
  virtual void close(ConnId conn) = 0;
  virtual bool isConnected(ConnId conn) const = 0;

  virtual bool listen(const std::string& address, uint16_t port) = 0;
  virtual void stopListening() = 0;

  // Binds the event socket and starts receiving.
  virtual bool bindEvents(const std::string& address, uint16_t port) = 0;
  // One datagram from the sender socket (broadcast enabled).
  virtual void sendDatagram(const Bytes& data, const std::string& host, uint16_t port, int64_t timeoutMs) = 0;
};

// The transport of the application: TCP and UDP on asio.
std::shared_ptr<MVBoxTransport> makeAsioBoxTransport(const std::string& localAddress);
