// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ZbarOverlayView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Strings.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Window.h"
#include "ui/widgets/WidgetImageNames.h"

namespace {

// Paints a dimmed mask with a clear window and runs a line down through it on a repeating timer.
// The first layoutSubviews() reads the window's position, then builds the line, the timer and the
// hint, so the window must be set before that. Each tick moves the line to lineH_, and the end of
// that move sets lineH_ for the next one. The timer is held back while the view is in no window,
// and draw() works from a stored picture.
constexpr double kCornerArm = 15;
constexpr double kCornerInset = 0.7;

}  // namespace

ZbarOverlayView::ZbarOverlayView(ui::Rect frame) : ui::View(frame) { setBackgroundColor(ui::Color::clearColor()); }

ZbarOverlayView::~ZbarOverlayView() {
  // The timer repeats, so it is ended together with the view.
  if (timer_) timer_->invalidate();
}

void ZbarOverlayView::setTransparentArea(const ui::Rect& area) {
  transparentArea_ = area;
  setNeedsDisplay();
}

void ZbarOverlayView::startAnimation() {
  // A fire date in the past makes the timer due at once. After stopAnimation() there is no timer
  // and nothing happens.
  if (timer_) timer_->setFireDate(ui::Timer::distantPast());
}

void ZbarOverlayView::stopAnimation() {
  // Leaves timer_ null, which also turns followWindow() into a no-op. The line stays, so a later
  // layout does not start a second timer.
  if (auto timer = std::move(timer_)) timer->invalidate();
}

void ZbarOverlayView::layoutSubviews() {
  ui::View::layoutSubviews();
  // The line doubles as the mark of the first layout; later passes keep the line, the timer and
  // rectY_ as they are.
  if (!imgLine_) {
    rectY_ = transparentArea_.y();
    addLine();
    std::weak_ptr<ui::View> weak = weakPtr();
    timer_ = ui::Timer::scheduled(kTickSeconds, true, [weak] {
      if (auto me = std::dynamic_pointer_cast<ZbarOverlayView>(weak.lock())) me->lineDrop();
    });
    // The first layout may come while the view is in no window; the new timer must then wait.
    followWindow();
  }
  if (!labDesc_) addDescView();
}

void ZbarOverlayView::addLine() {
  imgLine_ = ui::make<ui::ImageView>(ui::Rect(0, 0, transparentArea_.width(), 2));
  imgLine_->setImage(ui::Image::named(ui::images::kZbarLine));
  // The line is 2 high, so a centre at rectY_ + 2 puts its top at rectY_ + 1, which becomes the
  // first lineH_.
  imgLine_->setCenter(ui::Point{frame().width() / 2, rectY_ + 2});
  imgLine_->setIdentifier("zbarLine");
  addSubview(imgLine_);
  lineH_ = imgLine_->frame().y();
}

void ZbarOverlayView::addDescView() {
  // One line across the view under the frame, or, where a language writes
  // the hint wider than the view, as many lines as it needs between side
  // margins.
  constexpr double kMargin = 16;
  labDesc_ = ui::make<ui::Label>(ui::Rect(0, 0, frame().width(), 16));
  labDesc_->setTextColor(ui::Color::whiteColor());
  labDesc_->setTextAlignment(ui::TextAlignment::Center);
  labDesc_->setFont(ui::Font::system(13));
  labDesc_->setBackgroundColor(ui::Color::clearColor());
  labDesc_->setNumberOfLines(0);
  labDesc_->setText(platform::localized(kHint));
  // A hint that fits takes the full width from x = 0. Otherwise, in a view 320 wide, it starts at
  // 16 and wraps within 288.
  const bool oneLine = ui::textWidth(labDesc_->text(), labDesc_->font()) <= frame().width();
  const double x = oneLine ? 0 : kMargin;
  const double width = std::max(0.0, frame().width() - 2 * x);
  // Rounded up so that a fraction of a point does not cut the last line, and never lower than one
  // line of 16.
  const double height = std::max(16.0, std::ceil(labDesc_->sizeThatFits(ui::Size(width, 0)).height));
  labDesc_->setFrame(ui::Rect(x, rectY_ + transparentArea_.height() + 12, width, height));

  labDesc_->setIdentifier("zbarHint");
  addSubview(labDesc_);
}

