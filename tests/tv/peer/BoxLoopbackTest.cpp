// SPDX-License-Identifier: GPL-3.0-or-later
// The box service over the real asio transport against simulated boxes on
// loopback addresses: discovery by a broadcast to 127.255.255.255, the
// version check, command frames and their replies, broken replies, events
// and acknowledgements. Real I/O is awaited with the run loop (bounded),
// protocol time moves on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScriptedBoxTransport.h"
#include "fakes/SimBox.h"
#include "platform/ManualRunLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "tv/MVBoxService.h"

namespace box_loopback_test {

// Runs MVBoxService against SimBox instances that share one set of ports and differ by their
// 127.0.0.x address. Requests pass from the service through WatchedTransport to the asio
// transport; events come back the same way, are counted, and go on to the service. Completions are
// recorded in a list of Call. The tests first wait until the counters or a box's own record show
// that the real traffic has happened, and only then advance the virtual clock, since a time-out
// fired too early would fail a box that was about to answer.
constexpr int64_t kRealWaitMs = 5000;
// With 5000 ms in all, waitFor takes up to 250 such slices.
constexpr int64_t kSliceMs = 20;

// The asio transport with a count of what reached the service.
class WatchedTransport : public MVBoxTransport,
                         public MVBoxTransport::Sink,
                         public std::enable_shared_from_this<WatchedTransport> {
 public:
  explicit WatchedTransport(std::shared_ptr<MVBoxTransport> inner) : inner_(std::move(inner)) {}
  // Puts this object between the inner transport and the service. It cannot be done in the
  // constructor, because shared_from_this needs a shared_ptr that already owns the object.
  void attach() { inner_->setSink(std::weak_ptr<MVBoxTransport::Sink>(shared_from_this())); }

  // Keeps the service's sink here instead of passing it inwards; otherwise events would go
  // straight to the service and never be counted.
  void setSink(std::weak_ptr<MVBoxTransport::Sink> sink) override { sink_ = std::move(sink); }
  ConnId connect(const std::string& host, uint16_t port, const std::string& local) override {
    // The inner transport's connection id is handed out unchanged, so the ids in later events
    // match those the service holds.
    return inner_->connect(host, port, local);
  }
  void write(ConnId c, const Bytes& d) override { inner_->write(c, d); }
  void readExactly(ConnId c, size_t n) override { inner_->readExactly(c, n); }
  void readSome(ConnId c, size_t n) override { inner_->readSome(c, n); }
  void close(ConnId c) override { inner_->close(c); }
  bool isConnected(ConnId c) const override { return inner_->isConnected(c); }
  bool listen(const std::string& a, uint16_t p) override { return inner_->listen(a, p); }
  void stopListening() override { inner_->stopListening(); }
  bool bindEvents(const std::string& a, uint16_t p) override { return inner_->bindEvents(a, p); }
  void sendDatagram(const Bytes& d, const std::string& h, uint16_t p, int64_t t) override {
    inner_->sendDatagram(d, h, p, t);
  }

  void transportConnected(ConnId c) override {
    // Counted before forwarding, and even when no sink is left to forward to.
    ++connected;
    if (auto s = sink_.lock()) s->transportConnected(c);
  }
  void transportReceived(ConnId c, const Bytes& d) override {
    // Counts deliveries, not bytes.
    ++received;
    if (auto s = sink_.lock()) s->transportReceived(c, d);
  }
  void transportClosed(ConnId c) override {
    ++closed;
    if (auto s = sink_.lock()) s->transportClosed(c);
  }
  void transportAccepted(ConnId c, const std::string& peer) override {
    ++accepted;
    if (auto s = sink_.lock()) s->transportAccepted(c, peer);
  }
  void transportDatagram(const Bytes& d, const std::string& sender) override {
    ++datagrams;
    if (auto s = sink_.lock()) s->transportDatagram(d, sender);
  }

  // The counters are never reset within a test, so a later step has to compare with an earlier
  // value or expect the running total.
  int connected = 0, received = 0, closed = 0, accepted = 0, datagrams = 0;

 private:
  std::shared_ptr<MVBoxTransport> inner_;
  // Held weakly, so the transport does not keep its sink alive; each event locks it first and is
  // dropped if the sink is gone.
  std::weak_ptr<MVBoxTransport::Sink> sink_;
};

struct Call {
  // Holds std::monostate when a request failed without a result, as the version check shows.
  MVBoxResult object;
  bool flag = false;
};

class BoxLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    // The manual loop has to be the main queue before the transport and the service are made, so
    // that their work lands where the tests can run it.
    platform::setMainQueue(loop_);
    platform::setImageDecoder(std::make_shared<platform::PngHeaderDecoder>());
    ports_ = fakes::SimBox::freePorts();
    // A zero port means that no free set was found, and nothing below could work.
    ASSERT_NE(ports_.discovery, 0);
    transport_ = std::make_shared<WatchedTransport>(makeAsioBoxTransport(""));
    // Attached before the service exists, so no event can slip past the counters.
    transport_->attach();
    service_ = MVBoxService::create(fakes::SimBox::serviceConfig(ports_), transport_);
  }
  void TearDown() override {
    // The boxes stop first, then the service and the transport go. The loop is drained while it is
    // still the main queue, so work already posted runs before the queue is taken away.
    boxes_.clear();
    service_.reset();
    transport_.reset();
    loop_->runUntilIdle();
    platform::setImageDecoder(nullptr);
    platform::setMainQueue(nullptr);
  }

  // The reference returned stays good when more boxes are started, because the vector holds
  // pointers and only those move when it grows.
  fakes::SimBox& startBox(fakes::SimBox::Options options) {
    boxes_.push_back(std::make_unique<fakes::SimBox>(ports_, std::move(options)));
    EXPECT_TRUE(boxes_.back()->start());
    return *boxes_.back();
  }
  void useBox(const std::string& address) {
    auto box = std::make_shared<MVBoxServer>();
    box->address = address;
    service_->setServer(box);
  }
  // The completion keeps a reference to the list, so the list must outlive the request.
  MVBoxCompletion recorder(std::vector<Call>& calls) {
    return [&calls](const MVBoxResult& object, bool flag) { calls.push_back({object, flag}); };
  }
  // The run loop wakes for work posted to it; what the simulated boxes
  // record on their own thread is looked at in short slices.
  bool waitFor(const std::function<bool()>& predicate) {
    for (int64_t waited = 0; waited < kRealWaitMs; waited += kSliceMs)
      if (loop_->runUntil(predicate, kSliceMs)) return true;
    // One last look, for a condition that came true during the final slice.
    return predicate();
  }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  fakes::SimBox::Ports ports_;
  std::shared_ptr<WatchedTransport> transport_;
  std::shared_ptr<MVBoxService> service_;
  std::vector<std::unique_ptr<fakes::SimBox>> boxes_;
};

