// SPDX-License-Identifier: GPL-3.0-or-later
// The local search for sockets against simulated sockets on loopback, with
// the broadcasts, the stop and the answer delays on virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "socket/MVWiFiSocketOutletSearch.h"
#include "socket/SocketEndpoints.h"
#include "socket/sim/SimDiscoveryResponder.h"

namespace {

// Runs the socket search on virtual time against a responder on loopback that records each request
// and replies with scripted answers. The fixture makes one manual loop both main queue and current
// clock and points the discovery endpoint at the responder. A test scripts the answers, calls
// startSearch, then steps with nextBroadcast, which advances one send interval and waits in real
// time for the datagram, keeping virtual time and network in step. The completion fills outcome_,
// whose call count, virtual time and device list are what the tests check.
constexpr int64_t kPeerWaitMs = 5000;
using Answer = SimDiscoveryResponder::Answer;

// What the completion saw: when, how often, and the sockets as "token/mac/name".
struct SearchOutcome {
  int calls = 0;
  int64_t atMs = -1;
  std::vector<std::string> devices;
};

// A dash stands for a field that is absent, so token tokA with MAC m1 and no name gives
// "tokA/m1/-".
std::string describe(const MVWiFiSocketOutlet& socket) {
  return socket._token.value_or("-") + "/" + socket._mac.value_or("-") + "/" + socket._name.value_or("-");
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setMainQueue(loop_);
    // Time read through the platform clock now follows advance(), which lets the tests expect
    // exact milliseconds.
    platform::setCurrentClock(loop_->clock());
    ASSERT_TRUE(responder_.start("127.0.0.1"));
    pointAt("127.0.0.1", responder_.port());
  }
  void TearDown() override {
    // Searcher and responder end before the loop is drained, and the clock and main queue are
    // taken away last, because the drained work may still use them.
    searcher_.reset();
    responder_.stop();
    loop_->runUntilIdle();
    SocketEndpoints::resetForTesting();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  // Also acts on a search already running: the failed-send test redirects the second broadcast
  // this way.
  void pointAt(const std::string& host, int32_t port) {
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.discoveryHost = host;
    endpoints.discoveryPort = port;
    SocketEndpoints::setCurrent(endpoints);
  }

  int64_t elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(loop_->now() - start_).count();
  }

  // A new searcher whose completion fills outcome_.
  void startSearch(bool stopOnFound = true, std::optional<std::string> filterMac = std::nullopt) {
    // Cleared for each search, since one test runs many searches in a loop and expects a count of
    // 1 from each.
    outcome_ = SearchOutcome{};
    searcher_ = MVWiFiSocketOutletSearch::create();
    searcher_->setStopOnFound(stopOnFound);
    searcher_->setFilterMac(std::move(filterMac));
    // Virtual time does not move between here and search(), so elapsedMs() counts from the very
    // start of the search.
    start_ = loop_->now();
    searcher_->search([this](const MVWiFiSocketOutletSearch::DeviceList& devices) {
      ++outcome_.calls;
      outcome_.atMs = elapsedMs();
      // The list shows only the latest delivery; a repeated one is seen in calls.
      outcome_.devices.clear();
      for (const auto& d : devices) outcome_.devices.push_back(describe(*d));
    });
  }

  // Moves on to the next broadcast and waits until the responder has it.
  void nextBroadcast() {
    // Taken before the advance, because the request may arrive at any moment after it. Earlier
    // broadcasts must already have been counted, or one of them would be mistaken for this one.
    const size_t before = responder_.requestCount();
    loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs);
    ASSERT_TRUE(waitFor([&] { return responder_.requestCount() == before + 1; }));
  }

  bool waitFor(const std::function<bool()>& predicate) { return loop_->runUntil(predicate, kPeerWaitMs); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  SimDiscoveryResponder responder_;
  std::shared_ptr<MVWiFiSocketOutletSearch> searcher_;
  Date start_;
  SearchOutcome outcome_;
};

TEST_F(DiscoveryTest, BroadcastsEveryThreeSecondsUntilTheStopAtNinetySeconds) {
  startSearch();
  loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs - 1);
  // Nothing is sent at the start: the first broadcast comes one full interval in, and at 2,999 ms
  // the tag is still 0.
  EXPECT_EQ(searcher_->sendTag(), 0);

  // The responder counts only datagrams that are exactly the request text.
  loop_->advance(1);
  ASSERT_TRUE(waitFor([&] { return responder_.requestCount() == 1; }));
  for (int k = 2; k <= 29; ++k) {
    SCOPED_TRACE(k);
    nextBroadcast();
  }
  EXPECT_EQ(outcome_.calls, 0);
  // The 29 broadcasts have brought the time to 87,000 ms and this step reaches 90,000. It does not
  // use nextBroadcast, because the 30th request may or may not go out at the moment of the stop.
  loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs);
  loop_->runUntilIdle();
  EXPECT_EQ(outcome_.calls, 1);
  EXPECT_EQ(outcome_.atMs, 90000);
  EXPECT_TRUE(outcome_.devices.empty());

  const auto requests = responder_.requests();
  // Checks only the 29 certain requests: index 0 at 3,000 ms up to index 28 at 87,000 ms.
  for (size_t i = 0; i < 29; ++i) {
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(requests[i].at - start_).count(),
              static_cast<int64_t>(3000 * (i + 1)));
    EXPECT_EQ(requests[i].port, requests[0].port);  // every request leaves from one port
  }
  // The stop and the 30th tick fall on the same moment; a 31st never goes out.
  loop_->advance(60000);
  loop_->runUntilIdle();
  EXPECT_LE(searcher_->sendTag(), 30);
  EXPECT_LE(responder_.requestCount(), 30u);
  EXPECT_EQ(outcome_.calls, 1);
}

