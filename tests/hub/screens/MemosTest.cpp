// SPDX-License-Identifier: GPL-3.0-or-later
// The memo pages as a user tries them: the icon grid on a phone and a
// tablet, the type titles, the hold-to-talk counter, the voice panel and the
// repeat pickers, and a memo saved: stored, listed (also after the store is
// opened again) and sent once to a logged-in hub.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "HubScreensFixture.h"
#include "app/PeerActions.h"
#include "hub/MVManagerData.h"
#include "hub/MemoRepeatRule.h"
#include "hub/screens/MemoViewControllers.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "platform/DataFolderNotice.h"
#include "platform/DeviceProfile.h"
#include "net/MVNetUtil.h"
#include "platform/Strings.h"
#include "store/WriteFailure.h"
#include "support/TempDir.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Storyboard.h"

namespace hub_screens {
namespace {

// Drives the memo pages with touches and checks what reaches the page, the store and the simulated
// hub. openAdd() puts a new list at the root and opens the new-memo page from it, filling list_
// and add_; the other helpers work on add_, so it has to run before them. A memo then goes from
// the text field through the bar button into MVIMDataManager, back into the rows of list_ and,
// with a connected hub, as an order to hub_. The work is done on a virtual clock, so a test has to
// pump or advance before it looks at a result.
class MemosTest : public HubScreensTest {
 protected:
  // Each call shows a list of its own, so a loop can call it again without undoing the round
  // before. It returns a value, and GoogleTest's ASSERT macros only fit functions returning void,
  // hence the EXPECTs.
  std::shared_ptr<AddMemoViewController> openAdd() {
    list_ = std::dynamic_pointer_cast<MemoListViewController>(ui::Storyboard::make("MemoListViewController"));
    EXPECT_TRUE(list_);
    show(list_);
    list_->addMemoAction();
    pump();
    add_ = std::dynamic_pointer_cast<AddMemoViewController>(nav_->topViewController());
    EXPECT_TRUE(add_);
    return add_;
  }
  // The buttons are told apart by tag alone: index 16 is the view tagged kTypeTagBase + 16. The
  // result is null when no button has that tag.
  ui::Button* icon(int index) {
    return dynamic_cast<ui::Button*>(add_->typeView()->viewWithTag(AddMemoViewController::kTypeTagBase + index));
  }
  // Compares the picture itself, so a cell with no accessory, or with one that is no image view,
  // counts as not showing it.
  static bool shows(const ui::ViewPtr& accessory, const char* picture) {
    auto image = std::dynamic_pointer_cast<ui::ImageView>(accessory);
    return image && image->image().sameAs(ui::Image::named(picture));
  }
  // Picks `when` in the remind-date sheet and confirms it.
  void chooseRemindDate(Date when) {
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(tap(*add_->remindTimeView()));
    advance(1);  // the sheet slides up
    std::shared_ptr<ui::HQActionSheetDatePicker> picker;
    // The sheet hangs in the window beside the page, not inside the page's view, so it is looked
    // for among the window's own subviews. With several sheets the last one found is taken.
    for (const auto& shown : window().subviews())
      if (auto sheet = std::dynamic_pointer_cast<ui::HQActionSheetDatePicker>(shown)) picker = sheet;
    ASSERT_TRUE(picker) << "no date sheet";
    picker->pickerView()->userPicked(when);
    ASSERT_TRUE(tap(*picker->doneButton()));
    advance(1);  // and down again
    settle();
  }
  // Opens the repeat picker from the new-memo page, taps a row and goes back.
  void chooseRepeatRow(int row) {
    ASSERT_TRUE(tap(*add_->repeatView()));
    pump();
    auto repeat = std::dynamic_pointer_cast<RepeatViewController>(nav_->topViewController());
    ASSERT_TRUE(repeat);
    ASSERT_TRUE(tap(*repeat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))));
    // No button confirms the choice: the tap on the row and the way back have to be enough for the
    // rule to reach the memo page.
    nav_->pop(false);
    pump();
  }
  std::shared_ptr<MemoListViewController> list_;
  std::shared_ptr<AddMemoViewController> add_;
};

