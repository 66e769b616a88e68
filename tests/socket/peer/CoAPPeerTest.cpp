// SPDX-License-Identifier: GPL-3.0-or-later
// The CoAP channel against the simulated socket's libcoap server on loopback:
// the message on the wire, one request at a time, time-outs and the CoAP faults.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ManualRunLoop.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"
#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimSocketCoap.h"
#include "socket/sim/SimSocketDevice.h"

namespace {

// Sends real CoAP datagrams from the channel under test to a simulated socket's server on a
// loopback address and compares what both ends saw. The fixture publishes the server's port
// through SocketEndpoints and builds the channel on the device token's path; faults are scripted
// on the device before the request that is to meet them. Two kinds of time are in play: waitFor
// gives network traffic real time, while request time-outs come due only when a test advances the
// loop's virtual time.
constexpr int64_t kRealWaitMs = 5000;

// The completions of one request: each entry is one call, holding the id of
// the reply's first stream, or -1 for no list; and when the first came.
struct Outcome {
  std::vector<int32_t> calls;
  std::chrono::steady_clock::time_point at;
  // The lambda keeps a pointer to this Outcome, so the object must stay at one address and outlive
  // its request.
  MVWiFiSocketOutletStreamsCallback callback() {
    return [this](const std::optional<MVWiFiSocketOutletStreamList>& streams) {
      if (calls.empty()) at = std::chrono::steady_clock::now();
      // An empty list is recorded as -1 too, just like an absent one.
      calls.push_back(streams && !streams->empty() ? (*streams)[0]->_id : -1);
    };
  }
  bool done() const { return !calls.empty(); }
};

// The process id keeps parallel test processes apart and the counter separates tests within one:
// process 812 gets coap-peer-812-0, then coap-peer-812-1.
std::string freshToken() {
  static std::atomic<int> count{0};
  return "coap-peer-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

class CoAPPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setMainQueue(loop_);
    ASSERT_TRUE(server_.ready()) << "the CoAP server could not listen on " << server_.address();
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.coapPort = server_.port();
    // Set before the channel is built, so that the channel finds this server's port whether it
    // reads the endpoints when made or when sending.
    SocketEndpoints::setCurrent(endpoints);
    util_ = std::make_unique<MVWiFiSocketOutletCoAPUtil>(server_.address(), "/v1/feeds/" + device_.token() + "/request");
  }
  void TearDown() override {
    // The channel goes first, so that whatever it leaves on the queue still runs while loop_ is
    // the main queue.
    util_.reset();
    loop_->runUntilIdle();
    platform::setMainQueue(nullptr);
    SocketEndpoints::resetForTesting();
  }

