// SPDX-License-Identifier: GPL-3.0-or-later
// The socket's task pages (the thermostat, the sleep curve, the timer list
// and its editors) against a simulated socket on a real broker and the
// loopback socket cloud: the socket started, paused, held, stopped and
// started again, its heartbeats sent one at a time, what it took counted.
#pragma once

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "net/MVNetUtil.h"
#include "platform/MainQueue.h"
#include "platform/MqttClient.h"
#include "socket/SocketEndpoints.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketReadBack.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/screens/TimerTaskViewController.h"
#include "socket/sim/SimSocketMqtt.h"
#include "support/MqttSubscriptionWatch.h"
#include "support/SharedBrokerTest.h"

namespace socket_task_screens {
namespace socket_read_back {

constexpr int64_t kWaitMs = 10'000;
constexpr int32_t kConstTempStream = 1200;
constexpr int32_t kSleepCurveStream = 1203;
constexpr int32_t kTimerStream = 210;

// How the socket meets the change.
enum class Fault {
  Late,       // paused while it is sent, resumed after the phone gave up: it takes it late
  Refused,    // it answers with an errorcode and keeps what it had
  CloudDown,  // the socket cloud is gone; the socket answers
};

inline const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::Late: return "late answer";
    case Fault::Refused: return "refusal";
    case Fault::CloudDown: return "cloud down";
  }
  return "";
}

class SocketReadBackTest : public testing_support::SharedBrokerOn<SocketTaskScreenTest> {
 protected:
  void SetUp() override {
    SharedBrokerOn::SetUp();
    if (HasFatalFailure()) return;
    platform::setMqttClientFactory(subscriptions_);
    sockets_.uninstall();
    addAirWithScreen();
    socket_->_id = "air-1";
    startCloud();
  }
  void TearDown() override {
    closePages();
    socket_screens::SocketReadBack::endAll();
    MVWiFiSocketOutletHelper::sharedInstance()->close();
    loop().runUntilIdle();
    sim_.reset();
    platform::setMqttClientFactory(nullptr);
    SocketEndpoints::resetForTesting();
    SocketTaskScreenTest::TearDown();
  }

  // A simulated socket with a fresh token on the broker.
  void startSocket() {
    closePages();
    // What the pages left running belongs to the socket before.
    socket_screens::SocketReadBack::endAll();
    settle();
    sim_.reset();
    server_.setHandler(nullptr);
    socket_->_token = "rb-" + MVNetUtil::newStringId();
    socket_->_ip.reset();
    device_ = std::make_shared<SimSocketDevice>(*socket_->_token);
    SocketEndpoints endpoints = SocketEndpoints::defaults();
    endpoints.brokerHost = broker_->host();
    endpoints.brokerPort = broker_->port();
    SocketEndpoints::setCurrent(endpoints);
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the simulated socket did not subscribe";
  }
  // The socket cloud drops every connection without an answer.
  void stopCloud() {
    server_.setHandler([](const fakes::RecordedRequest& r) -> std::optional<fakes::ScriptedReply> {
      if (r.path.rfind(kCloudPath, 0) != 0) return std::nullopt;
      fakes::ScriptedReply dropped;
      dropped.abortMidway = true;
      return dropped;
    });
  }
  void closePages() {
    window().setRootViewController(nullptr);
    nav_.reset();
    settle();
  }

  // The socket is heard from: once the page's read-back, if it waits for
  // one, has its subscription, a heartbeat; the read-back reads, and that
  // read has its answer. The heartbeat is one message (the power stream):
  // none is left on its way to start another read once the clock moves on.
  void beat(const std::shared_ptr<socket_screens::SocketReadBack>& readBack, bool answered = true) {
    if (!readBack || !readBack->armed()) return;
    // A read still out (its time-out on its way) hears no heartbeat.
    loop().runUntil([&] { return !readBack->reading(); }, kWaitMs);
    ASSERT_TRUE(loop().runUntil([&] { return readBackSubscribed(readBack->clientIdPrefix()); }, kWaitMs))
        << "the page's read-back did not subscribe to the heartbeats";
    const int before = readBack->reads();
    sim_->publishHeartBeat(1302, device_->state().power, 1000 + heartbeats_++);
    ASSERT_TRUE(loop().runUntil([&] { return readBack->reads() > before; }, kWaitMs))
        << "the page did not hear the socket";
    if (answered) loop().runUntil([&] { return !readBack->reading(); }, kWaitMs);
    settle();
  }
  // Every subscription the socket's read-back listeners asked for has been
  // acknowledged by the broker (and there was one).
  bool readBackSubscribed(const char* prefix) const {
    const std::string client = std::string(prefix) +
                               MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(socket_->_token);
    const int asked = subscriptions_->asked(client);
    return asked > 0 && subscriptions_->acknowledged(client) >= asked;
  }

