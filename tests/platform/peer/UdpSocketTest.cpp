// SPDX-License-Identifier: GPL-3.0-or-later
// The asio UDP socket on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UdpSocket.h"

namespace {

// Sends datagrams between sockets on loopback and checks the events their delegates get. A
// Recorder passes each event from the socket's callback to the main queue, which the fixture
// replaces with a manual run loop, so its event list changes only while a test pumps that loop.
// Tests open sockets through open(), send with a tag, and wait until the expected number of events
// has been counted. A separate delegate covers the case where the socket is released inside its
// own callback, without going through a Recorder.
constexpr int64_t kWaitMs = 5000;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// One delegate event, as the main queue saw it.
struct Event {
  enum Kind { Received, Sent, NotSent, Closed } kind;
  std::string data;  // received bytes, or the error
  std::string host;
  // Host and port are filled for Received only, the tag for Sent and NotSent only; the other kinds
  // leave them empty or 0.
  uint16_t port = 0;
  int64_t tag = 0;
};

// Hands every event to the main queue, as the socket's users do.
class Recorder final : public platform::UdpSocketDelegate {
 public:
  std::vector<Event> events;  // main thread only

  void udpSocketDidReceive(platform::UdpSocket&, const Bytes& data, const std::string& host,
                           uint16_t port) override {
    // The bytes are copied into the event because it is looked at long after this callback has
    // returned.
    post({Event::Received, std::string(data.begin(), data.end()), host, port, 0});
  }
  void udpSocketDidSend(platform::UdpSocket&, int64_t tag) override { post({Event::Sent, {}, {}, 0, tag}); }
  void udpSocketDidNotSend(platform::UdpSocket&, int64_t tag, const std::string& error) override {
    post({Event::NotSent, error, {}, 0, tag});
  }
  void udpSocketDidClose(platform::UdpSocket&, const std::string& error) override {
    post({Event::Closed, error, {}, 0, 0});
  }

  size_t count(Event::Kind kind) const {
    size_t n = 0;
    for (const auto& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  // Returns a copy of the oldest event of that kind, or nullopt. The tests dereference it right
  // away, so they first wait until count() shows one.
  std::optional<Event> first(Event::Kind kind) const {
    for (const auto& e : events)
      if (e.kind == kind) return e;
    return std::nullopt;
  }

 private:
  void post(Event event) {
    // The list has no lock: the task appends on the main thread, where the tests also read it. The
    // event is captured by value as the parameter ends with this call.
    platform::mainQueue().async([this, event] { events.push_back(event); });
  }
};

class UdpSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setMainQueue(loop_); }
  void TearDown() override {
    // The sockets go before the drain, so events they have queued by then run while the main queue
    // is still set.
    sockets_.clear();
    loop_->runUntilIdle();
    platform::setMainQueue(nullptr);
  }

  // A socket bound to 127.0.0.1 at a free port, receiving, its events recorded.
  std::shared_ptr<platform::UdpSocket> open(const std::shared_ptr<Recorder>& recorder) {
    auto socket = platform::makeUdpSocket();
    // The delegate is set before receiving begins, so the first datagram already has a listener.
    socket->setDelegate(recorder);
    // EXPECT and not ASSERT: a fatal assertion returns without a value and cannot be used in a
    // function that returns the socket.
    EXPECT_TRUE(socket->bind(0, "127.0.0.1"));
    EXPECT_NE(socket->localPort(), 0);
    EXPECT_TRUE(socket->beginReceiving());
    // A second owner, which keeps the socket alive until TearDown even when the test's own pointer
    // is gone.
    sockets_.push_back(socket);
    return socket;
  }

