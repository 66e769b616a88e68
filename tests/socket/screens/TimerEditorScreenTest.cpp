// SPDX-License-Identifier: GPL-3.0-or-later
// The timer editor: the checks before saving, the tasks a save puts in front
// of the others, the socket's task limit, saving and deleting, the infrared
// target by firmware, and edited infrared timers.
#include <gtest/gtest.h>

#include "platform/MainQueue.h"
#include "platform/Strings.h"

#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "ui/widgets/HQActionSheetDatePicker.h"

namespace socket_task_screens {
namespace {

// Drives the timer editor by taps, as a user would, and checks what it shows and which task lists
// reach a scripted socket. A test opens the editor over a shared task list, sets switches, times
// and segments, saves, then reads the toasts on the editor's view and the recorded lists. That
// task list stands for both the list screen's tasks and the socket's, so a test must fill it
// before it saves or deletes. Toasts have to fade between two saves on one editor, or the earlier
// text could still be read.
class TimerEditorTest : public SocketTaskScreenTest {
 protected:
  // The scripted socket holds the list screen's list.
  void SetUp() override {
    SocketTaskScreenTest::SetUp();
    // The pointer is shared, not the tasks copied: what a test later adds to or clears from list_
    // is also what the scripted socket holds.
    socketHolds = list_;
  }
  // Without an argument the editor adds a new timer; with one it edits the timer made of those
  // tasks. The socket and lists are set before the push, so they are in place when the screen
  // appears. A second call replaces editor_, and toasts() then reads the new editor.
  void open(std::optional<TaskList> edit = std::nullopt) {
    editor_ = std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
    ASSERT_TRUE(editor_) << "\"addTimerTask\" of \"box\" is not the timer editor";
    editor_->setSocket(socket_);
    editor_->setServiceTimerTasks(list_);
    editor_->setEditTasks(std::move(edit));
    push(editor_);
  }
  // Picks a local time of today through the time button's picker.
  void pickTime(ui::Button& button, int hour, int minute) {
    ASSERT_TRUE(tap(button));
    settle();
    auto picker = ui::HQActionSheetDatePicker::sharedPickerView();
    ASSERT_TRUE(picker->pickerView());
    // The extra 33 seconds must not reach a saved daily or weekly time: 08:00:33 picked here is
    // expected as 28800, exactly 8 * 3600.
    picker->pickerView()->userPicked(SocketTaskTime::dateAtLocalTime(SocketTaskTime::now(), hour, minute, "UTC") +
                                     std::chrono::seconds(33));
    ASSERT_TRUE(tap(*picker->doneButton()));
    settle();
  }
  void chooseSegment(ui::SegmentedControl& control, int index) {
    // The segment's frame is in the control's own coordinates, so its centre is converted before
    // the tap, which goes through ordinary touch handling instead of setting the index directly.
    const ui::Rect frame = control.segmentFrame(index);
    tapAt(control.convertPoint(frame.center(), nullptr));
    settle();
  }
  // Runs the queued work before settling, so on return either the editor's own refusal or the
  // socket's answer can be read with toasts().
  void save() {
    ASSERT_TRUE(tap(*editor_->saveButton()));
    runUntilIdle();
    settle();
  }
  // Reads the editor's own view. editor_ keeps that view alive, so a success toast can still be
  // read after the editor has left the navigation stack.
  std::vector<std::string> toasts() { return toastTexts(*editor_->view()); }

