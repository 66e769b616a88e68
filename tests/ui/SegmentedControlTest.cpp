// SPDX-License-Identifier: GPL-3.0-or-later
// The segmented control (selection by taps and by code, its indicator and
// dividers as drawn) and the scrolling marquee label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/MarqueeLabel.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::Color;
using ui::Point;
using ui::Rect;

// Puts a segmented control or a marquee label on the test window and checks it through its state,
// its geometry and the pixels it draws. The segmented tests tap at window points or set the index
// from code, and the control's change block writes into changes, which separates user selections
// from code ones. The marquee tests move the harness clock forward with advance and compare the
// scroll offset and drawn text with values worked out from the rate and the text's overflow.
class SegmentedControlTest : public ui::test::AppHarness {
 protected:
  std::shared_ptr<ui::SegmentedControl> addControl(std::vector<std::string> titles) {
    auto control = ui::make<ui::SegmentedControl>(std::move(titles));
    // Taps in the tests rely on this frame: it spans y 100 to 132, so y 116 is the middle, and
    // three titles give segments 100 points wide.
    control->setFrame(Rect(0, 100, 300, 32));
    control->setIndexChangeBlock([this](int i) { changes.push_back(i); });
    window().addSubview(control);
    runUntilIdle();
    return control;
  }

  // Colours match when red, green, blue and alpha all differ by less than 0.05, so small rounding
  // in the snapshot does not matter.
  static bool near(const Color& a, const Color& b) {
    return std::abs(a.red - b.red) < 0.05 && std::abs(a.green - b.green) < 0.05 && std::abs(a.blue - b.blue) < 0.05 &&
           std::abs(a.alpha - b.alpha) < 0.05;
  }

  // The colour drawn at a window point.
  Color drawnAt(Point p) {
    const ui::Image image = window().snapshot();
    // The snapshot may have more pixels than the window has points. If it is twice as wide, the
    // scale is 2 and point (150, 131) is read from pixel (300, 262).
    const double scale = static_cast<double>(image.pixelWidth()) / window().bounds().width();
    return image.pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
  }

  std::vector<int> changes;
};

