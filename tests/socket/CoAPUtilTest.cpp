// SPDX-License-Identifier: GPL-3.0-or-later
// The CoAP channel's request rules against a scripted client: one request on
// the wire, time-outs, failures, close, and every completion on the main queue.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeCoapClient.h"
#include "platform/ManualRunLoop.h"
#include "socket/MVWiFiSocketOutletCoAPUtil.h"
#include "socket/SocketEndpoints.h"

namespace {

// Builds a reply with a single stream and errorcode 0. The id is the part that matters: Outcome
// records it, so a test can tell whose reply completed which request.
Bytes replyFor(int32_t streamId) {
  const std::string text = "{\"streams\": [{\"id\": " + std::to_string(streamId) + ", \"errorcode\": 0}]}";
  return Bytes(text.begin(), text.end());
}

std::string requestFor(int32_t streamId) { return "{\"user_token\": \"u\", \"streams\": [{\"id\": " + std::to_string(streamId) + "}]}"; }

// The completions of one request: each entry is one call, holding the id of
// the reply's first stream, or -1 for no list. The record outlives the test's
// scope: requests still open when the channel closes in TearDown complete
// after the test body has ended.
struct Outcome {
  std::shared_ptr<std::vector<int32_t>> record = std::make_shared<std::vector<int32_t>>();
  // Members are initialised in declaration order, so `record` has to stay above `calls`, which
  // binds to the vector that `record` owns.
  const std::vector<int32_t>& calls = *record;
  MVWiFiSocketOutletStreamsCallback callback() {
    return [record = record](const std::optional<MVWiFiSocketOutletStreamList>& streams) {
      // A missing list and an empty one both become -1, so tests using this record cannot tell the
      // two apart.
      record->push_back(streams && !streams->empty() ? (*streams)[0]->_id : -1);
    };
  }
};

class CoAPUtilTest : public ::testing::Test {
 protected:
  // The member initialisers have already built util_ when this runs. The main queue and the
  // endpoints are therefore installed after the channel's construction, but before the test body
  // sends anything.
  void SetUp() override {
    platform::setMainQueue(loop_);
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.coapPort = 5683;
    SocketEndpoints::setCurrent(endpoints);
  }
  // The order matters. The channel goes first, while loop_ is still the main queue, so the
  // completions of its open requests land there; runUntilIdle() then delivers them, and after that
  // the queue can be taken away.
  void TearDown() override {
    util_.reset();
    loop_->runUntilIdle();
    platform::setMainQueue(nullptr);
    SocketEndpoints::resetForTesting();
  }