  static double timeOut(Fault fault, int32_t seconds) { return fault == Fault::Late ? seconds + 1 : 0; }
  void scriptFault(Fault fault, int32_t stream) {
    if (fault == Fault::Refused) {
      SimSocketFault refusal;
      refusal.stream = stream;
      refusal.writesOnly = true;
      refusal.errorcodes = {{stream, 9}};
      device_->script(refusal);
    }
    if (fault == Fault::Late) {
      lateStream_ = stream;
      writesBeforeLate_ = writesOf(stream);
      // A timer change reads the socket's list before it writes: the
      // socket takes the list it is sent and answers only once let go.
      if (stream == kTimerStream) {
        SimSocketFault late;
        late.stream = stream;
        late.writesOnly = true;
        late.delivery = SimSocketFault::Delivery::Hold;
        device_->script(late);
      } else {
        sim_->pause();
      }
    }
    if (fault == Fault::CloudDown) stopCloud();
  }
  // The requests of `stream` the socket took that write it: the stream
  // carries a value (a read carries a method instead; a timer's action
  // inside a value has one too).
  size_t writesOf(int32_t stream) const {
    size_t count = 0;
    for (const auto& r : device_->received()) {
      if (r.streamIds.empty() || r.streamIds.front() != stream) continue;
      const Json request = Json::parse(r.text, nullptr, false);
      const Json* streams = request.is_object() && request.contains("streams") ? &request["streams"] : nullptr;
      if (streams && streams->is_array() && !streams->empty() && (*streams)[0].contains("value")) ++count;
    }
    return count;
  }
  size_t readsOf(int32_t stream) const {
    size_t count = 0;
    for (const auto& r : device_->received())
      if (!r.streamIds.empty() && r.streamIds.front() == stream && r.text.find("\"method\"") != std::string::npos)
        ++count;
    return count;
  }
  // The toast `screen` shows after a send, `waitSeconds` of the virtual
  // clock first (a paused socket's request ends with its time-out).
  std::string said(ui::ViewController& screen, double waitSeconds) { return toastAfter(screen, waitSeconds); }
  // A timer change's list has reached the socket (it reads the list first,
  // over the broker, before the clock moves on to the change's time-out).
  void awaitTimerWrite() {
    ASSERT_TRUE(loop().runUntil([&] { return writesOf(kTimerStream) > writesBeforeLate_; }, kWaitMs))
        << "the timer list was not sent";
  }
  // A late row: the socket runs again and takes what waited (the change
  // may still be on its way to it: the phone gave up on the virtual clock).
  void resumeIfPaused() {
    if (sim_->heldAnswers() > 0) {
      sim_->releaseHeld();
      settle();
      return;
    }
    if (!sim_->paused()) return;
    sim_->resume();
    ASSERT_TRUE(loop().runUntil([&] { return writesOf(lateStream_) > writesBeforeLate_; }, kWaitMs))
        << "the socket did not take the change late";
    settle();
  }
  // A client of the test's own on the socket's stream topics, subscribed
  // (the broker has acknowledged it) when this returns; `heard` counts the
  // messages the broker hands it, as it hands them to anyone listening to
  // the socket's heartbeats. Disconnected with stopWitness().
  std::shared_ptr<platform::MqttClient> witnessBeats(const std::shared_ptr<std::atomic<int>>& heard) {
    platform::MqttSettings settings;
    settings.clientId = "witness-" + MVNetUtil::newStringId();
    settings.host = broker_->host();
    settings.port = broker_->port();
    settings.cleanSession = true;
    auto client = platform::mqttClientFactory()->makeClient(settings);
    auto connected = std::make_shared<std::atomic<bool>>(false);
    auto subscribed = std::make_shared<std::atomic<bool>>(false);
    // Events come on the client's thread: each wakes the waiting main queue.
    auto wake = [] { platform::sharedMainQueue()->async([] {}); };
    client->setConnectionHandler([connected, wake](int result) {
      if (result != 0) return;
      *connected = true;
      wake();
    });
    client->setMessageHandler([heard, wake](const std::string&, const Bytes&) {
      ++*heard;
      wake();
    });
    client->connect();
    EXPECT_TRUE(loop().runUntil([&] { return connected->load(); }, kWaitMs)) << "the witness did not connect";
    client->subscribe(SimSocketDevice::kFeedsPrefix + *socket_->_token + "/streams/#", 1, [subscribed, wake] {
      *subscribed = true;
      wake();
    });
    EXPECT_TRUE(loop().runUntil([&] { return subscribed->load(); }, kWaitMs)) << "the witness did not subscribe";
    return client;
  }
  static void stopWitness(const std::shared_ptr<platform::MqttClient>& client) {
    client->setConnectionHandler({});
    client->setMessageHandler({});
    client->disconnect();
  }

  bool socketThermostatOn() const {
    const auto task = device_->state().constTemp;
    return task && task->value("enable", 0) == 1;
  }
  bool socketSleepCurveOn() const {
    const Json curves = device_->state().sleepCurves;
    return !curves.empty() && curves[0].value("enable", 0) == 1;
  }
  size_t tasksOnTheSocket() const { return device_->state().timerTasks.size(); }
  void holdTasks(const TaskList& tasks) {
    Json written = Json::array();
    for (const auto& t : tasks) written.push_back(t->toJsonObject());
    device_->edit([&](SimSocketState& s) { s.timerTasks = written; });
  }

  std::shared_ptr<SimSocketDevice> device_;
  std::shared_ptr<SimSocketMqtt> sim_;
  // The stream of the change a paused socket holds back, and how many
  // writes of it the socket had taken before.
  int32_t lateStream_ = 0;
  size_t writesBeforeLate_ = 0;
  int32_t heartbeats_ = 0;
  std::shared_ptr<testing_support::MqttSubscriptionWatch> subscriptions_ =
      std::make_shared<testing_support::MqttSubscriptionWatch>();
};

}  // namespace socket_read_back
}  // namespace socket_task_screens
