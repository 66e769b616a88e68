// SPDX-License-Identifier: GPL-3.0-or-later
// The channel configuration: the list built aside and installed before the
// reload, its alphabetical index, number editing, the test button, marking
// rows, and what Done and the back button store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tv/screens/ChannelConfigTableViewController.h"
#include "tv/screens/GuideScreenFixture.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextField.h"

namespace {

using Config = ChannelConfigTableViewController;

// Exercises the channel configuration from stored numbers through the visible rows and back to the
// database. A test normally stores numbers with configure(), opens the scene with openConfig(),
// edits boxes or taps rows, and leaves by Done or by popping. Results are then read from two
// places: the screen for what the user sees, and tb_channel_num for what was really saved. Keeping
// the two apart is what lets the tests tell a typed number from a stored one.
class ChannelConfigTest : public guide_screens::GuideScreenTest {
 protected:
  // The remote's configuration with these channel numbers.
  int64_t configure(const std::vector<std::pair<int32_t, int32_t>>& numbers, bool forRemote = true) {
    std::vector<std::shared_ptr<MVChannelNum>> entries;
    for (const auto& [channel, num] : numbers) {
      auto entry = std::make_shared<MVChannelNum>();
      entry->_channel_id = channel;
      entry->_num = num;
      entries.push_back(entry);
    }
    // Without a remote the entries go under configuration id 0 and no room configuration is
    // created. The 0 returned is the id that storedNumber() and storedEnable() would need to find
    // them.
    if (!forRemote) {
      for (const auto& e : entries) EXPECT_TRUE(store()->saveChannelNum(e, 0));
      return 0;
    }
    auto config = std::make_shared<MVRoomConfig>();
    config->_remote_id = remote_->_id;
    config->_city_id = 1101;
    config->_provider_id = 7;
    EXPECT_TRUE(store()->saveUserProviderConfig(config, entries));
    // The row is read back to learn its id, which the later database queries need; -1 means that
    // nothing was stored for the remote.
    auto stored = store()->getUserProviderConfigByRemoteId(remote_->_id);
    return stored ? stored->_id : -1;
  }
  // Pushes the scene; the list is not installed until the main queue runs.
  void openConfig() {
    open(ui::make<ui::PlaceholderViewController>("grid", "test"));
    screen_ = std::dynamic_pointer_cast<Config>(ui::Storyboard::instantiate("TV", "channelConfig"));
    ASSERT_TRUE(screen_) << "\"channelConfig\" of \"TV\" is not the channel configuration";
    nav_->push(screen_, false);
    // Read straight after the push, before this helper runs the loop again, so that a test can
    // show the rows arrive later and not with the push itself.
    rowsBeforeInstall_ = screen_->tableView()->numberOfSections();
    // An empty configuration never fills the index, so waiting for entries alone would run into
    // the timeout; the end of the spinner counts as well.
    ASSERT_TRUE(waitFor([&] { return !screen_->index().entries.empty() || installed(); }));
    settle();
  }
  bool installed() { return !spinning(*nav_->view()); }
  ui::TableView& table() { return *screen_->tableView(); }
  ui::TableViewCellPtr cell(int row, int section) {
    return table().cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
  }
  ui::TextField& numberBox(int row, int section) {
    // The row must exist and hold a text field under kNumberTag, because the result of the cast is
    // dereferenced at once.
    return *dynamic_cast<ui::TextField*>(cell(row, section)->viewWithTag(Config::kNumberTag));
  }
  int32_t storedNumber(int64_t configId, int32_t channel) {
    // Asks the database and not the screen's entries, which already change while the user types.
    return static_cast<int32_t>(store()->tvdb()->getInt(
        "SELECT num FROM tb_channel_num WHERE cfg_id=? AND channel_id=?", {Json(configId), Json(channel)}));
  }
  int32_t storedEnable(int64_t configId, int32_t channel) {
    return static_cast<int32_t>(store()->tvdb()->getInt(
        "SELECT enable FROM tb_channel_num WHERE cfg_id=? AND channel_id=?", {Json(configId), Json(channel)}));
  }
  void tapDone() {
    auto item = screen_->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    item->trigger();
    settle();
  }

