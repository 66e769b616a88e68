// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/MainQueue.h"
#include "ui/kit/Animator.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/Timer.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {

// Window coordinates of the top-left of `v`'s frame.
Point absoluteOrigin(const View* v, bool presented) {
  // Sums each frame's offset inside its parent's bounds, up to the root, whose own frame is left
  // out. A child at x 10 in a parent scrolled to bounds x 4, itself at x 100 in the root, gives
  // (10 - 4) + 100 = 106.
  double x = 0, y = 0;
  const View* child = v;
  while (child && child->superview()) {
    const View* parent = child->superview();
    const Rect f = presented ? child->presentedFrame() : child->frame();
    x += f.x() - parent->bounds().x();
    y += f.y() - parent->bounds().y();
    child = parent;
  }
  return {x, y};
}

}  // namespace

View::View(Rect frame) : QWidget(nullptr), frame_(frame) {
  // Qt hands the widget no mouse events; which view is under a point is worked out by hitTest on
  // the float frames.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  placeWidget();
}

// Subviews and recognizers are shared and may outlive this view, so their raw pointers back to it
// are cleared. Each subview also leaves its Qt parent, because ~QWidget deletes its remaining
// children, and these belong to shared_ptr. The timer is stopped because its tick holds `this`
// raw.
View::~View() {
  if (rotationTimer_) rotationTimer_->invalidate();
  for (auto& r : recognizers_) r->setView(nullptr);
  for (auto& sv : subviews_) {
    sv->superview_ = nullptr;
    sv->setParent(nullptr);
  }
}

// ------------------------------------------------------------ geometry

void View::setFrame(const Rect& frame) {
  // The animator is told while frame_ still holds the old value; the other animatable setters keep
  // the same order.
  Animator::willChange(*this, Animator::Property::Frame);
  const bool resized = frame.size != frame_.size;
  frame_ = frame;
  // A mere move re-places the whole subtree too, since every widget's pixel edges are rounded from
  // its position in the window. Layout is asked for only when the size changed.
  placeSubtree();
  if (resized) {
    setNeedsLayout();
    update();
  }
}

void View::setBounds(const Rect& bounds) {
  setBoundsOrigin(bounds.origin);
  if (bounds.size != frame_.size) {
    // The size lives in frame_ alone, so a new bounds size resizes the frame about its centre: a
    // 20 by 20 frame at (10, 10) given size 40 by 40 becomes (0, 0, 40, 40).
    const Point c = center();
    setFrame(Rect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()));
  }
}

void View::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  // This view's own widget stays put; only the subviews move, as their placement subtracts this
  // origin.
  for (auto& sv : subviews_) sv->placeSubtree();
  update();
}

void View::setCenter(Point c) {
  setFrame(Rect(c.x - frame_.width() / 2, c.y - frame_.height() / 2, frame_.width(), frame_.height()));
}

Size View::sizeThatFits(Size) const { return frame_.size; }

void View::sizeToFit() {
  const Size s = sizeThatFits(frame_.size);
  setFrame(Rect(frame_.origin, s));
}

Point View::originInWindow() const {
  // absoluteOrigin gives the frame's corner, where the bounds origin is seen. With the corner at
  // 50 and a bounds origin of 30, bounds point 0 lies at 20, so bounds point 30 falls at 50 as it
  // should.
  const Point o = absoluteOrigin(this, false);
  return {o.x - boundsOrigin_.x, o.y - boundsOrigin_.y};
}

Point View::convertPoint(Point p, const View* to) const {
  // Goes through the coordinates of the root, using model frames, not those of a running
  // animation. The result has meaning only when both views hang in the same tree.
  const Point me = originInWindow();
  const Point w{me.x + p.x, me.y + p.y};
  if (!to) return w;
  const Point other = to->originInWindow();
  return {w.x - other.x, w.y - other.y};
}

Point View::convertPointFrom(Point p, const View* from) const {
  const Point w = from ? from->convertPoint(p, nullptr) : p;
  const Point me = originInWindow();
  return {w.x - me.x, w.y - me.y};
}

Rect View::convertRect(const Rect& r, const View* to) const { return {convertPoint(r.origin, to), r.size}; }

Rect View::convertRectFrom(const Rect& r, const View* from) const { return {convertPointFrom(r.origin, from), r.size}; }

