// SPDX-License-Identifier: GPL-3.0-or-later
// The smart-devices tab: which devices it lists for each data language, the
// buttons that cannot be used, the square grid, and where "Add" and "Demo"
// lead (with the demonstration's analytics; the audio accessory's "Add" by
// whether an emitter can send).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "app/screens/MVSmartViewController.h"
#include "app/screens/ShellScreens.h"
#include "fakes/ScriptedEmitter.h"
#include "platform/Analytics.h"
#include "platform/DeviceProfile.h"
#include "store/MVDataManager.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using Smart = MVSmartViewController;

// Each test opens the tab on a fresh navigation stack and then reads the collection view, the
// buttons or the stack of screens. The store is one shared object holding the data language and
// the emitter, so it is reset both before and after a test. The analytics recorder belongs to the
// fixture and gathers events over all the rows of a test.
class SmartTabTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    registerShellScreens();
    platform::setAnalytics(analytics_);
  }
  void TearDown() override {
    // The window lets go of the stack first, then the fixture drops its own references, and the
    // loop runs what is still queued while the store and the recorder are in place. Resetting the
    // store earlier would pull it from under that work.
    window().setRootViewController(nullptr);
    nav_.reset();
    smart_.reset();
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
  }

  // The tab made from its scene, alone on a new navigation stack, for a data language.
  void open(int lang) {
    // The language is set before the scene is instantiated, so the tab is built with it already in
    // place.
    MVDataManager::sharedManager()->setCurLang(lang);
    smart_ = std::dynamic_pointer_cast<Smart>(ui::Storyboard::instantiate("remote", "mv_smart"));
    // A failed assertion leaves only this helper; the calling test carries on with a null smart_.
    ASSERT_TRUE(smart_) << "\"mv_smart\" of \"remote\" is not the smart-devices tab";
    nav_ = ui::make<ui::NavigationController>(smart_);
    setRoot(nav_);
  }

  ui::CollectionView& collection() { return *smart_->collectionView(); }
  // Tags are a base plus the item's position: 2000 for "Add", 1000 for "Demo". So 2002 is "Add" of
  // the third device, the socket. The result is null when the tag is missing or its view is not a
  // button.
  ui::Button* button(int tag) { return dynamic_cast<ui::Button*>(collection().viewWithTag(tag)); }
  std::vector<std::string> cellTitles() {
    std::vector<std::string> titles;
    for (int i = 0; i < collection().numberOfItemsInSection(0); ++i) {
      auto cell = collection().cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0));
      auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(Smart::kTitleTag)) : nullptr;
      // A missing cell or label still takes its place in the list, so a comparison shows which
      // position went wrong.
      titles.push_back(label ? label->text() : "<no cell>");
    }
    return titles;
  }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<Smart> smart_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(SmartTabTest, DevicesByDataLanguage) {
  const std::vector<std::string> two = {"Audio plugins", "Morvek Pindle"};
  const std::vector<std::string> four = {"Audio plugins", "Morvek Pindle", "Morvek Socket", "Morvek Hub"};
  struct Row {
    int lang;
    std::vector<std::string> titles;
  };
  // Only 0 and 1 give four devices; -1 stands for a value below the range. The four-device rows
  // come last, so the list also has to grow from one opening to the next.
  const std::vector<Row> rows = {{2, two}, {3, two}, {4, two}, {5, two}, {6, two},
                                 {7, two}, {-1, two}, {0, four}, {1, four}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lang);
    open(row.lang);
    EXPECT_EQ(cellTitles(), row.titles);
    // Each cell shows its icon in the prototype's image view.
    for (size_t i = 0; i < row.titles.size(); ++i) {
      auto cell = collection().cellForItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(i), 0));
      ASSERT_TRUE(cell);
      auto* icon = dynamic_cast<ui::ImageView*>(cell->viewWithTag(Smart::kImageTag));
      ASSERT_TRUE(icon);
      // The icon's name is read only when the check fails, to say which picture is missing.
      EXPECT_FALSE(icon->image().isNull()) << smart_->iconList()[i];
    }
  }
}

TEST_F(SmartTabTest, PindleAndHubDemoCannotBeUsed) {
  open(0);
  struct Row {
    int tag;
    const char* title;
    bool enabled;
  };
  const std::vector<Row> rows = {{2000, "Add", true},  {1000, "Demo", true}, {2001, "Add", true},
                                 {1001, "Demo", false}, {2002, "Add", true}, {1002, "Demo", true},
                                 {2003, "Add", true},  {1003, "Demo", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tag);
    auto* b = button(row.tag);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->currentTitle(), row.title);
    EXPECT_EQ(b->isEnabled(), row.enabled);
    // Compares two truth values: the title is light gray exactly when the button is disabled. The
    // border is light gray in both states.
    EXPECT_EQ(b->currentTitleColor() == ui::Color::lightGrayColor(), !row.enabled);
    EXPECT_EQ(b->borderColor(), ui::Color::lightGrayColor());
  }
  // Touching the disabled ones leads nowhere and records nothing.
  for (int tag : {1001, 1003}) {
    ui::Button* b = button(tag);
    // Aims at a point rather than at the button object, as a finger would.
    tapAt(b->convertPoint(b->bounds().center(), nullptr));
    settle();
  }
  EXPECT_EQ(stack(), std::vector<std::string>{"mv_smart"});
  EXPECT_TRUE(analytics_->events().empty());
}