TEST_F(MemosTest, TheIconGridByDevice) {
  struct Row {
    const char* name;
    platform::DeviceProfile profile;
    double side;
    int rows;
    double height;
  };
  // The heights follow from the icon sides and the gaps. On the phone 320 points less seven gaps
  // of 10 leave 250 for six icons, and three rows with four gaps give 3 * 250/6 + 4 * 10 = 165. On
  // the tablet two rows with three gaps of 20 give 2 * 54.8 + 3 * 20 = 169.6.
  const std::vector<Row> table = {{"phone of 320 points", platform::DeviceProfile::smallPhone(), 250.0 / 6, 3, 165},
                                  {"tablet", platform::DeviceProfile::pad(), 54.8, 2, 169.6}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // The profile is set before the page is made, so that the grid is laid out for this device.
    useProfile(row.profile);
    openAdd();
    EXPECT_EQ(add_->title(), "新建备忘录");
    // Icons are numbered from 0, so 16 is the last of the 17. It is asserted because the lines
    // below dereference it.
    ASSERT_TRUE(icon(16));
    EXPECT_NEAR(icon(0)->frame().width(), row.side, 1e-9);
    // The bottom edge of the last icon plus one gap has to meet the height the page reports, so
    // the grid neither runs over nor leaves a strip.
    EXPECT_NEAR(icon(16)->frame().maxY() + (row.profile.isPad() ? 20 : 10), row.height, 1e-9);
    EXPECT_NEAR(add_->typeViewHeight(), row.height, 1e-9);
    EXPECT_EQ(add_->typeView()->subviews().size(), 17u);
    saveSnapshot(std::string("hub-memo-") + (row.profile.isPad() ? "pad" : "phone") + ".png");
  }
}

TEST_F(MemosTest, TheTypeIconsAndTheMicrophoneDiscAreDrawnWhole) {
  // The pictures are larger than the buttons that show them on a phone: each
  // is drawn scaled down, its shape kept, never cut by its button.
  struct Row {
    const char* name;
    platform::DeviceProfile profile;
  };
  for (const Row& row : {Row{"phone", platform::DeviceProfile::phone()},
                         Row{"phone of 320 points", platform::DeviceProfile::smallPhone()},
                         Row{"tablet", platform::DeviceProfile::pad()}}) {
    SCOPED_TRACE(row.name);
    useProfile(row.profile);
    openAdd();
    // The microphone button exists only while the voice panel is open, so the panel is opened
    // before the pictures are looked at.
    ASSERT_TRUE(tap(*add_->remindVoiceView()));
    settle();
    ASSERT_TRUE(add_->voiceButton());
    // Compared with an empty list instead of tested for emptiness, so that a failure prints the
    // entries found.
    EXPECT_EQ(testing_support::cutPictures(*add_->view()), std::vector<std::string>{});
    // The first and the last icon stand for the grid; the microphone has its own size and is
    // checked beside them.
    for (ui::Button* button : {icon(0), icon(16), add_->voiceButton().get()}) {
      SCOPED_TRACE(button->tag());
      const ui::Size picture = button->currentImage().size();
      const auto& shown = *button->imageView();
      const ui::Rect drawn = ui::contentRect(shown.contentMode(), picture, shown.bounds());
      // Scaled down only as far as the button's room asks.
      EXPECT_NEAR(std::max(drawn.width(), drawn.height()),
                  std::min({picture.width, button->bounds().width(), button->bounds().height()}), 0.01);
      // The ratio of the sides is compared apart from the size, because a stretched picture could
      // still have the right longer side.
      EXPECT_NEAR(drawn.width() / drawn.height(), picture.width / picture.height, 1e-6);
    }
    nav_->pop(false);
    pump();
  }
}

