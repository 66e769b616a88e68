// SPDX-License-Identifier: GPL-3.0-or-later
// The asio TCP listener and connection on loopback: accepting with the
// peer's address, connecting from a chosen local address, exact and open
// reads, writes, the peer closing, refused connections, and silence after
// close(). Every event arrives on the main queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/TcpSocket.h"
#include "support/Loopback.h"

namespace tcp_socket_test {

// Runs real TCP connections over loopback and compares what their handlers report with what each
// side did. The fixture makes a manual run loop the main queue, so handler calls queued there run
// only while a test pumps the loop through waitFor() or runUntil(). A test attaches a Seen record
// to a connection with watch(), starts reads and writes, and then waits for the record to reach a
// count. Absence is checked by pumping a little longer and finding the counts unchanged.
constexpr int64_t kWaitMs = 5000;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What one connection's handlers saw, checked to run on the main thread.
struct Seen {
  int connected = 0;
  std::vector<std::string> received;
  int wrote = 0;
  std::vector<std::string> closed;
  bool offMain = false;
};

// The handlers hold references, so `seen` and `loop` must live for as long as `conn` can still
// report.
void watch(platform::TcpConnection& conn, Seen& seen, platform::ManualRunLoop& loop) {
  platform::TcpConnection::Handlers handlers;
  handlers.connected = [&seen, &loop] {
    // Or-ed in rather than assigned: one call off the main thread stays on record whatever later
    // calls do.
    seen.offMain |= !loop.isMainThread();
    ++seen.connected;
  };
  handlers.received = [&seen, &loop](const Bytes& data) {
    seen.offMain |= !loop.isMainThread();
    seen.received.emplace_back(data.begin(), data.end());
  };
  handlers.wrote = [&seen] { ++seen.wrote; };
  handlers.closed = [&seen](const std::string& error) { seen.closed.push_back(error); };
  conn.setHandlers(std::move(handlers));
}

class TcpSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setMainQueue(loop_); }
  void TearDown() override {
    // Connections and listener go first, then the loop is drained while the main queue is still
    // set, so callbacks already queued have somewhere to run.
    accepted_.clear();
    listener_.reset();
    loop_->runUntilIdle();
    platform::setMainQueue(nullptr);
  }

  // A listener on 127.0.0.1 at a free port that keeps what it accepts.
  void listen() {
    listener_ = platform::makeTcpListener();
    listener_->setAcceptHandler([this](std::shared_ptr<platform::TcpConnection> conn, const std::string& peer) {
      accepted_.push_back(conn);
      peers_.push_back(peer);
    });
    // Port 0 lets the system pick a free port, which localPort() then tells. A failed ASSERT here
    // returns from listen() only, not from the calling test.
    ASSERT_TRUE(listener_->listen(0, "127.0.0.1"));
    ASSERT_NE(listener_->localPort(), 0);
  }
  bool waitFor(const std::function<bool()>& predicate) { return loop_->runUntil(predicate, kWaitMs); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<platform::TcpListener> listener_;
  std::vector<std::shared_ptr<platform::TcpConnection>> accepted_;
  std::vector<std::string> peers_;
};

TEST_F(TcpSocketTest, ConnectWriteAndReadBothWays) {
  listen();
  Seen client;
  auto conn = platform::makeTcpConnection();
  watch(*conn, client, *loop_);
  // The third argument is the local address to connect from. It differs from the listener's
  // address, so the peer check below can tell the two apart.
  conn->connect("127.0.0.1", listener_->localPort(), "127.0.0.3");
  // Asked before the connection is made: they wait for it.
  conn->write(bytesOf("hello world"));
  conn->readSome(100);
  ASSERT_TRUE(waitFor([&] { return client.connected == 1 && accepted_.size() == 1; }));
  EXPECT_TRUE(conn->isConnected());
  EXPECT_EQ(conn->peerAddress(), "127.0.0.1");
  EXPECT_EQ(peers_[0], "127.0.0.3");

  Seen server;
  watch(*accepted_[0], server, *loop_);
  // The client sent 11 bytes in one write: 5 are taken here and the remaining 6 must still be
  // there for the next read.
  accepted_[0]->readExactly(5);
  ASSERT_TRUE(waitFor([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received[0], "hello");
  accepted_[0]->readExactly(6);
  ASSERT_TRUE(waitFor([&] { return server.received.size() == 2; }));
  EXPECT_EQ(server.received[1], " world");

  accepted_[0]->write(bytesOf("abc"));
  // The client's readSome(100) from before the connection is still open, and ends with the 3 bytes
  // that came instead of waiting for 100.
  ASSERT_TRUE(waitFor([&] { return client.received.size() == 1 && server.wrote == 1; }));
  EXPECT_EQ(client.received[0], "abc");
  EXPECT_EQ(client.wrote, 1);

  // The peer closes: a read in progress ends the connection, once.
  conn->readExactly(10);
  accepted_[0]->close();
  ASSERT_TRUE(waitFor([&] { return client.closed.size() == 1; }));
  EXPECT_FALSE(conn->isConnected());
  EXPECT_TRUE(conn->isClosed());
  EXPECT_FALSE(client.offMain || server.offMain);
  // The predicate never holds, so the loop is pumped for the full 50 ms and a second closed event
  // would show.
  loop_->runUntil([] { return false; }, 50);
  EXPECT_EQ(client.closed.size(), 1u);
  EXPECT_TRUE(server.closed.empty()) << "closed by its owner: no event";
}

TEST_F(TcpSocketTest, RefusedConnectionsAndClosedListenersAndSilenceAfterClose) {
  Seen refused;
  auto conn = platform::makeTcpConnection();
  watch(*conn, refused, *loop_);
  conn->connect("127.0.0.1", static_cast<uint16_t>(testing_support::unusedLoopbackPort()));
  ASSERT_TRUE(waitFor([&] { return refused.closed.size() == 1; }));
  EXPECT_EQ(refused.connected, 0);

  Seen bad;
  auto named = platform::makeTcpConnection();
  watch(*named, bad, *loop_);
  named->connect("box.local", 7772);
  ASSERT_TRUE(waitFor([&] { return bad.closed.size() == 1; }));

  listen();
  const uint16_t port = listener_->localPort();
  EXPECT_FALSE(listener_->listen(0, "127.0.0.1")) << "already listening";
  Seen quiet;
  auto closing = platform::makeTcpConnection();
  watch(*closing, quiet, *loop_);
  // Connect, read and close follow each other without pumping the loop, so no handler can have run
  // before close(). The listener still accepts the connection, and the bytes written to it must
  // stay unheard.
  closing->connect("127.0.0.1", port);
  closing->readSome(10);
  closing->close();
  ASSERT_TRUE(waitFor([&] { return accepted_.size() == 1; }));
  accepted_[0]->write(bytesOf("late"));
  loop_->runUntil([] { return false; }, 50);
  EXPECT_EQ(quiet.connected, 0);
  EXPECT_TRUE(quiet.received.empty());
  EXPECT_TRUE(quiet.closed.empty());

  // A closed listener accepts nothing and may listen again.
  listener_->close();
  EXPECT_FALSE(listener_->isListening());
  Seen late;
  auto after = platform::makeTcpConnection();
  watch(*after, late, *loop_);
  after->connect("127.0.0.1", port);
  ASSERT_TRUE(waitFor([&] { return late.closed.size() == 1; }));
  EXPECT_TRUE(listener_->listen(0, "127.0.0.1"));
}

}  // namespace tcp_socket_test