TEST_F(SmartTabTest, SquaresTwoPerLine) {
  struct Row {
    const char* name;
    platform::DeviceProfile profile;
    double side;
  };
  // Two squares and a gap of 1 fill the line: 2 x 159.5 + 1 = 320 and 2 x 187 + 1 = 375.
  const std::vector<Row> rows = {{"small phone", platform::DeviceProfile::smallPhone(), 159.5},
                                 {"phone", platform::DeviceProfile::phone(), 187}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The profile comes before the opening, so the grid is laid out at that width.
    useProfile(row.profile);
    open(0);
    // In item order, left to right and then down; on the small phone the fourth square starts at
    // (160.5, 160.5).
    const std::vector<ui::Rect> expected = {
        ui::Rect(0, 0, row.side, row.side), ui::Rect(row.side + 1, 0, row.side, row.side),
        ui::Rect(0, row.side + 1, row.side, row.side), ui::Rect(row.side + 1, row.side + 1, row.side, row.side)};
    for (size_t i = 0; i < expected.size(); ++i) {
      const ui::Rect frame = collection().frameForItem(ui::IndexPath::forItem(static_cast<int>(i), 0));
      EXPECT_DOUBLE_EQ(frame.x(), expected[i].x()) << i;
      EXPECT_DOUBLE_EQ(frame.y(), expected[i].y()) << i;
      EXPECT_DOUBLE_EQ(frame.width(), expected[i].width()) << i;
      EXPECT_DOUBLE_EQ(frame.height(), expected[i].height()) << i;
    }
  }
}

TEST_F(SmartTabTest, AddOpensTheDeviceFlow) {
  struct Row {
    int tag;
    const char* pushed;
    bool emitterUsable = false;
  };
  // Rows without a third value have an emitter that is not connected. Only tag 2000 changes its
  // target with a connected one; 2001 leads to the same screen either way.
  const std::vector<Row> rows = {{2000, "AddAudioViewController"},
                                 {2001, "StandardRemoteViewController"},
                                 {2002, "SocketConfigViewController"},
                                 {2003, "AddMvManagerViewController"},
                                 // With an emitter that can send, adding a remote starts at once.
                                 {2000, "add_remote", true},
                                 {2001, "StandardRemoteViewController", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pushed);
    auto emitter = std::make_shared<fakes::ScriptedEmitter>();
    emitter->setConnected(row.emitterUsable);
    MVDataManager::sharedManager()->irSender()->setDevice(emitter);
    open(0);
    ui::Button* b = button(row.tag);
    ASSERT_TRUE(b);
    // It acts as the finger goes down.
    touchDown(*b);
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"mv_smart", row.pushed}));
    touchUp();
    settle();
    // Lifting the finger must not push a second screen.
    EXPECT_EQ(stack().size(), 2u);
  }
  EXPECT_TRUE(analytics_->events().empty());
}

TEST_F(SmartTabTest, AddOfAnotherTagDoesNothing) {
  open(0);
  // 2004 is one past the last "Add" tag of four devices. No such button is in the grid, so the
  // handler is called directly with a loose one.
  for (int tag : {2004, 103, 0}) {
    ui::Button other;
    other.setTag(tag);
    smart_->addHandler(other);
    settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"mv_smart"}) << tag;
  }
}

TEST_F(SmartTabTest, DemoOpensTheDemonstrationAndRecordsIt) {
  struct Row {
    int tag;
    int type;
    platform::AnalyticsEvent event;
  };
  const std::vector<Row> rows = {
      {1000, 0, {"体验点击", "Morvek智能Tab：音频体验", "demo_click_morveksmart_tab_audio"}},
      {1002, 2, {"体验点击", "Morvek智能Tab：插座体验", "demo_click_morveksmart_tab_socket"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tag);
    open(1);
    // The recorder keeps the events of earlier rows, so the second row starts from 1 and must end
    // at 2.
    const size_t before = analytics_->events().size();
    ASSERT_TRUE(tap(*button(row.tag)));
    settle();
    auto page = std::dynamic_pointer_cast<ADViewController>(nav_->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(nav_->viewControllers().size(), 2u);
    // The type equals the tag less 1000: 0 for audio, 2 for the socket.
    EXPECT_EQ(page->type(), row.type);
    const auto events = analytics_->events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back(), row.event);
  }
}

}  // namespace
