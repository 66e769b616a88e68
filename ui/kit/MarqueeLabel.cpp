// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/MarqueeLabel.h"

#include <chrono>
#include <cmath>

#include "platform/MainQueue.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Timer.h"

namespace ui {

MarqueeLabel::MarqueeLabel() { setClipsToBounds(true); }

MarqueeLabel::~MarqueeLabel() {
  if (timer_) timer_->invalidate();
}

void MarqueeLabel::setMarqueeType(int type) {
  type_ = type;
  restart();
}

int MarqueeLabel::marqueeType() const { return type_; }

void MarqueeLabel::setRate(double pointsPerSecond) {
  rate_ = std::max(0.0, pointsPerSecond);
  restart();
}

double MarqueeLabel::rate() const { return rate_; }

void MarqueeLabel::setText(const std::string& text) {
  // The same text again (a state told afresh) keeps its pass running: only
  // a new text starts again from its start.
  if (text == this->text()) return;
  Label::setText(text);
  restart();
}

double MarqueeLabel::textWidth() const { return ui::textWidth(text(), font()); }

std::string MarqueeLabel::drawnText() const {
  const bool backAndForth = type_ == kTypeLeftRight || type_ == kTypeRightLeft;
  if (!backAndForth || offset_ != 0 || !isScrolling()) return text();
  return truncateTail(text(), font(), bounds().width());
}

bool MarqueeLabel::isScrolling() const {
  return numberOfLines() == 1 && !text().empty() && textWidth() > bounds().width();
}

double MarqueeLabel::scrollOffset() const { return offset_; }

void MarqueeLabel::setFrame(const Rect& frame) {
  const bool resized = frame.size != this->frame().size;
  Label::setFrame(frame);
  if (resized) restart();
}

void MarqueeLabel::didMoveToWindow() { restart(); }

double MarqueeLabel::distance() const {
  const double overflow = textWidth() - bounds().width();
  if (overflow <= 0) return 0;
  if (type_ == kTypeContinuous || type_ == kTypeContinuousReverse) return textWidth() + kContinuousGap;
  return overflow;
}

// Offsets count how far the text has moved to the left of its resting place
// at the label's left edge: the back-and-forth types run between 0 and the
// overflow (type 1 starts at the overflow, showing the end of the text); the
// continuous types run round one text width plus the gap.
double MarqueeLabel::offsetAt(double elapsed) const {
  const double d = distance();
  if (d <= 0 || rate_ <= 0) return type_ == kTypeRightLeft ? std::max(0.0, d) : 0;
  const double travel = d / rate_;
  if (type_ == kTypeContinuous || type_ == kTypeContinuousReverse) {
    const double cycle = kPauseSeconds + travel;
    const double t = std::fmod(std::max(0.0, elapsed), cycle);
    const double moved = t <= kPauseSeconds ? 0 : (t - kPauseSeconds) * rate_;
    return type_ == kTypeContinuous ? moved : (moved == 0 ? 0 : d - moved);
  }
  // Rest, move to the other end, rest, move back.
  const double cycle = 2 * (kPauseSeconds + travel);
  const double t = std::fmod(std::max(0.0, elapsed), cycle);
  double fromStart;  // 0 at the starting end, d at the other
  if (t <= kPauseSeconds)
    fromStart = 0;
  else if (t <= kPauseSeconds + travel)
    fromStart = (t - kPauseSeconds) * rate_;
  else if (t <= 2 * kPauseSeconds + travel)
    fromStart = d;
  else
    fromStart = d - (t - 2 * kPauseSeconds - travel) * rate_;
  fromStart = std::clamp(fromStart, 0.0, d);
  return type_ == kTypeRightLeft ? d - fromStart : fromStart;
}

void MarqueeLabel::restart() {
  lastText_ = text();
  lastFont_ = font();
  lastWidth_ = bounds().width();
  start_ = platform::mainQueue().now();
  offset_ = offsetAt(0);
  const bool scroll = isScrolling() && rate_ > 0;
  if (!scroll) {
    if (timer_) timer_->invalidate();
    timer_.reset();
  } else if (!timer_ || !timer_->isValid()) {
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = Timer::scheduled(1.0 / kTicksPerSecond, true, [weak](Timer& timer) {
      auto self = std::static_pointer_cast<MarqueeLabel>(weak.lock());
      if (!self) {
        timer.invalidate();
        return;
      }
      self->tick();
    });
  }
  update();
}

void MarqueeLabel::tick() {
  // The text or font may have been changed through the plain label calls.
  if (text() != lastText_ || !(font() == lastFont_) || bounds().width() != lastWidth_) {
    restart();
    return;
  }
  const double elapsed = std::chrono::duration<double>(platform::mainQueue().now() - start_).count();
  const double next = offsetAt(elapsed);
  if (next != offset_) {
    offset_ = next;
    update();
  }
}

void MarqueeLabel::draw(Painter& painter, const Rect& rect) {
  if (text() != lastText_ || !(font() == lastFont_) || bounds().width() != lastWidth_) {
    // Changed through the plain label calls: start again once painting is over.
    std::weak_ptr<View> weak = weak_from_this();
    platform::mainQueue().async([weak] {
      if (auto self = std::static_pointer_cast<MarqueeLabel>(weak.lock())) self->restart();
    });
  }
  if (numberOfLines() != 1) {
    // Set to take more lines: drawn as a label, still.
    Label::draw(painter, rect);
    return;
  }
  const std::string& t = text();
  if (t.empty()) return;
  const Rect b = bounds();
  const Font f = font();
  const double width = textWidth();
  if (width <= b.width()) {
    // It fits: still, centred.
    painter.drawText(t, b, f, textColor(), TextAlignment::Center, 1);
    return;
  }
  painter.save();
  painter.clipRect(b);
  // A little extra room so the measured line is never cut at its tail.
  const double room = width + 2;
  painter.drawText(drawnText(), Rect(b.minX() - offset_, b.minY(), room, b.height()), f, textColor(),
                   TextAlignment::Left, 1);
  if (type_ == kTypeContinuous || type_ == kTypeContinuousReverse)
    painter.drawText(t, Rect(b.minX() - offset_ + width + kContinuousGap, b.minY(), room, b.height()), f,
                     textColor(), TextAlignment::Left, 1);
  painter.restore();
}

}  // namespace ui
