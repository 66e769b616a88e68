// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted socket service the socket screens are tested with: when its
// answers come, which answer an operation takes, what it records, and how
// it connects, closes and leaves the registry.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeSocketService.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "support/TempDir.h"

namespace fake_socket_service_test {

using fakes::FakeSocketService;
using Timing = FakeSocketService::Timing;
using Transport = MVWiFiSocketOutletHelper::Transport;

// Returns a new record on each call, with just a token and an address set, so changes to one
// service's socket do not show in another's.
std::shared_ptr<MVWiFiSocketOutlet> socketRecord() {
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_token = "dev-a";
  socket->_ip = "192.168.1.20";
  return socket;
}

// Sets the code alone. The answer keeps its default timing and carries no result record, which is
// why the status test below sees "/none" for these.
FakeSocketService::Answer withCode(int32_t code) {
  FakeSocketService::Answer answer;
  answer.code = code;
  return answer;
}

class FakeSocketServiceTest : public ::testing::Test {
 protected:
  // Storage and the main queue are put in place before the registry is reset, so the registry
  // starts afresh on this test's own directory and loop.
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    MVWiFiSocketOutletHelper::resetForTesting();
  }
  // The factory is uninstalled before the registry is reset. The loop then runs once more while it
  // is still the main queue, so deferred answers a test left behind come out here and not in a
  // later test.
  void TearDown() override {
    factory_.uninstall();
    MVWiFiSocketOutletHelper::resetForTesting();
    loop_->runUntilIdle();
    platform::setMainQueue(nullptr);
  }

  // Builds the service directly, past the registry and the factory. The last test is the one that
  // goes through both.
  std::shared_ptr<FakeSocketService> made() {
    return std::make_shared<FakeSocketService>(Transport::MQTT, std::string("user-1"), socketRecord());
  }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  fakes::FakeSocketServiceFactory factory_;
};

TEST_F(FakeSocketServiceTest, AnswersComeWhenTheScriptSays) {
  struct Case {
    const char* name;
    Timing timing;
    bool duringCall;     // answered before the call returns
    bool afterIdle;      // answered once the main queue has run
    bool afterDelay;     // answered once 5 s of virtual time have passed
  };
  const std::vector<Case> cases = {
      {"at once", Timing::AtOnce, true, true, true},
      {"deferred", Timing::Deferred, false, true, true},
      {"after a delay", Timing::Delayed, false, false, true},
      {"never", Timing::Never, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = made();
    FakeSocketService::Answer answer;
    // 7 differs from the 0 that an unscripted operation answers with, so the final check proves
    // that the scripted answer was used.
    answer.code = 7;
    answer.timing = c.timing;
    // Set in all four cases though it matters for one timing: the "at once" and "deferred" answers
    // must come without waiting for it.
    answer.delayMs = 5000;
    service->setAnswer("setDeviceName", answer);
    std::vector<int32_t> codes;
    service->setDeviceName(std::string("Desk"), [&](int32_t code) { codes.push_back(code); });
    EXPECT_EQ(!codes.empty(), c.duringCall);
    loop_->runUntilIdle();
    EXPECT_EQ(!codes.empty(), c.afterIdle);
    // runUntilIdle() moves no virtual time, so this reaches 4999 ms, one short of the delay, and
    // the next step reaches exactly 5000 ms.
    loop_->advance(4999);
    EXPECT_EQ(!codes.empty(), c.afterIdle) << "not a moment before the delay";
    loop_->advance(1);
    EXPECT_EQ(!codes.empty(), c.afterDelay);
    loop_->advance(60000);
    EXPECT_EQ(codes, c.afterDelay ? std::vector<int32_t>{7} : std::vector<int32_t>{}) << "once at most";
  }
}

TEST_F(FakeSocketServiceTest, QueuedAnswersComeFirstThenTheStandingOne) {
  auto service = made();
  std::vector<std::string> seen;
  // Flattens each completion into one string, code then power, so the order and the content of the
  // answers can be compared together: code 0 with power 1 reads "0/1", and a missing status reads
  // "0/none".
  auto note = [&](int32_t code, const std::shared_ptr<MVWiFiSocketOutletSwitchStatus>& status) {
    seen.push_back(std::to_string(code) + (status ? "/" + std::to_string(status->_power) : "/none"));
  };

  // Unscripted: 0 and no record, on the main queue.
  service->getSwicthStatus(note);
  EXPECT_TRUE(seen.empty());
  loop_->runUntilIdle();
  EXPECT_EQ(seen, std::vector<std::string>{"0/none"});

  FakeSocketService::Answer on;
  on.switchStatus = std::make_shared<MVWiFiSocketOutletSwitchStatus>();
  on.switchStatus->_power = 1;
  service->setAnswer("getSwicthStatus", on);
  service->queueAnswer("getSwicthStatus", withCode(-1));
  service->queueAnswer("getSwicthStatus", withCode(100));
  // Four calls against two queued answers: the first two take -1 and 100 in the order queued, and
  // the other two fall back to the standing answer. The standing answer was set first, so it is
  // the kind of script and not its age that decides.
  for (int i = 0; i < 4; ++i) service->getSwicthStatus(note);
  loop_->runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"0/none", "-1/none", "100/none", "0/1", "0/1"}));

  // Another operation's script is its own.
  std::vector<int32_t> codes;
  service->setTempThreshold(30, [&](int32_t code) { codes.push_back(code); });
  loop_->runUntilIdle();
  EXPECT_EQ(codes, std::vector<int32_t>{0});
}