  std::shared_ptr<Config> screen_;
  // No real section count is -1, so a test expecting 0 cannot pass unless openConfig() took the
  // reading.
  int rowsBeforeInstall_ = -1;
};

TEST_F(ChannelConfigTest, ListUnderItsIndexAfterTheWorkerInstalledIt) {
  // Stored out of order on purpose: channels 1 and 3 must come out sorted under "C", and 21 alone
  // under "L". Row 1 of section 0 is therefore channel 3, and row 0 of section 1 is channel 21.
  configure({{3, 3}, {1, 1}, {21, 21}});
  openConfig();
  EXPECT_EQ(rowsBeforeInstall_, 0);
  EXPECT_EQ(screen_->title(), "选择频道");
  EXPECT_EQ(table().sectionIndexTitles(), (std::vector<std::string>{"C", "L"}));
  ASSERT_EQ(table().numberOfSections(), 2);
  EXPECT_EQ(table().numberOfRowsInSection(0), 2);
  auto* name = dynamic_cast<ui::Label*>(cell(0, 0)->viewWithTag(Config::kNameTag));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), "CCTV-1 综合");
  EXPECT_EQ(numberBox(1, 0).text(), "3");
  EXPECT_EQ(numberBox(0, 1).text(), "21");
  saveSnapshot("channel-config.png");
}

TEST_F(ChannelConfigTest, NumberBoxesTakeUpToThreeDigits) {
  configure({{1, 123}, {3, 3}});
  openConfig();
  auto& full = numberBox(0, 0);
  ASSERT_TRUE(tap(full));
  // With "123" in the box a fourth digit is refused and the text stays whole, rather than being
  // shifted or cut.
  typeText(full, "4");
  EXPECT_EQ(full.text(), "123");
  auto& box = numberBox(1, 0);
  ASSERT_TRUE(tap(box));
  typeText(box, "a");
  EXPECT_EQ(box.text(), "3");
  // Typing appends: "3" becomes "35", and the entry behind the row follows on each edit, before
  // Done is pressed.
  typeText(box, "5");
  EXPECT_EQ(box.text(), "35");
  EXPECT_EQ(screen_->entryAt(ui::IndexPath::forRow(1, 0))->_num, 35);
  box.deleteBackward();
  // The first delete leaves "3", the second an empty box, which the entry holds as 0.
  box.deleteBackward();
  EXPECT_EQ(box.text(), "");
  EXPECT_EQ(screen_->entryAt(ui::IndexPath::forRow(1, 0))->_num, 0);
}

TEST_F(ChannelConfigTest, TestButtonKeysTheNumberAndStoresNothing) {
  const int64_t id = configure({{1, 1}});
  openConfig();
  auto& box = numberBox(0, 0);
  ASSERT_TRUE(tap(box));
  // One delete is enough to empty the box, since the stored number 1 has a single digit; then "15"
  // is typed.
  box.deleteBackward();
  typeText(box, "15");
  auto* test = dynamic_cast<ui::Button*>(cell(0, 0)->viewWithTag(Config::kTestTag));
  ASSERT_TRUE(test);
  ASSERT_TRUE(tap(*test));
  settle();
  // 15 goes out as two key presses, 1 and then 5, taken from the box and not from the stored
  // number, which is still 1 afterwards.
  EXPECT_EQ(keyedDigits(), (std::vector<int>{1, 5}));
  EXPECT_EQ(storedNumber(id, 1), 1);
}

// A box emptied or holding 0 names no channel: "测试" sends nothing and asks
// for a number; the stored number stays.
TEST_F(ChannelConfigTest, TheTestButtonWithoutANumberAsksForOne) {
  const int64_t id = configure({{1, 1}});
  for (const char* typed : {"", "0"}) {
    SCOPED_TRACE(std::string("typed \"") + typed + "\"");
    // Every pass opens a new screen, so the box shows the stored 1 again and the pass before
    // leaves no typed text behind.
    openConfig();
    auto& box = numberBox(0, 0);
    ASSERT_TRUE(tap(box));
    box.deleteBackward();
    typeText(box, typed);
    auto* test = dynamic_cast<ui::Button*>(cell(0, 0)->viewWithTag(Config::kTestTag));
    ASSERT_TRUE(test);
    ASSERT_TRUE(tap(*test));
    runUntilIdle();
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"请输入频道号"});
    EXPECT_EQ(keyedDigits(), std::vector<int>{});
    EXPECT_EQ(storedNumber(id, 1), 1);
    nav_->pop(false);
    settle();
  }
}

