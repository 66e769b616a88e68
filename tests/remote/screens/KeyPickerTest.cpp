// SPDX-License-Identifier: GPL-3.0-or-later
// The key picker: the pop-up's size on each device, the rows (image, name,
// tint), the check mark and the delegate, the selection forgotten with a new
// list, and the pop-up's own buttons and background tap.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/KeyNames.h"
#include "remote/screens/RemoteIrKeySelectHelper.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/testing/AppHarness.h"
#include "support/KeyNameAlone.h"

namespace {

// Drives the key picker on a simulated screen and reads back what a user would see. The tests
// build keys in memory, hand them to a fresh picker, then look at its rows or tap them. One
// recording delegate belongs to the fixture and is attached to each new picker, so touches within
// a test gather in one list in the order they came. Only one picker is held at a time, so a test
// that loops must close the current one before asking for the next.
class RecordingKeyDelegate : public KeyTableViewDelegate {
 public:
  void keyTableViewDidSelectKey(const std::shared_ptr<MVIrKey>& key, ui::IndexPath indexPath) override {
    touched.push_back({key, indexPath});
  }
  std::vector<std::pair<std::shared_ptr<MVIrKey>, ui::IndexPath>> touched;
};

// A key given no text keeps its display text unset instead of holding an empty string. Passing
// nullopt as the id makes a key without one, which the tint test depends on.
std::shared_ptr<MVIrKey> pickerKey(int32_t type, std::optional<std::string> id, const std::string& text = "") {
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = type;
  key->_id = std::move(id);
  if (!text.empty()) key->_displayText = text;
  return key;
}

class KeyPickerTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    // A failed copy is fatal here: GoogleTest then skips the test body but still runs TearDown.
    // The manager is reset after the copies, so the test starts with a new one that finds the
    // databases in place.
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
  }
  void TearDown() override {
    // The picker is null when a test stops before its first show. Closing and settling come before
    // the reset, so no pop-up is still on its way out when the manager goes.
    if (picker_) picker_->dismiss();
    settle();
    MVDataManager::resetForTesting();
  }

  // A picker showing `keys`, settled on screen.
  RemoteIrKeySelectHelper& show(std::vector<std::shared_ptr<MVIrKey>> keys, bool highlight = false) {
    // Assigning here destroys the previous picker, so a reference returned by an earlier call is
    // dead from this point on. The highlight setting and the delegate go in before the keys, so
    // the first rows are already drawn with them.
    picker_ = std::make_unique<RemoteIrKeySelectHelper>();
    picker_->tableView()->setHighlightKeyWithId(highlight);
    picker_->tableView()->setDelegate(delegate_);
    picker_->showKeyList(std::move(keys));
    settle();
    return *picker_;
  }

  ui::TableViewCellPtr cell(int row) {
    return picker_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
  }

  std::unique_ptr<RemoteIrKeySelectHelper> picker_;
  std::shared_ptr<RecordingKeyDelegate> delegate_ = std::make_shared<RecordingKeyDelegate>();
};

TEST_F(KeyPickerTest, ThePopUpIsSizedByTheScreenAndTitledSelect) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    double width, height;
  };
  // The height is 1.2 times the width on each device: 328.125 gives 393.75, 280 gives 336 and 480
  // gives 576.
  const std::vector<Case> cases{
      {"phone", platform::DeviceProfile::phone(), 328.125, 393.75},
      {"small phone", platform::DeviceProfile::smallPhone(), 280, 336},
      {"pad", platform::DeviceProfile::pad(), 480, 576},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile must be in force before the picker is built, since the expected size depends on
    // the screen.
    useProfile(c.profile);
    auto& picker = show({pickerKey(800, "a")});
    auto content = picker.popupView()->customView();
    ASSERT_TRUE(content);
    EXPECT_DOUBLE_EQ(content->frame().width(), c.width);
    EXPECT_DOUBLE_EQ(content->frame().height(), c.height);
    EXPECT_EQ(picker.tableView()->frame(), content->bounds());
    EXPECT_EQ(picker.tableView()->tableView()->frame(), content->bounds());
    EXPECT_EQ(picker.popupView()->customTitle(), std::optional<std::string>("Select"));
    EXPECT_EQ(picker.popupView()->buttonTitles(), (std::optional<std::vector<std::string>>{{"OK", "Cancel"}}));
    EXPECT_TRUE(ui::test::isShown(*picker.tableView()));
    picker.dismiss();
    settle();
  }
}

