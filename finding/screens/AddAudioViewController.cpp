// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/AddAudioViewController.h"

#include <algorithm>
#include <vector>

#include "emitters/screens/MVPopupDemoView.h"
#include "finding/FindingImageNames.h"
#include "finding/screens/ConnectRequestTitle.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

namespace {

// Builds the step's view and its title in code, then waits for an emitter change that swaps the
// navigation stack. Loading registers an observer under this object's address, and the first
// disappearance or the destructor takes it away again. The notification and the help button both
// come back through lockStep, which turns a weak reference into a strong one for the length of the
// call. It yields null once the controller is gone, so a late callback does nothing.
std::shared_ptr<AddAudioViewController> lockStep(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<AddAudioViewController>(weak.lock());
}

}  // namespace

AddAudioViewController::AddAudioViewController() = default;

// Covers a controller that was loaded but never disappeared: its raw address must not stay
// registered after it dies.
AddAudioViewController::~AddAudioViewController() { stopListening(); }

void AddAudioViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void AddAudioViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Captured weakly because the controller keeps the help button, and a strong capture in that
  // button's handler could keep both alive for good.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  listening_ = true;
  platform::NotificationCenter::defaultCenter().addObserver(this, kUpdateTitleNotification,
                                                            [weak](const platform::Notification&) {
                                                              if (auto self = lockStep(weak)) self->downloadAction();
                                                            });

  auto title = ConnectRequestTitle::make(ConnectRequestTitle::kWidth, [weak] {
    if (auto self = lockStep(weak)) self->audioHelpHandler();
  });
  requestLabel_ = title.label;
  helpButton_ = title.helpButton;
  navigationItem().setTitleView(title.view);

  // The body.
  picture_ = ui::make<ui::ImageView>(ui::Rect{});
  picture_->setContentMode(ui::ContentMode::ScaleAspectFit);
  picture_->setImage(ui::Image::named(finding::images::kInsertAudio));
  picture_->setIdentifier("insertAudioPicture");
  view()->addSubview(picture_);
  instruction_ = ui::make<ui::Label>(ui::Rect{});
  instruction_->setTextAlignment(ui::TextAlignment::Center);
  instruction_->setNumberOfLines(0);
  instruction_->setText(platform::localized("As pictured, please insert audio IR accessories"));
  instruction_->setIdentifier("insertAudioText");
  view()->addSubview(instruction_);
}

// The picture from the top of the content area (the view begins under the
// bars) to 30 points below the middle, 0.6 of the width, centred; the text
// across the whole width 30 points below it.
void AddAudioViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // A layout pass that comes before viewDidLoad has made the picture has nothing to place.
  if (!picture_) return;
  const ui::Rect b = view()->bounds();
  const double pictureWidth = b.width() * kPictureWidthRatio;
  const double pictureBottom = b.height() / 2 + kPictureBelowMiddle;
  picture_->setFrame(ui::Rect((b.width() - pictureWidth) / 2, 0, pictureWidth, std::max(0.0, pictureBottom)));
  // In a 320 by 480 view the picture is 192 wide at x 64 and ends at 270, so the text starts at
  // 300 with 180 left to measure in. Below a height of 120 the text would start past the bottom
  // edge, hence the clamp to 0.
  const double textTop = pictureBottom + kTextGap;
  const double textHeight =
      instruction_->sizeThatFits({b.width(), std::max(0.0, b.height() - textTop)}).height;
  instruction_->setFrame(ui::Rect(0, textTop, b.width(), textHeight));
}

void AddAudioViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  stopListening();
}

void AddAudioViewController::stopListening() {
  // The flag makes a second call harmless, as when the destructor follows a disappearance.
  if (!listening_) return;
  listening_ = false;
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void AddAudioViewController::audioHelpHandler() { demoView_ = showAccessoryDemos(weakSelf()); }

void AddAudioViewController::downloadAction() {
  // Outside a navigation stack the announcement has no effect, and listening goes on.
  if (auto navigation = navigationControllerPtr()) showAddRemoteAboveRoot(*navigation);
}

void AddAudioViewController::showAddRemoteAboveRoot(ui::NavigationController& navigation) {
  const auto& stack = navigation.viewControllers();
  // An empty stack has no root to keep, and front() on it would be undefined.
  if (stack.empty()) return;
  navigation.setViewControllers({stack.front(), ui::Storyboard::instantiate("remote", "add_remote")}, false);
}