void View::placeWidget() {
  if (!superview_) {
    // A root has no parent to be placed in: only its size is set here, and its position is left
    // alone.
    if (!isWindow()) return;
    const Rect f = presentedFrame();
    QWidget::resize(std::max(0, static_cast<int>(std::lround(f.width()))),
                    std::max(0, static_cast<int>(std::lround(f.height()))));
    return;
  }
  const Point mine = absoluteOrigin(this, true);
  const Point parent = absoluteOrigin(superview_, true);
  const Rect f = presentedFrame();
  const long x0 = std::lround(mine.x), y0 = std::lround(mine.y);
  // Both edges are rounded and the width is their difference. A view at x 10.4, 20.2 wide, covers
  // pixels 10 to 31, and a neighbour starting at 30.6 starts at 31 as well; rounding the width by
  // itself would give 20 and leave a gap.
  const long x1 = std::lround(mine.x + f.width()), y1 = std::lround(mine.y + f.height());
  const long px = std::lround(parent.x), py = std::lround(parent.y);
  // Qt wants geometry relative to the parent widget, so the parent's rounded window position is
  // taken off, the same rounding the parent itself was placed with.
  setGeometry(static_cast<int>(x0 - px), static_cast<int>(y0 - py), static_cast<int>(std::max(0L, x1 - x0)),
              static_cast<int>(std::max(0L, y1 - y0)));
}

void View::placeSubtree() {
  placeWidget();
  for (auto& sv : subviews_) sv->placeSubtree();
}

// ------------------------------------------------------------ look

void View::setBackgroundColor(const Color& color) {
  Animator::willChange(*this, Animator::Property::Background);
  background_ = color;
  update();
}

void View::setAlpha(double alpha) {
  Animator::willChange(*this, Animator::Property::Alpha);
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  // Every view multiplies in its ancestors' alpha when it paints, so the subviews must repaint
  // too.
  updateSubtree();
}

void View::setHidden(bool hidden) {
  hidden_ = hidden;
  if (superview_ || isWindow()) setVisible(!hidden);
}

void View::setCornerRadius(double radius) {
  cornerRadius_ = std::max(0.0, radius);
  update();
}

void View::setBorderWidth(double width) {
  borderWidth_ = std::max(0.0, width);
  update();
}

void View::setBorderColor(const Color& color) {
  borderColor_ = color;
  update();
}

void View::setShadow(const Color& color, double radius, double opacity, Size offset) {
  shadow_ = {color, radius, opacity, offset};
  update();
}

void View::setRotation(double radians) {
  Animator::willChange(*this, Animator::Property::Rotation);
  rotation_ = radians;
  update();
}

double View::effectiveAlpha() const {
  double a = 1;
  // An animated alpha stands in for the model's at each level: 0.5 inside a parent at 0.5 draws at
  // 0.25.
  for (const View* v = this; v; v = v->superview_) a *= v->presentation_.alpha.value_or(v->alpha_);
  return a;
}

void View::updateSubtree() {
  update();
  for (auto& sv : subviews_) sv->updateSubtree();
}

void View::presentationChanged() {
  placeSubtree();
  updateSubtree();
}

// ------------------------------------------------------------ tree

void View::attachWidgetTo(View* parent) {
  // QWidget::setParent hides the widget, so visibility is set again at the end. superview_ must
  // already be set, or placeWidget would treat this view as a root.
  setParent(parent);
  placeSubtree();
  setVisible(!hidden_);
}

void View::restack() {
  // Raising from back to front leaves the last subview on top, so Qt's stacking matches the order
  // of subviews_.
  for (auto& sv : subviews_) sv->raise();
}

void View::addSubview(const ViewPtr& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const ViewPtr& view, size_t index) {
  // Adding a view to itself or to one of its own descendants would close a loop that the walks up
  // superview_ never leave.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    const size_t old = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts places before the view was taken out. Moving A to index 2 in [A, B, C]
    // leaves [B, C] and index 1, giving [B, A, C]: A still lands in front of what was at 2.
    if (index > old) --index;
    index = std::min(index, subviews_.size());
    if (index >= subviews_.size()) index = subviews_.size();
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    restack();
    return;
  }
  // Read before removeFromSuperview, which cuts the link to the old window.
  const bool hadWindow = view->window() != nullptr;
  if (view->superview_) view->removeFromSuperview();
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
  view->superview_ = this;
  view->attachWidgetTo(this);
  restack();
  view->didMoveToSuperview();
  if (hadWindow || window()) view->notifyMovedToWindow();
  view->setNeedsLayout();
  setNeedsLayout();
}