TEST_F(KeyPickerTest, RowsShowTheKeysImageAndNameAndTintOnlyKeysWithAnId) {
  // Image and tint vary separately: row 2 has an image but no id, while row 3 has an id but no
  // image. A tint wrongly tied to the image would fail on both.
  const auto keys = std::vector<std::shared_ptr<MVIrKey>>{
      pickerKey(800, "power"), pickerKey(-91, "lamp", "Lamp"), pickerKey(801, std::nullopt),
      pickerKey(-100, "unknown", "Odd")};
  struct Case {
    const char* name;
    bool highlight;
    std::vector<bool> tinted;
  };
  const std::vector<Case> cases{
      {"highlighting keys with an id", true, {true, true, false, true}},
      {"no highlighting", false, {false, false, false, false}},
  };
  // Channels run from 0 to 1. The divisor must be a floating-point 255.0, as the integer division
  // 236 / 255 would give 0.
  const auto tint = ui::Color::rgba(236 / 255.0, 240 / 255.0, 241 / 255.0, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(keys, c.highlight);
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(row);
      auto shown = cell(row);
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->reuseIdentifier(), "cell");
      EXPECT_EQ(shown->textLabel()->text(), testing_support::nameAlone(keys[static_cast<size_t>(row)]));
      EXPECT_EQ(shown->accessoryType(), ui::TableViewCell::Accessory::None);
      // Comparing the two truth values checks both directions: a row that should be plain fails if
      // it carries the tint.
      EXPECT_EQ(shown->contentView()->backgroundColor() == tint, c.tinted[static_cast<size_t>(row)]);
      const auto image = shown->imageView()->image();
      if (row == 3) {
        EXPECT_TRUE(image.isNull()) << "a key type without an image shows text only";
      } else {
        ASSERT_FALSE(image.isNull());
        // The image is a square whose side is the row's height.
        EXPECT_DOUBLE_EQ(image.size().width, shown->frame().height());
        EXPECT_DOUBLE_EQ(image.size().height, shown->frame().height());
      }
    }
    picker_->dismiss();
    settle();
  }
  // The loop compares rows with the helper's answer, so this pins that answer to a literal; a
  // helper and picker wrong in the same way would otherwise agree.
  EXPECT_EQ(testing_support::nameAlone(keys[1]), "Lamp");
}

// The picker lists one remote's keys: each reads as the remote's sheet reads
// it, with the remote's other keys (a pair its remote spells its own way, a
// one-letter direction only beside its twin), not as the name read alone.
TEST_F(KeyPickerTest, RowsReadTheKeysAsTheirRemotesSheetDoes) {
  const auto keys = std::vector<std::shared_ptr<MVIrKey>>{
      pickerKey(-101, "a", "Search Rw"), pickerKey(-102, "b", "Search forward"), pickerKey(-103, "c", "balance l"),
      pickerKey(-104, "d", "balance r"),  pickerKey(-105, "e", "R-Tune")};
  // The names are worked out from the whole list at once, because a key's neighbours can change
  // how it reads. The checks below prove that this list has such keys; without them, a picker
  // naming each key alone could pass.
  const std::vector<std::string> sheet = mvkeynames::localeNamesApart(keys);
  EXPECT_NE(sheet[0], "Search Rw") << "the remote pairs it with its forward key";
  EXPECT_NE(sheet[2], testing_support::nameAlone(keys[2])) << "beside its twin the letter reads as a direction";
  EXPECT_EQ(sheet[4], "R-Tune") << "no twin: no direction";
  show(keys);
  for (int row = 0; row < static_cast<int>(keys.size()); ++row) {
    SCOPED_TRACE(row);
    auto shown = cell(row);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textLabel()->text(), sheet[static_cast<size_t>(row)]);
  }
}

