// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/GestureRecognizer.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <utility>

#include "ui/kit/Timer.h"
#include "ui/kit/View.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {

// Turns window mouse, wheel and zoom events into touches, and touches into recogniser states and
// actions. The dispatcher's event filter calls pressAt, moveTo and releaseAt; a press collects the
// recognisers from the hit view outwards, and later calls feed that same list. Each recogniser
// moves its own state through setState, which runs its actions, and afterFeed then looks for the
// first one that has begun or ended and makes it the winner. A touch finishes with reset on its
// recognisers, whether released or cancelled, so that they are Possible again for the next press.
// Callbacks may re-enter this code, which is why lists are copied before they are walked.
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double seconds(Date::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

// ------------------------------------------------------------ base

GestureRecognizer::GestureRecognizer(Action action) {
  // An empty action is dropped here, while addTarget can store one, so setState checks again
  // before calling.
  if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Disabling in the middle of a gesture runs the actions with Cancelled, so that a target can
  // undo what it began.
  if (!enabled && (state_ == State::Began || state_ == State::Changed)) setState(State::Cancelled);
}

Date GestureRecognizer::now() const { return platform::mainQueue().now(); }

Point GestureRecognizer::locationInView(const View* view) const {
  if (!view) return location_;
  // location_ is kept in window points; nullptr as the source view means the window's coordinates.
  return view->convertPointFrom(location_, nullptr);
}

// Possible and Failed are silent; the other states run the actions. Setting Changed again while
// already Changed runs them again, which is how each move gets reported.
void GestureRecognizer::setState(State state) {
  state_ = state;
  if (state == State::Possible || state == State::Failed) return;
  // An action may release the last outside reference to this recogniser, so one is held until the
  // loop ends. shared_from_this throws when no shared_ptr owns the object, and the actions then
  // run without that hold.
  std::shared_ptr<GestureRecognizer> keep;
  try {
    keep = shared_from_this();
  } catch (...) {
  }
  // Iterates over a copy, because an action may call addTarget and reallocate the vector.
  auto actions = actions_;
  for (auto& action : actions) {
    if (!action) continue;
    // An exception from one action is swallowed so that the remaining actions still run.
    try {
      action(*this);
    } catch (...) {
    }
  }
}

void GestureRecognizer::touchesBegan(Point p) {
  touching_ = true;
  start_ = location_ = p;
}

void GestureRecognizer::touchesMoved(Point p) { location_ = p; }

void GestureRecognizer::touchesEnded(Point p) {
  location_ = p;
  touching_ = false;
}

// Only a gesture already under way reports Cancelled; one still Possible fails without running
// actions.
void GestureRecognizer::touchesCancelled() {
  touching_ = false;
  if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
  else if (state_ == State::Possible) state_ = State::Failed;
}

void GestureRecognizer::reset() {
  state_ = State::Possible;
  touching_ = false;
}

// Affects only Possible, so calling it on a recogniser that has begun or ended changes nothing.
void GestureRecognizer::fail() {
  if (state_ == State::Possible) state_ = State::Failed;
}

// ------------------------------------------------------------ tap

void TapGestureRecognizer::touchesBegan(Point p) {
  GestureRecognizer::touchesBegan(p);
  // The next tap has come in time, so the pending timer must not clear the count during this
  // touch.
  wait_.cancel();
}

void TapGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  // Movement is measured from the press, and exactly kSlop still counts as a tap. Once failed,
  // moving back does not revive it.
  if (state() == State::Possible && distance(p, start_) > kSlop) fail();
}

void TapGestureRecognizer::touchesEnded(Point p) {
  GestureRecognizer::touchesEnded(p);
  if (state() != State::Possible) return;
  if (distance(p, start_) > kSlop) {
    fail();
    return;
  }
  // With two taps required, the first release makes taps_ 1 and leaves the state Possible; the
  // second reaches 2, clears the count and ends.
  if (++taps_ >= numberOfTapsRequired) {
    taps_ = 0;
    setState(State::Ended);
  }
}

void TapGestureRecognizer::reset() {
  // Must be read before the base reset, which makes every state Possible and would hide a failed
  // or cancelled tap.
  const bool waiting = taps_ > 0 && state() == State::Possible;
  GestureRecognizer::reset();
  if (!waiting) {
    taps_ = 0;
    return;
  }
  // Between the taps of a multiple tap: the next one must come soon.
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  // The weak pointer lets the recogniser be destroyed while the timer is pending.
  wait_ = runAfter(0.35, [weak] {
    if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock())) self->taps_ = 0;
  });
}