// Without an operator (nor numbers typed by hand) the page says that no
// channel numbers are stored, once the list is read; with numbers it lists them.
TEST_F(ChannelConfigTest, WithoutStoredNumbersThePageSaysSo) {
  struct Row {
    const char* name;
    bool configured;
    int sections;
  };
  // The empty case has to run first: numbers stored by configure() stay in the database for the
  // rest of the test.
  for (const Row& row : {Row{"nothing stored", false, 0}, Row{"an operator's numbers", true, 1}}) {
    SCOPED_TRACE(row.name);
    if (row.configured) configure({{1, 1}});
    openConfig();
    EXPECT_FALSE(spinning(*nav_->view()));
    EXPECT_EQ(table().numberOfSections(), row.sections);
    auto said = screen_->emptyLabel();
    ASSERT_TRUE(said);
    // The label exists in both cases and only its visibility changes, so it must be hidden exactly
    // when numbers are listed.
    EXPECT_EQ(said->isHidden(), row.configured);
    EXPECT_EQ(said->text(), "还没有保存任何频道号");
    if (!row.configured) saveSnapshot("channel-config-empty.png");
    nav_->pop(false);
    settle();
  }
}

TEST_F(ChannelConfigTest, BackStoresNothingDoneStoresNumbersAndMarks) {
  const int64_t id = configure({{1, 1}, {3, 3}});
  struct Row {
    const char* name;
    bool done;
    int32_t number;
    int32_t enable;
  };
  // Back comes first because it must find the stored values untouched: number 1 and mark 0. Done
  // then overwrites them with 42 and 1, so the reverse order would break the expectations for
  // back.
  for (const auto& row : std::vector<Row>{{"back", false, 1, 0}, {"done", true, 42, 1}}) {
    SCOPED_TRACE(row.name);
    openConfig();
    auto& box = numberBox(0, 0);
    ASSERT_TRUE(tap(box));
    box.deleteBackward();
    typeText(box, "42");
    box.resignFirstResponder();
    table().tapRow(ui::IndexPath::forRow(0, 0));
    settle();
    // A second row tapped twice keeps its mark.
    table().tapRow(ui::IndexPath::forRow(1, 0));
    table().tapRow(ui::IndexPath::forRow(1, 0));
    settle();
    if (row.done) {
      tapDone();
    } else {
      nav_->pop(false);
      settle();
    }
    // Both ways out end on the grid below the screen. Back is popped by the test, while Done has
    // to leave by itself.
    EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "placeholder:grid"}));
    EXPECT_EQ(storedNumber(id, 1), row.number);
    EXPECT_EQ(storedEnable(id, 1), row.enable);
    // Channel 3 was tapped twice, so its mark went on and off again and 0 is right even after
    // Done.
    EXPECT_EQ(storedEnable(id, 3), 0);
  }
  // The next switch reads the new number.
  EXPECT_EQ(store()->switchChannelByChannelID(1), 42);
  // The 42 saved by Done is keyed as 4 and then 2. This is the first read of the emitter in this
  // test, so a key sent by the edits before would show up here too.
  EXPECT_EQ(keyedDigits(), (std::vector<int>{4, 2}));
}

TEST_F(ChannelConfigTest, WithoutAConfigurationTheEntriesUnderZeroAreListed) {
  configure({{2, 8}}, false);
  openConfig();
  EXPECT_FALSE(screen_->config());
  ASSERT_EQ(table().numberOfSections(), 1);
  EXPECT_EQ(numberBox(0, 0).text(), "8");
  auto& box = numberBox(0, 0);
  ASSERT_TRUE(tap(box));
  // The digit is added behind the stored 8, which gives the 81 expected after Done.
  typeText(box, "1");
  tapDone();
  EXPECT_EQ(storedNumber(0, 2), 81);
  // Done writes back under id 0 and must not create a configuration for the remote as a side
  // effect.
  EXPECT_FALSE(store()->getUserProviderConfigByRemoteId(remote_->_id));
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "placeholder:grid"}));
}

}  // namespace
