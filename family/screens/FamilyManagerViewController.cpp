// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/FamilyManagerViewController.h"

#include "family/FamilyGroups.h"
#include "family/MVFamilyIdentity.h"
#include "family/screens/JoinFamilyViewController.h"
#include "platform/Strings.h"
#include "ui/kit/NavigationController.h"

// Shows the sessions and the groups as two pages and feeds both from one load of the user's
// groups. The constructor makes the pages, so they exist before a callback needs them. Loading the
// view places them under the control and starts the login, whose answer leads to the first group
// load; later appearances load again directly. The callbacks hold the screen weakly, so an answer
// after it has gone is dropped.
FamilyManagerViewController::FamilyManagerViewController() {
  sessionViewController_ = ui::make<SessionViewController>();
  groupViewController_ = ui::make<GroupViewController>();
}

void FamilyManagerViewController::viewDidLoad() {
  ui::HMSegmentedControlViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setTitle(platform::localized("家人"));
  initSegment();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Add, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<FamilyManagerViewController>(weak.lock())) self->joinFamilyAction();
      }));
  setUpIdsThenLoad();
}

void FamilyManagerViewController::viewWillAppear(bool animated) {
  ui::HMSegmentedControlViewController::viewWillAppear(animated);
  // The flag is still false at the first appearance, because the login begun in viewDidLoad loads
  // the groups itself. From the second appearance on they are loaded here.
  if (uploadFlag_) loadGroupInfo();
  uploadFlag_ = true;
}

void FamilyManagerViewController::initSegment() {
  auto control = segmentedControl();
  control->setBackgroundColor(ui::Color::whiteColor());
  control->setVerticalDividerEnabled(false);
  control->setSelectionIndicatorColor(ui::Color::rgba(0, 0, 1));
  control->setSelectionStyle(ui::SegmentedControl::kStyleFullWidthStripe);
  control->setSelectionIndicatorLocation(ui::SegmentedControl::kLocationDown);
  control->setSelectionIndicatorHeight(1);
  setControlHeight(kControlHeight);
  scrollView()->setBounces(false);
  // Pages and titles are paired by position, so both lists must keep the same order.
  setViewControllers({sessionViewController_, groupViewController_},
                     {platform::localized("聊天"), platform::localized("群组")}, nullptr);
}

void FamilyManagerViewController::setUpIdsThenLoad() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVFamilyIdentity::setUpAndLogIn([weak](int32_t code) {
    auto self = std::dynamic_pointer_cast<FamilyManagerViewController>(weak.lock());
    if (!self) return;
    self->sessionViewController_->updateLoginStates(code == 0 ? SessionViewController::kConnected
                                                              : SessionViewController::kFailed);
    // Runs after a failed login too: the code decides only the state shown on the sessions page.
    self->loadGroupInfo();
  });
}

void FamilyManagerViewController::loadGroupInfo() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  familygroups::refresh([weak](bool listed, const std::shared_ptr<MVIMDataManager::GroupList>& list) {
    auto self = std::dynamic_pointer_cast<FamilyManagerViewController>(weak.lock());
    if (!self) return;
    // A failed load is told to both pages and sets no list on either.
    if (!listed) {
      self->groupViewController_->showLoadFailure();
      self->sessionViewController_->showGroupsUnreachable();
      return;
    }
    // Both pages receive the same list object, not a copy each.
    self->sessionViewController_->setGroups(list);
    self->groupViewController_->setGroups(list);
  });
}

void FamilyManagerViewController::joinFamilyAction() {
  if (auto* navigation = navigationController()) navigation->push(ui::make<JoinFamilyViewController>(), true);
}
