// SPDX-License-Identifier: GPL-3.0-or-later
// The grid menu: grid geometry by style, one callback per menu, modal and
// non-modal outside taps, and closing at once.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSGridMenu.h"

namespace {

using ui::Rect;
using ui::Size;

// Drives the grid menu through the harness window, building each menu from copies of one small red
// picture. Tests show a menu with a callback, then read its frames or tap its cells and the area
// outside. Fade timing matters: a menu leaves its superview only once the fade has run, unless it
// is dismissed without animation.
ui::Image picture() {
  return ui::Image::render(Size{10, 10}, 1, true, [](ui::Painter& p) { p.fillRect(Rect(0, 0, 10, 10), ui::Color::redColor()); });
}

class JSGridMenuTest : public ui::test::AppHarness {
 protected:
  ui::JSGridMenuPtr menu(std::optional<std::string> title, int count, int style = 2) {
    auto m = std::make_shared<ui::JSGridMenu>(std::move(title), std::vector<ui::Image>(static_cast<size_t>(count), picture()));
    m->setStyle(style);
    m->setItemSize(Size{140, 140});
    return m;
  }
};

TEST_F(JSGridMenuTest, GeometryByStyle) {
  struct Row {
    const char* name;
    std::optional<std::string> title;
    int count, style;
    Size spacing;
    ui::EdgeInsets insets;
    Size grid;
    double header;
  };
  // Sizes are cells plus gaps plus insets, given as top, left, bottom, right. Two by two without
  // title: 2 * 140 + 10 + 2 + 4 = 296 wide and 2 * 140 + 6 + 1 + 3 = 290 high, even for one item.
  // A title adds 44 to the height; one row adds 0.46875 of its own width instead.
  const std::vector<Row> rows{
      {"two by two with title", "Please select the device", 4, 2, {0, 0}, {}, {280, 324}, 44},
      {"two by two without title", std::nullopt, 4, 2, {0, 0}, {}, {280, 280}, 0},
      {"two by two always has room for four", std::nullopt, 1, 2, {10, 6}, {1, 2, 3, 4}, {2 * 140 + 10 + 6, 2 * 140 + 6 + 4}, 0},
      {"one row", std::nullopt, 3, 0, {10, 0}, {1, 2, 3, 4}, {3 * 140 + 20 + 6, 140 + 4 + 0.46875 * 446}, 0},
      {"one column", "T", 3, 1, {0, 5}, {1, 2, 3, 4}, {140, 3 * 140 + 10 + 4 + 44}, 44},
  };
  const Rect window = this->window().bounds();
  for (const auto& row : rows) {
    auto m = menu(row.title, row.count, row.style);
    m->setSpacing(row.spacing);
    m->setInsets(row.insets);
    m->showWithSelectedMenuItemBlock([](int) {});
    const Rect grid = m->collectionView()->frame();
    EXPECT_DOUBLE_EQ(grid.width(), row.grid.width) << row.name;
    EXPECT_DOUBLE_EQ(grid.height(), row.grid.height) << row.name;
    EXPECT_DOUBLE_EQ(grid.x() + grid.width() / 2, window.width() / 2) << row.name;
    EXPECT_DOUBLE_EQ(grid.y() + grid.height() / 2, window.height() / 2) << row.name;
    EXPECT_EQ(m->panel()->frame(), grid) << row.name;
    EXPECT_DOUBLE_EQ(m->headerHeight(), row.header) << row.name;
    EXPECT_EQ(m->frame(), window) << row.name;
    // Removes this row's menu at once, so the next row is not shown over it.
    m->dismissAnimated(false);
  }
}

TEST_F(JSGridMenuTest, TwoQuickTapsCallBackOnce) {
  auto m = menu("Please select the device", 4);
  std::vector<int> chosen;
  m->showWithSelectedMenuItemBlock([&](int index) { chosen.push_back(index); });
  settle();
  m->collectionView()->tapItem(ui::IndexPath::forItem(2, 0));
  // This tap arrives while the menu is still closing from the first one and must be ignored,
  // leaving only index 2.
  m->collectionView()->tapItem(ui::IndexPath::forItem(1, 0));
  EXPECT_EQ(chosen, std::vector<int>{2});
  advance(ui::JSGridMenu::kFadeDuration + 0.01);
  EXPECT_EQ(m->superview(), nullptr);
}

TEST_F(JSGridMenuTest, OutsideTapByModality) {
  for (bool modal : {true, false}) {
    auto m = menu(std::nullopt, 4);
    m->setModal(modal);
    int calls = 0;
    m->showWithSelectedMenuItemBlock([&](int) { ++calls; });
    settle();
    tapAt(ui::Point{5, 5});
    if (modal) {
      advance(1);
      EXPECT_NE(m->superview(), nullptr);
      // The modal menu ignored the tap, so it has to be taken down here before the next pass.
      m->dismissAnimated(false);
    } else {
      // Looks 0.05 s before the fade ends, then 0.05 s after it.
      advance(ui::JSGridMenu::kFadeDuration - 0.05);
      EXPECT_NE(m->superview(), nullptr) << "still fading";
      advance(0.1);
      EXPECT_EQ(m->superview(), nullptr);
    }
    EXPECT_EQ(calls, 0) << modal;
  }
}

TEST_F(JSGridMenuTest, DismissWithoutAnimationRemovesAtOnce) {
  auto m = menu("T", 4);
  int calls = 0;
  m->showWithSelectedMenuItemBlock([&](int) { ++calls; });
  ASSERT_NE(m->superview(), nullptr);
  m->dismissAnimated(false);
  EXPECT_EQ(m->superview(), nullptr);
  EXPECT_EQ(calls, 0);
}

}  // namespace
