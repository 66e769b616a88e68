// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's timed infrared tasks as a user meets them: the list that the
// hub's answer replaces, switching a task, each order's own time-out, and
// the add-or-change page, against the simulated hub on the virtual clock.
#include <cstdlib>
#include <ctime>
#include <tuple>

#include "HubScreensFixture.h"
#include "app/PeerOrders.h"
#include "family/MVFamilyGroupInfo.h"
#include "hub/TimerTaskTime.h"
#include "hub/screens/AddTimerRemoteViewController.h"
#include "hub/screens/TimerRemoteListViewController.h"
#include "platform/Strings.h"
#include "ui/widgets/LoadFailureView.h"
#include "socket/screens/TimerTaskCells.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "support/KeyNameAlone.h"

namespace hub_screens {
namespace {

class TimerTasksTest : public HubScreensTest {
 protected:
  void SetUp() override {
    setenv("TZ", "CST-8", 1);  // the phone in UTC+8
    tzset();
    HubScreensTest::SetUp();
    chooseHub();
    ASSERT_TRUE(MVYuntxIMHelper::sharedInstance() != nullptr);
    int32_t code = 99;
    MVYuntxIMHelper::sharedInstance()->login(kMe, "", [&code](int32_t c) { code = c; });
    pump();
    ASSERT_EQ(code, 0);
  }
  void TearDown() override {
    HubScreensTest::TearDown();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // A remote's key with one code, as the key picker hands it over.
  static std::shared_ptr<MVIrKey> volumeUpKey() {
    auto key = std::make_shared<MVIrKey>();
    key->_name = "音量+";
    auto code = std::make_shared<MVInfrared>();
    code->_infraredValue = Bytes{4, 5, 6};
    key->setInfrareds(std::vector{code});
    return key;
  }

  static Json taskObject(const std::string& taskId, int type, int64_t at, int enable, const std::string& desc) {
    return Json{{"taskId", taskId},
                {"timerTaskType", type},
                {"at", at},
                {"enable", enable},
                {"list", Json::array({Json{{"isEncrypted", true}, {"infrared", "AQID"}, {"desc", desc}}})}};
  }
  std::shared_ptr<MVManagerTimerRemote> stored(const std::string& key, uint64_t type, uint64_t at, bool enable) {
    auto t = std::make_shared<MVManagerTimerRemote>();
    t->_commandId = key;
    t->_taskId = key;
    t->_imToken = kMe;
    t->_timerTaskType = type;
    t->_at = at;
    t->_enable = enable;
    t->_infrared = Bytes{7, 7};
    t->_desc = "电视 电源";
    EXPECT_TRUE(MVIMDataManager::sharedManager()->saveTimerRemote(t));
    return t;
  }
  std::shared_ptr<TimerRemoteListViewController> openList() {
    list_ = std::dynamic_pointer_cast<TimerRemoteListViewController>(
        ui::Storyboard::make("TimerRemoteListViewController"));
    EXPECT_TRUE(list_);
    show(list_);
    return list_;
  }
  std::shared_ptr<TimerTaskInfraredCell> cell(int row) {
    return std::dynamic_pointer_cast<TimerTaskInfraredCell>(
        list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  std::vector<std::string> shownTimes() {
    std::vector<std::string> times;
    for (int row = 0; row < static_cast<int>(list_->timeRemotes().size()); ++row) {
      auto c = cell(row);
      times.push_back(c ? c->timeLabel()->text() : "<no cell>");
    }
    return times;
  }
  ui::ImageView* cycling(int row) {
    auto c = cell(row);
    if (!c || !c->taskSwitch()->superview()) return nullptr;
    return dynamic_cast<ui::ImageView*>(c->taskSwitch()->superview()->viewWithTag(100 + row));
  }
  int64_t nowSeconds() { return timer_task_time::seconds(loop().clock()->now()); }
  std::vector<std::string> listToasts() { return toasts(*list_->view()); }
  // The navigation bar's Add button.
  bool tapRightBarButton() {
    auto item = list_->navigationItem().rightBarButtonItem();
    if (!item || item->systemItem() != ui::BarButtonItem::SystemItem::Add) return false;
    item->trigger();
    return true;
  }

  std::shared_ptr<TimerRemoteListViewController> list_;
};

TEST_F(TimerTasksTest, TheHubsListReplacesTheShownAndStoredList) {
  stored("old", 1, 900, true);
  hub_->setDelayMs(3000);
  hub_->setTasks(Json::array({taskObject("11", 1, 900, 1, "电视 音量+"), taskObject("12", 0, nowSeconds() + 3600, 1, "空调 电源开"),
                              taskObject("13", 2, 0, 0, "灯 开")}));
  openList();
  EXPECT_EQ(list_->title(), "定时任务");
  EXPECT_EQ(shownTimes(), std::vector<std::string>{"08 : 15"}) << "the stored task while waiting";
  EXPECT_EQ(cell(0)->repeatLabel()->text(), "每天");
  ASSERT_EQ(hub_->orderCount(), 1u);
  EXPECT_EQ(hub_->lastOrder().commandType(), 1u);
  advance(3);
  pump();
  ASSERT_EQ(list_->timeRemotes().size(), 3u);
  EXPECT_EQ(cell(1)->repeatLabel()->text(), "重复一次");
  EXPECT_TRUE(cell(1)->taskSwitch()->isOn());
  EXPECT_FALSE(cell(2)->taskSwitch()->isOn());
  EXPECT_TRUE(cell(0)->remoteLabel()->isHidden());
  const auto rows = MVIMDataManager::sharedManager()->loadTimerRemoteTask(kMe);
  ASSERT_EQ(rows.size(), 3u) << "three tasks of one reply, each kept";
  const std::string replyId = hub_->lastOrder().commandId();
  for (const auto& row : rows) EXPECT_EQ(row->_commandId->rfind(replyId + ":", 0), 0u);
  EXPECT_EQ(*rows[0]->_infrared, (Bytes{1, 2, 3}));
  saveSnapshot("hub-timer-list.png");
  advance(20);
  EXPECT_TRUE(listToasts().empty()) << "answered: no time-out";
}

// The list page's hint speaks of the hub whose timers it lists, in the
// interface language (the socket's own timers page speaks of the socket).
TEST_F(TimerTasksTest, TheHintNamesTheHub) {
  struct Row {
    const char* language;
    const char* hint;
  };
  for (const Row& row :
       {Row{"en", "Timers have the hub press a remote's key at the times you set,\nsuch as cooling a room before you arrive"},
        Row{"ru", "По таймеру хаб нажимает кнопку пульта в заданное время,\nнапример, чтобы охладить комнату к вашему приходу"},
        Row{"zh-Hans", "定时任务可让管家按预约时间发送遥控按键,\n以实现诸如房间提前降温等功能"}}) {
    SCOPED_TRACE(row.language);
    ASSERT_TRUE(platform::setLanguage(row.language));
    openList();
    EXPECT_EQ(list_->hintLabel()->text(), row.hint);
  }
}

TEST_F(TimerTasksTest, AnswersThatAreNotTheListChangeNothing) {
  struct Row {
    const char* name;
    std::function<void()> script;
    size_t shown;
    std::vector<std::string> toasts;
  };
  const std::vector<Row> rows = {
      {"another command id", [&] { hub_->setAnswerCommandId("123"); }, 1, {"获取定时任务列表失败！"}},
      {"not JSON", [&] { hub_->setListText("not json"); }, 1, {}},
      {"taskObj not an array", [&] { hub_->setListText(R"({"taskObj":"x"})"); }, 1, {}},
      {"an empty list", [&] { hub_->setTasks(Json::array()); }, 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(MVIMDataManager::sharedManager()->setTimerRemoteList(
        std::vector<std::shared_ptr<MVManagerTimerRemote>>{stored("kept", 1, 900, true)}));
    hub_->setAnswerCommandId(std::nullopt);
    hub_->setListText(std::nullopt);
    hub_->setTasks(Json::array({taskObject("1", 1, 0, 1, "x")}));
    row.script();
    openList();
    pump();
    advance(21);
    EXPECT_EQ(list_->timeRemotes().size(), row.shown);
    EXPECT_EQ(MVIMDataManager::sharedManager()->loadTimerRemoteTask(kMe).size(), row.shown);
    EXPECT_EQ(listToasts(), row.toasts);
    EXPECT_EQ(list_->addSetTimeBtn()->isHidden(), row.shown != 0);
    if (row.shown == 0) saveSnapshot("hub-timer-empty.png");
    advance(3);
  }
}

TEST_F(TimerTasksTest, SwitchingATaskCyclesItsRowUntilTheHubAnswers) {
  const int64_t past = nowSeconds() - 3 * 3600;
  hub_->setTasks(Json::array({taskObject("a", 1, 900, 1, "电视 电源"), taskObject("b", 0, past, 1, "灯 开")}));
  openList();
  ASSERT_EQ(list_->timeRemotes().size(), 2u);
  ASSERT_TRUE(cell(0)->taskSwitch()->isOn());
  ASSERT_FALSE(cell(1)->taskSwitch()->isOn()) << "a once-task in the past is off";
  hub_->setDelayMs(5000);

  // Off: the order carries "enable" 0, the row cycles until the answer.
  ASSERT_TRUE(tap(*cell(0)->taskSwitch()));
  pump();
  auto order = hub_->lastOrder();
  EXPECT_EQ(order.commandType(), 2u);
  EXPECT_EQ(order.taskObj()["enable"], Json(0));
  EXPECT_EQ(order.taskObj()["taskId"], Json("a"));
  ASSERT_TRUE(cycling(0));
  EXPECT_TRUE(cycling(0)->isAnimating());
  EXPECT_TRUE(cell(0)->taskSwitch()->isHidden());
  saveSnapshot("hub-timer-switching.png");
  advance(5);
  pump();
  EXPECT_FALSE(cycling(0));
  EXPECT_FALSE(cell(0)->taskSwitch()->isHidden());

  // On, for a once-task whose moment is past: timed again for today's or
  // tomorrow's same time of day.
  ASSERT_TRUE(tap(*cell(1)->taskSwitch()));
  pump();
  order = hub_->lastOrder();
  EXPECT_EQ(order.taskObj()["enable"], Json(1));
  EXPECT_EQ(order.taskObj()["at"].get<int64_t>(), past + 86400);
  advance(5);
  pump();  // the answer
  advance(16);
  EXPECT_TRUE(listToasts().empty()) << "answered: no time-out";
}

TEST_F(TimerTasksTest, OnlyThePendingOrdersTimeOutReports) {
  hub_->setSilent(true);
  openList();
  advance(10);
  // Away to the add page and back: the list asks again, a newer order.
  ASSERT_TRUE(tapRightBarButton());
  pump();
  ASSERT_EQ(stack().back(), "AddTimerRemoteViewController");
  nav_->pop(false);
  pump();
  EXPECT_EQ(hub_->orderCount(), 2u);
  advance(11);  // the first order's 20 s are over
  EXPECT_TRUE(listToasts().empty());
  advance(10);  // the second order's 20 s are over
  EXPECT_EQ(listToasts(), std::vector<std::string>{"获取定时任务列表失败！"});
  // The page ends on what failed, and opening it again asks again.
  auto note = LoadFailureView::shownOver(*list_->view());
  ASSERT_TRUE(note);
  EXPECT_TRUE(ui::test::isShown(*note));
  EXPECT_EQ(note->failureLabel()->text(), "获取定时任务列表失败！");
  EXPECT_EQ(note->retryLabel()->text(), "重新打开此页面可再试一次");
  // Opened again with the hub answering: the list, no note.
  hub_->setSilent(false);
  openList();
  pump();
  EXPECT_EQ(hub_->orderCount(), 3u);
  EXPECT_FALSE(LoadFailureView::shownOver(*list_->view()));
}

// The list asking the hub again (back from the add page) after it failed:
// while it waits, a spinner over the list and no failure text under it; when
// that wait fails too, the failure text and no spinner over it.
TEST_F(TimerTasksTest, NoSpinnerIsDrawnOverTheFailureText) {
  hub_->setSilent(true);
  openList();
  // A spinner (a toast saying the failure is no spinner).
  const auto spinning = [&] {
    for (const auto& hud : ui::ProgressHUD::allHUDsForView(list_->view().get()))
      if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate && !hud->isHiding() && ui::test::isShown(*hud))
        return true;
    return false;
  };
  const auto noteShown = [&] {
    auto note = LoadFailureView::shownOver(*list_->view());
    return note && ui::test::isShown(*note);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "back from the add page");
    if (round == 1) {
      ASSERT_TRUE(tapRightBarButton());
      pump();
      nav_->pop(false);
      pump();
    }
    EXPECT_TRUE(spinning());
    EXPECT_FALSE(noteShown()) << "the spinner is drawn over the failure text";
    advance(21);
    EXPECT_TRUE(noteShown());
    EXPECT_FALSE(spinning()) << "the failure text is under a spinner";
  }
}

class AddTimerTest : public TimerTasksTest {
 protected:
  std::shared_ptr<AddTimerRemoteViewController> openAdd(std::shared_ptr<MVManagerTimerRemote> task = nullptr) {
    hub_->setSilent(true);
    openList();
    hub_->setSilent(false);
    add_ = ui::make<AddTimerRemoteViewController>();
    add_->setEditTimerRemote(std::move(task));
    nav_->push(add_, false);
    pump();
    return add_;
  }
  void chooseSegment(int index) {
    auto segment = add_->repeatSegment();
    tapAt(segment->convertPoint(segment->segmentFrame(index).center(), nullptr));
    pump();
  }
  std::vector<std::string> addToasts() { return toasts(*add_->view()); }
  // 2016-01-01 (the virtual clock's day) at that time in UTC+8.
  Date local(int hour, int minute) {
    return timer_task_time::dateOf(1451606400 + hour * 3600 + minute * 60 - 8 * 3600);
  }
  std::shared_ptr<AddTimerRemoteViewController> add_;
};

TEST_F(AddTimerTest, NewTasksNeedATimeAndAKey) {
  openAdd();
  EXPECT_EQ(add_->title(), "定时红外遥控任务");
  ASSERT_TRUE(tap(*add_->saveBtn()));
  EXPECT_EQ(addToasts(), std::vector<std::string>{"请选择时间"});
  advance(3);
  add_->setInfraredTime(local(8, 15));
  EXPECT_EQ(add_->infraredTimeBtn()->currentTitle(), "08 : 15");
  ASSERT_TRUE(tap(*add_->saveBtn()));
  EXPECT_EQ(addToasts(), std::vector<std::string>{"请选择按键信号"});
  advance(3);
  ASSERT_TRUE(tap(*add_->selectInfraredBtn()));
  EXPECT_EQ(addToasts(), std::vector<std::string>{"没有可用遥控器"});
  EXPECT_EQ(stack().back(), "AddTimerRemoteViewController");
  saveSnapshot("hub-timer-add.png");
}

TEST_F(AddTimerTest, AWeeklyTaskOfAPickedKeyIsAddedOnTheHub) {
  downloadRemote("r1", "电视");
  openAdd();
  chooseSegment(2);
  ASSERT_TRUE(add_->tagsControl());
  ASSERT_TRUE(tap(*add_->tagsControl()->tags().at(2)));
  ASSERT_TRUE(tap(*add_->tagsControl()->tags().at(0)));
  EXPECT_EQ(add_->weeks(), (std::vector<long>{2, 0}));
  add_->setInfraredTime(local(8, 15));
  ASSERT_TRUE(tap(*add_->selectInfraredBtn()));
  pump();
  EXPECT_EQ(stack().back(), "SelectRemoteViewController");
  auto remote = MVDataManager::sharedManager()->getRemote("r1");
  auto key = volumeUpKey();
  add_->didSelectRemote(remote, key);
  pump();
  EXPECT_EQ(stack().back(), "AddTimerRemoteViewController");
  EXPECT_EQ(add_->selectInfraredBtn()->currentTitle(), remote->localeName() + " " + testing_support::nameAlone(key));
  saveSnapshot("hub-timer-weekly.png");
  ASSERT_TRUE(tap(*add_->saveBtn()));
  pump();
  const auto order = hub_->lastOrder();
  EXPECT_EQ(order.commandType(), 0u);
  EXPECT_EQ(order.taskObj()["weekAt"], Json::array({2, 0}));
  EXPECT_EQ(order.taskObj()["at"], Json(900));
  EXPECT_EQ(order.taskObj()["timerTaskType"], Json(2));
  EXPECT_EQ(order.taskObj()["list"][0]["infrared"], Json("BAUG"));
  EXPECT_EQ(addToasts(), std::vector<std::string>{"添加定时红外遥控任务成功！"});
}

TEST_F(AddTimerTest, TrashSendsTheTasksOwnChangeAndNothingForANewTask) {
  openAdd();
  const size_t before = hub_->orderCount();
  add_->navigationItem().rightBarButtonItem()->trigger();
  pump();
  EXPECT_EQ(hub_->orderCount(), before) << "a new task has nothing to delete";
  nav_->pop(false);
  pump();

  auto task = stored("t9", 1, 900, false);
  openAdd(task);
  add_->navigationItem().rightBarButtonItem()->trigger();
  pump();
  const auto order = hub_->lastOrder();
  EXPECT_EQ(order.commandType(), 2u);
  EXPECT_EQ(order.taskObj()["taskId"], Json("t9"));
  EXPECT_EQ(order.taskObj()["enable"], Json(0)) << "the task's own state";
  EXPECT_EQ(addToasts(), std::vector<std::string>{"修改定时红外遥控任务成功！"});
}

// In the interface language: the English interface shows no Chinese word.
TEST_F(AddTimerTest, AnAirConditionerPowerRowIsDescribedByItsPower) {
  downloadRemote("air", "空调");
  openAdd();
  auto remote = MVDataManager::sharedManager()->getRemote("air");
  auto power = std::make_shared<MVIrKey>();
  power->_name = "电源";
  struct Row {
    const char* language;
    int power;
    const char* shown;
  };
  for (const Row& row : {Row{"zh-Hans", 1, "电源开"}, Row{"zh-Hans", 0, "电源关"}, Row{"en", 1, "Power on"},
                         Row{"en", 0, "Power off"}, Row{"de", 1, "An"}, Row{"de", 0, "Aus"}}) {
    SCOPED_TRACE(std::string(row.language) + " " + row.shown);
    ASSERT_TRUE(platform::setLanguage(row.language));
    add_->didSelectAirRemoteHasScreen(remote, power, row.power);
    pump();
    EXPECT_EQ(add_->selectInfraredBtn()->currentTitle(), remote->localeName() + " " + row.shown);
  }
}

TEST_F(AddTimerTest, AChangeKeepsTheTasksOwnSignalAndAnOldAnswerIsIgnored) {
  auto task = stored("t1", 2, 900, false);
  task->_weekAt = Json::array({"4"});
  openAdd(task);
  EXPECT_EQ(add_->repeatSegment()->selectedSegmentIndex(), 2);
  EXPECT_EQ(add_->infraredTimeBtn()->currentTitle(), "08 : 15");
  EXPECT_EQ(add_->selectInfraredBtn()->currentTitle(), "电视 电源");
  ASSERT_TRUE(add_->tagsControl() && !add_->tagsControl()->isHidden());
  EXPECT_EQ(add_->tagsControl()->selectIndexs(), std::vector<long>{4});
  hub_->setAnswerCommandId("1");
  ASSERT_TRUE(tap(*add_->saveBtn()));
  pump();
  const auto order = hub_->lastOrder();
  EXPECT_EQ(order.commandType(), 2u);
  EXPECT_EQ(order.taskObj()["enable"], Json(1));
  EXPECT_EQ(order.taskObj()["taskId"], Json("t1"));
  EXPECT_EQ(order.taskObj()["weekAt"], Json::array({4}));
  EXPECT_EQ(order.taskObj()["list"][0]["infrared"], Json("Bwc="));
  EXPECT_EQ(order.taskObj()["list"][0]["desc"], Json("电视 电源"));
  EXPECT_TRUE(addToasts().empty()) << "an answer to another order";
  advance(20);
  EXPECT_EQ(addToasts(), std::vector<std::string>{"管家没有应答，可能稍后仍会完成更改"});
}

// Every hub timer action against a hub that goes quiet after the order left,
// paused (it holds the order unanswered) or stopped (logged out: the
// messaging service keeps the order for it), and comes back: the page that
// sent it says at the order's time-out that the hub did not answer and may
// still do it; the hub's reply that
// then comes is said as its late answer where the user is (still on the
// timer page, back on the list, or gone on from the hub's pages), and the
// list ends on what the hub holds. The timer page the user left is never
// changed.
TEST_F(AddTimerTest, AnOrderTheHubAnswersLateEndsOnTheHubsList) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  auto remote = downloadRemote("r1", "电视");
  auto key = volumeUpKey();
  enum class Outage { PausedThenResumed, StoppedThenRestarted };
  enum class Where { OnTheTimerPage, BackOnTheList, GoneOnElsewhere };
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
  const auto onTheTimerPage = [](PeerAction action) {
    switch (action) {
      case PeerAction::HubTimerAdd:
      case PeerAction::HubTimerEdit:
        return true;
      // Sent from the list: EachUnansweredOrderIsFollowedUnderItsOwnIdUntilItsHubGoes
      // holds its row.
      case PeerAction::HubTimerSwitch:
      // A memo order has no reply at all: MemosTest holds its row.
      case PeerAction::HubMemo:
      // Other peers' actions.
      case PeerAction::SocketThermostatSwitch:
      case PeerAction::SocketThermostatTemperature:
      case PeerAction::SocketSleepCurve:
      case PeerAction::SocketTimerSave:
      case PeerAction::SocketDelayTimerSave:
      case PeerAction::SocketTimerDelete:
      case PeerAction::SocketTimerSwitch:
      case PeerAction::SocketUsb:
      case PeerAction::SocketRepeat:
      case PeerAction::SocketRename:
      case PeerAction::FamilyGroupCard:
      case PeerAction::FamilyGroupNote:
      case PeerAction::FamilyPortrait:
      case PeerAction::FamilyJoin:
      case PeerAction::FamilyLeave:
      case PeerAction::BoxSetUp:
        return false;
    }
    return false;
  };
#pragma GCC diagnostic pop
  // A task as the list shows it and as the hub holds it.
  using Held = std::tuple<std::string, int64_t, bool>;
  const auto listed = [&] {
    std::vector<Held> shown;
    for (const auto& task : list_->timeRemotes())
      shown.emplace_back(task->_taskId.value_or(""), static_cast<int64_t>(task->_at), task->_enable);
    return shown;
  };
  const auto onTheHub = [&] {
    std::vector<Held> held;
    for (const auto& task : hub_->tasks())
      held.emplace_back(task.value("taskId", ""), task.value("at", int64_t{0}), task.value("enable", 0) != 0);
    return held;
  };
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    if (!onTheTimerPage(action)) continue;
    const bool adding = action == PeerAction::HubTimerAdd;
    for (Outage outage : {Outage::PausedThenResumed, Outage::StoppedThenRestarted}) {
      for (Where where : {Where::OnTheTimerPage, Where::BackOnTheList, Where::GoneOnElsewhere}) {
        const bool paused = outage == Outage::PausedThenResumed;
        const bool onPage = where == Where::OnTheTimerPage;
        const bool gone = where == Where::GoneOnElsewhere;
        SCOPED_TRACE(std::string(peer_actions::peerAction(action).name) +
                     (paused ? "; paused, then resumed" : "; stopped, then started again") +
                     (onPage ? "; on the timer page" : gone ? "; gone on elsewhere" : "; back on the list"));
        hub_->setSilent(false);
        hub_->setTasks(Json::array({taskObject("a", 1, 900, 1, "电视 电源")}));
        openList();
        ASSERT_EQ(listed(), onTheHub());
        list_->openAddPage(adding ? nullptr : list_->timeRemotes().at(0));
        pump();
        add_ = std::dynamic_pointer_cast<AddTimerRemoteViewController>(nav_->topViewController());
        ASSERT_TRUE(add_);
        add_->setInfraredTime(local(7, 30));
        if (adding) add_->didSelectRemote(remote, key);
        pump();
        const size_t ordersBefore = hub_->orderCount();
        const Json kept = hub_->tasks();
        if (paused) {
          hub_->setSilent(true);
        } else {
          stopHub();
        }

        ASSERT_TRUE(tap(*add_->saveBtn()));
        pump();
        advance(21);
        EXPECT_EQ(addToasts(), std::vector<std::string>{peer_actions::said(action, Said::Unanswered)});
        advance(3);
        if (!onPage) {
          nav_->pop(false);
          pump();
        }
        const std::vector<Held> shownBefore = listed();
        // Gone on: another screen in front, the hub's pages closed.
        const auto elsewhere = ui::make<ui::ViewController>();
        if (gone) {
          show(elsewhere);
          std::weak_ptr<TimerRemoteListViewController> closed = list_;
          list_.reset();
          add_.reset();
          pump();
          EXPECT_TRUE(closed.expired()) << "the list outlived its closing";
        }

        if (paused) {
          hub_->setSilent(false);
          const auto orders = hub_->orders();
          ASSERT_GT(orders.size(), ordersBefore) << "the order did not reach the hub";
          for (size_t i = ordersBefore; i < orders.size(); ++i) hub_->answer(orders[i]);
        } else {
          startHub();
          hub_->setTasks(kept);
        }
        pump();
        const ui::ViewControllerPtr shown = onPage ? ui::ViewControllerPtr(add_)
                                            : gone   ? ui::ViewControllerPtr(elsewhere)
                                                     : ui::ViewControllerPtr(list_);
        ASSERT_TRUE(shown);
        EXPECT_EQ(toasts(*shown->view()), std::vector<std::string>{peer_actions::said(action, Said::MadeLate)});
        EXPECT_EQ(onTheHub().size(), adding ? 2u : 1u) << "the hub did not take the order";
        if (onPage) {
          EXPECT_EQ(add_->infraredTimeBtn()->currentTitle(), "07 : 30") << "the timer page shows what was sent";
          EXPECT_EQ(listed(), shownBefore) << "the list changed while it was not shown";
          advance(3);
          nav_->pop(false);
          pump();
        } else if (gone) {
          // Opened again, the list reads the hub.
          openList();
          pump();
        } else {
          EXPECT_FALSE(LoadFailureView::shownOver(*list_->view()));
        }
        EXPECT_EQ(listed(), onTheHub()) << "the list is not what the hub holds";
        EXPECT_EQ(MVIMDataManager::sharedManager()->loadTimerRemoteTask(kMe).size(), onTheHub().size());
        advance(3);
        add_.reset();
        ++ran;
      }
    }
  }
  EXPECT_EQ(ran, 12) << "the hub's timer actions, six ways each";
}

// Orders the hub left unanswered past their time-out (from the timer page
// or the list's switch) are each followed under their own command id: two
// of them, answered late, are both said, once each, on the screen in front;
// a hub deleted while its order waits has nothing more said about it.
TEST_F(AddTimerTest, EachUnansweredOrderIsFollowedUnderItsOwnIdUntilItsHubGoes) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  auto store = MVDataManager::sharedManager();
  auto group = std::make_shared<MVFamilyGroupInfo>();
  group->_id = 31;
  group->_owner = kHubOwner;
  group->_name = "客厅";
  group->_type = 1;
  const auto hub = store->saveMVManagerRemote(group);
  ASSERT_TRUE(hub);
  store->setCurRemote(hub);
  auto remote = downloadRemote("r1", "电视");
  auto key = volumeUpKey();
  struct Row {
    const char* name;
    std::vector<PeerAction> orders;
    bool hubDeleted;
  };
  const Row rows[] = {
      {"an add, then a change, both answered late", {PeerAction::HubTimerAdd, PeerAction::HubTimerEdit}, false},
      {"two adds, both answered late", {PeerAction::HubTimerAdd, PeerAction::HubTimerAdd}, false},
      {"a switch on the list, then a change, both answered late",
       {PeerAction::HubTimerSwitch, PeerAction::HubTimerEdit},
       false},
      {"the hub deleted while its order waits", {PeerAction::HubTimerAdd}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    hub_->setSilent(false);
    hub_->setTasks(Json::array({taskObject("a", 1, 900, 1, "电视 电源")}));
    openList();
    ASSERT_EQ(list_->timeRemotes().size(), 1u);
    const size_t ordersBefore = hub_->orderCount();
    hub_->setSilent(true);
    for (PeerAction action : row.orders) {
      if (action == PeerAction::HubTimerSwitch) {
        ASSERT_TRUE(cell(0));
        ASSERT_TRUE(tap(*cell(0)->taskSwitch()));
        pump();
        advance(21);
        EXPECT_EQ(listToasts(), std::vector<std::string>{peer_actions::said(action, Said::Unanswered)});
        advance(3);
        continue;
      }
      const bool adding = action == PeerAction::HubTimerAdd;
      list_->openAddPage(adding ? nullptr : list_->timeRemotes().at(0));
      pump();
      add_ = std::dynamic_pointer_cast<AddTimerRemoteViewController>(nav_->topViewController());
      ASSERT_TRUE(add_);
      add_->setInfraredTime(local(7, 30));
      if (adding) add_->didSelectRemote(remote, key);
      pump();
      ASSERT_TRUE(tap(*add_->saveBtn()));
      pump();
      advance(21);
      EXPECT_EQ(addToasts(), std::vector<std::string>{peer_actions::said(action, Said::Unanswered)});
      advance(3);
      nav_->pop(false);
      pump();
    }
    EXPECT_EQ(peer_orders::Ledger::shared().held(peer_actions::Peer::Hub), row.orders.size());
    // Gone on: another screen in front, the hub's pages closed.
    const auto elsewhere = ui::make<ui::ViewController>();
    show(elsewhere);
    list_.reset();
    add_.reset();
    pump();
    if (row.hubDeleted) {
      ASSERT_TRUE(store->removeMVManager(hub));
      EXPECT_EQ(peer_orders::Ledger::shared().held(peer_actions::Peer::Hub), 0u) << "the deleted hub's orders";
    }
    // The hub answers every order it held, in turn, and then again.
    hub_->setSilent(false);
    const auto orders = hub_->orders();
    ASSERT_GT(orders.size(), ordersBefore + row.orders.size() - 1) << "the orders did not reach the hub";
    std::vector<std::string> said;
    for (int round = 0; round < 2; ++round) {
      for (size_t i = ordersBefore; i < orders.size(); ++i) {
        hub_->answer(orders[i]);
        pump();
        for (const auto& words : toasts(*elsewhere->view())) said.push_back(words);
        // The words go before the next answer: each is counted once.
        for (int second = 0; second < 30 && !toasts(*elsewhere->view()).empty(); ++second) advance(1);
      }
    }
    std::vector<std::string> late;
    if (!row.hubDeleted)
      for (PeerAction action : row.orders) late.push_back(peer_actions::said(action, Said::MadeLate));
    EXPECT_EQ(said, late);
    EXPECT_EQ(peer_orders::Ledger::shared().held(peer_actions::Peer::Hub), 0u);
    if (HasFatalFailure()) return;
  }
}

// The hub's late answer to an add order while a switch on the list still
// waits: the switch keeps its own order (its row stops cycling at its
// answer), and the list is read after it, then said.
TEST_F(AddTimerTest, ALateAnswerWhileASwitchWaitsReadsTheListAfterTheSwitch) {
  auto remote = downloadRemote("r1", "电视");
  auto key = volumeUpKey();
  hub_->setTasks(Json::array({taskObject("a", 1, 900, 1, "电视 电源")}));
  openList();
  list_->openAddPage(nullptr);
  pump();
  add_ = std::dynamic_pointer_cast<AddTimerRemoteViewController>(nav_->topViewController());
  ASSERT_TRUE(add_);
  add_->setInfraredTime(local(7, 30));
  add_->didSelectRemote(remote, key);
  pump();
  const size_t ordersBefore = hub_->orderCount();
  hub_->setSilent(true);
  ASSERT_TRUE(tap(*add_->saveBtn()));
  pump();
  advance(21);
  EXPECT_EQ(addToasts(), std::vector<std::string>{"管家没有应答，可能稍后仍会完成更改"});
  advance(3);
  nav_->pop(false);
  pump();
  // The hub answers the list first (it holds the add unanswered).
  auto orders = hub_->orders();
  ASSERT_EQ(orders.size(), ordersBefore + 2);
  hub_->answer(orders.back());
  pump();
  ASSERT_EQ(list_->timeRemotes().size(), 1u);
  advance(1);  // an order's id is its second: the switch's is not the list's
  ASSERT_TRUE(tap(*cell(0)->taskSwitch()));
  pump();
  ASSERT_TRUE(cycling(0));

  // Then the add, late, while the switch waits; then the switch.
  orders = hub_->orders();
  ASSERT_EQ(orders.size(), ordersBefore + 3);
  hub_->setSilent(false);
  hub_->answer(orders[ordersBefore]);
  pump();
  EXPECT_EQ(hub_->orderCount(), ordersBefore + 3) << "the list read while the switch waits";
  EXPECT_TRUE(cycling(0)) << "the switch's order was dropped";
  hub_->answer(orders.back());
  pump();
  EXPECT_FALSE(cycling(0));
  EXPECT_EQ(hub_->orderCount(), ordersBefore + 4) << "the list is read after the switch";
  EXPECT_EQ(hub_->lastOrder().commandType(), 1u);
  EXPECT_EQ(listToasts(), std::vector<std::string>{"管家稍后添加了定时红外遥控任务"});
  ASSERT_EQ(list_->timeRemotes().size(), 2u);
  EXPECT_FALSE(list_->timeRemotes()[0]->_enable) << "the switch the hub took";
  EXPECT_FALSE(LoadFailureView::shownOver(*list_->view()));
}

}  // namespace
}  // namespace hub_screens