void View::insertSubviewBelow(const ViewPtr& view, const View* sibling) {
  // A sibling that is not found yields the end of the list, so the view goes to the front.
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
  insertSubview(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const ViewPtr& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
  insertSubview(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The parent's list may hold the last reference; this one keeps the view alive through the
  // hooks. It is null when no shared_ptr owns the view.
  ViewPtr keep = weak_from_this().lock();
  View* parent = superview_;
  const bool hadWindow = window() != nullptr;
  parent->willRemoveSubview(this);
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                         [&](const ViewPtr& v) { return v.get() == this; });
  // Cleared before the hooks run, so they see the view without a superview, although the parent's
  // list still has it until the erase below.
  superview_ = nullptr;
  setParent(nullptr);
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
  if (it != parent->subviews_.end()) {
    // Erasing may release this view: nothing touches `this` afterwards
    // unless `keep` holds it.
    ViewPtr released = std::move(*it);
    parent->subviews_.erase(it);
    parent->setNeedsLayout();
    parent->didRemoveSubview(this);
  }
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // A copy is walked, so a hook may add or remove subviews without upsetting the loop.
  for (auto& sv : std::vector<ViewPtr>(subviews_)) sv->notifyMovedToWindow();
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  ViewPtr v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
  restack();
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  ViewPtr v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
  restack();
}

void View::dispatchCustomEvent(const std::string& name, const CustomEventInfo& info) {
  // The controller is held weakly: once it is gone, the event goes on up to the superview instead
  // of ending here.
  if (auto controller = viewController_.lock()) return controller->dispatchCustomEvent(name, info);
  if (superview_) superview_->dispatchCustomEvent(name, info);
}

ViewPtr View::superviewPtr() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  // The root may be a plain view in a tree not yet in a window; the cast then gives nullptr.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

View* View::viewWithTag(int tag) {
  // Views start with tag 0, so a search for 0 stops at the first view left untagged.
  if (tag_ == tag) return this;
  for (auto& sv : subviews_)
    if (View* found = sv->viewWithTag(tag)) return found;
  return nullptr;
}

View* View::viewWithIdentifier(const std::string& identifier) {
  if (identifier_ == identifier) return this;
  for (auto& sv : subviews_)
    if (View* found = sv->viewWithIdentifier(identifier)) return found;
  return nullptr;
}

// ------------------------------------------------------------ hooks

void View::setNeedsLayout() {
  needsLayout_ = true;
  scheduleLayout();
}

void View::scheduleLayout() {
  // Many requests before the queue runs share one posted pass.
  if (layoutPosted_) return;
  std::weak_ptr<View> weak = weak_from_this();
  // Inside the constructor there is no owner yet, so nothing can be posted. needsLayout_ stays
  // set, and a later layoutIfNeeded or setNeedsLayout picks it up.
  if (weak.expired()) return;
  layoutPosted_ = true;
  platform::mainQueue().async([weak] {
    if (auto v = weak.lock()) {
      // Cleared before the pass, so a request made during layout can post another.
      v->layoutPosted_ = false;
      v->layoutIfNeeded();
    }
  });
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared first, so that a setNeedsLayout from the hooks or layoutSubviews is not lost.
    needsLayout_ = false;
    if (willLayout_) willLayout_();
    layoutSubviews();
    if (didLayout_) didLayout_();
  }
  // Subviews are visited even when this view needed no layout, as one deeper down may.
  for (auto& sv : std::vector<ViewPtr>(subviews_)) sv->layoutIfNeeded();
}

void View::draw(Painter&, const Rect&) {}

void View::setNeedsDisplay() { update(); }

bool View::pointInside(Point p) const { return bounds().contains(p); }

View* View::hitTest(Point p) {
  if (hidden_ || alpha_ < 0.01 || !interaction_) return nullptr;
  // A point outside this view ends the search, so a subview sticking out of its parent is not hit
  // there, even though clips_ plays no part.
  if (!pointInside(p)) return nullptr;
  // Subviews are stored back to front, so the reverse walk asks the front-most first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* child = it->get();
    // From this view's bounds to the child's: x 50 over a child at x 20 scrolled to 100 becomes
    // 130.
    const Point cp{p.x - child->frame_.x() + child->boundsOrigin_.x, p.y - child->frame_.y() + child->boundsOrigin_.y};
    if (View* hit = child->hitTest(cp)) return hit;
  }
  return this;
}

