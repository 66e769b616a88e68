// SPDX-License-Identifier: GPL-3.0-or-later
// The progress image view: clamped progress, the grey part of the picture,
// a new picture taking over, and no picture at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/CHYPorgressImageView.h"
#include "ui/widgets/Grayscale.h"

namespace {

using ui::Color;
using ui::Rect;
using ui::Size;

ui::Image solid(double w, double h, const Color& color) {
  return ui::Image::render(Size{w, h}, 1, true, [&](ui::Painter& p) { p.fillRect(Rect(0, 0, w, h), color); });
}

// Compares the channels exactly and ignores alpha, so a fully transparent black pixel counts as
// grey too.
bool grey(const Color& c) { return c.red == c.green && c.green == c.blue; }

class ProgressImageTest : public ui::test::AppHarness {};

TEST_F(ProgressImageTest, ProgressIsClamped) {
  struct Row {
    float in;
    float stored;
  };
  // NaN has a row of its own because it compares false with both limits; it must be stored as 0.
  const std::vector<Row> rows{{1.7f, 1}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.4f, 0.4f}};
  ui::CHYPorgressImageView view(solid(10, 10, Color::redColor()));
  for (const auto& row : rows) {
    view.setProgress(row.in);
    EXPECT_FLOAT_EQ(view.progress(), row.stored) << row.in;
  }
  view.setProgress(1.7f);
  EXPECT_EQ(view.image().pixel(5, 5), Color::redColor());  // full colour
}

TEST_F(ProgressImageTest, GreyRegionOfThePicture) {
  const ui::Image red = solid(100, 10, Color::redColor());
  // The share 0.25 of 100 columns keeps 0 to 24 in colour and turns 25 to 99 grey, so the checks
  // sit on both sides of that edge.
  const ui::Image across = Grayscale::partialImageWithPercentage(red, 0.25f, false, true);
  ASSERT_EQ(across.pixelWidth(), 100);
  EXPECT_EQ(across.pixel(24, 5), Color::redColor());
  EXPECT_TRUE(grey(across.pixel(25, 5)));
  EXPECT_TRUE(grey(across.pixel(99, 5)));
  // Pure red must come out at level 28 and pure blue at 76, so blue weighs more than red, the
  // reverse of the usual luma weights.
  EXPECT_NEAR(across.pixel(25, 5).red * 255, 28, 0.5);
  const ui::Image blue = Grayscale::partialImageWithPercentage(solid(4, 4, Color::blueColor()), 0, false, true);
  EXPECT_NEAR(blue.pixel(0, 0).red * 255, 76, 0.5);

  // With the first flag true the colour rises from the bottom: at 0.5, rows 5 to 9 stay red and
  // rows 0 to 4 are grey.
  const ui::Image upward = Grayscale::partialImageWithPercentage(solid(10, 10, Color::redColor()), 0.5f, true, true);
  EXPECT_TRUE(grey(upward.pixel(5, 4)));
  EXPECT_EQ(upward.pixel(5, 5), Color::redColor());
  // With the last flag false the rest becomes transparent instead of grey.
  const ui::Image cut = Grayscale::partialImageWithPercentage(red, 0.25f, false, false);
  EXPECT_EQ(cut.pixel(50, 5).alpha, 0);
  EXPECT_EQ(cut.pixel(10, 5), Color::redColor());
  EXPECT_TRUE(Grayscale::partialImageWithPercentage(ui::Image(), 0.5f, true, true).isNull());
}

TEST_F(ProgressImageTest, NewPictureTakesOverAtTheCurrentProgress) {
  ui::CHYPorgressImageView view(Rect(0, 0, 10, 10));
  EXPECT_EQ(view.contentMode(), ui::ContentMode::ScaleAspectFit);
  view.setProgress(0.5f);  // no picture: nothing shown, nothing fails
  EXPECT_TRUE(view.image().isNull());
  view.setVerticalProgress(false);
  view.setImage(solid(10, 10, Color::redColor()));
  view.setProgress(0.6f);
  // No setProgress follows, so setImage itself must apply the stored 0.6: columns 0 to 5 in
  // colour, grey from 6.
  view.setImage(solid(10, 10, Color::greenColor()));
  EXPECT_EQ(view.image().pixel(5, 5), Color::greenColor());
  EXPECT_TRUE(grey(view.image().pixel(6, 5)));
  view.setProgress(1);
  EXPECT_EQ(view.image().pixel(9, 5), Color::greenColor());  // worked from the new original
  EXPECT_EQ(view.originalImage().pixel(9, 5), Color::greenColor());
}

}  // namespace
