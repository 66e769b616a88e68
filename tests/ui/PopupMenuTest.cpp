// SPDX-License-Identifier: GPL-3.0-or-later
// The pop-up menu: items reported by key once, outside taps report nothing.
#include <gtest/gtest.h>

#include "ui/kit/PopupMenu.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;

// Checks a pop-up menu of three items from its showing to its closing. The fixture puts a host
// view 64 points down the window, and show() opens a menu over it whose handler adds each choice
// to `reported` as key@index, which the tests read back. show(), a choice and an outside tap are
// each followed by runUntilIdle(), so the checks see the menu after its pending work has run.
class PopupMenuTest : public ui::test::AppHarness {
 protected:
  PopupMenuTest() {
    host = make<ui::View>(Rect(0, 64, 375, 500));
    window().addSubview(host);
  }
  // Shows a menu of three items pointing at the host's top-right corner.
  std::shared_ptr<ui::PopupMenu> show() {
    auto menu = ui::PopupMenu::create({{"Re-layout", "relayout"}, {"Delete", "delete"}, {"Share", "share"}},
                                      [this](ui::PopupMenu&, const ui::PopupMenuItem& item, int index) {
                                        reported.push_back(item.key + "@" + std::to_string(index));
                                      });
    menu->showFromRect(Rect(325, 0, 40, 20), host.get());
    runUntilIdle();
    return menu;
  }
  ui::ViewPtr host;
  std::vector<std::string> reported;
};

TEST_F(PopupMenuTest, ChosenItemIsReportedOnceByItsKeyAndTheMenuCloses) {
  struct Case {
    std::string title;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{{"Re-layout", "relayout@0"}, {"Share", "share@2"}}) {
    SCOPED_TRACE(c.title);
    // Both cases run in one fixture, so the first one's report must go before the second is
    // compared.
    reported.clear();
    auto menu = show();
    ASSERT_EQ(frontPopupMenu(), menu);
    EXPECT_TRUE(choosePopupMenuItem(c.title));
    runUntilIdle();
    EXPECT_EQ(reported, std::vector<std::string>{c.expected});
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(frontPopupMenu(), nullptr);
    // A second press on the closed menu reports nothing more.
    menu->selectItem(0);
    EXPECT_EQ(reported.size(), 1u);
  }
}

TEST_F(PopupMenuTest, TapOutsideClosesWithoutReport) {
  auto menu = show();
  // The host ends at 64 + 500 = 564, so this point lies below it.
  tapAt({40, 600});
  runUntilIdle();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(reported.empty());
}

TEST_F(PopupMenuTest, PointsAtTheHostRectangleInWindowCoordinatesAndStaysInTheWindow) {
  auto menu = show();
  // The host's origin (0, 64) is added to (325, 0); the size stays as given.
  EXPECT_EQ(menu->targetRect(), Rect(325, 64, 40, 20));
  const Rect card = menu->card()->frame();
  EXPECT_GE(card.minY(), menu->targetRect().maxY());
  EXPECT_LE(card.maxX(), window().bounds().maxX());
  EXPECT_EQ(card.height(), 3 * 44);
}

TEST_F(PopupMenuTest, MenuWithoutItemsShowsNothing) {
  auto menu = ui::PopupMenu::create({}, [this](ui::PopupMenu&, const ui::PopupMenuItem&, int) { reported.push_back("?"); });
  menu->showFromRect(Rect(0, 0, 10, 10), host.get());
  // Checked with no runUntilIdle() in between: the menu must not be visible even straight after
  // the call.
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(frontPopupMenu(), nullptr);
}

}  // namespace
