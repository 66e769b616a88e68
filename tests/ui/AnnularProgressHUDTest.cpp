// SPDX-License-Identifier: GPL-3.0-or-later
// The ring-shaped progress HUD: the share done drawn as an arc from the top,
// held still, above the detail line, and shown, found and hidden as every
// other HUD.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/AnnularProgressHUD.h"

namespace {

using ui::AnnularProgressHUD;

// Sets progress values on a HUD in the harness's window and reads the arc back from the ring's
// shape layer, then checks the layout and that the base class's lookup and hiding work on this
// kind of HUD. Each test adds its own host view, since a HUD is found and hidden through the view
// it was added to.
class AnnularProgressHUDTest : public ui::test::AppHarness {};

TEST_F(AnnularProgressHUDTest, ProgressIsAnArcFromTheTop) {
  auto host = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
  window().addSubview(host);
  auto hud = AnnularProgressHUD::showHUDAddedTo(host.get(), false);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::CustomView);
  // Angles start at three o'clock and grow clockwise as y points down, so three quarters of a turn
  // is the top.
  const double top = 3 * std::numbers::pi / 2;
  struct Row {
    double given;
    double kept;
  };
  // Values are kept within 0 to 1 and not-a-number counts as 0. One HUD takes all rows in turn, so
  // -0.5 after a full ring also shows that the old arc is removed.
  for (const auto& row : std::vector<Row>{{0.25, 0.25},
                                          {1, 1},
                                          {1.5, 1},
                                          {-0.5, 0},
                                          {std::numeric_limits<double>::quiet_NaN(), 0},
                                          {2.0 / 3, 2.0 / 3}}) {
    SCOPED_TRACE(row.given);
    hud->setProgress(row.given);
    EXPECT_DOUBLE_EQ(hud->progress(), row.kept);
    const auto& path = hud->progressRing()->shapeLayer()->path();
    if (row.kept == 0) {
      EXPECT_TRUE(path.isEmpty());
      continue;
    }
    ASSERT_EQ(path.elements().size(), 1u);
    EXPECT_DOUBLE_EQ(path.elements()[0].start, top);
    // For 0.25 the end is 3π/2 + π/2 = 2π, a quarter turn on from the top.
    EXPECT_DOUBLE_EQ(path.elements()[0].end, top + 2 * std::numbers::pi * row.kept);
  }
  // Both rings stand still and are seen whole (no turning mask).
  for (const auto& ring : {hud->progressRing(), hud->trackRing()}) {
    EXPECT_FALSE(ring->isRotating());
    EXPECT_TRUE(ring->shapeLayer()->maskImage().isNull());
    EXPECT_FALSE(ring->isHidden());
  }
  advance(1);
  (void)window().snapshot();
}

TEST_F(AnnularProgressHUDTest, ShowsAboveTheDetailAndHidesLikeEveryHUD) {
  auto host = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
  window().addSubview(host);
  auto hud = AnnularProgressHUD::showHUDAddedTo(host.get(), true);
  hud->setDetailsLabelText("Downloading 1th remote A");
  // Read after the text is set, because the label's place is compared with the ring's.
  const ui::Rect ring = hud->customView()->frame();
  EXPECT_EQ(ring.size, (ui::Size{AnnularProgressHUD::kRingSide, AnnularProgressHUD::kRingSide}));
  EXPECT_LT(ring.maxY(), hud->detailLabel()->frame().minY());
  EXPECT_TRUE(hud->panelRect().contains(ring));
  EXPECT_TRUE(hud->indicator()->isHidden());
  EXPECT_EQ(ui::ProgressHUD::HUDForView(host.get()), hud);
  EXPECT_TRUE(ui::ProgressHUD::hideAllHUDsForView(host.get(), true));
  // The hiding is animated, so the HUD is expected to be gone only once things have settled.
  settle();
  EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(host.get()).empty());
}

}  // namespace