TEST_F(MemosTest, IconsFillInTheirTitles) {
  openAdd();
  struct Row {
    int index;
    const char* title;
  };
  // All rows use the same page, so each title has to replace the one before it, not be added to
  // it. Icons 13 and 4 share one title.
  for (const Row& row : {Row{12, "运动"}, Row{13, "聚会"}, Row{4, "聚会"}, Row{0, "理发"}}) {
    SCOPED_TRACE(row.index);
    touchDown(*icon(row.index));
    touchUp();
    EXPECT_EQ(add_->memoTextField()->text(), row.title);
    // The field has the keyboard after the tap, so the user can type on behind the title.
    EXPECT_TRUE(add_->memoTextField()->isFirstResponder());
  }
}

TEST_F(MemosTest, HoldingTheVoiceButtonCounts) {
  openAdd();
  ASSERT_TRUE(tap(*add_->remindVoiceView()));
  ASSERT_TRUE(add_->voiceBgView());
  auto label = add_->voiceTimeLabel();
  EXPECT_EQ(label->text(), "按住说话");
  saveSnapshot("hub-memo-voice.png");
  // Without audio input there is no recorder: the console says so and the
  // counter runs all the same.
  for (int hold = 0; hold < 2; ++hold) {
    SCOPED_TRACE(hold);
    // The capture is opened just before the touch and read right after it, so the message must
    // come from pressing the button. Each capture has to be read before another one starts, and
    // only the first hold uses one.
    if (hold == 0) testing::internal::CaptureStderr();
    touchDown(*add_->voiceButton());
    if (hold == 0) {
      EXPECT_NE(testing::internal::GetCapturedStderr().find("创建录音机对象发生错误:"), std::string::npos);
    }
    // The first value is there at the touch itself, before the clock has moved.
    EXPECT_EQ(label->text(), "...... 0.01 ......");
    EXPECT_EQ(label->textColor(), ui::Color::redColor());
    advance(1.5);
    // Ten characters are six dots, a space and "1.5". The hundredths are left out, so 1.50 and
    // 1.51 both pass.
    EXPECT_EQ(label->text().substr(0, 10), "...... 1.5") << label->text();
    touchUp();
    EXPECT_EQ(label->text(), "按住说话");
    EXPECT_EQ(label->textColor(), ui::Color::blackColor());
  }
  // A tap on the background closes the panel.
  tapAt(ui::Point(5, 100));
  settle();
  EXPECT_FALSE(add_->voiceBgView());
  // The page has let go of its panel above; these two lookups by name make sure that no view of it
  // is left in the page's tree either.
  EXPECT_EQ(ui::test::find<ui::View>(*add_->view(), "voicePanel"), nullptr);
  EXPECT_EQ(ui::test::find<ui::View>(*add_->view(), "voiceButton"), nullptr);
}

