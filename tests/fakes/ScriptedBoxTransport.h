// SPDX-License-Identifier: GPL-3.0-or-later
// A box transport whose sockets are the test's: it records every connection,
// write, read, listen and datagram, and the test delivers the events (on
// the main queue, as the real transport does).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tv/MVBoxTransport.h"

namespace testing_support {

class ScriptedBoxTransport : public MVBoxTransport {
 public:
  struct Conn {
    std::string host;
    uint16_t port = 0;
    bool connected = false;
    bool closed = false;  // by the service
    std::vector<Bytes> writes{};
    std::vector<size_t> reads{};  // the counts asked for, in order (readSome: the maximum)
  };
  struct Datagram {
    Bytes data;
    std::string host;
    uint16_t port = 0;
  };

  void setSink(std::weak_ptr<Sink> sink) override { sink_ = std::move(sink); }
  ConnId connect(const std::string& host, uint16_t port, const std::string& localAddress) override;
  void write(ConnId conn, const Bytes& data) override;
  void readExactly(ConnId conn, size_t count) override;
  void readSome(ConnId conn, size_t maxCount) override;
  void close(ConnId conn) override;
  bool isConnected(ConnId conn) const override;
  bool listen(const std::string& address, uint16_t port) override;
  void stopListening() override { listening = false; }
  bool bindEvents(const std::string& address, uint16_t port) override;
  void sendDatagram(const Bytes& data, const std::string& host, uint16_t port, int64_t timeoutMs) override;

  // ---- the test's side (each calls the sink at once)
  void accept(ConnId conn, const std::string& peer);  // a connection arriving at the listener
  void connected(ConnId conn);
  void reply(ConnId conn, const Bytes& data);
  void drop(ConnId conn);  // the peer closed or the connection failed
  void datagram(const Bytes& data, const std::string& sender);

  ConnId lastConn() const { return lastId_; }
  Conn& conn(ConnId id) { return conns[id]; }
  // Every write on every connection, in order.
  std::vector<Bytes> allWrites() const;

  std::map<ConnId, Conn> conns;
  std::vector<Datagram> datagrams;
  bool listening = false;
  int listenCount = 0;
  uint16_t eventPort = 0;

 private:
  std::shared_ptr<Sink> sink() const { return sink_.lock(); }
  std::weak_ptr<Sink> sink_;
  ConnId lastId_ = 0;
};

// Little-endian helpers for the box's replies.
Bytes u4(uint32_t value);
Bytes concat(std::initializer_list<Bytes> parts);
Bytes text(const std::string& value);
// A status reply with the given status word.
Bytes statusReply(uint32_t status);
// An 8-byte header (0, n).
Bytes header(uint32_t n);
// A string item.
Bytes stringItem(const std::string& value);
// A real 2 x 2 PNG picture.
Bytes tinyPng();
// An application record: flag, package, activity, name, logo blob.
Bytes appRecord(uint32_t flag, const std::string& package, const std::string& activity, const std::string& name,
                const Bytes& logo);

}  // namespace testing_support