TEST_F(FakeSocketServiceTest, RecordsEveryCallWithItsArgumentsInOrder) {
  auto service = made();
  // These operations get no completion at all, so recording a call must not depend on there being
  // someone to answer.
  service->setDeviceName(std::string("Desk"), nullptr);
  service->addAccount(std::nullopt, 2, nullptr);
  service->setSwicth(1302, 1, nullptr);
  service->sendIR(38000, Bytes{1, 2, 3}, nullptr, nullptr);
  service->learnIR(10, nullptr);
  service->setUserToken(std::string("user-2"));
  (void)service->userToken();  // reads are not recorded
  (void)service->isConnected();

  EXPECT_EQ(service->operations(), (std::vector<std::string>{"setDeviceName", "addAccount", "setSwicth", "sendIR",
                                                             "learnIR", "setUserToken"}));
  const auto& calls = service->calls();
  EXPECT_EQ(calls[0].arguments, Json({{"name", "Desk"}}));
  // An absent argument is recorded as null under its name rather than left out, so a test can tell
  // "passed nothing" from "not an argument".
  EXPECT_EQ(calls[1].arguments, Json({{"userToken", nullptr}, {"type", 2}}));
  EXPECT_EQ(calls[2].arguments, Json({{"streamId", 1302}, {"operation", 1}}));
  // The blob is recorded as Base64 text: the bytes 1, 2, 3 become "AQID".
  EXPECT_EQ(calls[3].arguments, Json({{"freq", 38000}, {"blob", "AQID"}, {"state", nullptr}}));
  EXPECT_EQ(calls[4].arguments, Json({{"seconds", 10}}));
  // The setter is more than recorded: it replaces the "user-1" that made() passed in.
  EXPECT_EQ(service->userToken(), "user-2");
  ASSERT_EQ(service->callsOf("setSwicth").size(), 1u);
  service->clearCalls();
  EXPECT_TRUE(service->calls().empty());
}

TEST_F(FakeSocketServiceTest, AnEmitterRefusalReturnsWithoutACompletion) {
  auto service = made();
  FakeSocketService::Answer refused;
  // `started` is what sendIR() itself returns. Anything scripted here as a refusal suppresses the
  // completion, even with the AtOnce timing set below, which would otherwise call back before the
  // return.
  refused.started = MVIrDevice::kNoData;
  refused.timing = Timing::AtOnce;
  service->setAnswer("sendIR", refused);
  bool called = false;
  EXPECT_EQ(service->sendIR(38000, Bytes{1}, [&](auto, int) { called = true; }), MVIrDevice::kNoData);

  FakeSocketService::Answer learned;
  learned.irData = std::make_shared<MVIrData>();
  learned.irData->_freq = 38000;
  learned.code = 0;
  service->setAnswer("learnIR", learned);
  // Three outcomes stay distinct: unset means no completion came, 0 means it came without a
  // signal, and 38000 is the scripted signal.
  std::optional<int32_t> freq;
  EXPECT_EQ(service->learnIR(10, [&](std::shared_ptr<MVIrData> signal, int) { freq = signal ? signal->_freq : 0; }),
            MVIrDevice::kOk);
  loop_->advance(60000);
  EXPECT_FALSE(called);
  EXPECT_EQ(freq, 38000);
  EXPECT_EQ(service->deviceType(), 4);
  EXPECT_TRUE(service->supportLearning());
}

TEST_F(FakeSocketServiceTest, ConnectingClosingAndTheRegistry) {
  // Set before the registry asks for a service, so the script is in place when the service is
  // handed out. Queueing the refusal instead of making it the standing answer limits it to the
  // first connect; the second gets the default 0.
  factory_.prepare = [](FakeSocketService& service) {
    service.queueAnswer("connect", withCode(100));
  };
  factory_.install();
  auto registry = MVWiFiSocketOutletHelper::sharedInstance();
  // The registry returns its general service type; the cast succeeds only if the installed factory
  // really supplied the fake.
  auto service = std::dynamic_pointer_cast<FakeSocketService>(registry->connectMQTT(std::string("user-1"),
                                                                                     socketRecord()));
  ASSERT_TRUE(service);
  EXPECT_EQ(service->transport(), Transport::MQTT);
  EXPECT_FALSE(service->isConnected());

  std::vector<int32_t> codes;
  service->connect([&](int32_t code) { codes.push_back(code); });
  loop_->runUntilIdle();
  EXPECT_FALSE(service->isConnected()) << "a refused connect leaves it disconnected";
  service->connect([&](int32_t code) { codes.push_back(code); });
  loop_->runUntilIdle();
  EXPECT_TRUE(service->isConnected());
  EXPECT_EQ(codes, (std::vector<int32_t>{100, 0}));
  service->setConnected(false);
  EXPECT_FALSE(service->isConnected());
  // Connected again so that the check after close() shows a change made by close().
  service->setConnected(true);

  service->close();
  EXPECT_FALSE(service->isConnected());
  EXPECT_TRUE(registry->mqttClients().empty());
  // The same user and token get a different object, since closing took the old one out of the
  // registry. `service` still holds the old one, so its address cannot have been reused.
  EXPECT_NE(registry->connectMQTT(std::string("user-1"), socketRecord()), service);
}

}  // namespace fake_socket_service_test
