// SPDX-License-Identifier: GPL-3.0-or-later
// The socket's actions of the list of peer actions, run on their pages
// against a simulated socket on a real broker: each with the socket paused
// while it is sent and resumed after the page gave up, and with the socket
// stopped and started again. Once the socket is heard from, the page shows
// what the socket holds, and the words say what the socket did: the late
// answer's words when it took the change, nothing more when it did not.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/PeerActions.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletStream.h"
#include "socket/SocketClimateTask.h"
#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/SocketReadBackFixture.h"
#include "socket/screens/TimerTaskCells.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"

namespace socket_task_screens {
namespace socket_read_back {
namespace {

using peer_actions::PeerAction;
using peer_actions::Said;
constexpr int32_t kUnanswered = MVWiFiSocketOutletResponseUtil::kUnanswered;

enum class Outage { PausedThenResumed, StoppedThenRestarted };

// How an order the page gave up on reaches the socket after all.
enum class LateOrder {
  // The socket was stopped as it was sent; it comes to it after it started
  // again and answered a read with the state before it.
  AfterRestart,
  // The socket answers a read sent after it before it comes to it.
  AfterAReadOfTheOldState,
};

const char* lateOrderName(LateOrder order) {
  return order == LateOrder::AfterRestart ? "the order reaches the socket after its restart"
                                          : "the order reaches the socket after a read of the state before it";
}

const char* outageName(Outage outage) {
  return outage == Outage::PausedThenResumed ? "paused, then resumed" : "stopped, then started again";
}

// An action on its page, ready to run.
struct ActionRun {
  // The page the action is taken on, and the one that shows the outcome
  // after the late answer (a timer editor closes to the list).
  std::shared_ptr<ui::ViewController> page;
  std::shared_ptr<ui::ViewController> outcomePage;
  std::function<void()> act;
  double timeOut = 0;
  // The stream the change is written on; a change that reads the socket
  // first is held after its read, not before it.
  int32_t stream = 0;
  bool readsFirst = false;
  // The page's second look at the socket (null while it has none).
  std::function<std::shared_ptr<socket_screens::SocketReadBack>()> readBack;
  // What the page shows and what the socket holds, in one form.
  std::function<std::string()> shown;
  std::function<std::string()> held;
  // The page of the action (the timer list for the timers) opened anew:
  // what it shows once it has read the socket.
  std::function<std::string()> reopen;
};

class SocketActionsTest : public SocketReadBackTest {
 protected:
  // The socket's process ends: its broker connection goes, and what is
  // sent to it meanwhile is lost. It keeps what it held.
  void stopSocket() {
    // What reaches it before its connection has gone is lost with it.
    sim_->pause();
    sim_->close();
    settle();
    sim_.reset();
  }
  void restartSocket() {
    sim_ = SimSocketMqtt::create(device_, broker_->host(), broker_->port());
    ASSERT_TRUE(loop().runUntil([&] { return sim_->ready(); }, kWaitMs)) << "the socket did not start again";
  }

  // The socket's task read as the phone reads an answer.
  std::string thermostatHeld() const {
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
    return std::string(reading.enable ? "on " : "off ") +
           (reading.temp ? std::to_string(SocketClimateTask::tenthsOf(*reading.temp)) : "?");
  }
  static std::string thermostatShown(const ConstantTaskViewController& page) {
    return std::string(page.enable() ? "on " : "off ") + std::to_string(page.tempTenths());
  }
  std::string tasksHeld() const {
    std::string out;
    for (const auto& t : device_->state().timerTasks)
      out += std::to_string(t.value("id_seq", 0)) + ":" + std::to_string(t.value("enable", 0)) + " ";
    return out;
  }
  static std::string tasksShown(const TimerTaskViewController& list) {
    std::string out;
    for (const auto& t : *list.tasks()) out += std::to_string(t->_id_seq) + ":" + std::to_string(t->_enable) + " ";
    return out;
  }
  // The timer list over the socket's `tasks`, and `editor` pushed over it
  // on the timer `editing` (none: a new one).
  std::shared_ptr<TimerTaskViewController> openList(const TaskList& tasks) {
    holdTasks(tasks);
    return openList();
  }
  // The timer list over what the socket holds.
  std::shared_ptr<TimerTaskViewController> openList() {
    auto list = ui::make<TimerTaskViewController>();
    list->setSocket(socket_);
    push(list);
    waitForRead(*list);
    return list;
  }
  void pushEditor(const std::shared_ptr<TimerTaskViewController>& list,
                  const std::shared_ptr<TimerEditorViewController>& editor, std::optional<int32_t> editing) {
    ASSERT_TRUE(editor);
    editor->setSocket(socket_);
    editor->setServiceTimerTasks(list->tasks());
    if (editing)
      for (const auto& t : *list->tasks())
        if (t->_id_seq == *editing) editor->setEditTasks(TaskList{t});
    nav_->push(editor, false);
    settle();
  }

