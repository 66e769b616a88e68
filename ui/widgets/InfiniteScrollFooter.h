// SPDX-License-Identifier: GPL-3.0-or-later
// Loading more at the end of a list: the screen forwards its scroll view's
// scrolling here; when the list is scrolled to its end (and nothing is
// loading) the footer shows its loading indicator below the content and
// calls back once. The screen stops the indicator when its page arrived (or
// failed), which lets the next scroll to the end call back again.
#pragma once

#include <functional>
#include <memory>

#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/ScrollView.h"

namespace ui {

class InfiniteScrollFooter {
 public:
  static constexpr double kHeight = 44;

  InfiniteScrollFooter(std::shared_ptr<ScrollView> scrollView, std::function<void()> handler);
  ~InfiniteScrollFooter();

  // To be called from the scroll view delegate's scrollViewDidScroll.
  void scrollViewDidScroll(ScrollView& scrollView);
  // Shows the indicator and calls back, as a scroll to the end does.
  void triggerLoad();
  void stopAnimating();
  bool isLoading() const { return loading_; }
  std::shared_ptr<ActivityIndicator> indicator() const { return indicator_; }

 private:
  std::weak_ptr<ScrollView> scrollView_;
  std::function<void()> handler_;
  std::shared_ptr<ActivityIndicator> indicator_;
  bool loading_ = false;
};

}  // namespace ui
