// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner overlay: its hint under the window, the scan line's run and
// wrap, one line, clock and hint however often it is laid out, a clock that
// stops out of a window, and the dimmed picture with its clear window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/ZbarOverlayView.h"

namespace zbar_overlay_test {
namespace {

class ZbarOverlayViewTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    host_ = ui::make<ui::View>(ui::Rect(0, 0, kW, kH));
    host_->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    window().addSubview(host_);
    overlay_ = ui::make<ZbarOverlayView>(ui::Rect(0, 0, kW, kH));
    // The dispatcher's window.
    overlay_->setTransparentArea(ui::Rect(0.25 * kW, 0.35 * kH, 0.5 * kW, kH / 3));
    host_->addSubview(overlay_);
    overlay_->layoutIfNeeded();
  }
  void TearDown() override {
    overlay_.reset();
    host_.reset();
  }
  double lineTop() const { return overlay_->imgLine()->frame().y(); }
  template <class T>
  int count() const {
    int n = 0;
    for (const auto& v : overlay_->subviews()) n += std::dynamic_pointer_cast<T>(v) ? 1 : 0;
    return n;
  }

  static constexpr double kW = 375;
  static constexpr double kH = 667;
  std::shared_ptr<ui::View> host_;
  std::shared_ptr<ZbarOverlayView> overlay_;
};

TEST_F(ZbarOverlayViewTest, TheFirstLayoutPlacesTheLineAndTheHintOnce) {
  const ui::Rect area = overlay_->transparentArea();
  EXPECT_EQ(overlay_->rectY(), area.y());
  ASSERT_TRUE(overlay_->imgLine());
  EXPECT_EQ(overlay_->imgLine()->frame(), ui::Rect(kW / 2 - area.width() / 2, area.y() + 1, area.width(), 2));
  EXPECT_EQ(overlay_->lineH(), area.y() + 1);
  auto hint = overlay_->labDesc();
  ASSERT_TRUE(hint);
  EXPECT_DOUBLE_EQ(hint->center().y, area.maxY() + 20);
  EXPECT_EQ(hint->frame().width(), kW);
  EXPECT_EQ(hint->text(), "Place the QR code or barcode inside the frame to scan it");
  const auto timer = overlay_->timer();
  ASSERT_TRUE(timer);
  EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.02);
  for (int i = 0; i < 3; ++i) {
    overlay_->setFrame(ui::Rect(0, 0, kW, kH - i));
    overlay_->setNeedsLayout();
    overlay_->layoutIfNeeded();
  }
  EXPECT_EQ(count<ui::ImageView>(), 1);
  EXPECT_EQ(count<ui::Label>(), 1);
  EXPECT_EQ(overlay_->timer(), timer);
}

TEST_F(ZbarOverlayViewTest, TheLineRunsDownThroughTheWindowAndStartsAgainNearItsTop) {
  const ui::Rect area = overlay_->transparentArea();
  std::vector<double> tops{lineTop()};
  for (int i = 0; i < 260; ++i) {
    advance(ZbarOverlayView::kTickSeconds);
    tops.push_back(lineTop());
  }
  // Down by one point a tick...
  EXPECT_DOUBLE_EQ(tops[10] - tops[5], 5);
  size_t wrap = 0;
  for (size_t i = 1; i < tops.size() && !wrap; ++i) {
    if (tops[i] < tops[i - 1]) wrap = i;
  }
  ASSERT_NE(wrap, 0u) << "the line never started again";
  // ... until its top has passed 4 points above the window's bottom.
  EXPECT_GT(tops[wrap - 1], area.y() + area.height() - 4);
  EXPECT_LE(tops[wrap - 1], area.y() + area.height() - 2);
  EXPECT_DOUBLE_EQ(tops[wrap], area.y() + 5);
}

TEST_F(ZbarOverlayViewTest, TheClockStopsOutOfAWindowAndRunsAgainInOne) {
  advance(0.2);
  overlay_->removeFromSuperview();
  // The move under way ends; no other starts.
  advance(0.1);
  const double before = lineTop();
  const double lineH = overlay_->lineH();
  advance(2);
  EXPECT_EQ(lineTop(), before);
  EXPECT_EQ(overlay_->lineH(), lineH);
  host_->addSubview(overlay_);
  advance(0.2);
  EXPECT_GT(lineTop(), before);
  EXPECT_EQ(count<ui::ImageView>(), 1);

  overlay_->stopAnimation();
  EXPECT_FALSE(overlay_->timer());
  const double stopped = lineTop();
  advance(1);
  EXPECT_EQ(lineTop(), stopped);

  // The clock does not keep a dropped overlay.
  auto other = ui::make<ZbarOverlayView>(ui::Rect(0, 0, kW, kH));
  host_->addSubview(other);
  other->layoutIfNeeded();
  const auto timer = other->timer();
  std::weak_ptr<ZbarOverlayView> weak = other;
  other->removeFromSuperview();
  other.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(timer->isValid());
}

TEST_F(ZbarOverlayViewTest, TheWindowIsClearAndTheRestDimmed) {
  settle();
  const ui::Image shot = window().snapshot();
  ASSERT_FALSE(shot.isNull());
  const double scale = shot.scale();
  auto at = [&](double x, double y) {
    return shot.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  const ui::Rect area = overlay_->transparentArea();
  const ui::Color inside = at(area.midX(), area.midY());
  EXPECT_NEAR(inside.red, 1, 0.01);
  EXPECT_NEAR(inside.green, 0, 0.01);
  // (40, 40, 40) at half over the red beneath.
  const ui::Color outside = at(10, 10);
  EXPECT_NEAR(outside.red, 0.5 + 0.5 * 40 / 255, 0.02);
  EXPECT_NEAR(outside.green, 0.5 * 40 / 255, 0.02);
  EXPECT_NEAR(outside.blue, 0.5 * 40 / 255, 0.02);
  // A corner mark is green.
  const ui::Color corner = at(area.x() + 8, area.y() + 1);
  EXPECT_NEAR(corner.green, 239.0 / 255, 0.1);
  EXPECT_LT(corner.red, 0.5);
}

}  // namespace
}  // namespace zbar_overlay_test
