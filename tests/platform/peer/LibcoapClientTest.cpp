// SPDX-License-Identifier: GPL-3.0-or-later
// The libcoap adapter against a bare UDP peer on loopback that reads and
// writes CoAP datagrams byte by byte: the message as it leaves (confirmable,
// no token, options in order), datagrams the library cannot parse, the
// retransmissions of an unanswered message and its failure after the last
// one, and an abandoned message that is neither sent again nor heard of.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CoapClient.h"

namespace libcoap_client_test {

constexpr int kWaitMs = 5000;
constexpr const char* kPeerAddress = "127.0.0.11";

// One CoAP message as it was on the wire.
struct Wire {
  int version = 0;
  int type = -1;  // 0 CON, 1 NON, 2 ACK, 3 RST
  size_t tokenLength = 0;
  uint8_t code = 0;
  int messageId = -1;
  std::vector<std::pair<uint16_t, std::string>> options;
  std::string payload;
};

// Reads a datagram by the CoAP message format; nothing when it is not one.
std::optional<Wire> parseWire(const Bytes& d) {
  if (d.size() < 4) return std::nullopt;
  Wire w;
  w.version = d[0] >> 6;
  w.type = (d[0] >> 4) & 3;
  w.tokenLength = d[0] & 0x0F;
  w.code = d[1];
  w.messageId = (d[2] << 8) | d[3];
  size_t at = 4 + w.tokenLength;
  if (at > d.size()) return std::nullopt;
  uint16_t number = 0;
  // An option's delta or length nibble of 13 or 14 takes one or two more bytes.
  auto extended = [&](int nibble, size_t& pos) -> std::optional<int> {
    if (nibble < 13) return nibble;
    if (nibble == 13 && pos < d.size()) return 13 + d[pos++];
    if (nibble == 14 && pos + 1 < d.size()) {
      const int value = 269 + ((d[pos] << 8) | d[pos + 1]);
      pos += 2;
      return value;
    }
    return std::nullopt;
  };
  while (at < d.size() && d[at] != 0xFF) {
    const int deltaNibble = d[at] >> 4;
    const int lengthNibble = d[at] & 0x0F;
    ++at;
    const auto delta = extended(deltaNibble, at);
    const auto length = extended(lengthNibble, at);
    if (!delta || !length || at + *length > d.size()) return std::nullopt;
    number = static_cast<uint16_t>(number + *delta);
    w.options.emplace_back(number, std::string(d.begin() + at, d.begin() + at + *length));
    at += *length;
  }
  if (at < d.size()) w.payload.assign(d.begin() + at + 1, d.end());
  return w;
}

// An acknowledgement carrying a 2.05 reply (no token) for `messageId`.
Bytes piggybackedReply(int messageId, const std::string& payload) {
  Bytes out = {0x60, 0x45, static_cast<uint8_t>(messageId >> 8), static_cast<uint8_t>(messageId & 0xFF)};
  if (!payload.empty()) {
    out.push_back(0xFF);
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

// A UDP socket on a loopback address that the test drives by hand.
class UdpPeer {
 public:
  struct Datagram {
    Bytes bytes;
    sockaddr_in from{};
    std::optional<Wire> wire;
  };

  UdpPeer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, kPeerAddress, &addr.sin_addr);
    socklen_t length = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~UdpPeer() {
    if (fd_ >= 0) ::close(fd_);
  }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  uint16_t port() const { return port_; }

  // The next datagram, waiting at most `waitMs` of real time for it.
  std::optional<Datagram> receive(int waitMs = kWaitMs) {
    pollfd fds{fd_, POLLIN, 0};
    if (::poll(&fds, 1, waitMs) <= 0) return std::nullopt;
    Datagram datagram;
    uint8_t buffer[1500];
    socklen_t length = sizeof datagram.from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&datagram.from), &length);
    if (n < 0) return std::nullopt;
    datagram.bytes.assign(buffer, buffer + n);
    datagram.wire = parseWire(datagram.bytes);
    return datagram;
  }

