// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/BoxRemoteViewController.h"

#include "platform/DeviceProfile.h"
#include "platform/ProjectConstants.h"
#include "platform/ShareService.h"
#include "platform/Strings.h"
#include "ui/kit/NavigationController.h"
#include "tv/screens/BoxAnswering.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/MVImageUtil.h"
#include "ui/widgets/ShareOutcome.h"

namespace {

// The menu's anchor: a 40 × 20 rectangle 50 points from the screen's right
// edge, just under the navigation bar.
constexpr double kMenuInsetFromRight = 50;
constexpr double kNavigationBarHeight = 44;
constexpr double kMenuAnchorWidth = 40;
constexpr double kMenuAnchorHeight = 20;
constexpr const char* kSwitchKey = "switch";
constexpr const char* kShareKey = "Share";

}  // namespace

// Makes only a bare white screen; the remote that fills it is added later by viewDidLoad through
// showChild.
void BoxRemoteViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

// Starts with the key remote, which matches the initial method_ (kKeyRemote). The two must agree,
// because menuItems and changeRemoteMethod go by method_ and not by the child that is on screen.
void BoxRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  showChild("keyboard");
}

void BoxRemoteViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Shown again: a box that did not answer before is asked again.
  box_answering::askIfSilent();
}

void BoxRemoteViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  for (const auto& child : childViewControllers())
    if (child->isViewLoaded()) child->view()->setFrame(view()->bounds());
}

// Adds the child without removing an earlier one, so a caller that replaces a remote takes the old
// child away first.
void BoxRemoteViewController::showChild(const std::string& identifier) {
  auto child = ui::Storyboard::instantiate("box", identifier);
  child->view()->setFrame(view()->bounds());
  view()->addSubview(child->view());
  addChildViewController(child);
}

// Swaps the remotes by removing the first child completely and then making the other one afresh,
// so nothing the old child held is carried over. Taking only the front child is enough while one
// child is held at a time.
void BoxRemoteViewController::changeRemoteMethod() {
  if (!childViewControllers().empty()) {
    auto first = childViewControllers().front();
    if (first->isViewLoaded()) first->view()->removeFromSuperview();
    first->removeFromParentViewController();
  }
  if (method_ != kKeyRemote) {
    method_ = kKeyRemote;
    showChild("keyboard");
  } else {
    method_ = kPointerRemote;
    showChild("mouse");
  }
}

std::vector<ui::PopupMenuItem> BoxRemoteViewController::menuItems() const {
  // The first item names the remote the switch leads to, not the one shown: with method_ at
  // kKeyRemote it reads "鼠标".
  return {{method_ != kKeyRemote ? platform::localized("键盘") : platform::localized("鼠标"), kSwitchKey},
          {platform::localized("Share"), kShareKey}};
}

void BoxRemoteViewController::showMenuHandler() {
  auto* navigation = navigationController();
  ui::View* host = navigation ? navigation->view().get() : view().get();
  // The menu's handler keeps only a weak reference, so an open menu does not hold the controller;
  // a choice made after it is gone does nothing.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto menu = ui::PopupMenu::create(menuItems(), [weak](ui::PopupMenu&, const ui::PopupMenuItem& item, int) {
    auto self = std::dynamic_pointer_cast<BoxRemoteViewController>(weak.lock());
    if (!self) return;
    if (item.key == kSwitchKey) {
      self->changeRemoteMethod();
    } else if (item.key == kShareKey) {
      self->handleShare();
    }
  });
  // On a screen 375 points wide the anchor runs from x 325 to 365 and from y 44 to 64.
  menu->showFromRect(ui::Rect(platform::deviceProfile().width - kMenuInsetFromRight, kNavigationBarHeight,
                              kMenuAnchorWidth, kMenuAnchorHeight),
                     host);
}

const std::vector<std::string>& BoxRemoteViewController::shareTargets() {
  return ui::screenShareTargets();
}

void BoxRemoteViewController::handleShare() {
  ui::View* host = navigationController() ? navigationController()->view().get() : view().get();
  // The picture is taken of this controller's own view, while the host passed along is the
  // navigation controller's view when there is one.
  ui::shareScreenPicture(*view(), host);
}
