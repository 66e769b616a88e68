// SPDX-License-Identifier: GPL-3.0-or-later
// The delay screen: what a new delay sends, the minutes (buttons and typed
// digits), the targets as one choice, an edited delay, the task limit and
// deleting.
#include <gtest/gtest.h>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "ui/kit/Keyboard.h"

namespace socket_task_screens {
namespace {

// Drives the delay page against a scripted socket service and checks both what the page shows and
// which task lists reach the socket. A test opens the page on the shared list, changes it by taps
// or typed digits, saves, and then reads the toasts and the sent lists. A save or a deletion sends
// the whole list of tasks, not the one changed, so the checks look at list sizes and at the
// neighbouring task too. The list has to be filled before the page is opened on it.
class DelayScreenTest : public SocketTaskScreenTest {
 protected:
  // The scripted socket holds the list screen's list.
  void SetUp() override {
    SocketTaskScreenTest::SetUp();
    socketHolds = list_;
  }
  // Without an argument the page starts a new delay; with one it edits the delay given. The
  // socket, the list and the edited delay are set before the push, so the page has them when it
  // appears. Each call replaces screen_, which lets a loop open a fresh page per case.
  void open(std::optional<TaskList> edit = std::nullopt) {
    screen_ = ui::make<DelayTimerViewController>();
    screen_->setSocket(socket_);
    screen_->setServiceTimerTasks(list_);
    screen_->setEditTasks(std::move(edit));
    push(screen_);
  }
  // A failed ASSERT_TRUE returns from this helper only; the calling test goes on to its own
  // checks.
  void save() {
    ASSERT_TRUE(tap(*screen_->saveButton()));
    runUntilIdle();
    settle();
  }
  // Reads the page's own view. screen_ keeps the page alive, so its toasts can still be read after
  // a successful save has closed it.
  std::vector<std::string> toasts() { return toastTexts(*screen_->view()); }
  // The page tags a section's views by offset from the section number: the tick box at +1, the
  // toggle's text at +3 and the toggle itself at +4.
  ui::Button& box(int section) { return *dynamic_cast<ui::Button*>(screen_->view()->viewWithTag(section + 1)); }
  ui::Button& toggle(int section) { return *dynamic_cast<ui::Button*>(screen_->view()->viewWithTag(section + 4)); }
  std::string toggleText(int section) {
    return dynamic_cast<ui::Label*>(screen_->view()->viewWithTag(section + 3))->text();
  }

