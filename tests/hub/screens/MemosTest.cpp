// SPDX-License-Identifier: GPL-3.0-or-later
// The memo pages as a user tries them: the icon grid on a phone and a
// tablet, the type titles, the hold-to-talk counter, the voice panel and the
// repeat pickers. Nothing is kept or sent.
#include <cmath>

#include "HubScreensFixture.h"
#include "hub/screens/MemoViewControllers.h"
#include "platform/DeviceProfile.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Storyboard.h"

namespace hub_screens {
namespace {

class MemosTest : public HubScreensTest {
 protected:
  std::shared_ptr<AddMemoViewController> openAdd() {
    auto list = std::dynamic_pointer_cast<MemoListViewController>(ui::Storyboard::make("MemoListViewController"));
    EXPECT_TRUE(list);
    show(list);
    list->addMemoAction();
    pump();
    add_ = std::dynamic_pointer_cast<AddMemoViewController>(nav_->topViewController());
    EXPECT_TRUE(add_);
    return add_;
  }
  ui::Button* icon(int index) {
    return dynamic_cast<ui::Button*>(add_->typeView()->viewWithTag(AddMemoViewController::kTypeTagBase + index));
  }
  static bool shows(const ui::ViewPtr& accessory, const char* picture) {
    auto image = std::dynamic_pointer_cast<ui::ImageView>(accessory);
    return image && image->image().sameAs(ui::Image::named(picture));
  }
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
  const std::vector<Row> table = {{"phone of 320 points", platform::DeviceProfile::smallPhone(), 250.0 / 6, 3, 165},
                                  {"tablet", platform::DeviceProfile::pad(), 54.8, 2, 169.6}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    useProfile(row.profile);
    openAdd();
    EXPECT_EQ(add_->title(), "新建备忘录");
    ASSERT_TRUE(icon(16));
    EXPECT_NEAR(icon(0)->frame().width(), row.side, 1e-9);
    EXPECT_NEAR(icon(16)->frame().maxY() + (row.profile.isPad() ? 20 : 10), row.height, 1e-9);
    EXPECT_NEAR(add_->typeViewHeight(), row.height, 1e-9);
    EXPECT_EQ(add_->typeView()->subviews().size(), 17u);
    saveSnapshot(std::string("hub-memo-") + (row.profile.isPad() ? "pad" : "phone") + ".png");
  }
}

TEST_F(MemosTest, IconsFillInTheirTitles) {
  openAdd();
  struct Row {
    int index;
    const char* title;
  };
  for (const Row& row : {Row{12, "运动"}, Row{13, "聚会"}, Row{4, "聚会"}, Row{0, "理发"}}) {
    SCOPED_TRACE(row.index);
    touchDown(*icon(row.index));
    touchUp();
    EXPECT_EQ(add_->memoTextField()->text(), row.title);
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
    if (hold == 0) testing::internal::CaptureStderr();
    touchDown(*add_->voiceButton());
    if (hold == 0) EXPECT_NE(testing::internal::GetCapturedStderr().find("创建录音机对象发生错误:"), std::string::npos);
    EXPECT_EQ(label->text(), "...... 0.01 ......");
    EXPECT_EQ(label->textColor(), ui::Color::redColor());
    advance(1.5);
    EXPECT_EQ(label->text().substr(0, 10), "...... 1.5") << label->text();
    touchUp();
    EXPECT_EQ(label->text(), "按住说话");
    EXPECT_EQ(label->textColor(), ui::Color::blackColor());
  }
  // A tap on the background closes the panel.
  tapAt(ui::Point(5, 100));
  settle();
  EXPECT_FALSE(add_->voiceBgView());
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
  auto row = [&](int r) { return repeat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)); };
  ASSERT_TRUE(tap(*row(3)));
  ASSERT_TRUE(tap(*row(5)));
  for (int r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(shows(row(r)->accessoryView(), r == 5 ? "img_radio_checked.png" : "img_radio_normal.png"));
  }
  saveSnapshot("hub-memo-repeat.png");
  ASSERT_TRUE(tap(*row(6)));
  pump();
  EXPECT_TRUE(shows(row(6)->accessoryView(), "img_radio_checked.png"));
  auto custom = std::dynamic_pointer_cast<CustomRepeatViewController>(nav_->topViewController());
  ASSERT_TRUE(custom);

  // Weekdays: one at a time.
  auto weekday = [&](int r) { return custom->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)); };
  ASSERT_TRUE(tap(*weekday(0)));
  ASSERT_TRUE(tap(*weekday(6)));
  EXPECT_TRUE(shows(weekday(6)->accessoryView(), "checkbox_checked.png"));
  EXPECT_TRUE(shows(weekday(0)->accessoryView(), "img_radio_normal.png"));

  // Days of the month: each stays marked.
  auto segment = custom->segmentedControl();
  tapAt(segment->convertPoint(segment->segmentFrame(1).center(), nullptr));
  pump();
  ASSERT_FALSE(custom->collectionView()->isHidden());
  EXPECT_TRUE(custom->tableView()->isHidden());
  for (int day : {1, 31}) {
    auto* view = custom->collectionView().get();
    auto cell = view->cellForItemAtIndexPath(ui::IndexPath::forItem(day - 1, 0));
    ASSERT_TRUE(cell) << day;
    ASSERT_TRUE(tap(*cell));
  }
  EXPECT_EQ(custom->markedDays(), (std::set<int>{1, 31}));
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
  items[0]->trigger();
  pump();
  EXPECT_EQ(stack().size(), 1u);
  items[1]->trigger();
  pump();
  EXPECT_EQ(stack().back(), "AddMemoViewController");
}

}  // namespace
}  // namespace hub_screens