TEST_F(KeyPickerTest, AReusedRowDropsTheImageOfItsLastKey) {
  auto& picker = show({pickerKey(800, "power"), pickerKey(801, "mute")});
  // A set is compared because reuse may hand the same cells back in another order.
  const std::set<ui::TableViewCell*> before{cell(0).get(), cell(1).get()};
  // Both rows must start with an image, or finding none later would prove nothing.
  ASSERT_FALSE(cell(0)->imageView()->image().isNull());
  ASSERT_FALSE(cell(1)->imageView()->image().isNull());
  // The list is changed on the table itself while the pop-up stays open, so the rows on screen
  // have to take the new keys.
  picker.tableView()->setKeyList({pickerKey(-100, "odd", "Odd"), pickerKey(-101, "odder", "Odder")});
  settle();
  ASSERT_TRUE(cell(0) && cell(1));
  EXPECT_EQ((std::set<ui::TableViewCell*>{cell(0).get(), cell(1).get()}), before) << "the rows were reused";
  EXPECT_TRUE(cell(0)->imageView()->image().isNull());
  EXPECT_TRUE(cell(1)->imageView()->image().isNull());
  EXPECT_EQ(cell(0)->textLabel()->text(), "Odd");
}

TEST_F(KeyPickerTest, TouchingARowMovesTheCheckMarkAndTellsTheDelegate) {
  const auto keys = std::vector<std::shared_ptr<MVIrKey>>{pickerKey(800, "power"), pickerKey(801, "mute"),
                                                          pickerKey(-100, "lamp", "Lamp")};
  auto& picker = show(keys);
  auto& table = *picker.tableView();
  ASSERT_TRUE(tap(*cell(0)));
  ASSERT_TRUE(tap(*cell(2)));
  EXPECT_EQ(cell(0)->accessoryType(), ui::TableViewCell::Accessory::None);
  EXPECT_EQ(cell(2)->accessoryType(), ui::TableViewCell::Accessory::Checkmark);
  ASSERT_EQ(delegate_->touched.size(), 2u);
  // Shared pointers compare by identity, so the delegate must receive the very key object that was
  // put in the list, not an equal copy.
  EXPECT_EQ(delegate_->touched[0].first, keys[0]);
  EXPECT_EQ(delegate_->touched[1].first, keys[2]);
  EXPECT_EQ(delegate_->touched[1].second, ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(table.selectedKey(), keys[2]);
  EXPECT_EQ(table.selectedCell(), cell(2));

  // Even the same keys set again count as a new list and clear the selection.
  table.setKeyList(keys);
  EXPECT_FALSE(table.selectedKey());
  EXPECT_FALSE(table.lastIndexPath());
  EXPECT_FALSE(table.keyForRowAtIndexPath(std::nullopt));
  // Three keys fill rows 0 to 2, so row 3 is the first one past the end and yields no key, as a
  // missing index path does.
  EXPECT_FALSE(table.keyForRowAtIndexPath(ui::IndexPath::forRow(3, 0))) << "row = count";
  EXPECT_FALSE(table.cellForRowAtIndexPath(std::nullopt));
  EXPECT_EQ(table.keyForRowAtIndexPath(ui::IndexPath::forRow(1, 0)), keys[1]);
}

TEST_F(KeyPickerTest, ThePickerLeavesItsButtonsToItsOwnerAndClosesOnABackgroundTap) {
  std::vector<long> pressed;
  auto& picker = show({pickerKey(800, "power")});
  // The index follows the button titles, OK then Cancel, so pressing OK records 0.
  picker.popupView()->setBtnClickedHandler([&](ui::JSPopupView&, long index) { pressed.push_back(index); });
  ASSERT_TRUE(tap(*cell(0)));
  ASSERT_TRUE(tap(*picker.popupView()->buttons()[0]));
  settle();
  EXPECT_EQ(pressed, std::vector<long>{0});
  EXPECT_EQ(picker.tableView()->selectedKey()->_id, std::optional<std::string>("power")) << "OK chose nothing itself";
  EXPECT_FALSE(ui::test::isShown(*picker.popupView()));

  // The same picker is opened again with its handler still attached, so a background tap that
  // reported a button would add a second entry to the list.
  picker.showKeyList({pickerKey(801, "mute")});
  // Time moves just past the pop-up's modal delay before the tap at the screen's corner, which
  // lies outside the content.
  advance(ui::JSPopupView::kModalDelay + 0.1);
  tapAt(ui::Point{5, 5});
  settle();
  EXPECT_FALSE(ui::test::isShown(*picker.popupView()));
  EXPECT_EQ(pressed, std::vector<long>{0}) << "the background tap calls nobody";
}

}  // namespace