TEST_F(DiscoveryTest, TheFirstAcceptableAnswerEndsTheSearch) {
  const std::string kA = "tokA/aa:bb:cc:dd:ee:01/-";
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::optional<std::string> filterMac;
    std::string found;
  };
  const Answer a = Answer::socket("tokA", "127.0.0.1", "aa:bb:cc:dd:ee:01");
  // Where a case has answers to be refused, they come before the good one, so accepting any of
  // them would end the search with a different device than the expected one.
  const std::vector<Case> cases = {
      {"complete record", {a}, std::nullopt, kA},
      {"text that is not JSON", {Answer::raw("Search AirM2M IOT Device"), Answer::raw("{\"token\":"), a},
       std::nullopt, kA},
      {"bytes that are not UTF-8", {Answer::raw("{\"token\":\"\xff\xfe\",\"ip\":\"1\",\"mac\":\"2\"}"), a},
       std::nullopt, kA},
      {"JSON that is no object", {Answer::raw("[1,2]"), Answer::raw("\"tokB\""), a}, std::nullopt, kA},
      {"records missing token, ip or mac",
       {Answer::record({{"ip", "127.0.0.1"}, {"mac", "m1"}}), Answer::record({{"token", "t2"}, {"mac", "m2"}}),
        Answer::record({{"token", "t3"}, {"ip", "127.0.0.1"}}),
        Answer::record({{"token", "t4"}, {"ip", ""}, {"mac", "m4"}}), a},
       std::nullopt, kA},
      {"token, ip or mac that is no text",
       {Answer::record({{"token", 5}, {"ip", "127.0.0.1"}, {"mac", "m1"}}),
        Answer::record({{"token", "t2"}, {"ip", Json::array({"127.0.0.1"})}, {"mac", "m2"}}),
        Answer::record({{"token", "t3"}, {"ip", "127.0.0.1"}, {"mac", nullptr}}), a},
       std::nullopt, kA},
      {"other fields are taken",
       {Answer::record({{"token", "tokS"}, {"ip", "10.0.0.9"}, {"mac", "m"}, {"name", "Bedroom"}, {"sn", "S1"}})},
       std::nullopt, "tokS/m/Bedroom"},
      {"a name with MorVek becomes the product name", {Answer::socket("tokM", "10.0.0.2", "m", "MorVek S1")},
       std::nullopt, "tokM/m/Morvek智能遥控插座"},
      {"morvek in small letters stays", {Answer::socket("tokM", "10.0.0.2", "m", "morvek S1")}, std::nullopt,
       "tokM/m/morvek S1"},
      {"a MAC filter in capitals takes the same MAC in small letters",
       {Answer::socket("tokB", "127.0.0.1", "aa:bb:cc:dd:ee:02"), a}, std::string("AA:BB:CC:DD:EE:01"), kA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued before the search starts, so that this case's first request draws exactly this batch.
    responder_.enqueueAnswers(c.answers);
    startSearch(true, c.filterMac);
    nextBroadcast();
    ASSERT_TRUE(waitFor([&] { return outcome_.calls == 1; }));
    EXPECT_EQ(outcome_.devices, std::vector<std::string>{c.found});
    EXPECT_EQ(outcome_.atMs, 3000);
    // Nothing more goes out, and nothing more is delivered.
    loop_->advance(MVWiFiSocketOutletSearch::kSearchTimeMs);
    loop_->runUntilIdle();
    EXPECT_EQ(searcher_->sendTag(), 1);
    EXPECT_EQ(outcome_.calls, 1);
  }
}