TEST_F(BoxLoopbackTest, DiscoveryFindsTheBoxesThatAnswer) {
  fakes::SimBox::Options living;
  // The line end after the answer must not show up in the version, which is expected as plain
  // "1.0.7".
  living.answerSuffix = "\n";
  auto& first = startBox(living);
  fakes::SimBox::Options study;
  study.address = "127.0.0.3";
  study.name = "Study";
  study.version = "1.0.6";
  study.answerMode = fakes::SimBox::AnswerMode::Delayed;  // answers second
  study.answerDelayMs = 150;
  auto& second = startBox(study);
  fakes::SimBox::Options plain;
  plain.address = "127.0.0.4";
  plain.answerMode = fakes::SimBox::AnswerMode::WithoutHash;
  auto& third = startBox(plain);

  std::vector<Call> calls;
  service_->fetchBoxList(recorder(calls));
  // Waits for the third box's answer as well, so that its absence from the list means it was
  // rejected and not merely late.
  ASSERT_TRUE(waitFor([&] { return transport_->received >= 3; }));
  EXPECT_EQ(first.discoveries(), 1u);
  EXPECT_EQ(second.discoveries(), 1u);
  EXPECT_EQ(third.discoveries(), 1u);
  // Answers are collected, not reported one by one: the completion runs once, after the 8 seconds
  // of virtual time below.
  EXPECT_TRUE(calls.empty());
  loop_->advance(8000);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].flag);
  const auto boxes = std::get<MVBoxServerList>(calls[0].object);
  // Three boxes answered, but the one whose answer lacks the hash is left out. The other two are
  // listed in the order they answered, hence the 150 ms delay on "Study".
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->name, "Living");
  EXPECT_EQ(boxes[0]->version, "1.0.7");
  EXPECT_EQ(boxes[0]->address, "127.0.0.2");
  EXPECT_EQ(boxes[1]->name, "Study");
  EXPECT_EQ(boxes[1]->version, "1.0.6");
  EXPECT_EQ(boxes[1]->address, "127.0.0.3");
}

