// SPDX-License-Identifier: GPL-3.0-or-later
// The socket's pages after a change said to fail or answered late, against a
// simulated socket on a real broker and the loopback socket cloud: the
// thermostat, the sleep curve and the timer list show, once the socket is
// next heard from (a heartbeat), what
// the socket holds, whether it took the change late (a paused socket,
// resumed), refused it, or took it with the cloud down; and they say what
// happened. Reads that go unanswered end after a few heartbeats.
#include "socket/screens/SocketReadBackFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletMQTTConnection.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletStream.h"
#include "socket/SocketClimateTask.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"

namespace socket_task_screens {
namespace socket_read_back {

// A change published to the broker that had no answer in time.
constexpr const char* kMayStill = "插座没有应答，可能稍后仍会完成更改";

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
              (Said{kMayStill, "恒温设置失败", "恒温设置成功"}.of(fault)));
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
              (Said{kMayStill, "睡眠曲线设置失败", "睡眠曲线设置成功"}.of(fault)));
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
        EXPECT_EQ(text, (Said{kMayStill, "延时定时任务设置失败", "延时定时任务设置成功"}.of(fault)));
      } else {
        EXPECT_EQ(text, (Said{kMayStill, "定时任务删除失败", "定时任务删除成功"}.of(fault)));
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
    airTask(ui::make<ConstantTaskViewController>(), true, kConstTempStream, kMayStill, "插座稍后完成了恒温设置",
            [this] { return socketThermostatOn(); }, false);
  }
  {
    SCOPED_TRACE("sleep curve switched on");
    airTask(ui::make<SleepChartViewController>(), false, kSleepCurveStream, kMayStill,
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
      {"timer added", Change::Add, kMayStill, "插座稍后完成了定时任务设置"},
      {"timer edited", Change::Edit, kMayStill, "插座稍后完成了定时任务设置"},
      {"timer deleted", Change::Delete, kMayStill, "插座稍后删除了定时任务"},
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

// A socket that never answers again, or one that answers each read without
// the change (it refused it): the page reads it at most a few times,
// whatever the heartbeats, and says nothing more.
TEST_F(SocketReadBackTest, ReadsThatGoUnansweredOrShowNoChangeEndAfterAFewHeartbeats) {
  struct Row {
    const char* name;
    bool answered;  // the reads are answered (the change refused), or dropped
    int reads;
  };
  for (const Row& row : {Row{"reads dropped", false, socket_screens::SocketReadBack::kTries},
                         Row{"the change refused, reads answered", true,
                             socket_screens::SocketReadBack::kStaleReads}}) {
    SCOPED_TRACE(row.name);
    startSocket();
    auto page = ui::make<ConstantTaskViewController>();
    page->setSocket(socket_);
    push(page);
    waitForRead(*page);
    double timeOut = 0;
    if (row.answered) {
      scriptFault(Fault::Refused, kConstTempStream);
    } else {
      // Every read of the task is dropped from now on; writes too.
      for (int i = 0; i < 20; ++i) {
        SimSocketFault silent;
        silent.stream = kConstTempStream;
        silent.delivery = SimSocketFault::Delivery::Silent;
        device_->script(silent);
      }
      timeOut = MVWiFiSocketOutletService::kRequestTimeout + 1;
    }
    ASSERT_TRUE(tap(*page->switchImageView()));
    EXPECT_EQ(said(*page, timeOut), row.answered ? "恒温设置失败" : kMayStill);
    const size_t readsBefore = readsOf(kConstTempStream);
    ASSERT_TRUE(page->readBack());
    for (int i = 0; i < 20 && page->readBack()->armed(); ++i) {
      beat(page->readBack(), row.answered);
      advance(row.answered ? 5 : MVWiFiSocketOutletService::kRequestTimeout + 1);
      settle();
    }
    // More heartbeats start no read: they have crossed the broker (a client
    // listening as the page did has been handed every message of them:
    // power, USB and repeat each) and the page read nothing.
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
    EXPECT_EQ(page->readBack()->reads(), row.reads);
    // The last read crosses the broker on its own time: counted once there.
    loop().runUntil([&] { return readsOf(kConstTempStream) - readsBefore >= static_cast<size_t>(row.reads); }, kWaitMs);
    EXPECT_EQ(readsOf(kConstTempStream) - readsBefore, static_cast<size_t>(row.reads));
    EXPECT_FALSE(page->readBack()->armed());
    EXPECT_FALSE(page->enable());
    EXPECT_EQ(toastTexts(*page->view()), std::vector<std::string>{});
    closePages();
  }
}

namespace {

// What the thermostat's rows show: the switch, the mode, the temperature.
std::string thermostatRows(const ConstantTaskViewController& page) {
  return std::string(page.enable() ? "on " : "off ") + (page.hotMode() ? "hot " : "cool ") +
         page.tempLabel()->text();
}
// What the sleep curve's rows show: the switch, the mode and bedtime
// temperature, the night's length (its label and its slider).
std::string sleepRows(const SleepChartViewController& page) {
  return std::string(page.enable() ? "on " : "off ") + page.typeLabel()->text() + " " + page.tempLabel()->text() +
         " " + page.sleepTimerLabel()->text() + " " +
         SocketClimateTask::sleepHoursText(page.sleepTimerSlider()->value());
}

}  // namespace

// A socket away five minutes after a thermostat change, the page closed:
// the change's read-back waits for it however long it is away, hears it when
// it is back (taking the change that waited on the broker), and the late
// words are said on the screen then in front. Away again, a socket that
// is not heard from leaves one read-back and one broker connection running.
TEST_F(SocketReadBackTest, ASocketAwayFiveMinutesHasItsLateChangeSaidOnTheScreenInFront) {
  startSocket();
  auto page = ui::make<ConstantTaskViewController>();
  page->setSocket(socket_);
  push(page);
  waitForRead(*page);
  const auto panel = nav_->viewControllers().front();
  scriptFault(Fault::Late, kConstTempStream);
  ASSERT_TRUE(tap(*page->switchImageView()));
  EXPECT_EQ(said(*page, MVWiFiSocketOutletService::kRequestTimeout + 1), kMayStill);
  const std::shared_ptr<socket_screens::SocketReadBack> readBack = page->readBack();
  ASSERT_TRUE(readBack);
  // Back to the screen under it.
  nav_->pop(false);
  page.reset();
  settle();
  ASSERT_EQ(nav_->topViewController(), panel);

  advance(5 * 60);
  settle();
  EXPECT_TRUE(readBack->armed()) << "the change was given up before the socket was back";
  EXPECT_TRUE(readBack->listening());
  EXPECT_EQ(socket_screens::SocketReadBack::running(), 1u);
  EXPECT_EQ(socket_screens::SocketReadBack::hearings(), 1u);

  resumeIfPaused();
  beat(readBack);
  EXPECT_TRUE(socketThermostatOn());
  EXPECT_EQ(toastTexts(*panel->view()), std::vector<std::string>{"插座稍后完成了恒温设置"});
  EXPECT_FALSE(readBack->armed());
  EXPECT_EQ(socket_screens::SocketReadBack::running(), 0u);
  EXPECT_EQ(socket_screens::SocketReadBack::hearings(), 0u) << "the socket is still listened to for nothing";
}

// Fifty thermostat changes the socket refuses, each from the page opened
// anew: the socket is heard for their read-backs by one client of the
// broker (one session for the run, within the 23 bytes of a client id);
// and once the application's sockets are gone, the broker holds no
// subscription of any client of this run (its own count, $SYS, back to
// what the simulated socket and the test's reader hold).
TEST_F(SocketReadBackTest, FiftyFailedChangesLeaveOneReadBackClientAndNoSubscriptionOnTheBroker) {
  startSocket();
  // What the broker counts of subscriptions, read from its own topic.
  auto count = std::make_shared<std::atomic<int>>(-1);
  platform::MqttSettings settings;
  settings.clientId = "sys-" + MVNetUtil::newStringId().substr(0, 12);
  settings.host = broker_->host();
  settings.port = broker_->port();
  settings.cleanSession = true;
  auto reader = platform::mqttClientFactory()->makeClient(settings);
  auto connected = std::make_shared<std::atomic<bool>>(false);
  reader->setConnectionHandler([connected](int result) {
    if (result == 0) *connected = true;
    platform::sharedMainQueue()->async([] {});
  });
  auto counts = std::make_shared<std::atomic<int>>(0);
  reader->setMessageHandler([count, counts](const std::string&, const Bytes& payload) {
    *count = std::atoi(std::string(payload.begin(), payload.end()).c_str());
    ++*counts;
    platform::sharedMainQueue()->async([] {});
  });
  reader->connect();
  ASSERT_TRUE(loop().runUntil([&] { return connected->load(); }, kWaitMs));
  reader->subscribe("$SYS/broker/subscriptions/count", 0);
  // Before the application's first read-back: the socket's own and the reader's.
  // (The first is the broker's last count, kept from before the reader
  // came: the second is counted since.)
  ASSERT_TRUE(loop().runUntil([&] { return counts->load() >= 2; }, 3 * kWaitMs)) << "the broker said no count";
  const int atStart = count->load();
  const std::string logBefore = broker_->log();

  constexpr int kChanges = 50;
  for (int i = 0; i < kChanges; ++i) {
    SCOPED_TRACE(i);
    auto page = ui::make<ConstantTaskViewController>();
    page->setSocket(socket_);
    push(page);
    waitForRead(*page);
    scriptFault(Fault::Refused, kConstTempStream);
    ASSERT_TRUE(tap(*page->switchImageView()));
    EXPECT_EQ(said(*page, 0), "恒温设置失败");
    ASSERT_TRUE(page->readBack());
    EXPECT_TRUE(page->readBack()->armed());
    closePages();
  }
  EXPECT_EQ(socket_screens::SocketReadBack::running(), 1u) << "one change's read-back, the newest";
  EXPECT_EQ(socket_screens::SocketReadBack::hearings(), 1u);
  // The broker met one read-back client.
  const std::string clientId =
      std::string(socket_screens::SocketReadBack::kClientIdPrefix) +
      MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(socket_->_token);
  EXPECT_LE(clientId.size(), MVWiFiSocketOutletMQTTConnection::kLongestClientId);
  ASSERT_TRUE(loop().runUntil([&] { return readBackSubscribed(socket_screens::SocketReadBack::kClientIdPrefix); },
                              kWaitMs));
  const std::string log = broker_->log().substr(logBefore.size());
  std::set<std::string> readBackClients;
  for (size_t at = log.find(" as back"); at != std::string::npos; at = log.find(" as back", at + 1)) {
    const size_t start = at + 4;
    readBackClients.insert(log.substr(start, log.find_first_of(" \n", start) - start));
  }
  EXPECT_EQ(readBackClients, std::set<std::string>{clientId});

  // The broker counts the read-back's subscription (it says each change of
  // its count).
  EXPECT_TRUE(loop().runUntil([&] { return count->load() > atStart; }, 3 * kWaitMs));
  // The application ends as AppDelegate ends it: its sockets' services close
  // as it leaves the screen, then every order still waiting ends.
  closePages();
  MVWiFiSocketOutletHelper::sharedInstance()->close();
  peer_orders::Ledger::shared().endAll();
  settle();
  EXPECT_TRUE(loop().runUntil([&] { return count->load() == atStart; }, 3 * kWaitMs))
      << "the broker still holds " << count->load() << " subscriptions, " << atStart << " before the run";
  reader->setConnectionHandler({});
  reader->setMessageHandler({});
  reader->disconnect();
}

class SocketPageRowsTest : public SocketReadBackTest {
 protected:
  // The socket's thermostat, written as the page's rows write it.
  std::string thermostatOnTheSocket() const {
    const auto stored = device_->state().constTemp;
    if (!stored) return "none";
    auto stream = std::make_shared<MVWiFiSocketOutletStream>();
    stream->_id = kConstTempStream;
    stream->_value = *stored;
    std::shared_ptr<MVWiFiSocketOutletConstTemp> task;
    MVWiFiSocketOutletResponseUtil::onGetConstTempTask(
        MVWiFiSocketOutletStreamList{stream},
        [&task](int32_t, std::shared_ptr<MVWiFiSocketOutletConstTemp> read) { task = std::move(read); });
    if (!task) return "unread";
    const auto reading = SocketClimateTask::readConstTemp(*task);
    if (!reading.hot || !reading.temp) return "partial";
    return std::string(reading.enable ? "on " : "off ") + (*reading.hot ? "hot " : "cool ") +
           SocketClimateTask::tempText(*reading.temp);
  }
  // The socket's sleep curve, written as the page's rows write it.
  std::string sleepOnTheSocket() const {
    const Json stored = device_->state().sleepCurves;
    if (stored.empty()) return "none";
    auto stream = std::make_shared<MVWiFiSocketOutletStream>();
    stream->_id = kSleepCurveStream;
    stream->_value = stored;
    std::optional<MVWiFiSocketOutletSleepCurveList> curves;
    MVWiFiSocketOutletResponseUtil::onGetSleepCurveTask(
        MVWiFiSocketOutletStreamList{stream},
        [&curves](int32_t, const std::optional<MVWiFiSocketOutletSleepCurveList>& read) { curves = read; });
    if (!curves || curves->empty() || !curves->front()) return "unread";
    const auto reading = SocketClimateTask::readSleepCurve(*curves->front());
    if (!reading || !reading->hot || !reading->temp) return "partial";
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%d ℃", static_cast<int>(*reading->temp));
    const std::string hours = SocketClimateTask::sleepHoursText(reading->hours);
    return std::string(reading->enable ? "on " : "off ") +
           platform::localized(*reading->hot ? "Hot" : "Cool") + " " + degrees + " " + hours + " " + hours;
  }
  // 30.9 ℃ picked on the thermostat's wheels.
  void pickThermostat309(ConstantTaskViewController& page) {
    auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
    ASSERT_TRUE(tap(*page.tempButton()));
    settle();
    ASSERT_TRUE(picker->pickerView());
    spin(*picker->pickerView(), 0, 14);
    spin(*picker->pickerView(), 1, 8);
    ASSERT_TRUE(tap(*picker->doneButton()));
  }
  // Heating at 24 ℃ picked on the sleep curve's wheels.
  void pickSleepHot24(SleepChartViewController& page) {
    auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
    ASSERT_TRUE(tap(*page.editButton()));
    settle();
    ASSERT_TRUE(picker->pickerView());
    spin(*picker->pickerView(), 1, 1);
    spin(*picker->pickerView(), 2, 8);
    ASSERT_TRUE(tap(*picker->doneButton()));
  }
};

// Each change of the thermostat's and the sleep curve's rows, refused by the
// socket or taken only after the page gave up: every row the page shows
// (not only the switch) shows what the socket holds after the failure, and
// again once the socket is heard from.
TEST_F(SocketPageRowsTest, AFailedChangeShowsWhatTheSocketHoldsOnEveryRow) {
  enum class Page { Thermostat, SleepCurve };
  struct Row {
    const char* name;
    Page page;
    // The change, on the page (opened, its task on and answered).
    std::function<void(ui::ViewController&)> change;
  };
  const Row rows[] = {
      {"thermostat temperature", Page::Thermostat,
       [this](ui::ViewController& page) {
         pickThermostat309(static_cast<ConstantTaskViewController&>(page));
       }},
      {"thermostat mode", Page::Thermostat,
       [this](ui::ViewController& page) {
         ASSERT_TRUE(tap(*static_cast<ConstantTaskViewController&>(page).modeButton()));
       }},
      {"sleep curve length, 8.0 to 4.0 H", Page::SleepCurve,
       [this](ui::ViewController& page) {
         ASSERT_TRUE(slide(*static_cast<SleepChartViewController&>(page).sleepTimerSlider(), 4.0));
       }},
      {"sleep curve mode and temperature", Page::SleepCurve,
       [this](ui::ViewController& page) {
         pickSleepHot24(static_cast<SleepChartViewController&>(page));
       }},
  };
  for (const Row& row : rows) {
    for (Fault fault : {Fault::Refused, Fault::Late}) {
      SCOPED_TRACE(std::string(row.name) + "; " + faultName(fault));
      startSocket();
      std::shared_ptr<AirTaskViewController> page;
      std::function<std::string()> shown;
      std::function<std::string()> held;
      int32_t stream = 0;
      if (row.page == Page::Thermostat) {
        auto thermostat = ui::make<ConstantTaskViewController>();
        page = thermostat;
        shown = [thermostat] { return thermostatRows(*thermostat); };
        held = [this] { return thermostatOnTheSocket(); };
        stream = kConstTempStream;
      } else {
        auto sleep = ui::make<SleepChartViewController>();
        page = sleep;
        shown = [sleep] { return sleepRows(*sleep); };
        held = [this] { return sleepOnTheSocket(); };
        stream = kSleepCurveStream;
      }
      page->setSocket(socket_);
      push(page);
      waitForRead(*page);
      // The task on, as the socket took it.
      ASSERT_TRUE(tap(*page->switchImageView()));
      ASSERT_EQ(said(*page, 0), peer_actions::said(row.page == Page::Thermostat
                                                       ? peer_actions::PeerAction::SocketThermostatSwitch
                                                       : peer_actions::PeerAction::SocketSleepCurve,
                                                   peer_actions::Said::Succeeded));
      const std::string before = held();
      ASSERT_EQ(shown(), before);

      scriptFault(fault, stream);
      row.change(*page);
      said(*page, timeOut(fault, MVWiFiSocketOutletService::kRequestTimeout));
      EXPECT_EQ(shown(), before) << "the page shows a change the socket does not hold";

      resumeIfPaused();
      beat(page->readBack());
      EXPECT_EQ(held() != before, fault == Fault::Late);
      EXPECT_EQ(shown(), held()) << "the page does not show what the socket holds";
      closePages();
    }
  }
}

// A read of the socket sent before a newer change and answered after that
// change's answer (the socket holds the read's answer back): the page shows
// the change, as the socket holds it, not the state the read answered.
TEST_F(SocketPageRowsTest, AReadSentBeforeANewerChangeDoesNotDrawOverIt) {
  enum class Page { Thermostat, SleepCurve };
  for (Page which : {Page::Thermostat, Page::SleepCurve}) {
    SCOPED_TRACE(which == Page::Thermostat ? "thermostat" : "sleep curve");
    startSocket();
    std::shared_ptr<AirTaskViewController> page;
    std::function<std::string()> shown;
    std::function<std::string()> held;
    std::function<void()> change;
    int32_t stream = 0;
    if (which == Page::Thermostat) {
      auto thermostat = ui::make<ConstantTaskViewController>();
      page = thermostat;
      shown = [thermostat] { return thermostatRows(*thermostat); };
      held = [this] { return thermostatOnTheSocket(); };
      change = [this, thermostat] { pickThermostat309(*thermostat); };
      stream = kConstTempStream;
    } else {
      auto sleep = ui::make<SleepChartViewController>();
      page = sleep;
      shown = [sleep] { return sleepRows(*sleep); };
      held = [this] { return sleepOnTheSocket(); };
      change = [this, sleep] { ASSERT_TRUE(slide(*sleep->sleepTimerSlider(), 4.0)); };
      stream = kSleepCurveStream;
    }
    page->setSocket(socket_);
    push(page);
    waitForRead(*page);
    ASSERT_TRUE(tap(*page->switchImageView()));
    said(*page, 0);
    const std::string before = held();
    ASSERT_EQ(shown(), before);

    // Switched off, refused: the page reads the socket when it is next
    // heard from.
    scriptFault(Fault::Refused, stream);
    ASSERT_TRUE(tap(*page->switchImageView()));
    said(*page, 0);
    ASSERT_TRUE(page->readBack() && page->readBack()->armed());
    // Heard from: the read goes out; the socket answers it only when let go
    // (with the state it then held).
    SimSocketFault heldRead;
    heldRead.stream = stream;
    heldRead.delivery = SimSocketFault::Delivery::Hold;
    device_->script(heldRead);
    beat(page->readBack(), false);
    ASSERT_TRUE(loop().runUntil([&] { return sim_->heldAnswers() > 0; }, kWaitMs)) << "the read did not come";

    // The newer change, taken and answered.
    change();
    EXPECT_EQ(said(*page, 0), peer_actions::said(which == Page::Thermostat
                                                     ? peer_actions::PeerAction::SocketThermostatTemperature
                                                     : peer_actions::PeerAction::SocketSleepCurve,
                                                 peer_actions::Said::Succeeded));
    const std::string after = held();
    ASSERT_NE(after, before);
    EXPECT_EQ(shown(), after);

    // The older read's answer comes now.
    sim_->releaseHeld();
    settle();
    loop().runUntil([&] { return !page->readBack()->reading(); }, kWaitMs);
    settle();
    EXPECT_EQ(held(), after);
    EXPECT_EQ(shown(), after) << "an older read drew over the newer change";
    EXPECT_EQ(toastTexts(*page->view()), std::vector<std::string>{});
    closePages();
  }
}

}  // namespace socket_read_back
}  // namespace socket_task_screens
