// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ScrollView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/kit/Animator.h"
#include "ui/kit/Timer.h"

namespace ui {

// The scroll offset is the origin of the view's bounds, and drags, wheel turns and programmatic
// moves all change it through setOffsetInternal, which lays out at once and then tells the
// delegate. Gliding moves go through moveTo, which pairs a repeating ticker for the frames in
// between with one delayed finish that lands on the target. Both are dropped by stopMotion, which
// runs before a new drag, a new glide or a free wheel turn, so that two movements do not compete
// for the offset.
ScrollView::ScrollView(Rect frame) : View(frame) {
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.view()) onPan(static_cast<PanGestureRecognizer&>(g));
  });
  pan_->setShouldReceiveTouch([this](GestureRecognizer&, View*, Point) { return scrollEnabled_; });
  pan_->setShouldBegin([this](Point t) { return shouldBeginDrag(t); });
  addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() { stopMotion(); }

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  // Content that shrank under the offset (a new search, a new page, rows
  // read again in another language) is not left above the view. A view at
  // rest that still shows some of it comes back to its end, keeping those
  // rows in view; one that would show none of it starts at its top. A
  // finger or a settling movement keeps its own course.
  if (!dragging_ && !decelerating_ && !settle_.pending()) {
    const Point now = bounds().origin, min = minimumOffset(), max = maximumOffset();
    // In a view 100 high without insets, resting at 250, content cut to 300 gives 200 (its end),
    // while content cut to 240 gives 0, as nothing at 250 is left to show.
    auto kept = [](double at, double least, double most, double extent) {
      if (at <= most) return at;
      return at >= extent ? least : most;
    };
    const Point to{kept(now.x, min.x, max.x, size.width), kept(now.y, min.y, max.y, size.height)};
    if (to != now) setOffsetInternal(to);
  }
  setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  // A view resting at its first offset rests at the new first offset: the
  // content starts inside the inset.
  const bool atStart = bounds().origin == minimumOffset();
  inset_ = inset;
  // With no inset before, a new top inset of 64 moves a resting offset from 0 to -64. The test for
  // the start has to precede the assignment, since minimumOffset() reads inset_.
  if (atStart) setOffsetInternal(minimumOffset());
  setNeedsLayout();
}

Point ScrollView::minimumOffset() const { return {-inset_.left, -inset_.top}; }

Point ScrollView::maximumOffset() const {
  const Point min = minimumOffset();
  // Content smaller than the view would put the end before the start; the outer max keeps the
  // range valid, as std::clamp in clampOffset requires.
  return {std::max(min.x, contentSize_.width + inset_.right - bounds().width()),
          std::max(min.y, contentSize_.height + inset_.bottom - bounds().height())};
}

Point ScrollView::clampOffset(Point p) const {
  const Point min = minimumOffset(), max = maximumOffset();
  return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

// The axis with the larger travel decides, so a mostly sideways drag does not begin in a view that
// scrolls only vertically. An exact diagonal begins if either axis scrolls.
bool ScrollView::shouldBeginDrag(Point t) const {
  if (std::abs(t.x) > std::abs(t.y)) return scrollsHorizontally();
  if (std::abs(t.y) > std::abs(t.x)) return scrollsVertically();
  return scrollsHorizontally() || scrollsVertically();
}

bool ScrollView::scrollsHorizontally() const { return alwaysHorizontal_ || contentSize_.width > bounds().width(); }
bool ScrollView::scrollsVertically() const { return alwaysVertical_ || contentSize_.height > bounds().height(); }

void ScrollView::didScroll() {
  // Tables and collections materialise the rows that came into view at once.
  setNeedsLayout();
  layoutIfNeeded();
  if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setOffsetInternal(Point p) {
  // An unchanged offset causes no layout and no delegate call, so a delegate that sets the same
  // offset again from scrollViewDidScroll does not recurse.
  if (p == bounds().origin) return;
  setBoundsOrigin(p);
  didScroll();
}

void ScrollView::stopMotion() {
  // The pending finish also carries the end messages, so an interrupted movement sends the
  // delegate neither of them.
  settle_.cancel();
  settle_ = platform::CancelHandle();
  if (ticker_) ticker_->invalidate();
  ticker_.reset();
  decelerating_ = false;
}

// The offset is taken as given, not clamped: a caller that must stay within the content clamps
// first, as scrollRectToVisible does.
void ScrollView::setContentOffset(Point offset, bool animated) {
  stopMotion();
  if (!animated) {
    setOffsetInternal(offset);
    return;
  }
  moveTo(offset, false, true);
}

// The two flags choose which end message the delegate gets. The finish and the ticks hold the view
// weakly, so a running movement does not keep it alive.
void ScrollView::moveTo(Point target, bool decelerating, bool animatedCall) {
  stopMotion();
  decelerating_ = decelerating;
  auto weak = std::weak_ptr<View>(weak_from_this());
  auto finish = [weak, target, decelerating, animatedCall] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self) return;
    if (self->ticker_) self->ticker_->invalidate();
    self->ticker_.reset();
    // Landing on the target itself makes the end exact however many ticks ran; without
    // interpolation this is the whole movement, made in one jump.
    self->setOffsetInternal(target);
    self->decelerating_ = false;
    auto d = self->scrollDelegate();
    if (!d) return;
    if (decelerating) d->scrollViewDidEndDecelerating(*self);
    if (animatedCall) d->scrollViewDidEndScrollingAnimation(*self);
  };
  if (Animator::interpolationEnabled()) {
    const Point from = contentOffset();
    const auto start = platform::mainQueue().now();
    ticker_ = Timer::scheduled(1.0 / Animator::kFramesPerSecond, true, [weak, from, target, start](Timer&) {
      auto self = std::static_pointer_cast<ScrollView>(weak.lock());
      if (!self) return;
      const double t = std::min(
          1.0, std::chrono::duration<double>(platform::mainQueue().now() - start).count() / kSettleDuration);
      // Fast at first, then slowing: at half the time k is 1 - 0.5 * 0.5 = 0.75, three quarters of
      // the way.
      const double k = 1 - (1 - t) * (1 - t);
      self->setOffsetInternal({from.x + (target.x - from.x) * k, from.y + (target.y - from.y) * k});
    });
  }
  settle_ = runAfter(kSettleDuration, finish);
}

