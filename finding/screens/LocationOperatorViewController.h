// SPDX-License-Identifier: GPL-3.0-or-later
// A short waiting screen (the class "LocationOperatorViewController") that
// locates the user so that the operator list can offer the operators of his
// city: a fix puts the operator list in its place; a failure explains the
// likely causes and offers to try again. It locates every time it comes
// into view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "account/MVLocationInfo.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class LocationOperatorViewController : public ui::ViewController {
 public:
  static constexpr int32_t kLocationTimeoutSeconds = 30;
  static constexpr double kImageSide = 45;
  static constexpr double kGap = 10;
  static constexpr double kButtonHeight = 30;
  static constexpr double kButtonBottomMargin = 30;

  LocationOperatorViewController();
  ~LocationOperatorViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

  // The field names keep the screen's own spelling.
  std::shared_ptr<ui::ImageView> loactionImage() const { return loactionImage_; }
  std::shared_ptr<ui::Label> loactionLabel() const { return loactionLabel_; }
  // Present only after a failure (the latest one).
  std::shared_ptr<ui::Label> errorInfoLabel() const { return errorInfoLabel_; }

  // Asks for one fix (30 s at most).
  void startLocation();
  // What "重新尝试" does.
  void tryAgainAction();

 private:
  void initSubviews();
  void onGeoLocationSuccess(const std::shared_ptr<MVLocationInfo>& place);
  void onGeoLocationFail();

  std::shared_ptr<ui::ImageView> loactionImage_;
  std::shared_ptr<ui::Label> loactionLabel_;
  std::shared_ptr<ui::Label> errorInfoLabel_;
  // One more after every failure; they stay.
  std::vector<std::shared_ptr<ui::Button>> tryAgainButtons_;
  // Numbers the fixes asked for.
  uint64_t request_ = 0;
  // The request under way answers a try again.
  bool retrying_ = false;
};