TEST_F(SegmentedControlTest, TapsSelectAndCallBackButCodeDoesNot) {
  auto control = addControl({"One", "Two", "Three"});
  struct Step {
    std::string name;
    std::function<void()> act;
    int selected;
    std::vector<int> changes;
  };
  // The steps build on each other and the expected changes are cumulative. With 100-point
  // segments, x 150 falls in the second, 298 in the third and 5 in the first. Setting the index
  // moves the selection without a new entry, and so does a repeated tap; the disabled control
  // keeps index 0.
  const std::vector<Step> steps{
      {"tap on the second segment", [&] { tapAt({150, 116}); }, 1, {1}},
      {"tap on the selected segment again", [&] { tapAt({150, 116}); }, 1, {1}},
      {"tap near the right end", [&] { tapAt({298, 116}); }, 2, {1, 2}},
      {"selected by code", [&] { control->setSelectedSegmentIndex(0, true); }, 0, {1, 2}},
      {"selected by code, no animation", [&] { control->setSelectedSegmentIndex(1); }, 1, {1, 2}},
      {"tap on the first segment", [&] { tapAt({5, 116}); }, 0, {1, 2, 0}},
      {"disabled control", [&] { control->setEnabled(false); tapAt({150, 116}); }, 0, {1, 2, 0}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(control->selectedSegmentIndex(), step.selected);
    EXPECT_EQ(changes, step.changes);
  }
}

TEST_F(SegmentedControlTest, ATapThatLeavesTheControlSelectsNothing) {
  auto control = addControl({"One", "Two"});
  touchDown({200, 116});
  // The touch starts on the second segment but ends at y 350, well below the control's lower edge
  // at 132, so the first segment stays selected.
  touchUpAt({200, 350});
  EXPECT_EQ(control->selectedSegmentIndex(), 0);
  EXPECT_TRUE(changes.empty());
}

TEST_F(SegmentedControlTest, SegmentsShareTheWidthAndTheIndicatorFollowsStyleAndLocation) {
  auto control = addControl({"One", "Two", "Three"});
  EXPECT_EQ(control->segmentFrame(0), Rect(0, 0, 100, 32));
  EXPECT_EQ(control->segmentFrame(2), Rect(200, 0, 100, 32));
  // An index outside 0 to 2 gives an empty rectangle on either side of the range.
  EXPECT_EQ(control->segmentFrame(3), Rect());
  EXPECT_EQ(control->segmentFrame(-1), Rect());
  control->setSelectedSegmentIndex(1);
  control->setSelectionIndicatorHeight(2);
  struct Case {
    int style, location;
    Rect indicator;
  };
  // The text-width stripe is as wide as the title in the control's own font, centred on segment 1,
  // whose middle is at x 150.
  const double text = ui::textWidth("Two", control->titleFont());
  // With segment 1 selected and a 2-point indicator, the lower stripe starts at y 32 - 2 = 30 and
  // the upper one at 0. No location means an empty rectangle, while the box style fills the
  // segment and ignores the indicator height.
  const std::vector<Case> cases{
      {ui::SegmentedControl::kStyleFullWidthStripe, ui::SegmentedControl::kLocationDown, {100, 30, 100, 2}},
      {ui::SegmentedControl::kStyleFullWidthStripe, ui::SegmentedControl::kLocationUp, {100, 0, 100, 2}},
      {ui::SegmentedControl::kStyleTextWidthStripe, ui::SegmentedControl::kLocationDown, {150 - text / 2, 30, text, 2}},
      {ui::SegmentedControl::kStyleFullWidthStripe, ui::SegmentedControl::kLocationNone, {}},
      {ui::SegmentedControl::kStyleBox, ui::SegmentedControl::kLocationDown, {100, 0, 100, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " location " << c.location);
    control->setSelectionStyle(c.style);
    control->setSelectionIndicatorLocation(c.location);
    EXPECT_EQ(control->selectionIndicatorFrame(), c.indicator);
  }
}

TEST_F(SegmentedControlTest, DrawsTheStripeUnderTheSelectedSegmentAndTheDividers) {
  auto control = addControl({"", "", ""});  // no titles in the way of the pixels
  control->setBackgroundColor(Color::whiteColor());
  control->setSelectionIndicatorColor(Color::rgba(0, 0, 1, 1));
  control->setSelectionStyle(ui::SegmentedControl::kStyleFullWidthStripe);
  control->setSelectionIndicatorLocation(ui::SegmentedControl::kLocationDown);
  control->setSelectionIndicatorHeight(2);
  control->setVerticalDividerEnabled(true);
  control->setVerticalDividerColor(Color::redColor());
  control->setVerticalDividerWidth(2);
  control->setSelectedSegmentIndex(1);
  runUntilIdle();
  const Color blue = Color::rgba(0, 0, 1, 1);
  // Window y 131 is 31 inside the control, within the stripe's 30 to 32; y 110 is only 10 inside
  // and shows the background.
  EXPECT_TRUE(near(drawnAt({150, 131}), blue));                    // the stripe under segment 1
  EXPECT_TRUE(near(drawnAt({50, 131}), Color::whiteColor()));      // none under segment 0
  EXPECT_TRUE(near(drawnAt({150, 110}), Color::whiteColor()));     // above the stripe
  EXPECT_TRUE(near(drawnAt({100, 116}), Color::redColor()));       // a divider between the segments
  EXPECT_TRUE(near(drawnAt({200, 116}), Color::redColor()));
  // A tap has to move the stripe, not add a second one, so the segment it left is checked as well.
  tapAt({250, 116});
  runUntilIdle();
  EXPECT_TRUE(near(drawnAt({250, 131}), blue));
  EXPECT_TRUE(near(drawnAt({150, 131}), Color::whiteColor()));
}

// ------------------------------------------------------------ marquee

class MarqueeLabelTest : public ui::test::AppHarness {
 protected:
  std::shared_ptr<ui::MarqueeLabel> addLabel(const std::string& text, int type, double rate) {
    auto label = ui::make<ui::MarqueeLabel>();
    // The frame spans x 20 to 220 and y 100 to 130. The width of 200 is the number from which the
    // overflow and the cut text are worked out below.
    label->setFrame(Rect(20, 100, 200, 30));
    label->setFont(ui::Font::system(17));
    label->setMarqueeType(type);
    label->setRate(rate);
    label->setText(text);
    window().addSubview(label);
    runUntilIdle();
    return label;
  }
};

constexpr const char* kLong = "A title far too long to fit into the label at once, so it scrolls";

TEST_F(MarqueeLabelTest, TextThatFitsStandsStill) {
  auto label = addLabel("Short", ui::MarqueeLabel::kTypeRightLeft, 40);
  EXPECT_FALSE(label->isScrolling());
  for (int i = 0; i < 4; ++i) {
    advance(1.5);
    EXPECT_DOUBLE_EQ(label->scrollOffset(), 0);
  }
  EXPECT_EQ(loop().pendingCount(), 0u) << "no timer runs for a still label";
  // Drawn in the middle: as much white to the left of the text as to its right.
  label->setTextColor(Color::blackColor());
  window().setBackgroundColor(Color::whiteColor());
  runUntilIdle();
  const ui::Image image = window().snapshot();
  const double scale = static_cast<double>(image.pixelWidth()) / window().bounds().width();
  int first = -1, last = -1;
  // Columns are scanned from left to right, so first keeps the leftmost dark column and last ends
  // at the rightmost. Black text on white makes a red value below 0.5 count as text.
  for (int x = static_cast<int>(20 * scale); x < static_cast<int>(220 * scale); ++x)
    for (int y = static_cast<int>(100 * scale); y < static_cast<int>(130 * scale); ++y)
      if (image.pixel(x, y).red < 0.5) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0) << "the text is drawn";
  // Pixels are turned back into points before measuring. At scale 2, with dark columns 200 to 279,
  // the gaps are 100 - 20 = 80 and 220 - 140 = 80; the + 1 takes the right edge of the last
  // column.
  const double leftGap = first / scale - 20, rightGap = 220 - (last + 1) / scale;
  EXPECT_NEAR(leftGap, rightGap, 2.0);
}

TEST_F(MarqueeLabelTest, LongTextScrollsAtTheRateBetweenItsEnds) {
  struct Case {
    int type;
    double rate;
    // Seconds after the start, and the offset then (in overflow units -1:
    // the full overflow).
    std::vector<std::pair<double, double>> samples;
  };
  auto label = addLabel(kLong, 0, 40);
  const double overflow = label->textWidth() - 200;
  // The samples expect the text to have moved up to 80 points while still on its way, so a smaller
  // overflow would make them meaningless.
  ASSERT_GT(overflow, 100);
  const double travel = overflow / 40;
  // The label rests one second at each end. At 40 points a second it has moved (2.0 - 1) * 40 = 40
  // after two seconds, arrives at 1 + travel, leaves again at 2 + travel, and one second later is
  // 40 points back from the end.
  const std::vector<Case> cases{
      // Left-right: rests, moves left at 40 points a second, rests at the end, comes back.
      {ui::MarqueeLabel::kTypeLeftRight, 40, {{0.5, 0}, {2.0, 40}, {1 + travel + 0.5, overflow}, {2 + travel + 1, overflow - 40}, {2 + 2 * travel + 0.5, 0}}},
      // Right-left: starts showing the end of the text and moves right first.
      {ui::MarqueeLabel::kTypeRightLeft, 40, {{0.5, overflow}, {2.0, overflow - 40}, {1 + travel + 0.5, 0}, {2 + travel + 1, 40}}},
      // Twice the rate, twice the distance per second.
      {ui::MarqueeLabel::kTypeLeftRight, 80, {{2.0, 80}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " rate " << c.rate);
    // One label serves the cases in turn. Their times count from zero, so setting the type and
    // rate has to start the movement afresh.
    label->setMarqueeType(c.type);
    label->setRate(c.rate);
    EXPECT_TRUE(label->isScrolling());
    double now = 0;
    for (const auto& [at, offset] : c.samples) {
      // Sample times are measured from the start, so the clock moves by the difference to the
      // previous one; they must be listed in rising order.
      advance(at - now);
      now = at;
      EXPECT_NEAR(label->scrollOffset(), offset, 2.0) << "at " << at << " s";
    }
  }
}

TEST_F(MarqueeLabelTest, ALongTextRestingAtItsStartIsCutWithAnEllipsis) {
  // Cut with the same font and width as the label made by addLabel, otherwise the comparison would
  // not hold. The check after it makes sure that the text really gets shortened.
  const std::string cut = ui::truncateTail(kLong, ui::Font::system(17), 200);
  ASSERT_NE(cut, kLong);
  struct Case {
    const char* name;
    int type;
    double at;  // seconds after the start
    std::string drawn;
  };
  // The ellipsis belongs to the left-right type in its first second of rest. Once moving, or when
  // the end of the text is showing, or in the continuous type, the full string is drawn.
  const std::vector<Case> cases{
      {"left-right, resting at the start", ui::MarqueeLabel::kTypeLeftRight, 0.5, cut},
      {"left-right, moving", ui::MarqueeLabel::kTypeLeftRight, 2.0, kLong},
      {"right-left, resting at the end", ui::MarqueeLabel::kTypeRightLeft, 0.5, kLong},
      {"continuous", ui::MarqueeLabel::kTypeContinuous, 0.5, kLong},
  };
  auto label = addLabel(kLong, ui::MarqueeLabel::kTypeLeftRight, 40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    label->setMarqueeType(c.type);
    advance(c.at);
    EXPECT_EQ(label->drawnText(), c.drawn);
  }
  label->setText("Short");
  EXPECT_EQ(label->drawnText(), "Short");
}

TEST_F(MarqueeLabelTest, ShorterTextStopsTheScrollingAndLongerTextStartsIt) {
  auto label = addLabel(kLong, ui::MarqueeLabel::kTypeLeftRight, 40);
  advance(3);
  EXPECT_GT(label->scrollOffset(), 0);
  // The text is replaced in mid-scroll, so the offset has to return to zero at once and stay
  // there.
  label->setText("Fits");
  EXPECT_FALSE(label->isScrolling());
  EXPECT_DOUBLE_EQ(label->scrollOffset(), 0);
  advance(3);
  EXPECT_DOUBLE_EQ(label->scrollOffset(), 0);
  label->setText(kLong);
  advance(3);
  // The new long text starts over from its beginning: one second of rest, then two at 40 points a
  // second, makes 80.
  EXPECT_NEAR(label->scrollOffset(), 80, 2.0);
}

}  // namespace