TEST_F(MemosTest, RepeatPickerMarksOneRowAndOpensTheCustomPicker) {
  openAdd();
  ASSERT_TRUE(tap(*add_->repeatView()));
  pump();
  auto repeat = std::dynamic_pointer_cast<RepeatViewController>(nav_->topViewController());
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->title(), "重复设置");
  // Asks the table for the cell at every call, so a check after a tap reads the cell the table has
  // now.
  auto row = [&](int r) { return repeat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)); };
  ASSERT_TRUE(tap(*row(3)));
  ASSERT_TRUE(tap(*row(5)));
  // Row 3 was tapped first and row 5 after it, so the mark has to have moved: of rows 0 to 6 only
  // 5 may carry it.
  for (int r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(shows(row(r)->accessoryView(), r == 5 ? "img_radio_checked.png" : "img_radio_normal.png"));
  }
  saveSnapshot("hub-memo-repeat.png");
  ASSERT_TRUE(tap(*row(6)));
  pump();
  // Row 6 does two things at one tap: it takes the mark, seen here on the page behind, and it
  // opens the custom picker on top.
  EXPECT_TRUE(shows(row(6)->accessoryView(), "img_radio_checked.png"));
  auto custom = std::dynamic_pointer_cast<CustomRepeatViewController>(nav_->topViewController());
  ASSERT_TRUE(custom);

  // Weekdays: one at a time.
  auto weekday = [&](int r) { return custom->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)); };
  ASSERT_TRUE(tap(*weekday(0)));
  ASSERT_TRUE(tap(*weekday(6)));
  // A marked weekday uses the checkbox picture, but an unmarked one the plain radio picture, so
  // the two names do not belong to one pair.
  EXPECT_TRUE(shows(weekday(6)->accessoryView(), "checkbox_checked.png"));
  EXPECT_TRUE(shows(weekday(0)->accessoryView(), "img_radio_normal.png"));

  // Days of the month: each stays marked.
  auto segment = custom->segmentedControl();
  // The segment's centre is in the control's own coordinates and has to be converted before
  // tapAt() can use it.
  tapAt(segment->convertPoint(segment->segmentFrame(1).center(), nullptr));
  pump();
  ASSERT_FALSE(custom->collectionView()->isHidden());
  EXPECT_TRUE(custom->tableView()->isHidden());
  for (int day : {1, 31}) {
    auto* view = custom->collectionView().get();
    // Items count from 0 and days from 1: day 1 is item 0, day 31 is item 30.
    auto cell = view->cellForItemAtIndexPath(ui::IndexPath::forItem(day - 1, 0));
    ASSERT_TRUE(cell) << day;
    ASSERT_TRUE(tap(*cell));
  }
  EXPECT_EQ(custom->markedDays(), (std::set<int>{1, 31}));
  // The cell is fetched again after the taps, so the label and its blue ground are those of the
  // marked state.
  auto cell = custom->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(30, 0));
  auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(CustomRepeatViewController::kDayLabelTag));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "31");
  EXPECT_EQ(label->backgroundColor(), ui::Color::blueColor());
  saveSnapshot("hub-memo-days.png");
}

TEST_F(MemosTest, TheMemoListIsEmptyAndItsMenuDoesNothing) {
  auto list = std::dynamic_pointer_cast<MemoListViewController>(ui::Storyboard::make("MemoListViewController"));
  show(list);
  EXPECT_EQ(list->title(), "备忘录");
  EXPECT_EQ(list->memoCount(), 0u);
  const auto& items = list->navigationItem().rightBarButtonItems();
  ASSERT_EQ(items.size(), 2u);
  // The first bar item leaves the stack as it was, with the list alone on it; the second one opens
  // the new-memo page.
  items[0]->trigger();
  pump();
  EXPECT_EQ(stack().size(), 1u);
  items[1]->trigger();
  pump();
  EXPECT_EQ(stack().back(), "AddMemoViewController");
}