  // at() throws when fewer requests were sent than the test expects, so the test fails there
  // instead of reading past the end.
  int idOfSent(size_t index) const { return client_->sent().at(index).messageId; }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  // Has to be declared before util_, whose initialiser passes this client on.
  std::shared_ptr<fakes::FakeCoapClient> client_ = std::make_shared<fakes::FakeCoapClient>();
  std::unique_ptr<MVWiFiSocketOutletCoAPUtil> util_ =
      std::make_unique<MVWiFiSocketOutletCoAPUtil>("192.168.1.20", "/v1/feeds/tok/request", client_);
};

TEST_F(CoAPUtilTest, OneConfirmablePostWithoutTokenCarriesThePathAndJsonFormat) {
  Outcome outcome;
  util_->sendMessage(requestFor(200), outcome.callback());
  ASSERT_EQ(client_->sent().size(), 1u);
  const platform::CoapRequest sent = client_->sent()[0].request;
  EXPECT_EQ(sent.host, "192.168.1.20");
  EXPECT_EQ(sent.port, 5683);
  EXPECT_EQ(sent.code, 2);
  std::vector<std::pair<uint16_t, std::string>> options;
  for (const auto& option : sent.options) options.emplace_back(option.number, std::string(option.value.begin(), option.value.end()));
  // In CoAP, option 11 is Uri-Path, given once per segment, so "/v1/feeds/tok/request" becomes
  // four options and its leading slash adds no empty one. Option 12 is Content-Format; its single
  // byte 0x32 is 50, the number for JSON. The vector comparison also fixes their order.
  const std::vector<std::pair<uint16_t, std::string>> expected = {
      {11, "v1"}, {11, "feeds"}, {11, "tok"}, {11, "request"}, {12, std::string(1, '\x32')}};
  EXPECT_EQ(options, expected);
  EXPECT_EQ(std::string(sent.payload.begin(), sent.payload.end()), requestFor(200));
}

// Replies raised on the client's thread after send() returned (deferred) or
// while send() is still running (synchronous) complete their request only
// once the main queue runs, one request on the wire at a time.
TEST_F(CoAPUtilTest, RequestsGoOutOneAfterAnotherAndCompleteOnTheMainQueue) {
  for (bool synchronous : {false, true}) {
    SCOPED_TRACE(synchronous ? "synchronous events" : "deferred events");
    client_ = std::make_shared<fakes::FakeCoapClient>();
    // Each pass gets a new client and a new channel, so the count of sent requests starts at zero
    // and the onSend hook of one pass cannot reach into another.
    util_ = std::make_unique<MVWiFiSocketOutletCoAPUtil>("192.168.1.20", "/v1/feeds/tok/request", client_);
    if (synchronous) {
      // Runs inside send(), so the reply arrives before the channel has got control back from the
      // client. The reply is chosen by looking for the stream id in the payload just sent: 201,
      // then 202, otherwise 203.
      client_->onSend = [](fakes::FakeCoapClient& client, int id) {
        const Bytes sent = client.sent().back().request.payload;
        const std::string payload(sent.begin(), sent.end());
        client.reply(id, replyFor(payload.find("201") != std::string::npos ? 201 : payload.find("202") != std::string::npos ? 202 : 203));
      };
    }
    Outcome first, second, third;
    util_->sendMessage(requestFor(201), first.callback());
    util_->sendMessage(requestFor(202), second.callback());
    util_->sendMessage(requestFor(203), third.callback());
    // This holds in the synchronous pass too: the first request has already been answered by now,
    // yet the second waits until the main queue has handled that answer.
    EXPECT_EQ(client_->sent().size(), 1u);
    EXPECT_TRUE(first.calls.empty()) << "no completion inside the client's event";

    if (synchronous) {
      loop_->runUntilIdle();
    } else {
      for (int32_t stream : {201, 202, 203}) {
        // The stream id gives the expected count: 201 - 200 = 1 request sent before the first
        // reply, 2 before the second, 3 before the third. Handling one reply on the main queue is
        // what sends the next request.
        EXPECT_EQ(static_cast<int32_t>(client_->sent().size()), stream - 200);
        client_->reply(client_->lastId(), replyFor(stream));
        loop_->runUntilIdle();
      }
    }
    EXPECT_EQ(first.calls, std::vector<int32_t>{201});
    EXPECT_EQ(second.calls, std::vector<int32_t>{202});
    EXPECT_EQ(third.calls, std::vector<int32_t>{203});
    EXPECT_EQ(client_->sent().size(), 3u);
  }
}

TEST_F(CoAPUtilTest, TimeOutOnTheWireAbandonsItAndTheNextGetsItsOwnReply) {
  Outcome rename, status;
  util_->sendMessage(requestFor(201), rename.callback());
  const int renameId = idOfSent(0);
  loop_->advance(10000);
  // Sent at 10 s of virtual time, so when the first request reaches its limit at 20 s this one has
  // used half of its own and can still go out and be answered.
  util_->sendMessage(requestFor(1302), status.callback());
  loop_->advance(10000);  // the rename's 20 s are up

  EXPECT_EQ(rename.calls, std::vector<int32_t>{-1});
  EXPECT_EQ(client_->abandoned(), std::vector<int>{renameId});
  ASSERT_EQ(client_->sent().size(), 2u) << "the waiting request goes out at once";

  // At this moment another request is on the wire, so the channel has to match the reply by
  // message id; taking it for whichever request is open would complete `status` with stream 201.
  client_->reply(renameId, replyFor(201));  // the late reply of the abandoned message
  loop_->runUntilIdle();
  EXPECT_TRUE(status.calls.empty()) << "a reply for an abandoned message completes nothing";

  client_->reply(idOfSent(1), replyFor(1302));
  loop_->runUntilIdle();
  EXPECT_EQ(status.calls, std::vector<int32_t>{1302});
  EXPECT_EQ(rename.calls.size(), 1u);
}

TEST_F(CoAPUtilTest, AWaitingRequestThatTimesOutIsNeverSent) {
  Outcome slow, queued;
  util_->sendLongMessage(requestFor(1204), slow.callback());
  // The long request holds the wire, so this one spends its whole 20 s waiting. Its time therefore
  // counts from sendMessage(), not from the moment it would go out.
  util_->sendMessage(requestFor(201), queued.callback());
  loop_->advance(20000);
  EXPECT_EQ(queued.calls, std::vector<int32_t>{-1});
  EXPECT_TRUE(slow.calls.empty());

  client_->reply(idOfSent(0), replyFor(1204));
  loop_->runUntilIdle();
  // Runs the clock to 80 s after both were sent, so a time-out left over from either request would
  // show up as a second completion. The expired request must also have left the queue, or the
  // reply above would have sent it.
  loop_->advance(60000);
  EXPECT_EQ(slow.calls, std::vector<int32_t>{1204});
  EXPECT_EQ(queued.calls.size(), 1u);
  EXPECT_EQ(client_->sent().size(), 1u);
}

// The request on the wire ends once, with no list, and the next goes out;
// its own time-out later finds nothing.
TEST_F(CoAPUtilTest, FailuresAndUnusableRepliesCompleteTheRequestOnTheWireOnce) {
  // `end` finishes the request with the given message id in one particular way; the loop below
  // applies the same checks to each way.
  struct Case {
    const char* name;
    std::function<void(fakes::FakeCoapClient&, int id)> end;
  };
  const std::vector<Case> cases = {
      {"failure", [](fakes::FakeCoapClient& c, int id) { c.fail(id); }},
      {"reply without payload", [](fakes::FakeCoapClient& c, int id) { c.reply(id, std::nullopt); }},
      {"reply that is not JSON", [](fakes::FakeCoapClient& c, int id) { c.reply(id, Bytes{'o', 'k'}); }},
  };
  // The cases share one channel and one client, so each case also relies on the previous one
  // having left the channel able to send.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome onWire, next;
    util_->sendMessage(requestFor(201), onWire.callback());
    util_->sendMessage(requestFor(202), next.callback());
    // Taken now because lastId() moves on to the second request as soon as that is sent.
    const int id = client_->lastId();
    c.end(*client_, id);
    // The repeated event still carries the old id, so it may neither complete `onWire` again nor
    // end `next`, which takes over the wire.
    c.end(*client_, id);  // said twice
    loop_->runUntilIdle();
    EXPECT_EQ(onWire.calls, std::vector<int32_t>{-1});
    client_->reply(client_->lastId(), replyFor(202));
    // Delivers the queued reply first and then passes the 20 s limit of both requests, which shows
    // that neither time-out completes anything again.
    loop_->advance(20000);
    EXPECT_EQ(onWire.calls.size(), 1u);
    EXPECT_EQ(next.calls, std::vector<int32_t>{202});
  }
}

