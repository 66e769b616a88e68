// SPDX-License-Identifier: GPL-3.0-or-later
// A socket's timer list: loading with the fallback to the phone's copy, the
// done timers first, switching a timer (the whole list sent, once-only times
// renewed, a refused change undone), and the ways to the editors.
#include <gtest/gtest.h>

#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/screens/TimerTaskViewController.h"

namespace socket_task_screens {
namespace {

// Shows a socket's timer list over a scripted service and checks its rows, its switches and the
// lists it sends back. A test first scripts the answer to the list read, then opens the screen,
// which loads during the opening. Tasks with the same id form one row, so row counts and task
// counts differ. Switch changes are followed from the tap through the queued answer, which either
// lets them stand or has them undone.
class TimerListTest : public SocketTaskScreenTest {
 protected:
  // The socket answers the list read with `code` and `list`.
  void answerList(int32_t code, std::optional<TaskList> list) {
    // The answer is captured by value because the function runs later, after answerList has
    // returned. It is set rather than queued, so it is not used up by one read.
    prepare = [code, list](fakes::FakeSocketService& service) {
      fakes::FakeSocketService::Answer answer;
      answer.code = code;
      answer.timerTasks = list;
      service.setAnswer("getTimerTask", answer);
    };
  }
  void open() {
    // The list read is answered from queued work, so the rows are ready only after the loop has
    // run idle. A test must call answerList before this.
    screen_ = ui::make<TimerTaskViewController>();
    screen_->setSocket(socket_);
    push(screen_);
    runUntilIdle();
    settle();
  }
  std::vector<int32_t> rowIds() {
    std::vector<int32_t> ids;
    // A row stands for a group of tasks with one id, so the first task's id names the row.
    for (const auto& group : screen_->groupTasks()) ids.push_back(group.front()->_id_seq);
    return ids;
  }
  ui::TableViewCellPtr cell(int row) {
    return screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
  }
  // Finds the switch whichever of the three cell types the row uses; the row must show one of
  // them. Callers ask again after a change instead of keeping the reference, since the cell may
  // have been replaced.
  ui::Switch& switchOf(int row) {
    auto c = cell(row);
    if (auto n = std::dynamic_pointer_cast<TimerTaskNormalCell>(c)) return *n->taskSwitch();
    if (auto i = std::dynamic_pointer_cast<TimerTaskInfraredCell>(c)) return *i->taskSwitch();
    return *std::dynamic_pointer_cast<DelayTimerTaskCell>(c)->taskSwitch();
  }

  std::shared_ptr<TimerTaskViewController> screen_;
};

TEST_F(TimerListTest, ALoadedListIsKeptOnThePhoneAndListedDoneTimersFirst) {
  // Four tasks make three rows, as both tasks with id 900 are one daily timer. Task 310 was due a
  // minute ago, so it is done and moves ahead of 900 although it was answered after it.
  const TaskList list = {task(900, 1, 28800, 1302, 1), task(310, 0, kNow - 60, 1301, 0),
                         task(900, 1, 79201, 1302, 0), task(2023837000, 0, kNow + 150, 1302, 1)};
  answerList(0, list);
  open();
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{310, 900, 2023837000}));
  // The phone's copy counts tasks, not rows, and so holds four.
  EXPECT_EQ(store().getLocalTimerTaskWithDeviceToken(kSocketToken).size(), 4u);
  EXPECT_FALSE(screen_->tableView()->isHidden());
  EXPECT_TRUE(screen_->addSetTimeBtn()->isHidden());
  EXPECT_EQ(screen_->hintLabel()->text(), "定时任务可对智能插座进行预约控制");

  auto done = std::dynamic_pointer_cast<TimerTaskNormalCell>(cell(0));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->targetLabel()->text(), "USB");
  // The clock stands at 10:00, and 60 seconds earlier is 09:59. The task's value is 0, so its time
  // appears as the closing time.
  EXPECT_EQ(done->closeTimeLabel()->text(), "09 : 59");
  EXPECT_EQ(done->repeatLabel()->text(), "重复一次");
  EXPECT_FALSE(done->taskSwitch()->isOn());
  auto daily = std::dynamic_pointer_cast<TimerTaskNormalCell>(cell(1));
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->openTimeLabel()->text(), "08 : 00");
  EXPECT_EQ(daily->closeTimeLabel()->text(), "22 : 00");
  EXPECT_EQ(daily->repeatLabel()->text(), "每天");
  EXPECT_TRUE(daily->taskSwitch()->isOn());
  auto delay = std::dynamic_pointer_cast<DelayTimerTaskCell>(cell(2));
  ASSERT_TRUE(delay);
  // The task is due in 150 seconds, which is two whole minutes; the remaining 30 seconds are
  // dropped.
  EXPECT_EQ(delay->stateLabel()->text(), "2分钟之后开启");
  EXPECT_DOUBLE_EQ(delay->stateLabelCenterOffset(), 0);
  EXPECT_DOUBLE_EQ(screen_->tableView()->rectForRow(ui::IndexPath::forRow(0, 0)).height(), 90);
}