TEST_F(MemosTest, ASavedMemoIsListedAgainAfterARestartAndALoggedInHubGetsItOnce) {
  using namespace std::chrono;
  // Cut to whole minutes, so the date that comes back from the picker can be compared exactly:
  // 10:30:45 becomes 12:30:00 on the next day. The 26 hours put it well ahead of the clock.
  const Date when = floor<minutes>(platform::currentClock()->now() + hours(26));
  const uint64_t at = static_cast<uint64_t>(duration_cast<seconds>(when.time_since_epoch()).count());
  struct Row {
    const char* name;
    bool loggedIn;
    size_t orders;
    const char* toast;
  };
  const Row table[] = {{"hub logged in", true, 1, "备忘录已保存"},
                       {"hub not logged in", false, 0, "备忘录已保存，但未能发送到管家"}};
  // The store is kept between the two rounds, so the count grows: the second round expects two
  // memos.
  size_t saved = 0;
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    // Logged in as the hub page logs in: the messaging, then the hub connected.
    if (row.loggedIn) {
      // 99 is only a starting value that differs from the 0 expected below, so a callback that
      // never ran is noticed too.
      int32_t code = 99;
      MVYuntxIMHelper::sharedInstance()->login(kMe, "", [&code](int32_t c) { code = c; });
      pump();
      ASSERT_EQ(code, 0);
    }
    // The messaging login of the first round is not taken back, so in the second round it is this
    // flag that makes the hub count as not logged in. The order of the rows matters for that.
    chooseHub()->setConnected(row.loggedIn);
    const size_t ordersBefore = hub_->orderCount();
    openAdd();
    touchDown(*icon(12));  // "运动"
    touchUp();
    typeText(*add_->memoTextField(), " 7点");
    chooseRemindDate(when);
    EXPECT_EQ(add_->remindTimeValue()->text(), MemoCell::remindText(at));
    // The line above would also pass with two empty texts, which is why the text is checked for
    // being there at all.
    EXPECT_FALSE(add_->remindTimeValue()->text().empty());
    chooseRepeatRow(1);
    ASSERT_EQ(nav_->topViewController(), add_);
    EXPECT_EQ(add_->repeatValue()->text(), "每天");
    saveSnapshot(std::string("hub-memo-filled-") + (row.loggedIn ? "sent" : "kept") + ".png");

    add_->navigationItem().rightBarButtonItem()->trigger();
    pump();
    ++saved;
    EXPECT_EQ(nav_->topViewController(), list_);
    EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{row.toast});
    ASSERT_EQ(list_->memoCount(), saved);
    // A new memo is the last row, at index saved - 1: row 0 in the first round and row 1 in the
    // second.
    auto cell = std::dynamic_pointer_cast<MemoCell>(
        list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(saved - 1), 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "运动 7点");
    EXPECT_EQ(cell->detailTextLabel()->text(), MemoCell::remindText(at) + "  每天");

    // The order goes out once, with the memo as its object.
    pump();
    // Half a minute more gives a repeated order the time to arrive, so the count below shows one
    // order and not merely a first one.
    advance(30);
    pump();
    ASSERT_EQ(hub_->orderCount() - ordersBefore, row.orders);
    if (row.orders == 1) {
      const auto order = hub_->lastOrder();
      EXPECT_EQ(order.taskType(), 5u);
      EXPECT_EQ(order.commandType(), 0u);
      EXPECT_EQ(order.to, kHubOwner);
      // The title stays the one the icon gave, while the memo text includes what was typed behind
      // it.
      EXPECT_EQ(order.taskObj()["title"], "运动");
      EXPECT_EQ(order.taskObj()["memo"], "运动 7点");
      EXPECT_EQ(order.taskObj()["at"], at);
      EXPECT_EQ(order.taskObj()["alarmLoopType"], MemoRepeatRule::kDaily);
    }
    advance(3);
  }
  saveSnapshot("hub-memo-list.png");

  // The store opened again still holds both memos, oldest first.
  MVIMDataManager::resetForTesting();
  auto again = std::dynamic_pointer_cast<MemoListViewController>(ui::Storyboard::make("MemoListViewController"));
  show(again);
  ASSERT_EQ(again->memoCount(), 2u);
  for (const auto& memo : again->memoList()) {
    EXPECT_EQ(memo->_memo, "运动 7点");
    EXPECT_EQ(memo->_at, at);
    EXPECT_EQ(memo->_alarmLoopType, MemoRepeatRule::kDaily);
  }
}

