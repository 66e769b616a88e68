// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/DrawerController.h"

#include <algorithm>
#include <cmath>

#include "platform/DeviceProfile.h"
#include "ui/kit/Animator.h"
#include "ui/kit/NavigationController.h"

namespace ui {

namespace {

// Holds the centre screen's view. While the drawer shows, the centre's own
// content takes no touches: a touch on it belongs to the drawer's gestures.
class CenterContainerView : public View {
 public:
  using View::View;
  // Kept in step with the drawer by placeViews, which sets it on each layout to whether any of the
  // drawer is uncovered.
  bool blocking = false;
  View* hitTest(Point p) override {
    if (blocking) {
      // This branch returns without asking View::hitTest, so a hidden, nearly transparent,
      // disabled or missed container has to be ruled out here.
      if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled() || !pointInside(p)) return nullptr;
      return this;
    }
    return View::hitTest(p);
  }
};

}  // namespace

// The drawer's own view: lays the two containers out.
class DrawerController::ContainerView : public View {
 public:
  ContainerView(Rect frame, std::weak_ptr<ViewController> owner) : View(frame), owner_(std::move(owner)) {}
  void layoutSubviews() override {
    // The weak owner lets the view outlive its controller, after which layout does nothing. The
    // cast holds because loadView passes a DrawerController's own pointer.
    if (auto self = std::static_pointer_cast<DrawerController>(owner_.lock())) self->placeViews();
  }

 private:
  std::weak_ptr<ViewController> owner_;
};

// Either screen may be null; the later steps check for it. Neither screen's view is touched until
// viewDidLoad.
DrawerController::DrawerController(ViewControllerPtr center, ViewControllerPtr leftDrawer)
    : center_(std::move(center)), left_(std::move(leftDrawer)) {}

DrawerController::~DrawerController() = default;

ViewControllerPtr DrawerController::centerViewController() const { return center_; }
ViewControllerPtr DrawerController::leftDrawerViewController() const { return left_; }

void DrawerController::setMaximumLeftDrawerWidth(double width) {
  // A negative width counts as 0.
  maxLeft_ = std::max(0.0, width);
  // An open drawer follows its new width.
  if (visible_ > 0) visible_ = maxLeft_;
  placeViews();
}

double DrawerController::maximumLeftDrawerWidth() const { return maxLeft_; }
double DrawerController::visibleLeftDrawerWidth() const { return visible_; }
void DrawerController::setShouldStretchDrawer(bool stretch) { stretch_ = stretch; }
bool DrawerController::shouldStretchDrawer() const { return stretch_; }
// The masks are read when a touch asks to begin a gesture, so a change applies from the next touch
// on.
void DrawerController::setOpenDrawerGestureModeMask(int mask) { openMask_ = mask; }
int DrawerController::openDrawerGestureModeMask() const { return openMask_; }
void DrawerController::setCloseDrawerGestureModeMask(int mask) { closeMask_ = mask; }
int DrawerController::closeDrawerGestureModeMask() const { return closeMask_; }

void DrawerController::setDrawerVisualStateBlock(std::function<void(DrawerController&, double)> block) {
  visualState_ = std::move(block);
}

void DrawerController::setGestureCompletionBlock(std::function<void(DrawerController&)> block) {
  gestureCompletion_ = std::move(block);
}

void DrawerController::loadView() {
  const auto profile = platform::deviceProfile();
  // The controller must already be held by a shared_ptr here, or the container gets an empty owner
  // and never lays anything out.
  auto root = make<ContainerView>(Rect(0, 0, profile.width, profile.height), weak_from_this());
  root->setBackgroundColor(Color::blackColor());
  root->setClipsToBounds(true);
  setView(root);
}

void DrawerController::viewDidLoad() {
  ViewPtr root = view();
  const Rect b = root->bounds();
  drawerContainer_ = make<View>(Rect(0, 0, maxLeft_, b.height()));
  drawerContainer_->setHidden(true);
  root->addSubview(drawerContainer_);
  centerContainer_ = make<CenterContainerView>(b);
  // Added after the drawer's container so that it lies in front and covers the drawer until it
  // slides away.
  root->addSubview(centerContainer_);

  if (left_) {
    addChildViewController(left_);
    drawerContainer_->addSubview(left_->view());
    left_->didMoveToParentViewController(this);
  }
  if (center_) {
    addChildViewController(center_);
    centerContainer_->addSubview(center_->view());
    center_->didMoveToParentViewController(this);
  }

  // The controller owns both recognizers and they own these closures, so a strong pointer in them
  // would form a cycle and keep the controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<DrawerController>(weak.lock()))
      self->onPan(static_cast<PanGestureRecognizer&>(g));
  });
  pan_->setShouldReceiveTouch([weak](GestureRecognizer&, View* touched, Point p) {
    auto self = std::static_pointer_cast<DrawerController>(weak.lock());
    return self && self->panMayBegin(touched, p);
  });
  root->addGestureRecognizer(pan_);

  tap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
    if (auto self = std::static_pointer_cast<DrawerController>(weak.lock()))
      self->onTap(static_cast<TapGestureRecognizer&>(g));
  });
  tap_->setShouldReceiveTouch([weak](GestureRecognizer&, View* touched, Point p) {
    auto self = std::static_pointer_cast<DrawerController>(weak.lock());
    return self && self->tapMayBegin(touched, p);
  });
  root->addGestureRecognizer(tap_);
  placeViews();
}