  bool waitFor(const std::function<bool()>& predicate) { return loop_->runUntil(predicate, kRealWaitMs); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  // Must stay declared before server_, which is constructed from it and has to be destroyed first.
  SimSocketDevice device_{freshToken()};
  SimSocketCoap server_{device_, "127.0.0.7"};
  MVWiFiSocketOutletPayloadUtil payloads_{std::string("user-token")};
  std::unique_ptr<MVWiFiSocketOutletCoAPUtil> util_;
};

TEST_F(CoAPPeerTest, TheRequestLeavesAsAConfirmablePostWithoutTokenAndIsAnswered) {
  Outcome outcome;
  const std::string payload = payloads_.setDeviceName(std::string("Desk"));
  util_->sendMessage(payload, outcome.callback());
  ASSERT_TRUE(waitFor([&] { return outcome.done(); }));

  ASSERT_EQ(server_.messageCount(), 1u);
  const SimSocketCoap::Message message = server_.messages()[0];
  EXPECT_TRUE(message.confirmable);
  EXPECT_EQ(message.code, 2);
  EXPECT_EQ(message.tokenLength, 0u);
  // The path travels as one option per segment, so the leading slash adds no empty entry.
  EXPECT_EQ(message.uriPath, (std::vector<std::string>{"v1", "feeds", device_.token(), "request"}));
  // 50 is CoAP's registered content format for application/json.
  EXPECT_EQ(message.contentFormat, 50u);
  EXPECT_EQ(message.payload, payload);
  // The streamed front() is evaluated only when the check fails, so it never runs on an empty
  // list.
  EXPECT_TRUE(device_.checkFailures().empty()) << device_.checkFailures().front();
  EXPECT_EQ(outcome.calls, std::vector<int32_t>{201});
  EXPECT_EQ(device_.state().name, "Desk");
}

TEST_F(CoAPPeerTest, RequestsReachTheSocketStrictlyOneAfterAnother) {
  Outcome first, second, third;
  util_->sendMessage(payloads_.setSwicth(1302, 1), first.callback());
  util_->sendMessage(payloads_.setSwicth(1301, 1), second.callback());
  util_->sendMessage(payloads_.setSwicth(1303, 1), third.callback());
  // Waiting for the last request is enough: if the order holds, the other two have completed by
  // then, and the checks below fail if they have not.
  ASSERT_TRUE(waitFor([&] { return third.done(); }));

  EXPECT_EQ(first.calls, std::vector<int32_t>{1302});
  EXPECT_EQ(second.calls, std::vector<int32_t>{1301});
  EXPECT_EQ(third.calls, std::vector<int32_t>{1303});
  const std::vector<SimSocketCoap::Message> messages = server_.messages();
  ASSERT_EQ(messages.size(), 3u);
  // Each request reached the socket only after the one before had completed.
  EXPECT_GT(messages[1].at, first.at);
  EXPECT_GT(messages[2].at, second.at);
}

TEST_F(CoAPPeerTest, AQueuedRequestThatTimesOutIsNeverSent) {
  SimSocketFault hold;
  hold.delivery = SimSocketFault::Delivery::Hold;
  device_.script(hold);
  Outcome slow, queued;
  // The long request has to outlast the ordinary limit: it keeps the channel occupied while the
  // queued one runs out of time behind it.
  util_->sendLongMessage(payloads_.learnIR(), slow.callback());
  util_->sendMessage(payloads_.setSwicth(1302, 1), queued.callback());
  ASSERT_TRUE(waitFor([&] { return server_.messageCount() == 1; }));

  // The time limit counts from the sendMessage call, not from the sending, so 20 seconds end the
  // queued request although it never left.
  loop_->advance(20000);
  EXPECT_EQ(queued.calls, std::vector<int32_t>{-1});
  ASSERT_EQ(server_.releaseHeld(), 1u);  // the slow answer now comes, separately
  ASSERT_TRUE(waitFor([&] { return slow.done(); }));
  EXPECT_EQ(slow.calls, std::vector<int32_t>{1204});
  EXPECT_EQ(server_.messageCount(), 1u);
  EXPECT_EQ(device_.state().power, 0) << "the queued switch never reached the socket";
}

TEST_F(CoAPPeerTest, ALateAnswerCompletesNothingAndTheNextRequestGetsItsOwnReply) {
  SimSocketFault hold;
  hold.delivery = SimSocketFault::Delivery::Hold;
  device_.script(hold);
  Outcome rename, status;
  util_->sendMessage(payloads_.setDeviceName(std::string("Late")), rename.callback());
  ASSERT_TRUE(waitFor([&] { return server_.messageCount() == 1; }));
  loop_->advance(10000);
  // Asked at 10,000 ms while the rename still occupies the channel. At 20,000 the rename ends and
  // this request goes out, with its own limit still 10 seconds away.
  util_->sendMessage(payloads_.getSwicthStatus(), status.callback());
  loop_->advance(10000);  // the rename times out; the status read goes out
  EXPECT_EQ(rename.calls, std::vector<int32_t>{-1});

  ASSERT_TRUE(waitFor([&] { return status.done(); }));
  EXPECT_EQ(status.calls, std::vector<int32_t>{1302});
  EXPECT_EQ(server_.releaseHeld(), 1u);  // the rename's answer, after its time-out
  ASSERT_TRUE(waitFor([&] { return server_.deferredSent() == 1; }));
  loop_->runUntil([] { return false; }, 50);  // a moment for a stray datagram to arrive
  // Moves from 20,000 to 40,000 ms, past the status request's limit at 30,000, so a timer left
  // running after its reply would show as a second call.
  loop_->advance(20000);
  EXPECT_EQ(rename.calls.size(), 1u);
  EXPECT_EQ(status.calls.size(), 1u);
}

TEST_F(CoAPPeerTest, EachCoapAnswerEndsTheRequestOnce) {
  struct Case {
    const char* name;
    SimSocketFault::Delivery delivery;
    int64_t delayMs;
    int32_t expected;  // first stream id, or -1 for no list
  };
  const std::vector<Case> cases = {
      {"piggybacked answer", SimSocketFault::Delivery::Answer, 0, 201},
      {"answer twice", SimSocketFault::Delivery::Twice, 10, 201},
      {"separate delayed response", SimSocketFault::Delivery::Separate, 30, 201},
      {"answer without payload", SimSocketFault::Delivery::NoPayload, 0, -1},
      {"reset", SimSocketFault::Delivery::Reset, 0, -1},
  };
  // Sized once before any callback is made: growing the vector later would move the Outcomes away
  // from the pointers their callbacks hold.
  std::vector<Outcome> outcomes(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    SimSocketFault fault;
    fault.delivery = c.delivery;
    fault.delayMs = c.delayMs;
    device_.script(fault);
    // The count runs on through all cases on this one server, so only its rise since here tells
    // that this case's second answer has left.
    const size_t deferredBefore = server_.deferredSent();
    Outcome& outcome = outcomes[i];
    util_->sendMessage(payloads_.setDeviceName(std::string("Case")), outcome.callback());
    // Virtual time stands still here, so the -1 of the reset and of the empty answer comes from
    // the reply itself and not from the time-out.
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    if (c.delivery == SimSocketFault::Delivery::Twice) {
      // The second answer leaves the socket before the request's time is up
      // and before the next case's round trip.
      ASSERT_TRUE(waitFor([&] { return server_.deferredSent() > deferredBefore; }));
    }
    // Passes the request's limit, so a time-out still armed after the answer would add a -1 to the
    // calls.
    loop_->advance(20000);
    EXPECT_EQ(outcome.calls, std::vector<int32_t>{c.expected});
  }
  // Later round trips have passed: still one completion each.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcomes[i].calls.size(), 1u);
  }
}

TEST_F(CoAPPeerTest, AfterCloseRequestsCompleteWithNoList) {
  util_->close();
  Outcome outcome;
  util_->sendMessage(payloads_.getDeviceInfo(), outcome.callback());
  loop_->runUntilIdle();
  // A closed channel does not refuse at once: the request stays open until its time limit and then
  // ends without a list.
  EXPECT_FALSE(outcome.done());
  loop_->advance(20000);
  EXPECT_EQ(outcome.calls, std::vector<int32_t>{-1});
  EXPECT_EQ(server_.messageCount(), 0u);
}

}  // namespace