  // One daily USB task at 01:00 (3600 seconds into the day), with id 500. Tests look for this id
  // to see that a save or delete left other timers alone.
  std::shared_ptr<TaskList> list_ = std::make_shared<TaskList>(TaskList{task(500, 1, 3600, 1301, 1)});
  std::shared_ptr<AddTimerTaskViewController> editor_;
};

// Every save is refused for one missing thing, and the next step supplies it or moves to another
// target. This pins the order of the checks: for infrared, the time is asked for before the
// signal.
TEST_F(TimerEditorTest, TheChecksBeforeSaving) {
  open();
  pickTime(*editor_->openTimeBtn(), 8, 0);
  pickTime(*editor_->closeTimeBtn(), 22, 0);
  EXPECT_EQ(editor_->openTimeBtn()->currentTitle(), "08 : 00");
  // Both times are picked but both switches are off, so there is no action to save.
  save();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请在开关中至少选择一个有效操作"});
  advance(3);  // the toast fades
  ASSERT_TRUE(tap(*editor_->openSwitch()));
  // Segment 2 is the weekly repeat. It brings up the day tags, and with none chosen the save asks
  // for the days.
  chooseSegment(*editor_->repeatSegment(), 2);
  ASSERT_TRUE(editor_->tagsControl());
  EXPECT_FALSE(editor_->tagsControl()->isHidden());
  save();
  EXPECT_EQ(toasts().back(), "请选择重复日期");
  advance(3);
  // Segment 3 is the infrared target, which swaps the switch settings for a view with its own time
  // button. The 08:00 picked earlier does not count there, so a time is asked for again.
  chooseSegment(*editor_->targetSegment(), 3);
  EXPECT_FALSE(editor_->infraredSetView()->isHidden());
  EXPECT_TRUE(editor_->normalSetView()->isHidden());
  save();
  EXPECT_EQ(toasts().back(), "请选择时间");
  advance(3);
  pickTime(*editor_->infraredTimeBtn(), 7, 0);
  save();
  EXPECT_EQ(toasts().back(), "请选择按键信号");
  EXPECT_TRUE(sentLists().empty());
}

// "On time" switched on and only its time missing: the toast names a
// switch together with its time (the Chinese text says as much already).
TEST_F(TimerEditorTest, WithoutATimeTheToastAsksForASwitchAndItsTime) {
  struct Row {
    const char* language;
    std::string said;
  };
  for (const Row& row : {Row{"en", "Turn on at least one switch and set its time"},
                         Row{"zh-Hans", "请在开关中至少选择一个有效操作"}}) {
    SCOPED_TRACE(row.language);
    // Set before the editor is made. The last row leaves the language at zh-Hans, in which the
    // toasts of the other tests are written.
    ASSERT_TRUE(platform::setLanguage(row.language));
    open();
    ASSERT_TRUE(tap(*editor_->openSwitch()));
    ASSERT_TRUE(editor_->openSwitch()->isOn());
    save();
    EXPECT_EQ(toasts(), std::vector<std::string>{row.said});
    EXPECT_EQ(list_->size(), 1u) << "nothing was added";
    advance(3);
  }
}

// A switch left on while its picker was closed unchosen ("--:--"): the save
// asks for its time and sends nothing, whichever switch it is, the other
// one set or not. Each time picker opens at the present moment, also after
// another time was picked.
TEST_F(TimerEditorTest, ASwitchLeftOnWithoutItsTimeIsAskedForAndNothingIsSent) {
  struct Row {
    const char* name;
    bool openTimed;   // the open switch on, its time picked
    bool closeTimed;  // the close switch on, its time picked
  };
  for (const Row& row : {Row{"open set, close without a time", true, false},
                         Row{"close set, open without a time", false, true}}) {
    SCOPED_TRACE(row.name);
    open();
    ASSERT_TRUE(tap(*editor_->openSwitch()));
    ASSERT_TRUE(tap(*editor_->closeSwitch()));
    if (row.openTimed) pickTime(*editor_->openTimeBtn(), 8, 0);
    if (row.closeTimed) pickTime(*editor_->closeTimeBtn(), 22, 0);
    // One action is complete here and the other lacks its time, so the toast asks for a time. With
    // no complete action at all, as in the test before, it asks for a switch instead.
    ui::Button& untimed = row.openTimed ? *editor_->closeTimeBtn() : *editor_->openTimeBtn();
    ASSERT_TRUE(tap(untimed));
    settle();
    auto picker = ui::HQActionSheetDatePicker::sharedPickerView();
    ASSERT_TRUE(picker->pickerView());
    // The picker is one shared object that was just used for 08:00 or 22:00, so a value left over
    // from that use would show up here.
    EXPECT_EQ(SocketTaskTime::hourMinuteText(picker->pickerView()->date(), "UTC"),
              SocketTaskTime::hourMinuteText(platform::mainQueue().now(), "UTC"))
        << "the picker opens at the present moment";
    // Esc closes the picker without choosing, so the title stays "--:--" while the switch stays
    // on.
    pressKey("Esc");
    settle();
    EXPECT_EQ(untimed.currentTitle(), "--:--");
    save();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请选择时间"});
    EXPECT_TRUE(sentLists().empty());
    EXPECT_EQ(topViewController(), editor_);
    advance(3);
  }
}

TEST_F(TimerEditorTest, AWeeklyTimerWithBothActionsGoesInFrontOfTheOthers) {
  open();
  ASSERT_TRUE(tap(*editor_->openSwitch()));
  ASSERT_TRUE(tap(*editor_->closeSwitch()));
  pickTime(*editor_->openTimeBtn(), 8, 0);
  pickTime(*editor_->closeTimeBtn(), 22, 0);
  chooseSegment(*editor_->repeatSegment(), 2);
  // Tags 0 and 4 with two actions make four tasks, one for each pair of day and action.
  ASSERT_TRUE(tap(*editor_->tagsControl()->tags()[0]));
  ASSERT_TRUE(tap(*editor_->tagsControl()->tags()[4]));
  save();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 5u);
  // Seconds into the week. Tag 4 adds 4 * 86400 = 345600, so 28800 becomes 374400. A closing time
  // carries one extra second: 22:00 is 79200, sent as 79201, and with tag 4 as 424801. Both
  // openings come before both closings.
  const std::vector<int64_t> ats = {28800, 374400, 79201, 424801};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[0][i]->_at, ats[i]);
    EXPECT_EQ(sent[0][i]->_type, 2);
    // The four tasks share the moment of saving as their id, which is what ties them together as
    // one timer.
    EXPECT_EQ(sent[0][i]->_id_seq, kNow);
    EXPECT_EQ(*sent[0][i]->_action->_value, Json(i < 2 ? 1 : 0));
  }
  EXPECT_EQ(sent[0][4]->_id_seq, 500);
  EXPECT_EQ(toasts(), std::vector<std::string>{"定时任务设置成功"});
  EXPECT_EQ(store().getLocalTimerTaskWithDeviceToken(kSocketToken).size(), 5u);
  EXPECT_NE(topViewController(), editor_);
}