void View::paintEvent(QPaintEvent*) {
  const double opacity = effectiveAlpha();
  if (opacity <= 0) return;
  QPainter qp(this);
  qp.setRenderHint(QPainter::Antialiasing);
  qp.setRenderHint(QPainter::TextAntialiasing);
  qp.setOpacity(opacity);
  Painter p(qp);
  const Rect local(0, 0, presentedFrame().width(), presentedFrame().height());
  const double angle = presentation_.rotation.value_or(rotation_);
  // Turns about the centre by moving it to the origin and back. QPainter::rotate takes degrees, so
  // pi / 2 becomes 90.
  if (angle != 0) {
    qp.translate(local.midX(), local.midY());
    qp.rotate(angle * 180 / std::numbers::pi);
    qp.translate(-local.midX(), -local.midY());
  }
  if (clips_ && cornerRadius_ > 0) p.clipPath(Path::roundedRect(local, cornerRadius_));
  const Color bg = presentation_.background.value_or(background_);
  if (cornerRadius_ > 0)
    p.fillRoundedRect(local, cornerRadius_, bg);
  else
    p.fillRect(local, bg);
  qp.save();
  // draw works in bounds coordinates, so a scrolled view shifts its content here. The restore
  // undoes that before the border, which stays fixed to the edges and lies over the content.
  qp.translate(-boundsOrigin_.x, -boundsOrigin_.y);
  draw(p, bounds());
  qp.restore();
  if (borderWidth_ > 0) {
    if (cornerRadius_ > 0)
      p.strokeRoundedRect(local, cornerRadius_, borderColor_, borderWidth_);
    else
      p.strokeRect(local, borderColor_, borderWidth_);
  }
}

// ------------------------------------------------------------ gestures

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer serves one view at a time. The old view lets go first, since its removal sets the
  // recognizer's view to null and would otherwise undo the setView below.
  if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizers_.push_back(recognizer);
  recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                         [&](const std::shared_ptr<GestureRecognizer>& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  // Holds the recognizer past the erase, which may drop the last other reference.
  auto keep = *it;
  recognizers_.erase(it);
  keep->setView(nullptr);
}

// ------------------------------------------------------------ layer animations

void View::addRotationAnimation(const std::string& key, double periodSeconds) {
  if (rotations_.count(key)) return;
  rotations_[key] = Rotation{periodSeconds > 0 ? periodSeconds : 1};
  // One timer serves all keys. Without interpolation only the key is recorded, and hasAnimation
  // still answers for it.
  if (Animator::interpolationEnabled() && !rotationTimer_) {
    // The view invalidates the timer when it goes, so the tick may hold it raw
    // (which also works while the view is still being made).
    rotationTimer_ = Timer::scheduled(1.0 / Animator::kFramesPerSecond, true, [this](Timer&) { rotationTick(); });
  }
}

void View::rotationTick() {
  if (rotations_.empty()) return;
  // With several rotations, the first key in sorted order sets the speed. A period of 2 moves half
  // a turn in kFramesPerSecond ticks.
  const double period = rotations_.begin()->second.period;
  spinAngle_ = std::fmod(spinAngle_ + 2 * std::numbers::pi / (period * Animator::kFramesPerSecond),
                         2 * std::numbers::pi);
  spinChanged(spinAngle_);
}

void View::spinChanged(double angle) {
  // The spin is added to the set rotation, which remains the resting angle.
  presentation_.rotation = rotation_ + angle;
  update();
}

bool View::hasAnimation(const std::string& key) const { return rotations_.count(key) > 0; }

void View::removeAnimation(const std::string& key) {
  rotations_.erase(key);
  if (rotations_.empty()) {
    if (rotationTimer_) rotationTimer_->invalidate();
    rotationTimer_.reset();
    presentation_.rotation.reset();
    spinAngle_ = 0;
    // Lets an override of spinChanged bring its part back to rest. The default one writes a
    // presentation rotation again, hence the second reset after it.
    spinChanged(0);
    presentation_.rotation.reset();
    update();
  }
}

void View::removeAllAnimations() {
  while (!rotations_.empty()) removeAnimation(rotations_.begin()->first);
}

std::vector<std::string> View::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [k, v] : rotations_) keys.push_back(k);
  return keys;
}

}  // namespace ui
