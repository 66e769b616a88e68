// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/PopTipView.h"

#include <algorithm>
#include <random>
#include <utility>

#include "ui/kit/Animator.h"
#include "ui/kit/Label.h"
#include "ui/kit/Painter.h"

namespace ui {

namespace {

// Places, draws and animates a tip bubble. presentPointingAtView measures the label, picks the
// side and sets pointsDown_ and pointerX_, which layoutSubviews and draw read, so that label,
// bubble and pointer agree. label_ exists only once didMake has run, and the text colour methods
// and presenting need it. dismissed_ is set by dismissAnimated and cleared by the next
// presentation.
constexpr double kCornerRadius = 6;
constexpr double kHostMargin = 4;
constexpr double kSlideDistance = 20;
constexpr double kDuration = 0.3;

// One function-local static shared by setRandomSource and nextRandom; being built on first use, it
// does not depend on the order in which files initialise their statics.
std::function<unsigned()>& randomSource() {
  static std::function<unsigned()> source;
  return source;
}

unsigned nextRandom() {
  if (randomSource()) return randomSource()();
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<unsigned>(generator());
}

}  // namespace

void PopTipView::setRandomSource(std::function<unsigned()> source) { randomSource() = std::move(source); }

PopTipView::PopTipView(std::string message) : message_(std::move(message)) {
  setBackgroundColor(Color::clearColor());
  // The tip never takes touches: what is under it stays reachable.
  setUserInteractionEnabled(false);
}

void PopTipView::didMake() {
  label_ = make<Label>();
  label_->setText(message_);
  label_->setFont(Font::system(14));
  label_->setTextColor(Color::blackColor());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  addSubview(label_);
}

void PopTipView::setTipColor(const Color& color) {
  tipColor_ = color;
  setNeedsDisplay();
}

void PopTipView::setTextColor(const Color& color) { label_->setTextColor(color); }
Color PopTipView::textColor() const { return label_->textColor(); }

void PopTipView::presentPointingAtView(View& target, View& host, bool animated) {
  dismissed_ = false;
  // The text may be at most 200 - 16 = 184 wide before it wraps.
  const Size text = label_->sizeThatFits({kMaxWidth - 2 * kPadding, 1000});
  const double width = std::min(kMaxWidth, text.width + 2 * kPadding);
  const double height = text.height + 2 * kPadding + kPointerSize;
  const Rect aim = target.convertRect(target.bounds(), &host);
  const Rect area = host.bounds();
  // Above is chosen only if the 4 point margin remains: a tip 41 high over a target at 50 would
  // start at 9 and fits; over one at 44 it would start at 3 and goes below instead.
  pointsDown_ = aim.minY() - height >= area.minY() + kHostMargin;
  // The outer max keeps the upper limit from falling under the lower one, which std::clamp does
  // not allow. In a host too narrow for the tip, the tip then starts at the left margin.
  const double maxX = std::max(area.minX() + kHostMargin, area.maxX() - kHostMargin - width);
  // Centred on the target, then pushed inside the margins: target centre 20, tip width 100 and
  // host width 320 give -30, raised to 4.
  const double x = std::clamp(aim.midX() - width / 2, area.minX() + kHostMargin, maxX);
  const double y = pointsDown_ ? aim.minY() - height : aim.maxY();
  const Rect final{x, y, width, height};
  pointerX_ = std::clamp(aim.midX() - x, kCornerRadius + kPointerSize, width - kCornerRadius - kPointerSize);
  // Drawn even when `animated` is false, so each presentation takes one number from the source.
  // Even numbers slide, odd ones pop.
  presentation_ = nextRandom() % 2 == 0 ? Animation::Slide : Animation::Pop;

  host.addSubview(sharedPtr());
  if (!animated) {
    setFrame(final);
    setAlpha(1);
    return;
  }
  // The starting state has to apply at once, since the animation further down runs from it to the
  // final frame.
  Animator::performWithoutAnimation([&] {
    setAlpha(0);
    if (presentation_ == Animation::Slide) {
      Rect start = final;
      // Starts 20 points farther from the target, higher for a tip above it and lower for one
      // below, so both move towards it.
      start.origin.y += pointsDown_ ? -kSlideDistance : kSlideDistance;
      setFrame(start);
    } else {
      const double tipY = pointsDown_ ? final.maxY() : final.minY();
      // Pop starts as an empty rectangle at the pointer's tip; layoutSubviews floors the label's
      // size at 0 and draw returns early for it.
      setFrame({final.origin.x + pointerX_, tipY, 0, 0});
    }
  });
  auto changes = [this, final] {
    setFrame(final);
    setAlpha(1);
  };
  if (presentation_ == Animation::Slide) {
    Animator::animate(kDuration, 0, AnimationCurve::EaseOut, changes);
  } else {
    Animator::animateSpring(kDuration, 0, 0.6, 0.5, changes);
  }
}

void PopTipView::dismissAnimated(bool animated) {
  if (dismissed_) return;
  // Set before the fade, so a second call during it does nothing. isDismissed is therefore true
  // while the tip is still visible.
  dismissed_ = true;
  if (!animated) {
    removeFromSuperview();
    return;
  }
  // The completion holds this pointer, which keeps the tip alive until it is removed even if the
  // caller lets go of it.
  auto self = sharedPtr();
  Animator::animate(
      kDuration / 2, [this] { setAlpha(0); },
      [self](bool) { self->removeFromSuperview(); });
}

void PopTipView::layoutSubviews() {
  const Rect b = bounds();
  // The pointer's strip is at the top when it points up, so the label moves down by kPointerSize;
  // otherwise the strip is at the bottom.
  const double top = pointsDown_ ? 0 : kPointerSize;
  label_->setFrame({kPadding, top + kPadding, std::max(0.0, b.width() - 2 * kPadding),
                    std::max(0.0, b.height() - kPointerSize - 2 * kPadding)});
}

void PopTipView::draw(Painter& painter, const Rect&) {
  const Rect b = bounds();
  if (b.width() <= 0 || b.height() <= kPointerSize) return;
  const Rect bubble{0, pointsDown_ ? 0 : kPointerSize, b.width(), b.height() - kPointerSize};
  const Color edge = Color::fromWhite(0.8);
  painter.fillRoundedRect(bubble, kCornerRadius, tipColor_);
  painter.strokeRoundedRect(bubble, kCornerRadius, edge, 1);
  // While a pop grows, the bounds are narrower than the width pointerX_ was worked out for, so it
  // is clamped again to the current width. The inner max keeps the limits in order below 16
  // points.
  const double px = std::clamp(pointerX_, kPointerSize, std::max(kPointerSize, b.width() - kPointerSize));
  Path pointer;
  if (pointsDown_) {
    // The base reaches half a point into the bubble, and the pointer is filled after the bubble's
    // outline, so the fill covers the outline where the two join.
    pointer.moveTo({px - kPointerSize, bubble.maxY() - 0.5});
    pointer.lineTo({px, b.height()});
    pointer.lineTo({px + kPointerSize, bubble.maxY() - 0.5});
  } else {
    pointer.moveTo({px - kPointerSize, bubble.minY() + 0.5});
    pointer.lineTo({px, 0});
    pointer.lineTo({px + kPointerSize, bubble.minY() + 0.5});
  }
  painter.fillPath(pointer, tipColor_);
  painter.strokePath(pointer, edge, 1);
}

}  // namespace ui
