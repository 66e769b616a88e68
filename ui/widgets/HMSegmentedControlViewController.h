// SPDX-License-Identifier: GPL-3.0-or-later
// A tab container: a segmented control over a paging scroll view holding one
// child screen per page. Taps on the control and swipes between pages keep
// the two in step; a single child hides the control and fills the container.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/ScrollView.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/ViewController.h"

namespace ui {

class HMSegmentedControlViewController : public ViewController, public ScrollViewDelegate {
 public:
  // Height of the segmented control along the top, unless set otherwise.
  static constexpr double kControlHeight = 32;

  HMSegmentedControlViewController();

  std::shared_ptr<SegmentedControl> segmentedControl() const;
  double controlHeight() const { return controlHeight_; }
  void setControlHeight(double height);
  std::shared_ptr<ScrollView> scrollView() const;
  const std::vector<ViewControllerPtr>& viewControllers() const;
  const std::vector<std::string>& titles() const;
  std::function<void(int)> indexChangeBlock() const;
  void setViewControllers(std::vector<ViewControllerPtr> controllers, std::vector<std::string> titles,
                          std::function<void(int)> indexChangeBlock);
  using ViewController::setTitle;
  void setTitle(const std::optional<std::string>& title, long index);  // setTitle:atIndex:
  ViewControllerPtr selectedViewController() const;  // nullptr with no children
  void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 protected:
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  void attachDelegate();
  void layoutPages();
  void selectFromControl(int index);
  void notifyTabChanged();

  std::shared_ptr<SegmentedControl> control_;
  std::shared_ptr<ScrollView> scroll_;
  ViewPtr content_;  // holds the pages side by side
  double controlHeight_ = kControlHeight;
  double laidOutWidth_ = -1;
  std::vector<ViewControllerPtr> controllers_;
  std::vector<std::string> titles_;
  std::function<void(int)> indexChange_;
};

}  // namespace ui