// A list the socket answers is shown and kept as answered, an empty one too;
// the phone's copy serves only without an answer or for a refusal.
TEST_F(TimerListTest, TheSocketsAnsweredListIsShownAndKeptAndThePhonesCopyServesWithoutOne) {
  struct Case {
    const char* name;
    int32_t code;
    std::optional<TaskList> answer;
    bool stored;
    size_t rows;
  };
  // An empty list and no list differ, even with code 0: the first is a real answer that replaces
  // the phone's copy, the second falls back to it. The refused row carries a list with id 5 to
  // show that a list sent with a refusal is ignored.
  const std::vector<Case> cases = {
      {"empty answer", 0, TaskList{}, true, 0},
      {"no list", 0, std::nullopt, true, 1},
      {"refused", 7, TaskList{task(5, 1, 0, 1302, 1)}, true, 1},
      {"time-out", -1, std::nullopt, true, 1},
      {"nothing anywhere", -1, std::nullopt, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store().setLocalTimerTask(c.stored ? TaskList{task(77, 1, 3600, 1302, 1)} : TaskList{}, kSocketToken);
    // A service of its own for each row, answering as the row says.
    MVWiFiSocketOutletHelper::resetForTesting();
    // Scripted after the reset and before opening, so this row's new service gives this row's
    // answer.
    answerList(c.code, c.answer);
    open();
    ASSERT_EQ(screen_->groupTasks().size(), c.rows);
    if (c.rows) {
      // In every case with a row, it comes from the phone's copy, whose task has id 77.
      EXPECT_EQ(rowIds().front(), 77);
    }
    EXPECT_EQ(screen_->tableView()->isHidden(), c.rows == 0);
    EXPECT_EQ(screen_->addSetTimeBtn()->isHidden(), c.rows != 0);
    EXPECT_EQ(screen_->addTimerLabel()->isHidden(), c.rows != 0);
    EXPECT_EQ(screen_->addTimerLabel()->text(), "添加定时");
    // An answered list sets the size, so the empty answer wipes the stored task and leaves 0.
    // Otherwise the copy stays as it was, with one task or none.
    const size_t kept = c.code == 0 && c.answer ? c.answer->size() : (c.stored ? 1u : 0u);
    EXPECT_EQ(store().getLocalTimerTaskWithDeviceToken(kSocketToken).size(), kept) << "the phone's copy";
  }
}

// The phone's copy read back as the socket's list is: a task whose time a
// date cannot hold is not listed; the others are, rows and texts as usual.
TEST_F(TimerListTest, TasksWithTimesADateCannotHoldAreNotListed) {
  // Times 0 and 4133980799 are still listed; 10'000'000'000, -1 and INT64_MAX are not. The last
  // two belong to repeating tasks, so the rule is not limited to once-only ones. Task 10 is long
  // past and would lead the list as done in any case.
  const TaskList stored = {task(10, 0, 0, 1302, 1),          task(11, 0, kNow + 600, 1302, 1),
                           task(12, 0, 4133980799, 1301, 0), task(13, 0, 10'000'000'000, 1302, 1),
                           task(14, 1, -1, 1302, 1),         task(15, 2, INT64_MAX, 1302, 1)};
  store().setLocalTimerTask(stored, kSocketToken);
  // Without an answer the screen has to use the stored tasks, which is the path under test.
  answerList(-1, std::nullopt);
  open();
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{10, 11, 12}));
  auto later = std::dynamic_pointer_cast<TimerTaskNormalCell>(cell(1));
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->taskSwitch()->isOn());
}