TEST_F(CoAPUtilTest, CloseCompletesEveryRequestOnceOnTheMainQueue) {
  Outcome onWire, waiting, later;
  util_->sendMessage(requestFor(201), onWire.callback());
  util_->sendMessage(requestFor(202), waiting.callback());
  const int id = client_->lastId();
  util_->close();
  EXPECT_TRUE(onWire.calls.empty()) << "not inside close()";
  EXPECT_EQ(client_->closeCount(), 1);
  EXPECT_FALSE(util_->connected());

  client_->reply(id, replyFor(201));  // unheard after close
  // Accepted while the channel is closed. The test fixes no moment for its answer except that it
  // has come, with no list, once 20 s have passed.
  util_->sendMessage(requestFor(203), later.callback());
  loop_->runUntilIdle();
  EXPECT_EQ(onWire.calls, std::vector<int32_t>{-1});
  EXPECT_EQ(waiting.calls, std::vector<int32_t>{-1});
  EXPECT_EQ(client_->sent().size(), 1u) << "nothing goes out while closed";

  loop_->advance(20000);
  EXPECT_EQ(onWire.calls.size(), 1u);
  EXPECT_EQ(waiting.calls.size(), 1u);
  EXPECT_EQ(later.calls, std::vector<int32_t>{-1});

  // The same channel object can be used again after close(); lastId() below then belongs to
  // request 204, since 202 and 203 were completed without being sent.
  util_->connect();
  Outcome again;
  util_->sendMessage(requestFor(204), again.callback());
  client_->reply(client_->lastId(), replyFor(204));
  loop_->runUntilIdle();
  EXPECT_EQ(again.calls, std::vector<int32_t>{204});
}

