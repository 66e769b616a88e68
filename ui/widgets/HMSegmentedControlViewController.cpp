// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/HMSegmentedControlViewController.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/TabOperations.h"

namespace ui {

// Keeps a segmented control and a paged scroll view of child controllers in step.
// setViewControllers swaps the children, and layoutPages works out the frames from the view's
// bounds. A chosen segment goes through selectFromControl, which scrolls to its page; a finished
// swipe goes through scrollViewDidEndDecelerating, which moves the segment. Both end in
// notifyTabChanged, which finds the child by the control's selected index, so that index must be
// current by then.
HMSegmentedControlViewController::HMSegmentedControlViewController() {
  control_ = make<SegmentedControl>();
  control_->setBackgroundColor(Color::whiteColor());
  control_->setSelectedSegmentIndex(0);
  control_->setVerticalDividerEnabled(true);
  control_->setVerticalDividerColor(Color::grayColor());
  control_->setVerticalDividerWidth(1);
  control_->setSelectionIndicatorColor(Color::rgba(0, 0, 1, 1));
  control_->setSelectionStyle(SegmentedControl::kStyleFullWidthStripe);
  control_->setSelectionIndicatorLocation(SegmentedControl::kLocationDown);
  control_->setSelectionIndicatorHeight(2);

  scroll_ = make<ScrollView>();
  scroll_->setBackgroundColor(Color::rgba(0.7, 0.7, 0.7, 1));
  scroll_->setPagingEnabled(true);
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setDelaysContentTouches(false);
  scroll_->setScrollEnabled(false);

  content_ = make<View>();
  scroll_->addSubview(content_);
}

std::shared_ptr<SegmentedControl> HMSegmentedControlViewController::segmentedControl() const { return control_; }
std::shared_ptr<ScrollView> HMSegmentedControlViewController::scrollView() const { return scroll_; }

void HMSegmentedControlViewController::setControlHeight(double height) {
  controlHeight_ = std::max(0.0, height);
  layoutPages();
}

const std::vector<ViewControllerPtr>& HMSegmentedControlViewController::viewControllers() const {
  return controllers_;
}

const std::vector<std::string>& HMSegmentedControlViewController::titles() const { return titles_; }

std::function<void(int)> HMSegmentedControlViewController::indexChangeBlock() const { return indexChange_; }

// Needs a shared_ptr that owns the controller, so it cannot run in the constructor; viewDidLoad
// and setViewControllers call it, and repeating it is harmless. The control's block holds a weak
// pointer, because the controller owns the control.
void HMSegmentedControlViewController::attachDelegate() {
  auto self = std::dynamic_pointer_cast<HMSegmentedControlViewController>(weak_from_this().lock());
  if (self && scroll_->scrollDelegate() != self) scroll_->setScrollDelegate(self);
  if (!self) return;
  std::weak_ptr<ViewController> weak = self;
  control_->setIndexChangeBlock([weak](int index) {
    if (auto me = std::static_pointer_cast<HMSegmentedControlViewController>(weak.lock())) me->selectFromControl(index);
  });
}

void HMSegmentedControlViewController::loadView() {
  auto root = ui::screenView(Color::whiteColor());
  root->addSubview(scroll_);
  root->addSubview(control_);
  setView(root);
}

void HMSegmentedControlViewController::viewDidLoad() {
  attachDelegate();
  layoutPages();
}

void HMSegmentedControlViewController::viewDidLayoutSubviews() { layoutPages(); }

std::vector<ViewControllerPtr> HMSegmentedControlViewController::appearanceChildren() const {
  std::vector<ViewControllerPtr> out;
  for (const auto& child : controllers_)
    if (child && child->isViewLoaded() && child->parentViewController().get() == this) out.push_back(child);
  return out;
}

// The pins of the layout as frame arithmetic: the control along the top, 32
// points high unless set otherwise; the scroll view below it (from the top while the control is
// hidden); one page per child, each as large as the scroll view.
void HMSegmentedControlViewController::layoutPages() {
  // Tested before view() is called, so that an early setControlHeight does not load the view.
  if (!isViewLoaded()) return;
  const Rect b = view()->bounds();
  const bool showControl = controllers_.size() > 1;
  control_->setFrame(Rect(0, 0, b.width(), controlHeight_));
  const double top = showControl ? controlHeight_ : 0;
  scroll_->setFrame(Rect(0, top, b.width(), std::max(0.0, b.height() - top)));
  const double w = scroll_->bounds().width(), h = scroll_->bounds().height();
  if (controllers_.empty()) return;
  const double n = static_cast<double>(controllers_.size());
  // Three children at a width of 320 give a content 960 wide, with pages at 0, 320 and 640.
  content_->setFrame(Rect(0, 0, n * w, h));
  scroll_->setContentSize({n * w, h});
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (controllers_[i]->isViewLoaded()) controllers_[i]->view()->setFrame(Rect(i * w, 0, w, h));
  // A new width keeps the page that was shown.
  if (w != laidOutWidth_ && laidOutWidth_ >= 0 && !scroll_->isDragging() && !scroll_->isDecelerating()) {
    // The offset is in points, so a new width leaves the old one off its page: page 2 lies at 640
    // when the width is 320 but at 960 when it is 480. A negative laidOutWidth_ skips this, and so
    // does a scroll in progress.
    const int page = std::max(0, control_->selectedSegmentIndex());
    scroll_->setContentOffset(scroll_->clampOffset({page * w, 0}), false);
  }
  laidOutWidth_ = w;
}

void HMSegmentedControlViewController::setViewControllers(std::vector<ViewControllerPtr> controllers,
                                                          std::vector<std::string> titles,
                                                          std::function<void(int)> indexChangeBlock) {
  // Callbacks to the children may release the last owner of this controller; this holds it until
  // the end.
  auto keep = weak_from_this().lock();
  // Called to load the view; without it layoutPages would return early and the pages would have no
  // size to take.
  view();
  attachDelegate();
  indexChange_ = std::move(indexChangeBlock);

  const bool onScreen = isOnScreen();
  // Walks a copy, so a callback that changes controllers_ cannot upset the loop.
  for (auto& child : std::vector<ViewControllerPtr>(controllers_)) {
    if (!child) continue;
    // The disappearance begins while the child's view is still in place and ends after it has been
    // taken out.
    if (onScreen && child->isViewLoaded()) child->beginAppearanceTransition(false, false);
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
    if (child->isViewLoaded()) child->view()->removeFromSuperview();
    if (onScreen) child->endAppearanceTransition();
  }

  controllers_.clear();
  // Null controllers are dropped but the titles are stored as given, so titles must match the
  // controllers that remain.
  for (auto& c : controllers)
    if (c) controllers_.push_back(std::move(c));
  titles_ = std::move(titles);

  // A single page needs neither swiping nor segments. layoutPages makes the same test to give the
  // hidden control's height to the page, so the two must agree.
  if (controllers_.size() > 1) {
    scroll_->setScrollEnabled(true);
    control_->setSectionTitles(titles_);
    control_->setHidden(false);
  } else {
    scroll_->setScrollEnabled(false);
    control_->setHidden(true);
  }
  control_->setNeedsDisplay();
  layoutPages();
  if (controllers_.empty()) return;

  // The layoutPages call above has already set this size for the new number of children.
  const Rect page = scroll_->bounds();
  for (auto& child : controllers_) {
    addChildViewController(child);
    ViewPtr v = child->view();
    v->setFrame(Rect(0, 0, page.width(), page.height()));
    content_->addSubview(v);
    if (onScreen) child->beginAppearanceTransition(true, false);
    child->didMoveToParentViewController(this);
  }
  // Until now every page sits at x = 0; this pass moves each one to its own column.
  layoutPages();
  scroll_->layoutIfNeeded();
  control_->setSelectedSegmentIndex(0);
  scroll_->setContentOffset({0, 0}, false);
  // The appearance begun in the loop ends only once the pages are laid out and the first is in
  // view.
  if (onScreen)
    for (auto& child : controllers_) child->endAppearanceTransition();
}

// An index outside the titles is ignored, and no title counts as an empty one.
void HMSegmentedControlViewController::setTitle(const std::optional<std::string>& title, long index) {
  if (index < 0 || index >= static_cast<long>(titles_.size())) return;
  titles_[static_cast<size_t>(index)] = title.value_or("");
  control_->setSectionTitles(titles_);
  control_->setNeedsDisplay();
}

ViewControllerPtr HMSegmentedControlViewController::selectedViewController() const {
  const int index = control_->selectedSegmentIndex();
  if (index < 0 || index >= static_cast<int>(controllers_.size())) return nullptr;
  return controllers_[static_cast<size_t>(index)];
}

void HMSegmentedControlViewController::notifyTabChanged() {
  auto selected = selectedViewController();
  // The cast gives null for no selection and for a child that is not a TabDidChangedHandler; both
  // are passed over.
  if (auto* handler = dynamic_cast<TabDidChangedHandler*>(selected.get())) handler->tabDidChanged();
}

void HMSegmentedControlViewController::selectFromControl(int index) {
  // The block or the child told of the change may release this controller, which is still used
  // afterwards.
  auto keep = weak_from_this().lock();
  const Rect b = scroll_->bounds();
  scroll_->scrollRectToVisible(Rect(index * b.width(), 0, b.width(), b.height()), true);
  if (indexChange_) {
    // Copied because the block may call setViewControllers, which replaces indexChange_ while it
    // runs.
    auto block = indexChange_;
    block(index);
  }
  notifyTabChanged();
}

void HMSegmentedControlViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
  auto keep = weak_from_this().lock();
  const double w = scrollView.bounds().width();
  // An offset outside the content (a bounce still under way) takes the
  // nearest page.
  const int last = std::max(0, static_cast<int>(controllers_.size()) - 1);
  // At a width of 320, offset 639 is page 1 and 640 is page 2; with two pages the latter is
  // clamped to 1. A width of 0 gives page 0 instead of a division by zero.
  const int page =
      w > 0 ? std::clamp(static_cast<int>(std::trunc(scrollView.contentOffset().x / w)), 0, last) : 0;
  // Only a changed page moves the segment and runs the block; notifyTabChanged follows even when
  // the swipe fell back to the same page.
  if (page != control_->selectedSegmentIndex()) {
    control_->setSelectedSegmentIndex(page, true);
    if (indexChange_) {
      auto block = indexChange_;
      block(page);
    }
  }
  notifyTabChanged();
}

}  // namespace ui
