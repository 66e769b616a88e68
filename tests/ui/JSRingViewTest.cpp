// SPDX-License-Identifier: GPL-3.0-or-later
// The busy ring: settings before the first start, one rotation at a time,
// stop and resume, and rings too small to draw.
#include <gtest/gtest.h>

#include <memory>

#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSRingView.h"

namespace {

using ui::Rect;

// Exercises the ring's shape layer and its rotation. The first start() builds the layer from the
// colour and width set so far; later calls only show the ring and turn it again. stop() hides the
// ring and ends the rotation, but the same ring can be started again.
class JSRingViewTest : public ui::test::AppHarness {};

TEST_F(JSRingViewTest, SettingsBeforeTheFirstStartAreDrawn) {
  auto ring = std::make_shared<ui::JSRingView>(Rect(0, 0, 40, 40));
  EXPECT_EQ(ring->shapeLayer(), nullptr);
  ring->setLineColor(ui::Color::blueColor());
  ring->setLineWidth(2);
  ring->start();
  ASSERT_TRUE(ring->shapeLayer());
  EXPECT_EQ(ring->shapeLayer()->strokeColor(), ui::Color::blueColor());
  EXPECT_EQ(ring->shapeLayer()->lineWidth(), 2);
  EXPECT_FALSE(ring->shapeLayer()->maskImage().isNull());
  // The layer already exists, so these values do not reach it, even after another start().
  ring->setLineWidth(7);
  ring->setLineColor(ui::Color::redColor());
  ring->start();
  EXPECT_EQ(ring->shapeLayer()->lineWidth(), 2);
  EXPECT_EQ(ring->shapeLayer()->strokeColor(), ui::Color::blueColor());
}

TEST_F(JSRingViewTest, OneRotationStopAndResume) {
  auto ring = std::make_shared<ui::JSRingView>(Rect(0, 0, 40, 40));
  window().addSubview(ring);
  ring->start();
  ring->start();
  // The second start() must not add another animation beside the first.
  EXPECT_EQ(ring->shapeLayer()->animationKeys(), std::vector<std::string>{"rotate"});
  ring->stop();
  EXPECT_TRUE(ring->isHidden());
  EXPECT_FALSE(ring->isRotating());
  ring->start();
  EXPECT_FALSE(ring->isHidden());
  EXPECT_TRUE(ring->isRotating());
}

TEST_F(JSRingViewTest, PlainRingTurnsAtOnceAndSmallRingsDrawNothing) {
  struct Row {
    const char* name;
    std::shared_ptr<ui::JSRingView> ring;
    bool hasPath;
  };
  auto tooThin = std::make_shared<ui::JSRingView>(Rect(0, 0, 8, 8));  // radius 4 - 4 = 0
  tooThin->start();
  auto normal = std::make_shared<ui::JSRingView>(Rect(0, 0, 40, 40));
  normal->start();
  // The plain ring has no size and gets no start() call, yet it must already have a layer and be
  // turning. The normal ring's radius is 20 - 4 = 16, which leaves something to draw.
  const std::vector<Row> rows{
      {"plain", std::make_shared<ui::JSRingView>(), false},
      {"radius zero", tooThin, false},
      {"normal", normal, true},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(row.ring->shapeLayer()) << row.name;
    EXPECT_TRUE(row.ring->isRotating()) << row.name;
    EXPECT_EQ(!row.ring->shapeLayer()->path().isEmpty(), row.hasPath) << row.name;
    window().addSubview(row.ring);
    advance(0.5);
    (void)window().snapshot();  // draws without failing
  }
}

}  // namespace