  void sendTo(const sockaddr_in& to, const Bytes& bytes) {
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// What the client reported, in order.
struct Reported {
  std::vector<std::pair<int, std::optional<Bytes>>> received;
  std::vector<int> failed;
  std::vector<int> retransmitted;
};

// The client's events as they come from its I/O thread.
class Events {
 public:
  platform::CoapEvents make() {
    platform::CoapEvents events;
    events.received = [this](int id, std::optional<Bytes> payload) {
      note([&] { reported_.received.emplace_back(id, std::move(payload)); });
    };
    events.failed = [this](int id) { note([&] { reported_.failed.push_back(id); }); };
    events.retransmitted = [this](int id) { note([&] { reported_.retransmitted.push_back(id); }); };
    return events;
  }

  // Waits (bounded, real time) until `done` holds for what was reported.
  bool waitFor(const std::function<bool(const Reported&)>& done, int waitMs = kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return done(reported_); });
  }
  Reported reported() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reported_;
  }

 private:
  void note(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  Reported reported_;
};

platform::CoapRequest requestTo(const UdpPeer& peer, const std::string& payload) {
  platform::CoapRequest request;
  request.host = kPeerAddress;
  request.port = peer.port();
  request.code = 2;
  // Given out of order: the client sends them by number, one number's in order.
  request.options = {{12, Bytes{50}}, {11, Bytes{'v', '1'}}, {11, Bytes{'f', 'e', 'e', 'd', 's'}},
                     {11, Bytes{'t', 'o', 'k'}}, {11, Bytes{'r', 'e', 'q', 'u', 'e', 's', 't'}}};
  request.payload.assign(payload.begin(), payload.end());
  return request;
}

class LibcoapClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(peer_.port(), 0) << "cannot bind " << kPeerAddress; }

  // Makes the client (after the peer, so that it is destroyed first).
  platform::LibcoapClient& client(platform::CoapTransmission transmission = {}) {
    client_ = std::make_unique<platform::LibcoapClient>(transmission);
    client_->setEvents(events_.make());
    return *client_;
  }

  UdpPeer peer_;
  Events events_;
  std::unique_ptr<platform::LibcoapClient> client_;
};

TEST_F(LibcoapClientTest, MessageLeavesWithoutTokenAndOnlyItsParseableReplyIsHeard) {
  auto& coap = client();
  const int id = coap.send(requestTo(peer_, R"({"user_token":"u"})"));
  const auto datagram = peer_.receive();
  ASSERT_TRUE(datagram && datagram->wire) << "no CoAP message reached the peer";
  const Wire& wire = *datagram->wire;
  EXPECT_EQ(wire.version, 1);
  EXPECT_EQ(wire.type, 0) << "confirmable";
  EXPECT_EQ(wire.tokenLength, 0u);
  EXPECT_EQ(wire.code, 2) << "0.02 POST";
  EXPECT_EQ(wire.messageId, id);
  EXPECT_EQ(wire.options, (std::vector<std::pair<uint16_t, std::string>>{
                              {11, "v1"}, {11, "feeds"}, {11, "tok"}, {11, "request"}, {12, "2"}}));
  EXPECT_EQ(wire.payload, R"({"user_token":"u"})");
  EXPECT_TRUE(coap.isTransmitting());

  // Datagrams libcoap cannot parse are dropped; the reply after them is heard once.
  peer_.sendTo(datagram->from, Bytes{0xFF, 0x45, 0x00});  // version 3
  peer_.sendTo(datagram->from, Bytes{0x60});              // cut short
  peer_.sendTo(datagram->from, Bytes{0x6F, 0x45, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)});  // token length 15
  peer_.sendTo(datagram->from, piggybackedReply(id, R"({"streams":[]})"));
  ASSERT_TRUE(events_.waitFor([](const Reported& r) { return !r.received.empty(); }));
  const std::string reply = R"({"streams":[]})";
  const Reported reported = events_.reported();
  ASSERT_EQ(reported.received.size(), 1u);
  EXPECT_EQ(reported.received[0].first, id);
  EXPECT_EQ(reported.received[0].second, Bytes(reply.begin(), reply.end()));
  EXPECT_TRUE(reported.failed.empty());
  EXPECT_FALSE(coap.isTransmitting());
}