TEST_F(BoxLoopbackTest, VersionCheck) {
  startBox({});
  fakes::SimBox::Options deaf;
  deaf.address = "127.0.0.3";
  deaf.commandMode = fakes::SimBox::CommandMode::NotListening;
  startBox(deaf);

  useBox("127.0.0.2");
  std::vector<Call> calls;
  service_->fetchServerVersionWithBlock(recorder(calls));
  ASSERT_TRUE(waitFor([&] { return transport_->connected == 1; }));
  // A connection alone does not settle the check; the service looks at it when a second has
  // passed. The version then travels over the real socket, so it needs another real wait.
  loop_->advance(1000);
  ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
  EXPECT_EQ(std::get<std::string>(calls[0].object), "1.0.7");
  EXPECT_TRUE(calls[0].flag);

  useBox("127.0.0.3");
  calls.clear();
  service_->fetchServerVersionWithBlock(recorder(calls));
  // The refused connection is already known here, yet the failure is reported only after the same
  // second.
  ASSERT_TRUE(waitFor([&] { return transport_->closed == 1; }));
  EXPECT_TRUE(calls.empty()) << "judged when the second is up";
  loop_->advance(1000);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].object));
  EXPECT_FALSE(calls[0].flag);
}

TEST_F(BoxLoopbackTest, CommandsRoundTrip) {
  fakes::SimBox::Options options;
  options.apps = {{3, "com.tv", "Main", "电视", testing_support::tinyPng()},
                  {1, "com.music", "Play", "Music", testing_support::tinyPng()}};
  auto& box = startBox(options);
  useBox("127.0.0.2");

  std::vector<Call> calls;
  service_->clickKey(26, recorder(calls));
  ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
  EXPECT_TRUE(calls[0].flag);
  // With no completion to wait for, the box's own record shows that the command arrived.
  service_->clickKey(4, nullptr);
  ASSERT_TRUE(waitFor([&] { return box.commands().size() == 2; }));
  auto commands = box.commands();
  EXPECT_EQ(commands[0].code, 5u);
  // The key code travels as four bytes, lowest first: 26 is 0x1A, then three zeros.
  EXPECT_EQ(commands[0].payload, (Bytes{0x1A, 0, 0, 0}));
  EXPECT_EQ(commands[1].payload, (Bytes{4, 0, 0, 0}));

  calls.clear();
  service_->fetchAppList(recorder(calls));
  ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
  const auto apps = std::get<MVBoxAppList>(calls[0].object);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0]->name, "电视");
  EXPECT_TRUE(apps[0]->logo);
  EXPECT_TRUE(apps[1]->logo);
  EXPECT_EQ(service_->packageList(), (std::vector<std::string>{"com.tv", "com.music"}));

  calls.clear();
  service_->fetchOttNameWithBlock(recorder(calls));
  ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
  EXPECT_EQ(std::get<std::string>(calls[0].object), "Living");
  // Fetched again because the earlier copy holds only the two key presses. The list and the name
  // request make four, at indexes 2 and 3.
  commands = box.commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[2].code, 1u);
  EXPECT_EQ(commands[3].code, 6u);
}

