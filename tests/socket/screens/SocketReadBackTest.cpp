// SPDX-License-Identifier: GPL-3.0-or-later
// The socket's pages after a change said to fail or answered late, against a
// simulated socket on a real broker and the loopback socket cloud: the
// thermostat, the sleep curve and the timer list show, once the socket is
// next heard from (a heartbeat), what
// the socket holds, whether it took the change late (a paused socket,
// resumed), refused it, or took it with the cloud down; and they say what
// happened. Reads that go unanswered end after a few heartbeats.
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

const char* faultName(Fault fault) {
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
  std::string said(ui::ViewController& screen, double waitSeconds) {
    if (waitSeconds > 0) advance(waitSeconds);
    loop().runUntil([&] { return !toastTexts(*screen.view()).empty(); }, kWaitMs);
    settle();
    const auto texts = toastTexts(*screen.view());
    advance(3);
    return texts.empty() ? std::string() : texts.back();
  }
  // Until the screen's spinners have gone.
  void waitForRead(ui::ViewController& screen) {
    loop().runUntil(
        [&] {
          for (const auto& hud : ui::ProgressHUD::allHUDsForView(screen.view().get()))
            if (!hud->isHiding()) return false;
          return true;
        },
        kWaitMs);
    advance(1);
    settle();
  }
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

// Each change × each way the socket meets it: what the open page shows once
// the socket is heard from equals what the socket holds, and what was said.
TEST_F(SocketReadBackTest, TheOpenPageShowsWhatTheSocketHoldsAfterTheAnswer) {
  struct Said {
    const char* late;
    const char* refused;
    const char* cloudDown;
    std::string of(Fault f) const { return f == Fault::Late ? late : f == Fault::Refused ? refused : cloudDown; }
  };
  const std::vector<Fault> faults = {Fault::Late, Fault::Refused, Fault::CloudDown};

  // The thermostat, on, switched off.
  for (Fault fault : faults) {
    SCOPED_TRACE(std::string("thermostat off; ") + faultName(fault));
    startSocket();
    auto page = ui::make<ConstantTaskViewController>();
    page->setSocket(socket_);
    push(page);
    waitForRead(*page);
    ASSERT_TRUE(tap(*page->switchImageView()));
    ASSERT_EQ(said(*page, 0), "恒温设置成功");
    ASSERT_TRUE(socketThermostatOn());

    scriptFault(fault, kConstTempStream);
    ASSERT_TRUE(tap(*page->switchImageView()));
    EXPECT_EQ(said(*page, timeOut(fault, MVWiFiSocketOutletService::kRequestTimeout)),
              (Said{"恒温设置失败", "恒温设置失败", "恒温设置成功"}.of(fault)));
    resumeIfPaused();
    beat(page->readBack());
    EXPECT_EQ(page->enable(), socketThermostatOn()) << "the page shows the switch "
                                                    << (page->enable() ? "on" : "off");
    EXPECT_EQ(socketThermostatOn(), fault == Fault::Refused);
  }

  // The sleep curve, none on the socket, switched on.
  for (Fault fault : faults) {
    SCOPED_TRACE(std::string("sleep curve on; ") + faultName(fault));
    startSocket();
    auto page = ui::make<SleepChartViewController>();
    page->setSocket(socket_);
    push(page);
    waitForRead(*page);
    ASSERT_FALSE(page->enable());
    scriptFault(fault, kSleepCurveStream);
    ASSERT_TRUE(tap(*page->switchImageView()));
    EXPECT_EQ(said(*page, timeOut(fault, MVWiFiSocketOutletService::kRequestTimeout)),
              (Said{"睡眠曲线设置失败", "睡眠曲线设置失败", "睡眠曲线设置成功"}.of(fault)));
    resumeIfPaused();
    beat(page->readBack());
    EXPECT_EQ(page->enable(), socketSleepCurveOn());
    EXPECT_EQ(socketSleepCurveOn(), fault != Fault::Refused);
  }

  // A delay timer added, and the only timer deleted, from the editor over the
  // list; the user goes back to the list while the socket still does not
  // answer.
  for (bool adding : {true, false}) {
    for (Fault fault : faults) {
      SCOPED_TRACE(std::string(adding ? "timer added; " : "timer deleted; ") + faultName(fault));
      startSocket();
      const TaskPtr only = task(2023837000, 0, kNow + 1500, 1302, 0);
      holdTasks(adding ? TaskList{} : TaskList{only});
      auto list = ui::make<TimerTaskViewController>();
      list->setSocket(socket_);
      push(list);
      waitForRead(*list);
      ASSERT_EQ(list->tasks()->size(), adding ? 0u : 1u);
      auto editor = ui::make<DelayTimerViewController>();
      editor->setSocket(socket_);
      editor->setServiceTimerTasks(list->tasks());
      if (!adding) editor->setEditTasks(TaskList{list->tasks()->front()});
      nav_->push(editor, false);
      settle();

      scriptFault(fault, kTimerStream);
      if (adding) {
        ASSERT_TRUE(tap(*editor->saveButton()));
      } else {
        auto item = editor->navigationItem().rightBarButtonItem();
        ASSERT_TRUE(item);
        item->trigger();
      }
      if (fault == Fault::Late) awaitTimerWrite();
      const std::string text = said(*editor, timeOut(fault, MVWiFiSocketOutletService::kTimerTaskTimeout));
      if (adding) {
        EXPECT_EQ(text, (Said{"延时定时任务设置失败", "延时定时任务设置失败", "延时定时任务设置成功"}.of(fault)));
      } else {
        EXPECT_EQ(text, (Said{"定时任务删除失败", "定时任务删除失败", "定时任务删除成功"}.of(fault)));
      }
      // Back on the list (a failed editor stays open; a saved one has closed).
      if (nav_->topViewController() == editor) nav_->pop(false);
      settle();
      if (fault == Fault::Late) advance(MVWiFiSocketOutletService::kTimerTaskTimeout + 1);
      waitForRead(*list);
      resumeIfPaused();
      beat(list->readBack());
      const size_t held = tasksOnTheSocket();
      EXPECT_EQ(held, adding == (fault != Fault::Refused) ? 1u : 0u);
      EXPECT_EQ(list->tasks()->size(), held) << "the list shows what the socket does not hold";
      EXPECT_EQ(list->groupTasks().size(), held);
      EXPECT_EQ(list->addTimerLabel()->isHidden(), held != 0);
      // The phone's copy is the socket's list: opened again without an
      // answer, the list shows it.
      EXPECT_EQ(store().getLocalTimerTaskWithDeviceToken(socket_->_token).size(), held);
    }
  }
}

// Each change the socket takes only after the page's time-out (paused while
// it is sent, resumed after the page said it failed): once the socket is
// heard from, the page shows what the socket holds and says that the change
// was made after all. A timer editor still open then closes to the list,
// which says it; one open on a timer the socket no longer has says that.
TEST_F(SocketReadBackTest, ALateAnswerEndsOnWhatTheSocketDidAndSaysIt) {
  // The air-conditioner task pages: the switch tapped while the socket is
  // paused (the thermostat first switched on, answered).
  const auto airTask = [&](auto page, bool switchedOnFirst, int32_t stream, const char* failed, const char* madeLate,
                           const std::function<bool()>& onTheSocket, bool expectedOn) {
    startSocket();
    page->setSocket(socket_);
    push(page);
    waitForRead(*page);
    if (switchedOnFirst) {
      ASSERT_TRUE(tap(*page->switchImageView()));
      const std::string answered = said(*page, 0);
      ASSERT_TRUE(onTheSocket()) << answered;
    }
    scriptFault(Fault::Late, stream);
    ASSERT_TRUE(tap(*page->switchImageView()));
    EXPECT_EQ(said(*page, MVWiFiSocketOutletService::kRequestTimeout + 1), failed);
    resumeIfPaused();
    beat(page->readBack());
    EXPECT_EQ(onTheSocket(), expectedOn);
    EXPECT_EQ(page->enable(), expectedOn);
    EXPECT_EQ(toastTexts(*page->view()), std::vector<std::string>{madeLate});
  };
  {
    SCOPED_TRACE("thermostat switched off");
    airTask(ui::make<ConstantTaskViewController>(), true, kConstTempStream, "恒温设置失败", "插座稍后完成了恒温设置",
            [this] { return socketThermostatOn(); }, false);
  }
  {
    SCOPED_TRACE("sleep curve switched on");
    airTask(ui::make<SleepChartViewController>(), false, kSleepCurveStream, "睡眠曲线设置失败",
            "插座稍后完成了睡眠曲线设置", [this] { return socketSleepCurveOn(); }, true);
  }

  // The timer editor over the list, open while the socket answers late.
  enum class Change { Add, Edit, Delete, EditOfAGoneTimer };
  struct Row {
    const char* name;
    Change change;
    const char* failed;
    const char* said;
  };
  const Row rows[] = {
      {"timer added", Change::Add, "延时定时任务设置失败", "插座稍后完成了定时任务设置"},
      {"timer edited", Change::Edit, "延时定时任务设置失败", "插座稍后完成了定时任务设置"},
      {"timer deleted", Change::Delete, "定时任务删除失败", "插座稍后删除了定时任务"},
      // Deleted on the socket (another phone) while the editor is open: the
      // save finds it gone and sends nothing.
      {"timer the socket deleted, edited", Change::EditOfAGoneTimer, nullptr, "插座上已没有这个定时任务"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    startSocket();
    const TaskPtr other = task(2023837001, 0, kNow + 3000, 1302, 1);
    const TaskPtr only = task(2023837000, 0, kNow + 1500, 1302, 0);
    // The only timer deleted: the list is left empty, its add button shown.
    holdTasks(row.change == Change::Add      ? TaskList{other}
              : row.change == Change::Delete ? TaskList{only}
                                             : TaskList{other, only});
    auto list = ui::make<TimerTaskViewController>();
    list->setSocket(socket_);
    push(list);
    waitForRead(*list);
    auto editor = ui::make<DelayTimerViewController>();
    editor->setSocket(socket_);
    editor->setServiceTimerTasks(list->tasks());
    if (row.change != Change::Add) {
      for (const auto& t : *list->tasks())
        if (t->_id_seq == only->_id_seq) editor->setEditTasks(TaskList{t});
      ASSERT_TRUE(editor->editTasks());
    }
    nav_->push(editor, false);
    settle();

    if (row.change == Change::EditOfAGoneTimer) {
      holdTasks(TaskList{other});
    } else {
      scriptFault(Fault::Late, kTimerStream);
    }
    if (row.change == Change::Delete) {
      auto item = editor->navigationItem().rightBarButtonItem();
      ASSERT_TRUE(item);
      item->trigger();
    } else {
      ASSERT_TRUE(tap(*editor->saveButton()));
    }
    if (row.failed) {
      awaitTimerWrite();
      EXPECT_EQ(said(*editor, timeOut(Fault::Late, MVWiFiSocketOutletService::kTimerTaskTimeout)), row.failed);
      ASSERT_EQ(nav_->topViewController(), editor) << "a failed editor stays open";
      resumeIfPaused();
      beat(editor->readBack());
    } else {
      loop().runUntil([&] { return nav_->topViewController() != editor; }, kWaitMs);
      settle();
    }
    EXPECT_EQ(nav_->topViewController(), list) << "the editor stays open on what the socket settled";
    EXPECT_EQ(toastTexts(*list->view()), std::vector<std::string>{row.said});
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ProgressHUD>(list->view()->subviews().back()))
        << "what is said is drawn under the list";
    waitForRead(*list);
    const size_t held = tasksOnTheSocket();
    EXPECT_EQ(held, row.change == Change::Delete ? 0u : row.change == Change::EditOfAGoneTimer ? 1u : 2u);
    EXPECT_EQ(list->tasks()->size(), held);
    EXPECT_EQ(store().getLocalTimerTaskWithDeviceToken(socket_->_token).size(), held);
  }
}

// A socket that never answers again: the page reads it at most a few times,
// whatever the heartbeats.
TEST_F(SocketReadBackTest, ReadsThatGoUnansweredEndAfterAFewHeartbeats) {
  startSocket();
  auto page = ui::make<ConstantTaskViewController>();
  page->setSocket(socket_);
  push(page);
  waitForRead(*page);
  // Every read of the task is dropped from now on; writes too.
  for (int i = 0; i < 20; ++i) {
    SimSocketFault silent;
    silent.stream = kConstTempStream;
    silent.delivery = SimSocketFault::Delivery::Silent;
    device_->script(silent);
  }
  ASSERT_TRUE(tap(*page->switchImageView()));
  EXPECT_EQ(said(*page, MVWiFiSocketOutletService::kRequestTimeout + 1), "恒温设置失败");
  const size_t readsBefore = readsOf(kConstTempStream);
  ASSERT_TRUE(page->readBack());
  for (int i = 0; i < 10 && page->readBack()->armed(); ++i) {
    beat(page->readBack(), false);
    advance(MVWiFiSocketOutletService::kRequestTimeout + 1);
    settle();
  }
  // More heartbeats start no read: they have crossed the broker (a client
  // listening as the page did has been handed every message of them: power,
  // USB and repeat each) and the page read nothing.
  constexpr int kMoreBeats = 5;
  constexpr int kMessagesABeat = 3;
  auto heard = std::make_shared<std::atomic<int>>(0);
  const auto witness = witnessBeats(heard);
  for (int i = 0; i < kMoreBeats; ++i) sim_->publishSwitches(2000 + i);
  EXPECT_TRUE(loop().runUntil([&] { return heard->load() >= kMoreBeats * kMessagesABeat; }, kWaitMs))
      << "the heartbeats did not cross the broker: " << heard->load() << " messages";
  stopWitness(witness);
  settle();
  EXPECT_FALSE(page->readBack()->listening());
  EXPECT_EQ(page->readBack()->reads(), socket_screens::SocketReadBack::kTries);
  EXPECT_EQ(readsOf(kConstTempStream) - readsBefore, static_cast<size_t>(socket_screens::SocketReadBack::kTries));
  EXPECT_FALSE(page->readBack()->armed());
  EXPECT_FALSE(page->enable());
}

}  // namespace socket_read_back
}  // namespace socket_task_screens