TEST_F(TimerEditorTest, TheSocketHoldsAtMostTwentyEightTasks) {
  struct Case {
    bool both;
    bool sent;
  };
  // The refused case must come first: sent lists add up over the test, so the check that nothing
  // was sent would fail after the accepted one. With 27 tasks held, two more make 29 and are
  // refused, while one more makes exactly 28 and fits.
  for (const Case& c : std::vector<Case>{{true, false}, {false, true}}) {
    SCOPED_TRACE(c.both);
    list_->clear();
    for (int i = 0; i < 27; ++i) list_->push_back(task(600 + i, 1, 3600, 1302, 1));
    open();
    ASSERT_TRUE(tap(*editor_->openSwitch()));
    pickTime(*editor_->openTimeBtn(), 11, 0);
    if (c.both) {
      ASSERT_TRUE(tap(*editor_->closeSwitch()));
      pickTime(*editor_->closeTimeBtn(), 12, 0);
    }
    save();
    if (c.sent) {
      ASSERT_EQ(sentLists().size(), 1u);
      EXPECT_EQ(sentLists()[0].size(), 28u);
      // The clock stands at 10:00, so 11:00 is still ahead today. A once-only task holds a full
      // date in seconds, not seconds into the day.
      EXPECT_EQ(sentLists()[0][0]->_at, kNow + 3600);
    } else {
      EXPECT_EQ(toasts(), std::vector<std::string>{"定时任务数量达到插座上限，请先删除一些定时任务！"});
      EXPECT_TRUE(sentLists().empty());
    }
  }
}

TEST_F(TimerEditorTest, EditingReplacesTheTimersTasksAndAFailureStays) {
  // One timer as two tasks with the same id. The extra second in 79201 does not show: the button
  // reads 22 : 00.
  const TaskList timer = {task(700, 1, 28800, 1302, 1), task(700, 1, 79201, 1302, 0)};
  list_->insert(list_->end(), timer.begin(), timer.end());
  // One failing answer is queued, for the first of the two saves.
  prepare = [](fakes::FakeSocketService& s) { s.queueAnswer("addTimerTask", codeAnswer(4)); };
  open(timer);
  EXPECT_EQ(editor_->openTimeBtn()->currentTitle(), "08 : 00");
  EXPECT_EQ(editor_->closeTimeBtn()->currentTitle(), "22 : 00");
  EXPECT_TRUE(editor_->openSwitch()->isOn());
  EXPECT_EQ(editor_->idSeq(), 700);
  ASSERT_TRUE(tap(*editor_->closeSwitch()));
  save();
  EXPECT_EQ(toasts(), std::vector<std::string>{"定时任务设置失败"});
  EXPECT_EQ(topViewController(), editor_);
  advance(3);
  save();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 2u);
  // Both tasks with id 700 give way to a single new one, since the closing switch was turned off.
  // Had the failed save changed the list, the retry would carry more than the new task and task
  // 500.
  ASSERT_EQ(sent[1].size(), 2u);
  EXPECT_EQ(sent[1][0]->_id_seq, kNow);
  EXPECT_EQ(sent[1][0]->_at, 28800);
  EXPECT_EQ(sent[1][1]->_id_seq, 500);
}

