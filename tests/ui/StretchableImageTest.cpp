// SPDX-License-Identifier: GPL-3.0-or-later
// A stretchable picture (a chat bubble's) drawn larger than it is grows by
// its one column and row after the caps only: its corners and edges are
// drawn pixel for pixel as the picture has them, however tall the room,
// and a room narrower than its edges shrinks them alike, leaving no gap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class StretchableImageTest : public ui::test::AppHarness {};

// Alike as drawn: the channels weighed by their opacity (a nearly clear
// pixel's colour reads back loosely).
bool near(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.red * a.alpha - b.red * b.alpha) < 0.02 && std::abs(a.green * a.alpha - b.green * b.alpha) < 0.02 &&
         std::abs(a.blue * a.alpha - b.blue * b.alpha) < 0.02 && std::abs(a.alpha - b.alpha) < 0.02;
}

TEST_F(StretchableImageTest, CornersKeepTheirPixelsAtAnySize) {
  for (const char* name : {"chat_sender_bg", "chat_receiver_bg"}) {
    const ui::Image picture = ui::Image::named(name);
    ASSERT_FALSE(picture.isNull()) << name;
    const double s = picture.scale();
    const ui::Size size = picture.size();
    const ui::Image bubble = picture.stretchable(33, 33);
    for (const ui::Size room : {ui::Size{205, 1001}, ui::Size{120, 46}, ui::Size{70, 46}}) {
      SCOPED_TRACE(std::string(name) + " in " + std::to_string(room.width) + " × " + std::to_string(room.height));
      const ui::Image drawn =
          ui::Image::render(room, s, false, [&](ui::Painter& p) { p.drawImage(bubble, {0, 0, room.width, room.height}); });
      // The four corners: above and left of the caps, and right of and below
      // the stretched column and row.
      const int capX = static_cast<int>(33 * s), capY = static_cast<int>(33 * s);
      const int dx = static_cast<int>((room.width - size.width) * s), dy = static_cast<int>((room.height - size.height) * s);
      int differing = 0;
      for (int y = 0; y < picture.pixelHeight(); ++y)
        for (int x = 0; x < picture.pixelWidth(); ++x) {
          if (x >= capX && x < capX + static_cast<int>(s)) continue;  // the stretched column
          if (y >= capY && y < capY + static_cast<int>(s)) continue;  // the stretched row
          const int toX = x < capX ? x : x + dx, toY = y < capY ? y : y + dy;
          if (!near(drawn.pixel(toX, toY), picture.pixel(x, y))) ++differing;
        }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_F(StretchableImageTest, ARoomNarrowerThanTheEdgesShrinksThemWithoutAGap) {
  const ui::Image picture = ui::Image::named("chat_sender_bg");
  ASSERT_FALSE(picture.isNull());
  const double s = picture.scale();
  const ui::Image bubble = picture.stretchable(33, 33);
  const ui::Size room{45, 200};
  const ui::Image drawn =
      ui::Image::render(room, s, false, [&](ui::Painter& p) { p.drawImage(bubble, {0, 0, room.width, room.height}); });
  // Across the middle of the bubble, every column is drawn (the picture's
  // middle is filled).
  const int y = static_cast<int>(100 * s);
  for (int x = static_cast<int>(10 * s); x < static_cast<int>(35 * s); ++x)
    EXPECT_GT(drawn.pixel(x, y).alpha, 0.9) << x;
}

}  // namespace