// ------------------------------------------------------------ long press

void LongPressGestureRecognizer::touchesBegan(Point p) {
  GestureRecognizer::touchesBegan(p);
  timer_.cancel();
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  // Losing to another recogniser goes through fail(), which does not stop this timer, so the
  // callback checks the state again before it begins the press.
  timer_ = runAfter(minimumPressDuration, [weak] {
    auto self = weak.lock();
    if (!self || !self->isEnabled() || self->state() != State::Possible) return;
    auto* press = static_cast<LongPressGestureRecognizer*>(self.get());
    if (!press->touching_) return;
    press->setState(State::Began);
    // The press began between events, so the dispatcher has to be told to pick it as winner and
    // fail the others.
    if (View* v = press->view())
      if (Window* w = v->window()) w->dispatcher().noteStateChange();
  });
}

void LongPressGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  // allowableMovement limits the finger only until the press begins; after that any distance is
  // reported as Changed.
  if (state() == State::Possible) {
    if (distance(p, start_) > allowableMovement) {
      timer_.cancel();
      fail();
    }
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(Point p) {
  GestureRecognizer::touchesEnded(p);
  timer_.cancel();
  if (state() == State::Began || state() == State::Changed)
    setState(State::Ended);
  else if (state() == State::Possible)
    fail();
}

void LongPressGestureRecognizer::touchesCancelled() {
  timer_.cancel();
  GestureRecognizer::touchesCancelled();
}

void LongPressGestureRecognizer::reset() {
  timer_.cancel();
  GestureRecognizer::reset();
}

// ------------------------------------------------------------ pan

void PanGestureRecognizer::touchesBegan(Point p) {
  GestureRecognizer::touchesBegan(p);
  // Translation counts from the press, so the first Began already includes the distance travelled
  // through the slop.
  origin_ = p;
  samples_.clear();
  samples_.push_back({p, now()});
}

void PanGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  samples_.push_back({p, now()});
  // Drops the oldest sample to bound the history during a long drag.
  if (samples_.size() > 32) samples_.erase(samples_.begin());
  if (state() == State::Possible) {
    // Exactly kSlop begins the pan, while a tap still tolerates that distance; afterFeed then
    // fails the tap.
    if (distance(p, start_) < kSlop) return;
    // Either answer leaves Possible, so later moves of this touch do not ask again.
    if (shouldBegin_ && !shouldBegin_({p.x - origin_.x, p.y - origin_.y})) {
      fail();
      return;
    }
    setState(State::Began);
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(Point p) {
  GestureRecognizer::touchesEnded(p);
  samples_.push_back({p, now()});
  if (state() == State::Began || state() == State::Changed)
    setState(State::Ended);
  else if (state() == State::Possible)
    fail();
}

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
}

Point PanGestureRecognizer::translationInView(const View*) const {
  return {location_.x - origin_.x, location_.y - origin_.y};
}

// Moves the zero point instead of the touch: at x 130, setting 0 makes origin_ 130, and a move to
// 134 then reads 4. Callers can so take increments.
void PanGestureRecognizer::setTranslation(Point t, const View*) { origin_ = {location_.x - t.x, location_.y - t.y}; }

Point PanGestureRecognizer::velocityInView(const View*) const {
  if (samples_.size() < 2) return {};
  const Sample& last = samples_.back();
  // Steps back to the oldest sample within 0.1 s of the last one. Moving 16 points in 0.08 s gives
  // 200 points per second.
  size_t i = samples_.size() - 1;
  while (i > 0 && seconds(last.t - samples_[i - 1].t) <= 0.1) --i;
  // With no other sample that recent, the previous one is used however old, so a finger that
  // rested before lifting gives a low or zero speed.
  if (i == samples_.size() - 1 && i > 0) --i;
  const Sample& first = samples_[i];
  const double dt = seconds(last.t - first.t);
  // Samples with the same time would divide by zero.
  if (dt <= 0) return {};
  return {(last.p.x - first.p.x) / dt, (last.p.y - first.p.y) / dt};
}

// ------------------------------------------------------------ swipe

void SwipeGestureRecognizer::touchesBegan(Point p) {
  GestureRecognizer::touchesBegan(p);
  began_ = now();
}

// Runs on each move as well as on release, so a swipe ends as soon as it is long enough, without
// waiting for the finger to lift.
bool SwipeGestureRecognizer::check(Point p) {
  if (state() != State::Possible) return false;
  if (seconds(now() - began_) > kMaximumDuration) {
    fail();
    return false;
  }
  const double dx = p.x - start_.x, dy = p.y - start_.y;
  // The travel must be more than twice the sideways drift: dx 60 with dy 20 is a right swipe, with
  // dy 30 it is not.
  auto along = [&](int dir) -> bool {
    switch (dir) {
      case Right: return dx >= kMinimumDistance && std::abs(dy) < dx / 2;
      case Left: return -dx >= kMinimumDistance && std::abs(dy) < -dx / 2;
      case Down: return dy >= kMinimumDistance && std::abs(dx) < dy / 2;
      case Up: return -dy >= kMinimumDistance && std::abs(dx) < -dy / 2;
    }
    return false;
  };
  for (int dir : {Right, Left, Up, Down}) {
    // direction is a bit mask, so one recogniser can accept several directions.
    if ((direction & dir) && along(dir)) {
      setState(State::Ended);
      return true;
    }
  }
  return false;
}

void SwipeGestureRecognizer::touchesMoved(Point p) {
  GestureRecognizer::touchesMoved(p);
  check(p);
}

void SwipeGestureRecognizer::touchesEnded(Point p) {
  GestureRecognizer::touchesEnded(p);
  // After a swipe recognised during a move, check returns false here, but fail() leaves the Ended
  // state alone.
  if (!check(p)) fail();
}

// ------------------------------------------------------------ dispatcher

TouchDispatcher::TouchDispatcher(Window& window) : window_(window) {}

void TouchDispatcher::pressAt(Point p) {
  Window::noteUserAct();
  // A press during an unfinished touch cancels the old one first, so its recognisers and owner are
  // not left waiting for a release.
  if (active_) cancelTouch();
  View* hit = window_.hitTest(p);
  active_ = true;
  ownerCancelled_ = false;
  winner_.reset();
  recognizers_.clear();
  hit_.reset();
  owner_.reset();
  // The touch stays active without a hit view, but it has no recognisers and no owner to feed.
  if (!hit) return;
  hit_ = hit->weak_from_this();
  View* owner = nullptr;
  // The nearest view that wants touches, starting from the hit view itself, becomes the owner.
  for (View* v = hit; v; v = v->superview())
    if (v->wantsTouches()) {
      owner = v;
      break;
    }
  if (owner) owner_ = owner->weak_from_this();
  for (View* v = hit; v; v = v->superview()) {
    for (const auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      // Recognisers on the owner itself and on views inside it are kept; only those further out
      // are filtered.
      if (owner && (r->isTap() || owner->keepsDrags()) && v != owner && owner->isDescendantOf(v)) continue;
      if (r->shouldReceiveTouch()) {
        bool ok = false;
        // A predicate that throws counts as a refusal.
        try {
          ok = r->shouldReceiveTouch()(*r, hit, p);
        } catch (...) {
        }
        if (!ok) continue;
      }
      recognizers_.push_back(r);
    }
  }
  dispatching_ = true;
  // The copy keeps the loop valid and the recognisers alive if a callback cancels the touch and
  // clears recognizers_.
  for (auto& r : std::vector(recognizers_)) r->touchesBegan(p);
  if (auto o = owner_.lock()) o->touchBegan(o->convertPointFrom(p, nullptr));
  afterFeed();
  endDispatch();
}

void TouchDispatcher::moveTo(Point p) {
  if (!active_) return;
  // The recognisers are fed from the hit view outwards, and the first one a
  // move begins takes the touch at once: one move that carries the finger
  // past the slop of two pans (a pad's and the paging scroll view behind it)
  // moves only what the nearer one drives.
  dispatching_ = true;
  for (auto& r : std::vector(recognizers_)) {
    // Once there is a winner, moves go to it alone.
    if (winner_ && r != winner_) continue;
    r->touchesMoved(p);
    afterFeed();
  }
  if (auto o = owner_.lock(); o && !ownerCancelled_) o->touchMoved(o->convertPointFrom(p, nullptr));
  endDispatch();
}

void TouchDispatcher::endDispatch() {
  dispatching_ = false;
  // The flag is cleared before cancelling, so a deferred request is carried out once.
  if (std::exchange(cancelAfterDispatch_, false)) cancelTouch();
}

void TouchDispatcher::cancelTouchBehind(const View& overlay) {
  if (!active_ || releasing_) return;
  // A touch that began on the overlay or inside it goes on. If the hit view no longer exists, the
  // touch is cancelled.
  if (auto hit = hit_.lock(); hit && (hit.get() == &overlay || hit->isDescendantOf(&overlay))) return;
  if (dispatching_) {
    cancelAfterDispatch_ = true;
    return;
  }
  cancelTouch();
}

void TouchDispatcher::releaseAt(Point p) {
  if (!active_) return;
  // What the release brings up comes after the touch: it ends as it is
  // (an overlay a recogniser's action shows cancels nothing), and every
  // recogniser it reached starts the next touch afresh.
  cancelAfterDispatch_ = false;
  releasing_ = true;
  // Callbacks may clear recognizers_, so this copy makes sure that each recogniser is still reset
  // below.
  const std::vector<std::shared_ptr<GestureRecognizer>> fed = recognizers_;
  for (auto& r : fed)
    if (!winner_ || r == winner_) r->touchesEnded(p);
  // Runs before the owner hears of the release: a tap that has just ended can cancel the control's
  // touch, and touchEnded is then skipped.
  afterFeed();
  if (auto o = owner_.lock(); o && !ownerCancelled_) o->touchEnded(o->convertPointFrom(p, nullptr));
  releasing_ = false;
  for (auto& r : fed) r->reset();
  recognizers_.clear();
  winner_.reset();
  active_ = false;
}

void TouchDispatcher::cancelTouch() {
  if (!active_) return;
  for (auto& r : std::vector(recognizers_)) {
    // Cancelling comes before reset, because reset returns to Possible silently and the actions
    // would miss Cancelled.
    r->touchesCancelled();
    r->reset();
  }
  if (auto o = owner_.lock(); o && !ownerCancelled_) o->touchCancelled();
  recognizers_.clear();
  winner_.reset();
  // Later moves and the release of this touch are ignored until a new press.
  active_ = false;
}

void TouchDispatcher::afterFeed() {
  if (winner_) return;
  // The list runs from the hit view outwards, so the nearer recogniser wins when several qualify.
  for (auto& r : recognizers_) {
    const auto s = r->state();
    if (s == GestureRecognizer::State::Began || s == GestureRecognizer::State::Changed ||
        s == GestureRecognizer::State::Ended) {
      winner_ = r;
      break;
    }
  }
  if (!winner_) return;
  for (auto& r : recognizers_)
    if (r != winner_) r->fail();
  if (winner_->cancelsTouchesInView()) {
    if (auto o = owner_.lock(); o && !ownerCancelled_) {
      // Set before the call, so the owner is told of the cancellation only once.
      ownerCancelled_ = true;
      o->touchCancelled();
    }
  }
}

void TouchDispatcher::wheelAt(Point p, double dx, double dy) {
  // Offers the turn to the hit view and then to each ancestor, until one reports it handled.
  for (View* v = window_.hitTest(p); v; v = v->superview())
    if (v->handleWheel(dx, dy)) return;
}

void TouchDispatcher::pinchAt(Point p, double factor) {
  // Written as a negation so that NaN is rejected along with zero and negative factors.
  if (!(factor > 0)) return;
  for (View* v = window_.hitTest(p); v; v = v->superview())
    if (v->handlePinch(factor)) return;
}

bool TouchDispatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      pressAt({e->position().x(), e->position().y()});
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Move events carry no single button, so the set of held buttons is tested.
      if (!(e->buttons() & Qt::LeftButton)) return false;
      moveTo({e->position().x(), e->position().y()});
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      releaseAt({e->position().x(), e->position().y()});
      return true;
    }
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      const QPoint pixels = e->pixelDelta();
      const QPoint angle = e->angleDelta();
      // Pixel deltas are used when the device supplies them. Otherwise the angle, in eighths of a
      // degree, becomes two points per degree: one notch of 120 is 15 degrees, or 30 points.
      const double dx = !pixels.isNull() ? pixels.x() : angle.x() / 8.0 * 2;
      const double dy = !pixels.isNull() ? pixels.y() : angle.y() / 8.0 * 2;
      wheelAt({e->position().x(), e->position().y()}, dx, dy);
      return true;
    }
    case QEvent::NativeGesture: {
      auto* e = static_cast<QNativeGestureEvent*>(event);
      if (e->gestureType() != Qt::ZoomNativeGesture) return false;
      // The event's value is a relative change, so 0.1 becomes a factor of 1.1.
      pinchAt({e->position().x(), e->position().y()}, 1 + e->value());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ui