TEST_F(BoxLoopbackTest, BrokenRepliesFailOnce) {
  using Mode = fakes::SimBox::CommandMode;
  struct Row {
    const char* name;
    Mode mode;
    bool list;
    int64_t advanceMs;  // virtual time the failure needs
    int arrivals;       // reads the box's partial reply completes first
  };
  // The first two replies fail as soon as they are read, so no virtual time is needed. Silence
  // fails after 10 seconds, and a list that stalls after two reads fails after 1 second.
  const std::vector<Row> rows = {{"short reply", Mode::ShortReply, false, 0, 0},
                                 {"over the cap", Mode::OverCap, true, 0, 0},
                                 {"no reply", Mode::NoReply, false, 10000, 0},
                                 {"slow list", Mode::SlowList, true, 1000, 2}};
  int box = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fakes::SimBox::Options options;
    options.address = "127.0.0." + std::to_string(box++);
    options.commandMode = row.mode;
    options.apps = {{1, "com.tv", "Main", "TV", {}}};
    auto& sim = startBox(options);
    useBox(options.address);
    std::vector<Call> calls;
    if (row.list) {
      service_->fetchAppList(recorder(calls));
    } else {
      service_->clickKey(23, recorder(calls));
    }
    // The transport is shared by all rows, so arrivals are measured from this value.
    const int before = transport_->received;
    ASSERT_TRUE(waitFor([&] { return sim.commands().size() == 1; }));
    if (row.advanceMs == 0) {
      ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    } else {
      // Let what the box sent arrive, then let the time-out pass.
      ASSERT_TRUE(waitFor([&] { return transport_->received == before + row.arrivals; }));
      loop_->advance(row.advanceMs);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].flag);
    // A time-out left running after the failure would report a second time within these 30
    // seconds.
    loop_->advance(30000);
    EXPECT_EQ(calls.size(), 1u);
  }
}

TEST_F(BoxLoopbackTest, EventsAreTakenOnlyFromTheCurrentBox) {
  auto& box = startBox({});
  fakes::SimBox::Options other;
  other.address = "127.0.0.9";
  auto& stranger = startBox(other);
  useBox("127.0.0.2");

  // Both boxes send the same bytes, so only the sender's address can make the difference.
  const Bytes installed = fakes::SimBox::installedEvent({5, "com.new", "Go", "New", testing_support::tinyPng()});
  stranger.sendEvent(installed);
  // Once the datagram has reached the transport, an empty package list means that it was ignored,
  // not that it is still on its way.
  ASSERT_TRUE(waitFor([&] { return transport_->datagrams == 1; }));
  EXPECT_TRUE(service_->packageList().empty());
  box.sendEvent(installed);
  ASSERT_TRUE(waitFor([&] { return box.acks() == 1; }));
  ASSERT_EQ(service_->boxAppList().size(), 1u);
  EXPECT_EQ(service_->boxAppList()[0]->package, "com.new");
  EXPECT_TRUE(service_->boxAppList()[0]->logo);
  EXPECT_EQ(stranger.acks(), 0u);

  box.sendEvent(fakes::SimBox::removedEvent("com.new"));
  ASSERT_TRUE(waitFor([&] { return box.acks() == 2; }));
  // Waited for separately, because the acknowledgement is seen on the box's side and the list
  // changes on the service's side.
  ASSERT_TRUE(waitFor([&] { return service_->boxAppList().empty(); }));
}

}  // namespace box_loopback_test