void ZbarOverlayView::lineDrop() {
  if (!imgLine_) return;
  auto line = imgLine_;
  ui::Rect target = line->frame();
  target.origin.y = lineH_;
  std::weak_ptr<ui::View> weak = weakPtr();
  // The move lasts as long as a tick, so successive steps join into a steady motion of one point
  // each. The closures hold the line strongly but the overlay weakly, so a running animation does
  // not keep the overlay alive.
  ui::Animator::animate(
      kTickSeconds, 0, ui::AnimationCurve::Linear, [line, target] { line->setFrame(target); },
      [weak](bool) {
        auto me = std::dynamic_pointer_cast<ZbarOverlayView>(weak.lock());
        if (!me) return;
        // With a window at 210 that is 200 high, the line goes from 211 down to 407, the first
        // value above 406, then starts again at 215.
        if (me->lineH_ > me->rectY_ + me->transparentArea_.height() - 4) me->lineH_ = me->rectY_ + 4;
        me->lineH_ += 1;
      });
}

void ZbarOverlayView::didMoveToWindow() {
  ui::View::didMoveToWindow();
  followWindow();
}

void ZbarOverlayView::followWindow() {
  // There is no timer before the first layout or after stopAnimation().
  if (!timer_) return;
  timer_->setFireDate(window() ? ui::Timer::distantPast() : ui::Timer::distantFuture());
}

void ZbarOverlayView::draw(ui::Painter& painter, const ui::Rect& rect) {
  ui::View::draw(painter, rect);
  const ui::Size size = bounds().size;
  if (size.width <= 0 || size.height <= 0) return;
  // The line and the hint are subviews, so their changes do not alter these keys and a redraw can
  // reuse the picture.
  if (layer_.isNull() || !(layerSize_ == size) || !(layerArea_ == transparentArea_)) {
    // Drawn into a picture of its own, so the clear window leaves the
    // preview beneath visible.
    layer_ = ui::Image::render(size, 0, false, [this, size](ui::Painter& layer) {
      // The order matters: clearing first would let the fill dim the window again, and clearing
      // after the strokes would wipe their inner halves.
      addScreenFillRect(layer, ui::Rect(0, 0, size.width, size.height));
      addCenterClearRect(layer, transparentArea_);
      addWhiteRect(layer, transparentArea_);
      addCornerLineWithContext(layer, transparentArea_);
    });
    layerSize_ = size;
    layerArea_ = transparentArea_;
  }
  painter.drawImage(layer_, ui::Rect(bounds().x(), bounds().y(), size.width, size.height));
}

void ZbarOverlayView::addScreenFillRect(ui::Painter& painter, const ui::Rect& rect) {
  painter.fillRect(rect, ui::Color::fromRGB255(40, 40, 40, 0.5));
}

void ZbarOverlayView::addCenterClearRect(ui::Painter& painter, const ui::Rect& rect) { painter.clearRect(rect); }

void ZbarOverlayView::addWhiteRect(ui::Painter& painter, const ui::Rect& rect) {
  // The white stroke is narrower than the black one beneath it, which leaves a dark edge of 0.1 on
  // both sides.
  painter.strokeRect(rect, ui::Color::blackColor(), 1);
  painter.strokeRect(rect, ui::Color::whiteColor(), 0.8);
}

void ZbarOverlayView::addCornerLineWithContext(ui::Painter& painter, const ui::Rect& rect) {
  ui::Path arms;
  auto addLine = [&arms](ui::Point a, ui::Point b) {
    // Each arm begins with its own moveTo, so the arms stay separate strokes within one path.
    arms.moveTo(a);
    arms.lineTo(b);
  };
  const double left = rect.minX();
  const double right = rect.maxX();
  const double top = rect.minY();
  const double bottom = rect.maxY();
  // Top left, top right, bottom left, bottom right: each a vertical and a
  // horizontal arm, just inside the edges.
  addLine({left + kCornerInset, top}, {left + kCornerInset, top + kCornerArm});
  addLine({left, top + kCornerInset}, {left + kCornerArm, top + kCornerInset});
  addLine({right - kCornerInset, top}, {right - kCornerInset, top + kCornerArm});
  addLine({right - kCornerArm, top + kCornerInset}, {right, top + kCornerInset});
  addLine({left + kCornerInset, bottom - kCornerArm}, {left + kCornerInset, bottom});
  addLine({left, bottom - kCornerInset}, {left + kCornerArm, bottom - kCornerInset});
  addLine({right - kCornerInset, bottom - kCornerArm}, {right - kCornerInset, bottom});
  addLine({right - kCornerArm, bottom - kCornerInset}, {right, bottom - kCornerInset});
  painter.strokePath(arms, ui::Color::fromRGB255(83, 239, 111), 2);
}
