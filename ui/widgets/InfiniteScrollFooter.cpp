// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/InfiniteScrollFooter.h"

#include <algorithm>

namespace ui {

// Turns scroll positions into single load requests. Reaching the end raises loading_, places the
// spinner under the content and runs the handler; scrolls are then ignored until stopAnimating
// lowers the flag. The scroll view is held weakly, so the footer doesn't keep it alive.
InfiniteScrollFooter::InfiniteScrollFooter(std::shared_ptr<ScrollView> scrollView, std::function<void()> handler)
    : scrollView_(scrollView), handler_(std::move(handler)) {
  indicator_ = make<ActivityIndicator>(ActivityIndicator::Style::Gray);
  indicator_->setHidesWhenStopped(true);
  indicator_->setHidden(true);
  if (scrollView) {
    scrollView->addSubview(indicator_);
    EdgeInsets inset = scrollView->contentInset();
    inset.bottom += kHeight;
    scrollView->setContentInset(inset);
  }
}

InfiniteScrollFooter::~InfiniteScrollFooter() {
  if (indicator_) indicator_->removeFromSuperview();
}

void InfiniteScrollFooter::scrollViewDidScroll(ScrollView& scrollView) {
  if (loading_) return;
  const double visibleBottom = scrollView.contentOffset().y + scrollView.bounds().height();
  const double contentBottom = scrollView.contentSize().height;
  // An offset of 500 in a view 600 high gives a visible bottom of 1100, so content up to 1100 high
  // triggers. Requiring an offset above 0 stops short content from loading at rest.
  if (scrollView.contentOffset().y > 0 && visibleBottom >= contentBottom) triggerLoad();
}

void InfiniteScrollFooter::triggerLoad() {
  if (loading_) return;
  // Raised before the handler runs, so a handler that calls stopAnimating at once leaves the
  // footer ready again.
  loading_ = true;
  if (auto scroll = scrollView_.lock()) {
    const double width = scroll->bounds().width();
    indicator_->setFrame(Rect((width - 20) / 2, scroll->contentSize().height + (kHeight - 20) / 2, 20, 20));
  }
  indicator_->setHidden(false);
  indicator_->startAnimating();
  if (handler_) handler_();
}

void InfiniteScrollFooter::stopAnimating() {
  loading_ = false;
  indicator_->stopAnimating();
  indicator_->setHidden(true);
}

}  // namespace ui