// With a fixed one-second wait (factor 1) and one retransmission, an
// unanswered message is sent again after 1 s and fails 2 s later. A message
// abandoned before its wait ended would have been sent again just before a
// later message: it is not, and nothing is reported of it.
TEST_F(LibcoapClientTest, UnansweredMessageIsSentAgainThenFailsUnlessAbandoned) {
  auto& coap = client({1000, 1.0, 1});
  const int abandoned = coap.send(requestTo(peer_, "{}"));
  const auto first = peer_.receive();
  ASSERT_TRUE(first && first->wire);
  ASSERT_EQ(first->wire->messageId, abandoned);
  coap.abandon(abandoned);
  EXPECT_FALSE(coap.isTransmitting());

  const auto start = std::chrono::steady_clock::now();
  const int unanswered = coap.send(requestTo(peer_, "{}"));
  std::vector<int> onWire;
  for (int i = 0; i < 2; ++i) {
    const auto datagram = peer_.receive();
    ASSERT_TRUE(datagram && datagram->wire) << "datagram " << i;
    onWire.push_back(datagram->wire->messageId);
  }
  EXPECT_EQ(onWire, (std::vector<int>{unanswered, unanswered})) << "the abandoned message was sent again";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  ASSERT_TRUE(events_.waitFor([](const Reported& r) { return !r.failed.empty(); }));
  const Reported reported = events_.reported();
  EXPECT_EQ(reported.retransmitted, std::vector<int>{unanswered});
  EXPECT_EQ(reported.failed, std::vector<int>{unanswered});
  EXPECT_TRUE(reported.received.empty());
  EXPECT_FALSE(coap.isTransmitting());
  EXPECT_FALSE(peer_.receive(0)) << "nothing after the failure";
}

TEST_F(LibcoapClientTest, ReplyToAnAbandonedMessageIsNotHeard) {
  auto& coap = client();
  const int late = coap.send(requestTo(peer_, "{}"));
  const auto lateDatagram = peer_.receive();
  ASSERT_TRUE(lateDatagram && lateDatagram->wire);
  coap.abandon(late);
  // The next message leaves after the abandoned one's session was released.
  const int next = coap.send(requestTo(peer_, "{}"));
  const auto nextDatagram = peer_.receive();
  ASSERT_TRUE(nextDatagram && nextDatagram->wire);
  EXPECT_NE(ntohs(lateDatagram->from.sin_port), ntohs(nextDatagram->from.sin_port)) << "a session per message";

  peer_.sendTo(lateDatagram->from, piggybackedReply(late, "late"));
  peer_.sendTo(nextDatagram->from, piggybackedReply(next, "next"));
  ASSERT_TRUE(events_.waitFor([](const Reported& r) { return !r.received.empty(); }));
  // One more round trip, so that a stray event would have come by now.
  const int last = coap.send(requestTo(peer_, "{}"));
  const auto lastDatagram = peer_.receive();
  ASSERT_TRUE(lastDatagram);
  peer_.sendTo(lastDatagram->from, piggybackedReply(last, "last"));
  ASSERT_TRUE(events_.waitFor([](const Reported& r) { return r.received.size() >= 2; }));
  const Reported reported = events_.reported();
  ASSERT_EQ(reported.received.size(), 2u);
  EXPECT_EQ(reported.received[0].first, next);
  EXPECT_EQ(reported.received[1].first, last);
  EXPECT_TRUE(reported.failed.empty());
}

}  // namespace libcoap_client_test