TEST_F(DiscoveryTest, WithoutStopOnFoundEverySocketIsListedOnceInOrderOfFirstAnswer) {
  const Answer a = Answer::socket("tokA", "10.0.0.1", "aa:bb:cc:dd:ee:0a");
  // The same MAC as the one before, in capitals and under another token: it must count as a
  // repeat, so tokA stays and tokA2 never appears.
  const Answer aCapitals = Answer::socket("tokA2", "10.0.0.1", "AA:BB:CC:DD:EE:0A");
  const Answer b = Answer::socket("tokB", "10.0.0.2", "aa:bb:cc:dd:ee:0b");
  const Answer c = Answer::socket("tokC", "10.0.0.3", "aa:bb:cc:dd:ee:0c");
  // The first request gets tokC at once and tokB 1,500 ms later, so the order of arrival differs
  // from the order in the script.
  responder_.enqueueAnswers({Answer::socket("tokB", "10.0.0.2", "aa:bb:cc:dd:ee:0b", {}, 1500), c});
  responder_.enqueueAnswers({a, aCapitals, c});
  // The standing answers serve the requests after the two queued batches. They repeat known
  // sockets for the rest of the search and must change neither the list nor its order.
  responder_.setAnswers({c, b, a});
  startSearch(false);

  nextBroadcast();
  ASSERT_TRUE(waitFor([&] { return searcher_->deviceList().size() == 1; }));
  loop_->advance(1500);  // the delayed answer leaves
  ASSERT_TRUE(waitFor([&] { return searcher_->deviceList().size() == 2; }));
  // Completes the interval begun above: 3,000 + 1,500 + 1,500 = 6,000 ms, the second broadcast. A
  // full nextBroadcast step from 4,500 would overshoot it.
  loop_->advance(1500);
  // Five answers are the two of the first batch and the three of the second, repeats included.
  ASSERT_TRUE(waitFor([&] { return responder_.requestCount() == 2 && responder_.answersSent() == 5; }));
  ASSERT_TRUE(waitFor([&] { return searcher_->deviceList().size() == 3; }));
  for (int k = 3; k <= 29; ++k) nextBroadcast();
  loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs);
  loop_->runUntilIdle();

  ASSERT_EQ(outcome_.calls, 1);
  EXPECT_EQ(outcome_.atMs, 90000);
  EXPECT_EQ(outcome_.devices, (std::vector<std::string>{"tokC/aa:bb:cc:dd:ee:0c/-", "tokB/aa:bb:cc:dd:ee:0b/-",
                                                        "tokA/aa:bb:cc:dd:ee:0a/-"}));
}

TEST_F(DiscoveryTest, CloseDeliversWhatWasFoundOnceAndHearsNothingAfter) {
  responder_.enqueueAnswers({Answer::socket("tokA", "10.0.0.1", "m1")});
  // The second request goes out at 6,000 ms and its answer is due at 7,000, which leaves room to
  // close the search in between.
  responder_.setAnswers({Answer::socket("tokB", "10.0.0.2", "m2", {}, 1000)});
  startSearch(false);
  nextBroadcast();
  ASSERT_TRUE(waitFor([&] { return searcher_->deviceList().size() == 1; }));
  nextBroadcast();

  // An owner ends the search (as a newer search ends an older one): its own
  // completion gets what was found, once.
  searcher_->close();
  // A second close must not deliver again.
  searcher_->close();
  loop_->runUntilIdle();
  EXPECT_EQ(outcome_.calls, 1);
  EXPECT_EQ(outcome_.atMs, 6000);
  EXPECT_EQ(outcome_.devices, std::vector<std::string>{"tokA/m1/-"});

  // The answer to the second request leaves after the close: never seen.
  loop_->advance(1000);
  // Waits until the late answer has really left, since otherwise the unchanged list below would
  // prove nothing.
  ASSERT_TRUE(waitFor([&] { return responder_.answersSent() == 2; }));
  loop_->advance(MVWiFiSocketOutletSearch::kSearchTimeMs);
  loop_->runUntilIdle();
  EXPECT_EQ(searcher_->deviceList().size(), 1u);
  EXPECT_EQ(searcher_->sendTag(), 2);
  EXPECT_EQ(outcome_.calls, 1);
}

TEST_F(DiscoveryTest, AFailedSendEndsTheSearchAtOnceWithWhatWasFound) {
  responder_.setAnswers({Answer::socket("tokA", "10.0.0.1", "m1")});
  startSearch(false);
  nextBroadcast();
  ASSERT_TRUE(waitFor([&] { return searcher_->deviceList().size() == 1; }));

  // A destination the socket cannot send to (an IPv6 address from an IPv4 socket).
  pointAt("::1", responder_.port());
  // A plain advance, as the responder never receives this broadcast and nextBroadcast would wait
  // for it in vain.
  loop_->advance(MVWiFiSocketOutletSearch::kSendIntervalMs);
  ASSERT_TRUE(waitFor([&] { return outcome_.calls == 1; }));
  EXPECT_EQ(outcome_.atMs, 6000);
  EXPECT_EQ(outcome_.devices, std::vector<std::string>{"tokA/m1/-"});
  loop_->advance(MVWiFiSocketOutletSearch::kSearchTimeMs);
  loop_->runUntilIdle();
  // The failed attempt counts as well: one broadcast at 3,000 ms, the failing one at 6,000, and
  // none after.
  EXPECT_EQ(searcher_->sendTag(), 2);
  EXPECT_EQ(outcome_.calls, 1);
}

}  // namespace
