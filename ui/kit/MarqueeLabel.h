// SPDX-License-Identifier: GPL-3.0-or-later
// A label whose text scrolls sideways when it is wider than the label, at a
// fixed rate in points per second; text that fits stands still, centred.
// Set to more than one line, it is drawn as a plain label and never scrolls.
#pragma once

#include <memory>

#include "platform/Types.h"
#include "ui/kit/Label.h"

namespace ui {

class Timer;

class MarqueeLabel : public Label {
 public:
  // Marquee types: 0 left and right again, 1 right and left again, 2 round
  // to the left without end, 3 round to the right without end.
  static constexpr int kTypeLeftRight = 0;
  static constexpr int kTypeRightLeft = 1;
  static constexpr int kTypeContinuous = 2;
  static constexpr int kTypeContinuousReverse = 3;
  // Ticks per second of the scrolling timer.
  static constexpr double kTicksPerSecond = 30;
  // Gap between the end of the text and its next round (continuous types).
  static constexpr double kContinuousGap = 30;
  // The text rests this long at each end (and before each round).
  static constexpr double kPauseSeconds = 1;

  MarqueeLabel();
  ~MarqueeLabel() override;

  void setMarqueeType(int type);
  int marqueeType() const;
  void setRate(double pointsPerSecond);
  double rate() const;
  bool isScrolling() const;      // text wider than the label
  double scrollOffset() const;   // current offset of the text

  // Restarts the scrolling from the start for the new text.
  void setText(const std::string& text);
  // The width of the text on one line in the label's font.
  double textWidth() const;
  // The text as drawn now: a back-and-forth text too wide for the label
  // shows its start cut with "…" while it rests there; else the whole text.
  std::string drawnText() const;

  void setFrame(const Rect& frame) override;
  void draw(Painter& painter, const Rect& rect) override;
  void didMoveToWindow() override;

 private:
  void restart();
  void tick();
  // The offset `elapsed` seconds after the scrolling started.
  double offsetAt(double elapsed) const;
  double distance() const;

  int type_ = kTypeLeftRight;
  double rate_ = 30;
  double offset_ = 0;
  std::shared_ptr<Timer> timer_;
  Date start_{};
  std::string lastText_;
  Font lastFont_;
  double lastWidth_ = -1;
};

using MarqueeLabelPtr = std::shared_ptr<MarqueeLabel>;

}  // namespace ui