TEST_F(CoAPUtilTest, DestroyingTheChannelCompletesItsRequests) {
  Outcome onWire, waiting;
  util_->sendMessage(requestFor(201), onWire.callback());
  util_->sendMessage(requestFor(202), waiting.callback());
  util_.reset();
  // The channel no longer exists when these completions run, so they must not need it.
  loop_->advance(20000);
  EXPECT_EQ(onWire.calls, std::vector<int32_t>{-1});
  EXPECT_EQ(waiting.calls, std::vector<int32_t>{-1});
}

// A callback may use the channel again: no lock is held while it runs.
TEST_F(CoAPUtilTest, ACallbackMaySendAndCloseAgain) {
  Outcome second;
  bool closedInside = false;
  // Captures the test's locals by reference, which works because the loop runs this callback
  // before the test returns.
  util_->sendMessage(requestFor(201), [&](const std::optional<MVWiFiSocketOutletStreamList>&) {
    util_->sendMessage(requestFor(202), second.callback());
    util_->close();
    closedInside = true;
  });
  client_->reply(client_->lastId(), replyFor(201));
  loop_->runUntilIdle();
  EXPECT_TRUE(closedInside);
  // Two sent requests mean that 201 had already left the wire when its callback ran, so 202 could
  // go out before close() ended it with no list.
  EXPECT_EQ(client_->sent().size(), 2u);
  EXPECT_EQ(second.calls, std::vector<int32_t>{-1});
}

TEST_F(CoAPUtilTest, NoPayloadAnswersAtOnceOnTheCallersThread) {
  Outcome outcome;
  util_->sendMessage("", outcome.callback());
  // The loop has not run yet, so the answer can only have come from within sendMessage() itself.
  EXPECT_EQ(outcome.calls, std::vector<int32_t>{-1});
  EXPECT_TRUE(client_->sent().empty());
  loop_->advance(20000);
  EXPECT_EQ(outcome.calls.size(), 1u);
}

TEST_F(CoAPUtilTest, RetransmissionsChangeNothing) {
  Outcome outcome;
  util_->sendMessage(requestFor(201), outcome.callback());
  // A retransmission is neither a reply nor a failure: the request stays open and its message is
  // not abandoned. TearDown completes it later.
  client_->retransmit(client_->lastId());
  loop_->runUntilIdle();
  EXPECT_TRUE(outcome.calls.empty());
  EXPECT_TRUE(client_->abandoned().empty());
}

}  // namespace
