// SPDX-License-Identifier: GPL-3.0-or-later
// The family tab ("家人"): the chat sessions and the family groups on two
// pages under a segmented control, and a plus button that opens joining a
// family. Opening it makes sure the user has a family-service id and a
// messaging account (converting the account id and signing up when the
// stored id is 0), then logs in to messaging and loads the user's groups
// into the message store's cache and both pages. Every later appearance
// loads the groups again.
#pragma once

#include <memory>

#include "family/MVIMDataManager.h"
#include "family/screens/GroupViewController.h"
#include "family/screens/SessionViewController.h"
#include "ui/widgets/HMSegmentedControlViewController.h"

class FamilyManagerViewController : public ui::HMSegmentedControlViewController {
 public:
  // The control and the pages sit directly under the navigation bar (64
  // points from the screen's top with the status bar).
  static constexpr double kControlHeight = 32;

  FamilyManagerViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void loadGroupInfo();
  void joinFamilyAction();

  std::shared_ptr<SessionViewController> sessionViewController() const { return sessionViewController_; }
  std::shared_ptr<GroupViewController> groupViewController() const { return groupViewController_; }
  bool uploadFlag() const { return uploadFlag_; }

 private:
  void initSegment();
  void setUpIdsThenLoad();

  std::shared_ptr<SessionViewController> sessionViewController_;
  std::shared_ptr<GroupViewController> groupViewController_;
  bool uploadFlag_ = false;
};