  bool waitFor(const std::function<bool()>& predicate) { return loop_->runUntil(predicate, kWaitMs); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::vector<std::shared_ptr<platform::UdpSocket>> sockets_;
};

TEST_F(UdpSocketTest, DatagramsTravelBothWaysWithTheirSendersAddress) {
  auto a = std::make_shared<Recorder>();
  auto b = std::make_shared<Recorder>();
  auto socketA = open(a);
  auto socketB = open(b);

  socketA->send(bytesOf("ping"), "127.0.0.1", socketB->localPort(), 3000, 7);
  // The two events come from different sockets and may arrive in either order, so both are awaited
  // together.
  ASSERT_TRUE(waitFor([&] { return b->count(Event::Received) == 1 && a->count(Event::Sent) == 1; }));
  EXPECT_EQ(a->first(Event::Sent)->tag, 7);
  const Event ping = *b->first(Event::Received);
  EXPECT_EQ(ping.data, "ping");
  EXPECT_EQ(ping.host, "127.0.0.1");
  EXPECT_EQ(ping.port, socketA->localPort());

  // The answer goes back to the port the request left from.
  socketB->send(bytesOf(std::string("po\0ng", 5)), ping.host, ping.port, 3000, 8);
  ASSERT_TRUE(waitFor([&] { return a->count(Event::Received) == 1; }));
  // The length is given because the text holds a zero byte; built from the literal alone, the
  // string would end after "po".
  EXPECT_EQ(a->first(Event::Received)->data, std::string("po\0ng", 5));
  EXPECT_EQ(a->count(Event::NotSent) + b->count(Event::NotSent), 0u);
}

TEST_F(UdpSocketTest, SendsThatCannotLeaveFailWithTheirTag) {
  struct Case {
    const char* name;
    std::string host;
    // When false, the datagram goes to port 0 instead of the peer's port.
    bool usePeerPort;
  };
  const std::vector<Case> cases = {
      {"host that is no numeric address", "socket.local", true},
      {"port 0", "127.0.0.1", false},
      {"IPv6 address from an IPv4 socket", "::1", true},
  };
  auto peer = std::make_shared<Recorder>();
  auto peerSocket = open(peer);
  auto recorder = std::make_shared<Recorder>();
  auto socket = open(recorder);
  int64_t tag = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one socket and get the tags 101, 102 and 103, so a matching tag shows that
    // the failure belongs to this row.
    ++tag;
    // Without this, the previous row's NotSent event would satisfy the wait at once.
    recorder->events.clear();
    socket->send(bytesOf("x"), c.host, c.usePeerPort ? peerSocket->localPort() : 0, 3000, tag);
    ASSERT_TRUE(waitFor([&] { return recorder->count(Event::NotSent) == 1; }));
    EXPECT_EQ(recorder->first(Event::NotSent)->tag, tag);
    EXPECT_FALSE(recorder->first(Event::NotSent)->data.empty());
    EXPECT_EQ(recorder->count(Event::Sent), 0u);
    // A failed send leaves the socket open, and the next row relies on that.
    EXPECT_FALSE(socket->isClosed());
  }
  EXPECT_EQ(peer->count(Event::Received), 0u);
}

TEST_F(UdpSocketTest, CloseReportsOnceAndEndsReceivingAndSending) {
  auto peer = std::make_shared<Recorder>();
  auto peerSocket = open(peer);
  auto recorder = std::make_shared<Recorder>();
  auto socket = open(recorder);
  // Read while the socket is open, since a datagram is sent to this port after the close.
  const uint16_t port = socket->localPort();

  socket->close();
  socket->close();
  EXPECT_TRUE(socket->isClosed());
  ASSERT_TRUE(waitFor([&] { return recorder->count(Event::Closed) == 1; }));
  EXPECT_EQ(recorder->first(Event::Closed)->data, "");

  // Nothing is received on the old port; a send fails; it cannot be reopened.
  socket->send(bytesOf("late"), "127.0.0.1", peerSocket->localPort(), 3000, 5);
  // A send on a closed socket is still answered with its tag, so a caller waiting for that tag is
  // not left hanging.
  ASSERT_TRUE(waitFor([&] { return recorder->count(Event::NotSent) == 1; }));
  EXPECT_EQ(recorder->first(Event::NotSent)->tag, 5);
  peerSocket->send(bytesOf("after close"), "127.0.0.1", port, 3000, 6);
  // Sent means that the datagram left, not that somebody received it: UDP gives the sender no
  // receipt.
  ASSERT_TRUE(waitFor([&] { return peer->count(Event::Sent) == 1; }));
  EXPECT_FALSE(socket->bind(0, "127.0.0.1"));
  EXPECT_FALSE(socket->beginReceiving());
  EXPECT_FALSE(socket->enableBroadcast(true));
  // Anything still queued must run before the zero counts below mean something.
  loop_->runUntilIdle();
  EXPECT_EQ(recorder->count(Event::Received), 0u);
  EXPECT_EQ(recorder->count(Event::Closed), 1u);
  EXPECT_EQ(peer->count(Event::Received), 0u);
}

TEST_F(UdpSocketTest, BindingAndBroadcastFollowTheSocketsState) {
  auto first = platform::makeUdpSocket();
  EXPECT_EQ(first->localPort(), 0);
  // Broadcast and receiving both need a bound socket; the same broadcast call succeeds after the
  // bind below.
  EXPECT_FALSE(first->enableBroadcast(true));  // not bound yet
  EXPECT_FALSE(first->beginReceiving());
  ASSERT_TRUE(first->bind(0));
  EXPECT_TRUE(first->enableBroadcast(true));
  EXPECT_FALSE(first->bind(0));  // already bound

  auto second = platform::makeUdpSocket();
  EXPECT_FALSE(second->bind(first->localPort()));  // the port is taken
  EXPECT_FALSE(second->bind(0, "not an address"));
  // The two failed attempts above leave the socket unbound and usable, so a valid address still
  // works.
  EXPECT_TRUE(second->bind(0, "127.0.0.1"));
}

TEST_F(UdpSocketTest, ADetachedDelegateHearsNothing) {
  auto peer = std::make_shared<Recorder>();
  auto peerSocket = open(peer);
  auto recorder = std::make_shared<Recorder>();
  auto socket = open(recorder);
  socket->setDelegate({});

  peerSocket->send(bytesOf("unheard"), "127.0.0.1", socket->localPort(), 3000, 1);
  socket->send(bytesOf("unreported"), "127.0.0.1", peerSocket->localPort(), 3000, 2);
  // Only the peer's events can be awaited, as the detached socket reports nothing. They show that
  // its datagram did arrive although no Sent event was given.
  ASSERT_TRUE(waitFor([&] { return peer->count(Event::Sent) == 1 && peer->count(Event::Received) == 1; }));
  socket->close();
  loop_->runUntilIdle();
  EXPECT_TRUE(recorder->events.empty());
}

// The last owner may let go of the socket inside one of its events, on the
// socket's own I/O thread.
class ReleasingDelegate final : public platform::UdpSocketDelegate {
 public:
  // The test keeps no other pointer to the socket, so resetting this one lets go of the last
  // reference on the test's side.
  std::shared_ptr<platform::UdpSocket> socket;
  // Atomic because the callback sets it on the I/O thread while the test polls it on the main
  // thread.
  std::atomic<bool> released{false};
  void udpSocketDidReceive(platform::UdpSocket&, const Bytes&, const std::string&, uint16_t) override {
    socket.reset();
    // Set after the reset, so a test that sees true may also read `socket` and find it null.
    // Swapped, the two threads would race on the pointer.
    released = true;
    // The task does nothing itself; it gives the waiting run loop something to process after the
    // flag has changed.
    platform::mainQueue().async([] {});
  }
};

TEST_F(UdpSocketTest, ReleasingTheSocketFromItsOwnEventIsSafe) {
  auto peer = std::make_shared<Recorder>();
  auto peerSocket = open(peer);
  auto delegate = std::make_shared<ReleasingDelegate>();
  delegate->socket = platform::makeUdpSocket();
  delegate->socket->setDelegate(delegate);
  ASSERT_TRUE(delegate->socket->bind(0, "127.0.0.1"));
  ASSERT_TRUE(delegate->socket->beginReceiving());
  // Asked now, because the pointer is null once the datagram has been handled.
  const uint16_t port = delegate->socket->localPort();

  peerSocket->send(bytesOf("bye"), "127.0.0.1", port, 3000, 1);
  ASSERT_TRUE(waitFor([&] { return delegate->released.load(); }));
  EXPECT_EQ(delegate->socket, nullptr);
}

}  // namespace