// A saved memo tapped in the list opens with its whole text, however long,
// read from the top and scrolled to its end, with its remind date and repeat
// rule; the list is there again behind it.
TEST_F(MemosTest, ASavedMemoTappedOpensWithItsWholeText) {
  std::string text = "Zahnarzt";
  // Each piece carries its own number, so the text has no two equal stretches and a lost or
  // doubled part would show in the comparison. The loop stops at the first length of 600 bytes or
  // more.
  for (int i = 1; text.size() < 600; ++i) text += " um " + std::to_string(i) + " Uhr die Karte und das Heft mitnehmen,";
  openAdd();
  typeText(*add_->memoTextField(), text);
  chooseRepeatRow(1);
  ASSERT_EQ(nav_->topViewController(), add_);
  add_->navigationItem().rightBarButtonItem()->trigger();
  pump();
  advance(3);
  ASSERT_EQ(nav_->topViewController(), list_);
  ASSERT_EQ(list_->memoCount(), 1u);
  auto cell = list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell));
  pump();
  auto shown = std::dynamic_pointer_cast<MemoViewController>(nav_->topViewController());
  ASSERT_TRUE(shown) << "the row opened " << stack().back() << ", not the memo";
  EXPECT_EQ(shown->title(), "备忘录");
  EXPECT_EQ(shown->memoLabel()->text(), text);
  EXPECT_EQ(shown->repeatValue()->text(), "每天");
  // The two helpers cover different failures: a text cut off by its own label, and an end that
  // scrolling cannot bring into view.
  EXPECT_EQ(testing_support::cutTexts(*shown->view()), std::vector<std::string>{});
  EXPECT_EQ(testing_support::unreachableScrollEnds(*shown->view()), std::vector<std::string>{});
  saveSnapshot("hub-memo-read.png");
  nav_->pop(false);
  pump();
  EXPECT_EQ(nav_->topViewController(), list_);
  EXPECT_EQ(list_->memoCount(), 1u);
}

TEST_F(MemosTest, AMemoWithoutTextIsRefusedAndNothingIsStored) {
  chooseHub()->setConnected(true);
  openAdd();
  // Blanks alone count as no text, though the field is not empty.
  typeText(*add_->memoTextField(), "   ");
  add_->navigationItem().rightBarButtonItem()->trigger();
  pump();
  EXPECT_EQ(nav_->topViewController(), add_);
  EXPECT_EQ(toasts(*add_->view()), std::vector<std::string>{"请输入备忘内容"});
  // The refusal has to come before both the store and the hub, so neither may have anything of
  // this memo.
  EXPECT_TRUE(MVIMDataManager::sharedManager()->loadMemo(kMe).empty());
  EXPECT_EQ(hub_->orderCount(), 0u);
}