std::vector<ViewControllerPtr> DrawerController::appearanceChildren() const {
  std::vector<ViewControllerPtr> out;
  // A null child, one whose view is not loaded yet, or one that has since moved to another parent
  // is left out.
  for (const auto& child : {center_, left_})
    if (child && child->isViewLoaded() && child->parentViewController().get() == this) out.push_back(child);
  return out;
}

void DrawerController::layoutContainer() { placeViews(); }

void DrawerController::placeViews() {
  // Layout can be asked for after loadView set the view but before viewDidLoad built the
  // containers. The drawer's container is made first, so a centre container means both exist.
  if (!isViewLoaded() || !centerContainer_) return;
  const Rect b = view()->bounds();
  // The centre is moved, not narrowed. In a root 320 wide with 280 uncovered it spans 280 to 600,
  // and the root's clipping leaves 40 of it showing.
  centerContainer_->setFrame(Rect(visible_, 0, b.width(), b.height()));
  static_cast<CenterContainerView*>(centerContainer_.get())->blocking = visible_ > 0;
  // A stretched drawer grows with the centre; otherwise it keeps its width.
  const double drawerWidth = std::max(maxLeft_, visible_);
  // With a maximum of 280, an uncovered width of 100 still gives a drawer 280 wide, partly behind
  // the centre, while a stretched 300 gives one 300 wide.
  drawerContainer_->setFrame(Rect(0, 0, drawerWidth, b.height()));
  drawerContainer_->setHidden(visible_ <= 0);
  if (center_ && center_->isViewLoaded()) center_->view()->setFrame(centerContainer_->bounds());
  if (left_ && left_->isViewLoaded()) left_->view()->setFrame(drawerContainer_->bounds());
}

void DrawerController::reportFraction() {
  if (!visualState_) return;
  // A zero maximum yields 0 instead of a division by zero. With a maximum of 280, 140 showing
  // gives 0.5.
  const double fraction = maxLeft_ > 0 ? visible_ / maxLeft_ : 0;
  // The block may drop the last outside reference to this controller; this one keeps it alive
  // until the call returns.
  auto keep = shared_from_this();
  visualState_(*this, fraction);
}

void DrawerController::setVisibleWidth(double width, bool report) {
  // Only the lower bound is kept here, since a stretched drawer may pass its maximum; onPan
  // applies the upper limit.
  visible_ = std::max(0.0, width);
  placeViews();
  if (report) reportFraction();
}

void DrawerController::moveTo(double target, bool animated, bool fromGesture, Completion completion) {
  view();  // the containers exist before anything moves
  // Each move takes a new number. If move 5 starts while move 4 still runs, the finish of 4 finds
  // 5 stored and reports false.
  const unsigned generation = ++moveGeneration_;
  const double distance = std::abs(target - visible_);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto finish = [weak, generation, fromGesture, completion = std::move(completion)](bool) {
    auto self = std::static_pointer_cast<DrawerController>(weak.lock());
    if (!self) return;
    // A later move took over: this one did not end where it was going.
    const bool current = generation == self->moveGeneration_;
    // The completion runs before the gesture block. If the controller is already gone, neither
    // runs.
    if (completion) completion(current);
    if (fromGesture && current && self->gestureCompletion_) self->gestureCompletion_(*self);
  };
  if (!animated) {
    // An unanimated move calls its completion before moveTo returns.
    Animator::performWithoutAnimation([&] { setVisibleWidth(target, true); });
    finish(true);
    return;
  }
  // The whole way takes the full duration; part of it takes its share.
  const double duration =
      distance <= 0 || maxLeft_ <= 0 ? 0 : std::max(0.1, kAnimationDuration * std::min(1.0, distance / maxLeft_));
  // With a maximum of 280, going from 70 to 280 takes 0.75 of 0.3, or 0.225 seconds; a last 28
  // would take 0.03 and is raised to 0.1. visible_ takes the target at once, so it tells where the
  // drawer is heading, not where it is drawn.
  Animator::animate(duration, 0, AnimationCurve::EaseInOut, [&] { setVisibleWidth(target, true); },
                    std::move(finish));
}

void DrawerController::openLeftDrawer(bool animated, Completion completion) {
  moveTo(maxLeft_, animated, false, std::move(completion));
}