  std::shared_ptr<TaskList> list_ = std::make_shared<TaskList>(TaskList{task(500, 1, 3600, 1301, 1)});
  std::shared_ptr<DelayTimerViewController> screen_;
};

TEST_F(DelayScreenTest, ANewDelaySavedUnchangedTurnsThePowerOffInTenMinutes) {
  // The clock stands 17 seconds past kNow to show which values take the seconds in: the due time
  // below is kNow + 600, not kNow + 617, while the sequence id is made from kNow + 17.
  clock_->set(SocketTaskTime::dateOfSeconds(kNow + 17));
  open();
  EXPECT_EQ(screen_->minuteTextField()->text(), "10分钟");
  EXPECT_EQ(screen_->title(), platform::localized("延时定时"));
  save();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  // The task already on the socket goes along at index 0, and the new delay follows it at index 1.
  ASSERT_EQ(sent[0].size(), 2u);
  const auto& added = sent[0][1];
  EXPECT_EQ(added->_action->_id, 1302);
  EXPECT_EQ(*added->_action->_value, Json(0));
  EXPECT_EQ(added->_type, 0);
  EXPECT_EQ(added->_enable, 1);
  EXPECT_EQ(added->_at, kNow + 600);
  EXPECT_EQ(added->_id_seq, SocketTaskTime::delayIdSeq(kNow + 17));
  EXPECT_EQ(toasts(), std::vector<std::string>{"延时定时任务设置成功"});
  EXPECT_EQ(store().getLocalTimerTaskWithDeviceToken(kSocketToken).size(), 2u);
  EXPECT_NE(topViewController(), screen_);
}

TEST_F(DelayScreenTest, PlusAndMinusStayWithinTheirBounds) {
  open();
  // Steps are ten minutes from a start of 10, so 98 taps give 10 + 98 * 10 = 990.
  for (int i = 0; i < 98; ++i) ASSERT_TRUE(tap(*screen_->plusButton()));
  EXPECT_EQ(screen_->minute(), 990);
  ASSERT_TRUE(tap(*screen_->plusButton()));
  EXPECT_EQ(screen_->minute(), 1000);
  EXPECT_EQ(screen_->minuteTextField()->text(), "1000分钟");
  ASSERT_TRUE(tap(*screen_->plusButton()));
  EXPECT_EQ(screen_->minute(), 1000);
  // The plus button reaches 1000, but saving at that value is refused with a toast and nothing is
  // sent.
  save();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择有效的时间"});
  advance(3);  // the toast fades
  // 1000 - 99 * 10 = 10; the next tap reaches 0 and a further one stays there.
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(tap(*screen_->minusButton()));
  EXPECT_EQ(screen_->minute(), 10);
  ASSERT_TRUE(tap(*screen_->minusButton()));
  EXPECT_EQ(screen_->minute(), 0);
  ASSERT_TRUE(tap(*screen_->minusButton()));
  EXPECT_EQ(screen_->minute(), 0);
  EXPECT_TRUE(sentLists().empty());
}

TEST_F(DelayScreenTest, TheMinutesFieldKeepsTheNumberItShows) {
  open();
  auto& field = *screen_->minuteTextField();
  // A leading zero is refused: the field is left empty while the number keeps its former 10.
  typeText(field, "0");
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(screen_->minute(), 10);
  typeText(field, "123");
  EXPECT_EQ(field.text(), "123");
  EXPECT_EQ(screen_->minute(), 123);
  typeText(field, "4");
  EXPECT_EQ(field.text(), "123");
  EXPECT_EQ(screen_->minute(), 123);
  // A digit typed in front is read where it goes.
  auto delegate = field.delegate();
  ui::TextRange front{0, 0};
  // These calls only ask the delegate and leave the field's text at "123". The 9 would make a
  // fourth digit, the 0 a leading zero, and x is no digit.
  EXPECT_FALSE(delegate->shouldChangeCharacters(field, front, "9"));  // 9123
  EXPECT_FALSE(delegate->shouldChangeCharacters(field, front, "0"));
  EXPECT_FALSE(delegate->shouldChangeCharacters(field, front, "x"));
  EXPECT_EQ(screen_->minute(), 123);
  // Deleting the last digit: the field and the number agree.
  ui::TextRange last{2, 1};
  ASSERT_TRUE(delegate->shouldChangeCharacters(field, last, ""));
  EXPECT_EQ(screen_->minute(), 12);
  // The field still holds three characters, so this range covers them all. Emptying the field is
  // allowed, but the number stays at 12 because there is no new one to read.
  ui::TextRange all{0, 3};
  EXPECT_TRUE(delegate->shouldChangeCharacters(field, all, ""));
  EXPECT_EQ(screen_->minute(), 12);
  field.setText("12");
  screen_->minuteTextField()->resignFirstResponder();
  settle();
  EXPECT_EQ(field.text(), "12分钟");
  save();
  const auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].back()->_at, kNow + 12 * 60);
}

TEST_F(DelayScreenTest, OnASmallPhoneThePageMovesAboveTheKeyboard) {
  useProfile(platform::DeviceProfile::smallPhone());
  useOnScreenKeyboard(ui::kKeyboardHeight);
  open();
  auto& field = *screen_->minuteTextField();
  // The space left under the field once the keyboard is up. It must be negative, or the page would
  // have no reason to move; a room of -40 would mean an offset of 40.
  const double room = screen_->view()->bounds().height() - 256 - 75 - 20 - field.frame().y();
  ASSERT_LT(room, 0);
  typeText(field, "5");
  advance(1);
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, -room);
  // A tap on the cover ends editing; the page goes back once the keyboard is gone.
  auto* cover = screen_->view()->viewWithIdentifier("editingCover");
  ASSERT_TRUE(cover);
  tapAt(cover->convertPoint(ui::Point{20, 20}, nullptr));
  hideKeyboard();
  advance(1);
  EXPECT_FALSE(screen_->view()->viewWithIdentifier("editingCover"));
  EXPECT_EQ(field.text(), "5分钟");
  EXPECT_DOUBLE_EQ(screen_->scrollView()->contentOffset().y, 0);
}

TEST_F(DelayScreenTest, TheTargetsAreOneChoice) {
  open();
  // Power with the toggle on, to USB and back: the toggle is off again.
  ASSERT_TRUE(tap(toggle(DelayTimerViewController::kPowerSection)));
  EXPECT_EQ(toggleText(DelayTimerViewController::kPowerSection), "开");
  EXPECT_EQ(screen_->power(), 1u);
  ASSERT_TRUE(tap(box(DelayTimerViewController::kUsbSection)));
  EXPECT_EQ(screen_->command(), 1301);
  EXPECT_FALSE(box(DelayTimerViewController::kPowerSection).isSelected());
  ASSERT_TRUE(tap(box(DelayTimerViewController::kPowerSection)));
  EXPECT_EQ(toggleText(DelayTimerViewController::kPowerSection), "关");
  EXPECT_EQ(screen_->power(), 0u);
  // The infrared row shows while its box is ticked.
  ASSERT_TRUE(tap(box(DelayTimerViewController::kInfraredSection)));
  EXPECT_FALSE(screen_->infraredView()->isHidden());
  EXPECT_DOUBLE_EQ(screen_->infraredViewHeight(), 54);
  // Infrared is ticked but no signal has been picked, so the save stops at the toast.
  save();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择按键信号"});
  advance(3);  // the toast fades
  // Unticking the only box leaves no target.
  ASSERT_TRUE(tap(box(DelayTimerViewController::kInfraredSection)));
  EXPECT_TRUE(screen_->infraredView()->isHidden());
  EXPECT_FALSE(screen_->command());
  save();
  EXPECT_EQ(toasts().back(), "请选择定时目标");
  EXPECT_TRUE(sentLists().empty());
}

