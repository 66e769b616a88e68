// SPDX-License-Identifier: GPL-3.0-or-later
// The page dots: their row, the current page kept in range, and touches
// that move a page only while enabled.
#include <gtest/gtest.h>

#include <memory>

#include "ui/kit/PageControl.h"
#include "ui/kit/testing/AppHarness.h"

namespace page_control_test {
namespace {

class PageControlTest : public ui::test::AppHarness {};

TEST_F(PageControlTest, DotsPagesAndTouches) {
  auto dots = ui::make<ui::PageControl>(ui::Rect(0, 100, 300, 30));
  window().addSubview(dots);
  dots->setNumberOfPages(5);
  dots->setCurrentPage(9);
  EXPECT_EQ(dots->currentPage(), 4);
  dots->setCurrentPage(-2);
  EXPECT_EQ(dots->currentPage(), 0);
  // Five dots centred, 16 points apart.
  EXPECT_DOUBLE_EQ(dots->dotFrame(2).midX(), 150);
  EXPECT_DOUBLE_EQ(dots->dotFrame(0).midX(), 150 - 32);
  EXPECT_DOUBLE_EQ(dots->dotFrame(2).midY(), 15);

  int changes = 0;
  dots->addTarget(ui::control_event::ValueChanged, [&changes](ui::Control&) { ++changes; });
  tapAt(ui::Point{250, 115});
  EXPECT_EQ(dots->currentPage(), 1);
  tapAt(ui::Point{20, 115});
  tapAt(ui::Point{20, 115});  // already the first page: no change
  EXPECT_EQ(dots->currentPage(), 0);
  EXPECT_EQ(changes, 2);
  dots->setEnabled(false);
  tapAt(ui::Point{250, 115});
  EXPECT_EQ(dots->currentPage(), 0);
  EXPECT_EQ(changes, 2);
  dots->setNumberOfPages(0);
  EXPECT_EQ(dots->currentPage(), 0);
}

}  // namespace
}  // namespace page_control_test