void DrawerController::closeDrawer(bool animated, Completion completion) {
  moveTo(0, animated, false, std::move(completion));
}

bool DrawerController::closeForEscape() {
  if (!isLeftDrawerOpen()) return false;
  // As a tap beside the drawer closes it: the gesture's completion tells
  // the screen around the drawer, which puts its bar back.
  moveTo(0, true, true, {});
  return true;
}

void DrawerController::toggleLeftDrawer(bool animated, Completion completion) {
  // During an animation visible_ already holds the target, so toggling a closing drawer opens it
  // again.
  if (visible_ > 0)
    closeDrawer(animated, std::move(completion));
  else
    openLeftDrawer(animated, std::move(completion));
}

View* DrawerController::centerNavigationBar() const {
  auto nav = std::dynamic_pointer_cast<NavigationController>(center_);
  if (!nav || !nav->isViewLoaded() || nav->isNavigationBarHidden()) return nullptr;
  auto bar = nav->navigationBar();
  if (!bar || bar->isHidden() || !bar->window()) return nullptr;
  return bar.get();
}

bool DrawerController::panMayBegin(View*, Point windowPoint) const {
  if (!isViewLoaded() || !centerContainer_) return false;
  // Brought into the root's coordinates, the ones the centre container's frame is given in.
  const Point p = centerContainer_->superview()->convertPointFrom(windowPoint, nullptr);
  const bool open = visible_ > 0;
  // Asked only while the drawer is closed, so it can't stop a pan that closes it; with no callback
  // set, the masks alone decide.
  if (!open && shouldOpen_ && !shouldOpen_()) return false;
  const int mask = open ? closeMask_ : openMask_;
  const Rect centre = centerContainer_->frame();
  if (centre.contains(p)) {
    if (mask & drawer_gesture::PanningCenterView) return true;
    // The strip moves with the centre: with 280 uncovered it runs from 280 to just under 300.
    if ((mask & drawer_gesture::BezelPanningCenterView) && p.x - centre.x() < kBezelRange) return true;
    if (mask & drawer_gesture::PanningNavigationBar) {
      if (View* bar = centerNavigationBar(); bar && bar->convertRect(bar->bounds(), nullptr).contains(windowPoint))
        return true;
    }
    return false;
  }
  // Beside the centre lies the uncovered drawer, so this bit counts only in the close mask.
  return open && (mask & drawer_gesture::PanningDrawerView);
}

bool DrawerController::tapMayBegin(View*, Point windowPoint) const {
  if (!isViewLoaded() || !centerContainer_ || visible_ <= 0) return false;
  const Point p = centerContainer_->superview()->convertPointFrom(windowPoint, nullptr);
  if (!centerContainer_->frame().contains(p)) return false;
  // This bit covers the whole centre, its navigation bar included, so the bar is looked up only
  // without it.
  if (closeMask_ & drawer_gesture::TapCenterView) return true;
  if (closeMask_ & drawer_gesture::TapNavigationBar) {
    // The bar is drawn shifted with the centre; its place counts.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(center_);
        nav && nav->isViewLoaded() && !nav->isNavigationBarHidden()) {
      auto bar = nav->navigationBar();
      if (bar && !bar->isHidden() && bar->convertRect(bar->bounds(), nullptr).contains(windowPoint)) return true;
    }
  }
  return false;
}

void DrawerController::onPan(PanGestureRecognizer& pan) {
  using S = GestureRecognizer::State;
  switch (pan.state()) {
    case S::Began:
      ++moveGeneration_;  // a running animation no longer counts as finished
      panStartVisible_ = visible_;
      // The first event may already carry a translation, so it is applied at once.
      [[fallthrough]];
    case S::Changed: {
      double width = panStartVisible_ + pan.translationInView(nullptr).x;
      // Starting from 280 with a maximum of 280, a drag of 40 to the right shows 300 when
      // stretching and stays at 280 otherwise.
      if (width > maxLeft_ && stretch_)
        width = maxLeft_ + (width - maxLeft_) / 2;  // past the edge at half the finger's pace
      else
        width = std::min(width, maxLeft_);
      setVisibleWidth(std::max(0.0, width), true);
      break;
    }
    // A cancelled pan settles too, so the drawer isn't left half way. With a maximum of 280, 141
    // showing opens it and 140 closes it; a stretched drawer springs back to 280.
    case S::Ended:
    case S::Cancelled:
      // More than half the drawer showing opens it; anything less closes it.
      moveTo(visible_ > maxLeft_ / 2 ? maxLeft_ : 0, true, true, {});
      break;
    default:
      break;
  }
}

void DrawerController::onTap(TapGestureRecognizer& tap) {
  // tapMayBegin has already limited taps to the centre beside an open drawer, so a finished one
  // simply closes it.
  if (tap.state() != GestureRecognizer::State::Ended) return;
  moveTo(0, true, true, {});
}

}  // namespace ui