void ScrollView::onPan(PanGestureRecognizer& pan) {
  using S = GestureRecognizer::State;
  switch (pan.state()) {
    case S::Began: {
      stopMotion();
      dragging_ = true;
      // The translation counts from the start of the drag, so each change is applied to this
      // offset and not to the current one.
      dragStart_ = contentOffset();
      if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    }
    case S::Changed: {
      const Point t = pan.translationInView(this);
      Point next{scrollsHorizontally() ? dragStart_.x - t.x : contentOffset().x,
                 scrollsVertically() ? dragStart_.y - t.y : contentOffset().y};
      if (!bounces_) {
        next = clampOffset(next);
      } else {
        // Beyond the edges the content follows at half the finger's pace.
        const Point c = clampOffset(next);
        // With a minimum of 0, a finger that asks for -40 gets -20.
        next = {c.x + (next.x - c.x) / 2, c.y + (next.y - c.y) / 2};
      }
      setOffsetInternal(next);
      break;
    }
    case S::Ended:
    case S::Cancelled: {
      dragging_ = false;
      const Point v = pan.velocityInView(this);
      const Point now = contentOffset();
      // Clamping alone brings a drag released beyond an edge back to that edge; a slow release
      // inside the content leaves the target where it is.
      Point target = clampOffset(now);
      if (paging_) {
        const double pw = bounds().width(), ph = bounds().height();
        auto page = [](double offset, double size, double velocity, double start) {
          if (size <= 0) return offset;
          double index = std::round(offset / size);
          const double startIndex = std::round(start / size);
          // A flick turns the page even when rounding falls back to the starting one: 320 wide,
          // dragged from 0 to 60 at -500, index 0 becomes 1 and the target 320. A drag already
          // past half a page gets no extra turn.
          if (std::abs(velocity) > 300 && index == startIndex) index += velocity < 0 ? 1 : -1;
          return index * size;
        };
        target = clampOffset({scrollsHorizontally() ? page(now.x, pw, v.x, dragStart_.x) : now.x,
                              scrollsVertically() ? page(now.y, ph, v.y, dragStart_.y) : now.y});
      } else if (std::hypot(v.x, v.y) > 50) {
        // The content runs against the finger's sign: a velocity of -400 carries the offset 140
        // further.
        target = clampOffset({scrollsHorizontally() ? now.x - v.x * 0.35 : now.x,
                              scrollsVertically() ? now.y - v.y * 0.35 : now.y});
      }
      const bool decelerate = target != now;
      if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, decelerate);
      if (decelerate) {
        if (auto d = scrollDelegate()) d->scrollViewWillBeginDecelerating(*this);
        // A delegate that moved the content itself (say, back to a page)
        // takes over from the deceleration.
        if (!settle_.pending() && contentOffset() == now) moveTo(target, true, false);
      }
      break;
    }
    default:
      break;
  }
}

bool ScrollView::handleWheel(double dx, double dy) {
  if (!scrollEnabled_ || isHidden()) return false;
  if (!scrollsHorizontally() && !scrollsVertically()) return false;
  if (paging_) {
    // Wheel events during a page turn are taken but ignored, so a burst of them does not skip
    // pages.
    if (decelerating_) return true;
    const Point now = contentOffset();
    Point target = now;
    if (scrollsVertically() && dy != 0) target.y += dy < 0 ? bounds().height() : -bounds().height();
    else if (scrollsHorizontally()) target.x += (dx != 0 ? dx : dy) < 0 ? bounds().width() : -bounds().width();
    target = clampOffset(target);
    if (target != now) moveTo(target, true, false);
    return true;
  }
  stopMotion();
  const Point now = contentOffset();
  Point next{scrollsHorizontally() ? now.x - dx : now.x, scrollsVertically() ? now.y - dy : now.y};
  // A wheel that reports only vertical movement still scrolls a view that moves only sideways.
  if (!scrollsVertically() && scrollsHorizontally() && dx == 0) next.x = now.x - dy;
  setOffsetInternal(clampOffset(next));
  return true;
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
  const Rect b = bounds();
  Point o = b.origin;
  if (r.maxX() > b.maxX()) o.x = r.maxX() - b.width();
  // Tested against the origin just moved, so the near edge wins for a rectangle larger than the
  // view: 100 high at 0, a rectangle from 150 to 400 first gives 300, then 150.
  if (r.minX() < o.x) o.x = r.minX();
  if (r.maxY() > b.maxY()) o.y = r.maxY() - b.height();
  if (r.minY() < o.y) o.y = r.minY();
  o = clampOffset(o);
  if (o == b.origin) return;
  setContentOffset(o, animated);
}

}  // namespace ui