  // The page of `action`, opened on a socket that holds what the action
  // changes; null for an action another table runs.
  std::optional<ActionRun> open(PeerAction action);

  // False for an action another table runs.
  bool runRow(PeerAction action, Outage outage);
  bool runLateOrderRow(PeerAction action, LateOrder order);
  bool runGoneBackRow(PeerAction action);

  // A client of the test's own on the socket's request topics: it keeps
  // every order published to the socket, as the broker or the phone's own
  // client keeps one for a socket that is away, and hands those that write
  // `stream` to the socket again when told.
  struct OrderKeeper {
    std::shared_ptr<platform::MqttClient> client;
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::pair<std::string, Bytes>>> kept =
        std::make_shared<std::vector<std::pair<std::string, Bytes>>>();
  };
  OrderKeeper keepOrders() {
    OrderKeeper keeper;
    platform::MqttSettings settings;
    settings.clientId = "keeper-" + MVNetUtil::newStringId();
    settings.host = broker_->host();
    settings.port = broker_->port();
    settings.cleanSession = true;
    keeper.client = platform::mqttClientFactory()->makeClient(settings);
    auto connected = std::make_shared<std::atomic<bool>>(false);
    auto subscribed = std::make_shared<std::atomic<bool>>(false);
    auto wake = [] { platform::sharedMainQueue()->async([] {}); };
    keeper.client->setConnectionHandler([connected, wake](int result) {
      if (result != 0) return;
      *connected = true;
      wake();
    });
    keeper.client->setMessageHandler([lock = keeper.lock, kept = keeper.kept, wake](const std::string& topic,
                                                                                     const Bytes& payload) {
      {
        std::lock_guard<std::mutex> held(*lock);
        kept->emplace_back(topic, payload);
      }
      wake();
    });
    keeper.client->connect();
    EXPECT_TRUE(loop().runUntil([&] { return connected->load(); }, kWaitMs)) << "the keeper did not connect";
    keeper.client->subscribe(device_->requestTopicBase() + "+", 1, [subscribed, wake] {
      *subscribed = true;
      wake();
    });
    EXPECT_TRUE(loop().runUntil([&] { return subscribed->load(); }, kWaitMs)) << "the keeper did not subscribe";
    return keeper;
  }
  // The orders kept that write `stream`.
  static std::vector<std::pair<std::string, Bytes>> ordersKept(const OrderKeeper& keeper, int32_t stream) {
    std::vector<std::pair<std::string, Bytes>> kept;
    {
      std::lock_guard<std::mutex> held(*keeper.lock);
      kept = *keeper.kept;
    }
    std::erase_if(kept, [stream](const auto& order) {
      const Json request = Json::parse(order.second.begin(), order.second.end(), nullptr, false);
      const Json* streams = request.is_object() && request.contains("streams") ? &request["streams"] : nullptr;
      return !streams || !streams->is_array() || streams->empty() || !(*streams)[0].contains("value") ||
             (*streams)[0].value("id", 0) != stream;
    });
    return kept;
  }
  // The orders kept that write `stream`, published again; their count.
  static size_t handOrdersAgain(const OrderKeeper& keeper, int32_t stream) {
    const auto kept = ordersKept(keeper, stream);
    for (const auto& [topic, payload] : kept) keeper.client->publish(topic, payload, 1, false);
    return kept.size();
  }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
std::optional<ActionRun> SocketActionsTest::open(PeerAction action) {
  ActionRun run;
  switch (action) {
    case PeerAction::SocketThermostatSwitch:
    case PeerAction::SocketThermostatTemperature: {
      auto page = ui::make<ConstantTaskViewController>();
      page->setSocket(socket_);
      push(page);
      waitForRead(*page);
      // On at 27.5 ℃, answered.
      EXPECT_TRUE(tap(*page->switchImageView()));
      EXPECT_EQ(said(*page, 0), "恒温设置成功");
      EXPECT_EQ(thermostatHeld(), "on 275");
      run.page = page;
      run.stream = kConstTempStream;
      run.timeOut = MVWiFiSocketOutletService::kRequestTimeout;
      run.readBack = [page] { return page->readBack(); };
      run.shown = [page] { return thermostatShown(*page); };
      run.held = [this] { return thermostatHeld(); };
      run.reopen = [this] {
        auto again = ui::make<ConstantTaskViewController>();
        again->setSocket(socket_);
        push(again);
        waitForRead(*again);
        return thermostatShown(*again);
      };
      if (action == PeerAction::SocketThermostatSwitch) {
        run.act = [this, page] { ASSERT_TRUE(tap(*page->switchImageView())); };
      } else {
        // 30.9 ℃ picked on the wheels.
        run.act = [this, page] {
          auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
          ASSERT_TRUE(tap(*page->tempButton()));
          settle();
          ASSERT_TRUE(picker->pickerView());
          spin(*picker->pickerView(), 0, 14);
          spin(*picker->pickerView(), 1, 8);
          ASSERT_TRUE(tap(*picker->doneButton()));
        };
      }
      return run;
    }
    case PeerAction::SocketSleepCurve: {
      auto page = ui::make<SleepChartViewController>();
      page->setSocket(socket_);
      push(page);
      waitForRead(*page);
      run.page = page;
      run.stream = kSleepCurveStream;
      run.timeOut = MVWiFiSocketOutletService::kRequestTimeout;
      run.act = [this, page] { ASSERT_TRUE(tap(*page->switchImageView())); };
      run.readBack = [page] { return page->readBack(); };
      run.shown = [page] { return std::string(page->enable() ? "on" : "off"); };
      run.held = [this] { return std::string(socketSleepCurveOn() ? "on" : "off"); };
      run.reopen = [this] {
        auto again = ui::make<SleepChartViewController>();
        again->setSocket(socket_);
        push(again);
        waitForRead(*again);
        return std::string(again->enable() ? "on" : "off");
      };
      return run;
    }
    case PeerAction::SocketTimerSave:
    case PeerAction::SocketDelayTimerSave:
    case PeerAction::SocketTimerDelete: {
      const TaskPtr other = task(2023837001, 0, kNow + 3000, 1302, 1);
      const TaskPtr daily = task(2023837002, 1, 8 * 3600, 1302, 1);
      auto list = openList(TaskList{other, daily});
      std::shared_ptr<TimerEditorViewController> editor;
      std::optional<int32_t> editing;
      if (action == PeerAction::SocketDelayTimerSave) {
        editor = ui::make<DelayTimerViewController>();
      } else {
        editor =
            std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
        editing = daily->_id_seq;
      }
      pushEditor(list, editor, editing);
      run.page = editor;
      run.outcomePage = list;
      run.stream = kTimerStream;
      run.readsFirst = true;
      run.timeOut = MVWiFiSocketOutletService::kTimerTaskTimeout;
      run.act = [this, editor, action] {
        if (action == PeerAction::SocketTimerDelete) {
          auto item = editor->navigationItem().rightBarButtonItem();
          ASSERT_TRUE(item);
          item->trigger();
        } else if (auto delay = std::dynamic_pointer_cast<DelayTimerViewController>(editor)) {
          ASSERT_TRUE(tap(*delay->saveButton()));
        } else if (auto timer = std::dynamic_pointer_cast<AddTimerTaskViewController>(editor)) {
          ASSERT_TRUE(tap(*timer->saveButton()));
        }
      };
      run.readBack = [editor] { return editor->readBack(); };
      run.shown = [list] { return tasksShown(*list); };
      run.held = [this] { return tasksHeld(); };
      run.reopen = [this] { return tasksShown(*openList()); };
      return run;
    }
    case PeerAction::SocketTimerSwitch: {
      // A daily timer, switched off.
      const TaskPtr daily = task(900, 1, 8 * 3600, 1302, 1);
      auto list = openList(TaskList{daily});
      run.page = list;
      run.stream = kTimerStream;
      run.readsFirst = true;
      run.timeOut = MVWiFiSocketOutletService::kTimerTaskTimeout;
      run.act = [this, list] {
        auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        std::shared_ptr<ui::Switch> taskSwitch;
        if (auto normal = std::dynamic_pointer_cast<TimerTaskNormalCell>(cell)) taskSwitch = normal->taskSwitch();
        if (auto infrared = std::dynamic_pointer_cast<TimerTaskInfraredCell>(cell)) taskSwitch = infrared->taskSwitch();
        if (auto delay = std::dynamic_pointer_cast<DelayTimerTaskCell>(cell)) taskSwitch = delay->taskSwitch();
        ASSERT_TRUE(taskSwitch);
        ASSERT_TRUE(tap(*taskSwitch));
      };
      run.readBack = [list] { return list->readBack(); };
      run.shown = [list] { return tasksShown(*list); };
      run.held = [this] { return tasksHeld(); };
      run.reopen = [this] { return tasksShown(*openList()); };
      return run;
    }
    // The panel's actions: SocketRenamePeerTest runs them.
    case PeerAction::SocketUsb:
    case PeerAction::SocketRepeat:
    case PeerAction::SocketRename:
    // Other peers' actions.
    case PeerAction::FamilyGroupCard:
    case PeerAction::FamilyGroupNote:
    case PeerAction::FamilyPortrait:
    case PeerAction::FamilyJoin:
    case PeerAction::FamilyLeave:
    case PeerAction::HubMemo:
    case PeerAction::HubTimerAdd:
    case PeerAction::HubTimerEdit:
    case PeerAction::HubTimerSwitch:
    case PeerAction::BoxSetUp:
      return std::nullopt;
  }
  return std::nullopt;
}
#pragma GCC diagnostic pop

bool SocketActionsTest::runRow(PeerAction action, Outage outage) {
  startSocket();
  std::optional<ActionRun> opened = open(action);
  if (!opened) return false;
  ActionRun& run = *opened;
  if (!run.outcomePage) run.outcomePage = run.page;
  const std::string before = run.held();
  EXPECT_EQ(run.shown(), before) << "the page opened on what the socket does not hold";
  const size_t writesBefore = writesOf(run.stream);

  if (outage == Outage::StoppedThenRestarted) {
    stopSocket();
  } else if (run.readsFirst) {
    // It answers the read, takes the list it is sent and answers that only
    // once let go.
    SimSocketFault late;
    late.stream = run.stream;
    late.writesOnly = true;
    late.delivery = SimSocketFault::Delivery::Hold;
    device_->script(late);
  } else {
    sim_->pause();
  }
  run.act();
  if (outage == Outage::PausedThenResumed && run.readsFirst) {
    // The list is read over the broker before the clock moves on to the
    // change's time-out; the socket takes the list it is then sent.
    EXPECT_TRUE(loop().runUntil([&] { return writesOf(run.stream) > writesBefore; }, kWaitMs))
        << "the list was not sent";
  }
  const std::string failed = peer_actions::said(action, Said::Failed);
  if (failed.empty()) {
    // Nothing is said: the page shows the socket's answer, or its time-out.
    advance(run.timeOut + 1);
    settle();
    EXPECT_EQ(toastTexts(*run.page->view()), std::vector<std::string>{});
  } else {
    // A change published to the paused socket may still be taken; a timer
    // change whose list read found the socket gone was never sent.
    const std::string text = said(*run.page, run.timeOut + 1);
    const std::string mayStill = socket_screens::failedWords(action, kUnanswered);
    if (run.readsFirst) {
      EXPECT_TRUE(text == mayStill || text == failed) << text;
    } else {
      EXPECT_EQ(text, mayStill);
    }
  }
  if (action == PeerAction::SocketThermostatTemperature) {
    // The socket keeps the thermostat on at its old temperature: so does the page.
    EXPECT_EQ(run.shown(), before) << "a failed temperature change";
  }

  // Back: the socket answers what waited, or runs again without it.
  if (outage == Outage::StoppedThenRestarted) {
    restartSocket();
  } else if (sim_->heldAnswers() > 0) {
    sim_->releaseHeld();
  } else {
    sim_->resume();
    EXPECT_TRUE(loop().runUntil([&] { return writesOf(run.stream) > writesBefore; }, kWaitMs))
        << "the socket did not take the change late";
  }
  settle();
  beat(run.readBack());
  if (run.outcomePage != run.page) {
    // An editor still open after its failure closes to the list once the
    // socket took the change; the list shows the socket's list.
    loop().runUntil([&] { return nav_->topViewController() == run.outcomePage; }, kWaitMs);
    settle();
  }
  const std::string after = run.held();
  const bool took = writesOf(run.stream) > writesBefore;
  // A stopped socket mostly never hears of the change; one the broker still
  // handed it as it went is said as the socket's, as it should be.
  if (outage == Outage::PausedThenResumed) { EXPECT_TRUE(took) << "the socket did not take the change late"; }
  EXPECT_EQ(after != before, took);
  EXPECT_EQ(run.shown(), after) << "the page does not show what the socket holds";
  std::vector<std::string> words;
  const std::string madeLate = peer_actions::said(action, Said::MadeLate);
  if (took && !madeLate.empty()) words.push_back(madeLate);
  EXPECT_EQ(toastTexts(*run.outcomePage->view()), words);
  if (run.outcomePage != run.page && !took) {
    // Nothing was sent: the editor stays open on what was typed.
    EXPECT_EQ(nav_->topViewController(), run.page);
  }
  closePages();
  return true;
}

bool SocketActionsTest::runLateOrderRow(PeerAction action, LateOrder order) {
  startSocket();
  std::optional<ActionRun> opened = open(action);
  if (!opened) return false;
  ActionRun& run = *opened;
  if (!run.outcomePage) run.outcomePage = run.page;
  const std::string before = run.held();
  EXPECT_EQ(run.shown(), before) << "the page opened on what the socket does not hold";
  const size_t writesBefore = writesOf(run.stream);

  OrderKeeper keeper;
  sim_->holdWrites(run.stream);
  if (order == LateOrder::AfterRestart) {
    keeper = keepOrders();
    if (!run.readsFirst) stopSocket();
  }
  run.act();
  if (run.readsFirst) {
    // The socket answers the list read; the list sent waits behind it.
    EXPECT_TRUE(loop().runUntil([&] { return sim_ && sim_->heldWrites() > 0; }, kWaitMs)) << "the list was not sent";
    if (order == LateOrder::AfterRestart) stopSocket();  // the list goes with it
  } else if (order == LateOrder::AfterRestart) {
    // The broker has handed the order on while the socket was away, before
    // the socket starts again (else the restarted socket may still get it).
    EXPECT_TRUE(loop().runUntil([&] { return !ordersKept(keeper, run.stream).empty(); }, kWaitMs))
        << "the order did not reach the broker";
  }
  EXPECT_EQ(said(*run.page, run.timeOut + 1), socket_screens::failedWords(action, kUnanswered));
  EXPECT_EQ(writesOf(run.stream), writesBefore);

  if (order == LateOrder::AfterRestart) restartSocket();
  // Heard from: the read answers the state before the change, which the
  // page shows, saying nothing; it waits for the order still on its way.
  beat(run.readBack());
  EXPECT_EQ(run.shown(), before) << "the page does not show what the socket holds before the order";
  EXPECT_EQ(toastTexts(*run.outcomePage->view()), std::vector<std::string>{});
  if (!run.readBack() || !run.readBack()->armed()) {
    ADD_FAILURE() << "the page stopped reading before the order came";
    closePages();
    return true;
  }

  // The order reaches the socket.
  if (order == LateOrder::AfterRestart) {
    EXPECT_GT(handOrdersAgain(keeper, run.stream), 0u) << "no order was kept";
    stopWitness(keeper.client);
  } else {
    sim_->releaseWrites();
  }
  EXPECT_TRUE(loop().runUntil([&] { return writesOf(run.stream) > writesBefore; }, kWaitMs))
      << "the socket did not take the order";
  settle();
  const std::string after = run.held();
  EXPECT_NE(after, before);

  beat(run.readBack());
  if (run.outcomePage != run.page) {
    loop().runUntil([&] { return nav_->topViewController() == run.outcomePage; }, kWaitMs);
    settle();
  }
  EXPECT_EQ(run.shown(), after) << "the page does not show what the socket took";
  EXPECT_EQ(toastTexts(*run.outcomePage->view()),
            std::vector<std::string>{peer_actions::said(action, Said::MadeLate)});
  closePages();
  return true;
}

bool SocketActionsTest::runGoneBackRow(PeerAction action) {
  startSocket();
  std::optional<ActionRun> opened = open(action);
  if (!opened) return false;
  const std::string before = opened->held();
  const size_t writesBefore = writesOf(opened->stream);
  if (opened->readsFirst) {
    // It answers the read, takes the list it is sent and answers that only
    // once let go.
    SimSocketFault late;
    late.stream = opened->stream;
    late.writesOnly = true;
    late.delivery = SimSocketFault::Delivery::Hold;
    device_->script(late);
  } else {
    sim_->pause();
  }
  opened->act();
  if (opened->readsFirst) {
    EXPECT_TRUE(loop().runUntil([&] { return writesOf(opened->stream) > writesBefore; }, kWaitMs))
        << "the list was not sent";
  }
  EXPECT_FALSE(peer_actions::said(action, Said::Failed).empty()) << "a failure the page does not say";
  // Published on the broker and not answered: the socket may still take it.
  EXPECT_EQ(said(*opened->page, opened->timeOut + 1), socket_screens::failedWords(action, kUnanswered));
  const std::weak_ptr<socket_screens::SocketReadBack> readBack = opened->readBack();

  // Back to the screen under the socket's pages; the pages are gone.
  nav_->popToRoot(false);
  settle();
  const auto under = nav_->topViewController();
  std::weak_ptr<ui::ViewController> page = opened->page;
  const auto held = opened->held;
  const auto reopen = opened->reopen;
  const int32_t stream = opened->stream;
  opened.reset();
  settle();
  EXPECT_TRUE(page.expired()) << "the page outlived its closing";

  // The socket runs again and takes what waited; it is heard from.
  if (sim_->heldAnswers() > 0) {
    sim_->releaseHeld();
  } else {
    sim_->resume();
    EXPECT_TRUE(loop().runUntil([&] { return writesOf(stream) > writesBefore; }, kWaitMs))
        << "the socket did not take the change late";
  }
  settle();
  beat(readBack.lock());
  const std::string after = held();
  EXPECT_NE(after, before) << "the socket did not take the change";
  EXPECT_EQ(toastTexts(*under->view()), std::vector<std::string>{peer_actions::said(action, Said::MadeLate)})
      << "the late answer is not said where the user is";
  // The read-back has ended: it keeps nothing running.
  EXPECT_EQ(socket_screens::SocketReadBack::running(), 0u);
  // Opened again, the page reads the socket and shows what it holds.
  EXPECT_EQ(reopen(), after);
  closePages();
  return true;
}

// An order that reaches the socket after the page read the state before it
// (after the socket's restart, or behind a read sent after it): the page
// reads again on the next heartbeats, shows the change and says it.
TEST_F(SocketActionsTest, AnOrderThatComesAfterAReadOfTheFormerStateIsStillSaid) {
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    if (row.peer != peer_actions::Peer::Socket) continue;
    for (LateOrder order : {LateOrder::AfterRestart, LateOrder::AfterAReadOfTheOldState}) {
      SCOPED_TRACE(std::string(row.name) + "; " + lateOrderName(order));
      if (!runLateOrderRow(action, order)) break;  // the panel's table runs it
      ++ran;
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(ran, 14) << "socket actions run here, twice each";
}

// Every socket action of the list whose page is a task page, paused while it
// is sent; the user goes back from the page (it closes), and the socket then
// runs again and takes the change: the late answer is said on the screen the
// user went back to, and the page opened again shows what the socket holds.
TEST_F(SocketActionsTest, ALateAnswerIsSaidWhereTheUserWentBackTo) {
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    if (row.peer != peer_actions::Peer::Socket) continue;
    SCOPED_TRACE(row.name);
    // The panel's own actions: SocketRenamePeerTest.ALateAnswerIsSaidWhereTheUserWentBackTo.
    if (!runGoneBackRow(action)) continue;
    ++ran;
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(ran, 7) << "socket actions on their task pages";
}

// Every socket action of the list whose page is a task page, paused then
// resumed and stopped then started again.
TEST_F(SocketActionsTest, EveryActionEndsOnWhatTheSocketHoldsAndSaysWhatItDid) {
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    const auto& row = peer_actions::peerAction(action);
    if (row.peer != peer_actions::Peer::Socket) continue;
    for (Outage outage : {Outage::PausedThenResumed, Outage::StoppedThenRestarted}) {
      SCOPED_TRACE(std::string(row.name) + "; " + outageName(outage));
      if (!runRow(action, outage)) break;  // the panel's table runs it
      ++ran;
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(ran, 14) << "socket actions run here, twice each";
}

}  // namespace
}  // namespace socket_read_back
}  // namespace socket_task_screens