TEST_F(DelayScreenTest, AnEditedDelay) {
  struct Case {
    const char* name;
    TaskPtr delay;
    const char* field;
    int32_t minute;
    int section;
    const char* toggle;
  };
  // A due time already past shows as done with 0 minutes; one 1500 seconds ahead shows 1500 / 60 =
  // 25 minutes.
  const std::vector<Case> cases = {
      {"ran", task(2023837000, 0, kNow - 60, 1301, 1), "已执行", 0, DelayTimerViewController::kUsbSection, "开"},
      {"ahead", task(2023837000, 0, kNow + 1500, 1302, 0), "25分钟", 25, DelayTimerViewController::kPowerSection,
       "关"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list_->push_back(c.delay);
    open(TaskList{c.delay});
    EXPECT_EQ(screen_->minuteTextField()->text(), c.field);
    EXPECT_EQ(screen_->minute(), c.minute);
    EXPECT_TRUE(box(c.section).isSelected());
    EXPECT_EQ(toggleText(c.section), c.toggle);
    // Takes the case's delay out again, so the next case starts from the single task 500.
    list_->pop_back();
  }
  // An infrared delay keeps its signal when saved without a new choice.
  auto infrared = task(2023837000, 0, kNow + 1500, 1202, infraredValue("TV Power"));
  list_->push_back(infrared);
  open(TaskList{infrared});
  EXPECT_EQ(screen_->infraredLabel()->text(), "TV Power");
  save();
  auto sent = sentLists();
  ASSERT_EQ(sent.size(), 1u);
  // Two tasks, not three: the saved delay takes the place of the edited one instead of being added
  // beside it.
  ASSERT_EQ(sent[0].size(), 2u);
  EXPECT_EQ(sent[0][0]->_id_seq, 500);
  EXPECT_EQ(*sent[0][1]->_action->_value, infraredValue("TV Power"));
}

TEST_F(DelayScreenTest, ASwitchDelayTurnedToInfraredNeedsASignal) {
  // This delay's value is a plain 1 for a switch, which can't stand in for an infrared signal once
  // the target changes.
  auto usb = task(2023837000, 0, kNow + 1500, 1301, 1);
  list_->push_back(usb);
  open(TaskList{usb});
  ASSERT_TRUE(tap(box(DelayTimerViewController::kInfraredSection)));
  save();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择按键信号"});
  EXPECT_TRUE(sentLists().empty());
}

TEST_F(DelayScreenTest, NoMoreThanTwentyEightTasksAreSent) {
  // The new delay counts towards the limit: 27 + 1 = 28 is sent, 28 + 1 = 29 is refused.
  for (int size : {27, 28}) {
    SCOPED_TRACE(size);
    list_->clear();
    for (int i = 0; i < size; ++i) list_->push_back(task(600 + i, 1, 3600, 1302, 1));
    open();
    save();
    if (size == 27) {
      ASSERT_EQ(sentLists().size(), 1u);
      EXPECT_EQ(sentLists()[0].size(), 28u);
    } else {
      EXPECT_EQ(toasts(), std::vector<std::string>{"定时任务数量达到插座上限，请先删除一些定时任务！"});
      // Sent lists add up over both passes, so a count still at 1 means the second save sent
      // nothing.
      EXPECT_EQ(sentLists().size(), 1u);
    }
  }
}

TEST_F(DelayScreenTest, DeletingRemovesOnlyTheDelay) {
  auto delay = task(2023837000, 0, kNow + 1500, 1302, 0);
  list_->push_back(delay);
  // Only one failing answer is queued, so the first deletion fails and leaves the page open, and
  // the second succeeds.
  prepare = [](fakes::FakeSocketService& s) { s.queueAnswer("addTimerTask", codeAnswer(9)); };
  open(TaskList{delay});
  auto item = screen_->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(item);
  item->trigger();
  runUntilIdle();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"定时任务删除失败"});
  EXPECT_EQ(topViewController(), screen_);
  item->trigger();
  runUntilIdle();
  settle();
  const auto sent = sentLists();
  // The refused attempt was sent too, so the list that took effect is the second one, holding just
  // task 500.
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[1].size(), 1u);
  EXPECT_EQ(sent[1][0]->_id_seq, 500);
  EXPECT_NE(topViewController(), screen_);
}

}  // namespace
}  // namespace socket_task_screens