TEST_F(TimerListTest, SwitchingOnSendsTheWholeListWithOnceOnlyTimesRenewed) {
  // Thirty seconds past the minute, so that the present second can be told apart from zero in the
  // renewed times.
  clock_->set(SocketTaskTime::dateOfSeconds(kNow + 30));
  // Both tasks of timer 300 are switched off and five days old, due at 09:00 and 09:50 on that
  // day.
  const TaskList list = {task(300, 0, kNow - 3600 - 5 * 86400, 1302, 1, 0), task(300, 0, kNow - 600 - 5 * 86400, 1302, 0, 0),
                         task(900, 1, 28800, 1301, 1)};
  answerList(0, list);
  open();
  ASSERT_EQ(rowIds(), (std::vector<int32_t>{300, 900}));
  ASSERT_TRUE(tap(switchOf(0)));
  // Checked before the queued answer has run: the switch turns on at once and does not wait for
  // the socket.
  EXPECT_TRUE(switchOf(0).isOn());
  runUntilIdle();
  settle();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  // Three tasks, not two: the untouched timer 900 goes along with its time unchanged, because the
  // socket is sent its list as a whole.
  ASSERT_EQ(sent[0].size(), 3u);
  // 09:00 and 09:50 have passed today: tomorrow, with the present second.
  EXPECT_EQ(sent[0][0]->_at, kNow - 3600 + 30 + 86400);
  EXPECT_EQ(sent[0][1]->_at, kNow - 600 + 30 + 86400);
  EXPECT_EQ(sent[0][0]->_enable, 1);
  EXPECT_EQ(sent[0][1]->_enable, 1);
  EXPECT_EQ(sent[0][2]->_at, 28800);
  EXPECT_FALSE(switchOf(0).isHidden());
}

TEST_F(TimerListTest, ARefusedChangeRestoresTheSwitchAndTheTasks) {
  // The two rows cover both directions: the first is off and would be turned on with a renewed
  // time, the second is on and would be turned off.
  const TaskList list = {task(300, 0, kNow - 3600, 1302, 1, 0), task(900, 1, 28800, 1202, infraredValue("TV Power"))};
  answerList(0, list);
  open();
  ASSERT_EQ(rowIds(), (std::vector<int32_t>{300, 900}));
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    // Queued anew for each row, so that each of the two changes meets its own refusal.
    service()->queueAnswer("addTimerTask", codeAnswer(3));
    const bool before = switchOf(row).isOn();
    const auto first = screen_->groupTasks()[static_cast<size_t>(row)].front();
    // The values are copied out before the tap, because first points to the screen's own task, not
    // to a copy of it.
    const int32_t enable = first->_enable;
    const int64_t at = first->_at;
    ASSERT_TRUE(tap(switchOf(row)));
    runUntilIdle();
    settle();
    EXPECT_EQ(switchOf(row).isOn(), before);
    EXPECT_EQ(first->_enable, enable);
    EXPECT_EQ(first->_at, at);
  }
  // Both refused changes did reach the socket, so the restored state comes from its answer and not
  // from a change that was never sent.
  EXPECT_EQ(sentLists().size(), 2u);
  // The infrared row names its signal.
  auto infrared = std::dynamic_pointer_cast<TimerTaskInfraredCell>(cell(1));
  ASSERT_TRUE(infrared);
  EXPECT_EQ(infrared->remoteLabel()->text(), "TV Power");
  EXPECT_EQ(infrared->targetLabel()->text(), "定时遥控");
}

TEST_F(TimerListTest, TurningADelayOnOpensItAndSendsNothing) {
  answerList(0, TaskList{task(2023837000, 0, kNow - 60, 1302, 0)});
  open();
  auto delay = std::dynamic_pointer_cast<DelayTimerTaskCell>(cell(0));
  ASSERT_TRUE(delay);
  EXPECT_EQ(delay->stateLabel()->text(), "已执行");
  // A passed once-only timer is renewed for the next day when switched on, but a finished delay
  // leads to the delay screen instead, and no list is sent.
  ASSERT_TRUE(tap(*delay->taskSwitch()));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<DelayTimerViewController>(topViewController()));
  EXPECT_TRUE(sentLists().empty());
}

TEST_F(TimerListTest, TheAddPopUpLeadsToTheEditorAndTheDelay) {
  answerList(0, TaskList{});
  open();
  ASSERT_TRUE(tap(*screen_->addSetTimeBtn()));
  settle();
  ASSERT_TRUE(screen_->popupView());
  auto timerRow = screen_->popupView()->customView()->viewWithIdentifier("popupTimerRow");
  ASSERT_TRUE(timerRow);
  ASSERT_TRUE(tap(*timerRow));
  settle();
  auto editor = std::dynamic_pointer_cast<AddTimerTaskViewController>(topViewController());
  ASSERT_TRUE(editor);
  // No tasks to edit means the editor was opened to add a new timer.
  EXPECT_FALSE(editor->editTasks());
  nav_->pop(false);
  settle();
  // With the list on top again, the navigation bar's button is the second way to the same pop-up.
  // The pop-up is then fetched again rather than kept from the first opening.
  auto addItem = screen_->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(addItem);
  addItem->trigger();
  settle();
  auto delayRow = screen_->popupView()->customView()->viewWithIdentifier("popupDelayRow");
  ASSERT_TRUE(delayRow);
  ASSERT_TRUE(tap(*delayRow));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<DelayTimerViewController>(topViewController()));
}

}  // namespace
}  // namespace socket_task_screens