namespace {

TEST_F(UdpSocketTest, SocketsSharingAPortAllHearABroadcast) {
  // Two listeners on the wildcard address and one port, reuse-address set;
  // a broadcast to 127.255.255.255 reaches both.
  auto probe = platform::makeUdpSocket();
  ASSERT_TRUE(probe->bind(0, "0.0.0.0"));
  const uint16_t port = probe->localPort();
  // The probe only finds a free port number. It did not set reuse-address, so left open it would
  // keep the listeners from binding.
  probe->close();
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  std::vector<std::shared_ptr<platform::UdpSocket>> listeners;
  for (const auto& recorder : {first, second}) {
    auto socket = platform::makeUdpSocket();
    socket->setDelegate(recorder);
    // Must come before bind(), which is when the system looks at the flag; each socket sharing the
    // port needs it.
    socket->setReuseAddress(true);
    ASSERT_TRUE(socket->bind(port, "0.0.0.0"));
    ASSERT_TRUE(socket->beginReceiving());
    listeners.push_back(socket);
    sockets_.push_back(socket);
  }
  // Without the flag the port is taken.
  auto plain = platform::makeUdpSocket();
  EXPECT_FALSE(plain->bind(port, "0.0.0.0"));

  auto sender = open(std::make_shared<Recorder>());
  // The system refuses datagrams to a broadcast address unless the socket has asked for
  // permission.
  ASSERT_TRUE(sender->enableBroadcast(true));
  sender->send(bytesOf("MorvekTv"), "127.255.255.255", port, 3000, 1);
  ASSERT_TRUE(waitFor([&] { return first->count(Event::Received) == 1 && second->count(Event::Received) == 1; }));
  EXPECT_EQ(first->first(Event::Received)->data, "MorvekTv");
  EXPECT_EQ(second->first(Event::Received)->host, "127.0.0.1");
}

}  // namespace