// While the memos cannot be read the empty list says why, and a memo saved
// then is refused with its reason, the page kept; the same for a store that
// is read but takes no change (a read-only file, or one a newer version made).
TEST_F(MemosTest, AMemoStoreThatCannotBeReadOrWrittenIsSaidOnTheListAndAtTheSave) {
  namespace fs = std::filesystem;
  enum class Fault { unreadable, readOnlyFile, newerWriter };
  struct Row {
    const char* name;
    Fault fault;
    bool listSaysWhy;
  };
  const fs::path file = documents() / "im.db";
  // Only the folder makes the memos unreadable, so only there does the list speak. The other two
  // stores can still be read, and their fault first shows when a memo is saved.
  for (const Row& row : {Row{"a folder in its place", Fault::unreadable, true},
                         Row{"a read-only file", Fault::readOnlyFile, false},
                         Row{"made by a newer version", Fault::newerWriter, false}}) {
    SCOPED_TRACE(row.name);
    // The first reset lets go of the store so that its file can be removed. isOpen() then makes a
    // sound new file, and the second reset lets go of that one, so the fault is in place before
    // the page opens the store again.
    MVIMDataManager::resetForTesting();
    fs::remove_all(file);
    ASSERT_TRUE(MVIMDataManager::sharedManager()->isOpen());
    MVIMDataManager::resetForTesting();
    std::string reason;
    switch (row.fault) {
      case Fault::unreadable:
        // The file has to go first, because a directory cannot be made where a file stands.
        fs::remove(file);
        fs::create_directory(file);
        reason = platform::localized("StoreFault_MessagesUnreadable");
        break;
      case Fault::readOnlyFile:
        // This replaces all permission bits, it does not add one: nothing but reading by the owner
        // is left.
        fs::permissions(file, fs::perms::owner_read);
        reason = storeWriteFaultText(StoreWriteFault::fileReadOnly, file.string());
        break;
      case Fault::newerWriter: {
        // Opened for reading and writing together, which keeps the content; opened for output
        // alone the file would be emptied.
        std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
        // Only the one byte at offset 18 is overwritten. The rest of the file stays as the store
        // made it, so the memos can still be read.
        bytes.seekp(18);
        bytes.write("\3", 1);
        reason = storeWriteFaultText(StoreWriteFault::newerFormat, file.string());
        break;
      }
    }
    {
      // The hold lasts for this block only, while the page reads and saves. It has ended when the
      // clean-up below changes the permissions back.
      testing_support::ScopedPermissionsHold permissions;  // also for root
      openAdd();
      const auto why = list_->unreadableLabel();
      ASSERT_TRUE(why);
      // The label exists in every case and is merely hidden when there is nothing to say.
      EXPECT_EQ(why->isHidden(), !row.listSaysWhy);
      if (row.listSaysWhy) {
        EXPECT_EQ(why->text(), DataFolderNotice::text(DataFolderProblem::messagesUnreadable, MVNetUtil::documentDirectory()));
      }
      typeText(*add_->memoTextField(), "Water the plants");
      add_->navigationItem().rightBarButtonItem()->trigger();
      pump();
      EXPECT_EQ(nav_->topViewController(), add_) << "the memo stays on its page";
      // The toast has two lines: the general sentence that the save failed, then the reason worked
      // out in the switch above.
      EXPECT_EQ(toasts(*add_->view()),
                std::vector<std::string>{platform::localized(AddMemoViewController::kSaveFailed) + "\n" + reason});
      advance(3);
      nav_->popToRoot(false);
      pump();
    }
    // The store is let go before its file is repaired and removed. The last remove() also runs
    // when the folder is already gone, which is no error for it.
    MVIMDataManager::resetForTesting();
    if (fs::is_directory(file)) fs::remove_all(file);
    else fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(file);
  }
}

// A memo refused because the disk is full says so, in the words the scene
// and remote pages use for the same refusal; the memo stays on its page.
TEST_F(MemosTest, AMemoRefusedOnAFullDiskNamesTheFullDisk) {
  // Opens the store before the limit is set, so that it is the save that fails and not the making
  // of the file.
  ASSERT_TRUE(MVIMDataManager::sharedManager()->isOpen());
  openAdd();
  typeText(*add_->memoTextField(), "Water the plants");
  {
    // A limit on the file size plays the full disk. It covers the save alone and is lifted before
    // the checks.
    testing_support::ScopedFileSizeLimit full(1);
    add_->navigationItem().rightBarButtonItem()->trigger();
    pump();
  }
  EXPECT_EQ(nav_->topViewController(), add_) << "the memo stays on its page";
  EXPECT_EQ(toasts(*add_->view()),
            std::vector<std::string>{platform::localized(AddMemoViewController::kSaveFailed) + "\n" +
                                     storeWriteFaultText(StoreWriteFault::full)});
  EXPECT_TRUE(MVIMDataManager::sharedManager()->loadMemo(std::nullopt).empty());
}