TEST_F(TimerEditorTest, DeletingSendsTheListWithoutTheTimer) {
  // A weekly timer on two days is two tasks with one id, and deleting it must take out both.
  const TaskList timer = {task(700, 2, 28800, 1302, 1), task(700, 2, 374400, 1302, 1)};
  list_->insert(list_->end(), timer.begin(), timer.end());
  open(timer);
  auto item = editor_->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(item);
  item->trigger();
  runUntilIdle();
  settle();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 1u);
  EXPECT_EQ(sent[0][0]->_id_seq, 500);
  EXPECT_EQ(toasts(), std::vector<std::string>{"定时任务删除成功"});
}

TEST_F(TimerEditorTest, TheInfraredTargetNeedsFirmwareThirtyFive) {
  for (const char* version : {"MVS_PLUG_V34", "MVS_PLUG_V35"}) {
    SCOPED_TRACE(version);
    // The version is set before the editor opens, so the new editor builds its segments from it:
    // three for V34, four for V35.
    socket_->_version = version;
    open();
    EXPECT_EQ(editor_->targetSegment()->sectionTitles().size(), std::string(version) == "MVS_PLUG_V35" ? 4u : 3u);
  }
  EXPECT_EQ(editor_->targetSegment()->sectionTitles().back(), "定时红外");
}

TEST_F(TimerEditorTest, AnEditedInfraredTimerKeepsItsSignal) {
  auto timer = task(700, 1, 28800, 1202, infraredValue("Bedroom AC 电源开"));
  list_->push_back(timer);
  open(TaskList{timer});
  // The title comes from the description inside the task's stored value. Saving without visiting
  // the pickers must send that value back unchanged.
  EXPECT_EQ(editor_->selectInfraredBtn()->currentTitle(), "Bedroom AC 电源开");
  EXPECT_EQ(editor_->infraredTimeBtn()->currentTitle(), "08 : 00");
  save();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(*sent[0][0]->_action->_value, infraredValue("Bedroom AC 电源开"));
  EXPECT_EQ(sent[0][0]->_at, 28800);
  // A switch timer turned into an infrared one needs a signal.
  auto usb = task(800, 1, 28800, 1301, 1);
  list_->push_back(usb);
  open(TaskList{usb});
  // The edited task's value is a plain 1 for its switch, which cannot serve as a signal, so the
  // save is refused.
  chooseSegment(*editor_->targetSegment(), 3);
  pickTime(*editor_->infraredTimeBtn(), 9, 0);
  save();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择按键信号"});
  // Still the one list from the first editor; the count runs on across both.
  EXPECT_EQ(sentLists().size(), 1u);
}

TEST_F(TimerEditorTest, ASignalChosenThroughThePickers) {
  addAirWithScreen();
  open();
  chooseSegment(*editor_->targetSegment(), 3);
  pickTime(*editor_->infraredTimeBtn(), 9, 0);
  ASSERT_TRUE(tap(*editor_->selectInfraredBtn()));
  settle();
  auto remotes = std::dynamic_pointer_cast<SelectRemoteViewController>(topViewController());
  ASSERT_TRUE(remotes);
  ASSERT_TRUE(tap(*remotes->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  settle();
  auto keys = std::dynamic_pointer_cast<SelectInfraredViewController>(topViewController());
  ASSERT_TRUE(keys);
  ASSERT_TRUE(tap(*keys->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  settle();
  // Choosing a key returns straight to the editor, past both picker screens.
  EXPECT_EQ(topViewController(), editor_);
  EXPECT_EQ(editor_->selectInfraredBtn()->currentTitle(), nameOf("air-1") + " 电源开");
  ASSERT_TRUE(editor_->infrared());
  save();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  const Json& value = *sent[0][0]->_action->_value;
  EXPECT_EQ(sent[0][0]->_action->_id, 1202);
  EXPECT_EQ(value[0]["description"], nameOf("air-1") + " 电源开");
  EXPECT_TRUE(value[0]["wave"].is_string());
  // 09:00 has already passed at 10:00, so the once-only task moves to tomorrow: one hour back from
  // now, plus a day.
  EXPECT_EQ(sent[0][0]->_at, kNow - 3600 + 86400);
}

}  // namespace
}  // namespace socket_task_screens