TEST_F(MemosTest, CustomRepeatChoicesReachTheMemoAndShowInTheRow) {
  openAdd();
  ASSERT_TRUE(tap(*add_->repeatView()));
  pump();
  auto repeat = std::dynamic_pointer_cast<RepeatViewController>(nav_->topViewController());
  ASSERT_TRUE(repeat);
  ASSERT_TRUE(tap(*repeat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(6, 0))));
  pump();
  auto custom = std::dynamic_pointer_cast<CustomRepeatViewController>(nav_->topViewController());
  ASSERT_TRUE(custom);
  ASSERT_TRUE(tap(*custom->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0))));
  // Row 2 is weekday 2, Wednesday. The memo page has the rule at once, while both pickers are
  // still open above it.
  EXPECT_EQ(add_->repeatRule(), MemoRepeatRule::weekly({2}));
  EXPECT_EQ(add_->repeatValue()->text(), "每周 周三");
  auto segment = custom->segmentedControl();
  tapAt(segment->convertPoint(segment->segmentFrame(1).center(), nullptr));
  pump();
  for (int day : {1, 15}) {
    auto cell = custom->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(day - 1, 0));
    ASSERT_TRUE(cell) << day;
    ASSERT_TRUE(tap(*cell));
  }
  // Picking days drops the weekly rule altogether instead of joining it. Unlike the cells, the
  // rule holds the days as they are written, 1 and 15.
  EXPECT_EQ(add_->repeatRule(), MemoRepeatRule::monthly({1, 15}));
  EXPECT_EQ(add_->repeatValue()->text(), "每月 1 15");
  // Opened again, the pickers show the rule chosen.
  nav_->popTo(add_.get(), false);
  pump();
  ASSERT_TRUE(tap(*add_->repeatView()));
  pump();
  repeat = std::dynamic_pointer_cast<RepeatViewController>(nav_->topViewController());
  ASSERT_TRUE(repeat);
  // The rule was made in the custom picker, so the custom row is the one that has to be marked.
  EXPECT_EQ(repeat->checkedRow(), RepeatViewController::kCustomRow);
}

// The hub answers no memo order, so no answer can come late: the page says
// at once what the messaging service did with it. A hub that is paused or
// stopped when the memo goes gets it when it is back (the service keeps it
// for a hub that is logged out), and nothing more is said.
TEST_F(MemosTest, AMemoToAHubThatIsAwayReachesItWhenItIsBackAndNothingMoreIsSaid) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
  // The rest of the test rests on this: if a memo order could be answered late, something might
  // rightly be said after the save.
  ASSERT_EQ(peer_actions::peerAction(PeerAction::HubMemo).late, peer_actions::LateAnswer::NeverLate);
  int32_t code = 99;
  MVYuntxIMHelper::sharedInstance()->login(kMe, "", [&code](int32_t c) { code = c; });
  pump();
  ASSERT_EQ(code, 0);
  for (const bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused, then resumed" : "stopped, then started again");
    chooseHub()->setConnected(true);
    // Each round has its own text, so the memo found at the end cannot be the one from the round
    // before.
    const std::string text = paused ? "买菜" : "交电费";
    const size_t ordersBefore = hub_->orderCount();
    if (paused) {
      // A silent hub keeps its messaging account logged in, while stopHub() logs it out and drops
      // the object; the two reach the waiting memo by different ways.
      hub_->setSilent(true);
    } else {
      stopHub();
    }
    openAdd();
    typeText(*add_->memoTextField(), text);
    add_->navigationItem().rightBarButtonItem()->trigger();
    pump();
    ASSERT_EQ(nav_->topViewController(), list_);
    // Success is said although the hub has not seen the memo yet.
    EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{peer_actions::said(PeerAction::HubMemo, Said::Succeeded)});
    advance(30);
    if (paused) {
      hub_->setSilent(false);
    } else {
      startHub();
    }
    pump();
    advance(30);
    pump();
    // Read only now, because startHub() has put a new object into hub_.
    const auto orders = hub_->orders();
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders.back().taskType(), 5u);
    EXPECT_EQ(orders.back().taskObj()["memo"], text) << "the hub did not get the memo";
    // In the other round ordersBefore came from the object that stopHub() dropped, so the counts
    // are compared only where the same hub went on running.
    if (paused) {
      EXPECT_EQ(orders.size(), ordersBefore + 1);
    }
    EXPECT_TRUE(toasts(*list_->view()).empty()) << "something said after the memo went";
  }
}

}  // namespace
}  // namespace hub_screens
