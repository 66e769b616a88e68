// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/LocationOperatorViewController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "account/MVGeoLocationManager.h"
#include "finding/FindingImageNames.h"
#include "finding/screens/OperatorViewController.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = LocationOperatorViewController;

// Shown only when a try again fails; the failure of a request made by an appearance redraws the
// screen without a toast.
constexpr double kLocationToastSeconds = 2;

ui::Color backgroundColor() { return ui::Color::fromRGB255(236, 240, 241); }
ui::Color buttonColor() { return ui::Color::fromRGB255(52, 152, 219); }

// Callbacks hold the screen weakly, so this is null once the screen is gone and the caller has to
// test it. The pointer returned keeps the screen alive until the callback ends.
std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

}  // namespace

// Nothing is requested here. The views come with viewDidLoad, the first request with
// viewDidAppear, and the request's two callbacks lead to onGeoLocationSuccess or
// onGeoLocationFail.
LocationOperatorViewController::LocationOperatorViewController() = default;

LocationOperatorViewController::~LocationOperatorViewController() = default;

void LocationOperatorViewController::loadView() {
  const auto profile = platform::deviceProfile();
  setView(ui::make<ui::View>(ui::Rect(0, 0, profile.width, profile.height)));
}

void LocationOperatorViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  setTitle(platform::localized("定位运营商"));
  view()->setBackgroundColor(backgroundColor());
  initSubviews();
}

void LocationOperatorViewController::initSubviews() {
  loactionImage_ = ui::make<ui::ImageView>();
  loactionImage_->setImage(ui::Image::named(finding::images::kLocation));
  loactionImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  loactionImage_->setIdentifier("loactionImage");
  view()->addSubview(loactionImage_);
  loactionLabel_ = ui::make<ui::Label>();
  loactionLabel_->setText(platform::localized("正在定位..."));
  loactionLabel_->setTextColor(ui::Color::lightGrayColor());
  loactionLabel_->setTextAlignment(ui::TextAlignment::Center);
  loactionLabel_->setIdentifier("loactionLabel");
  view()->addSubview(loactionLabel_);
  // The views have no frames yet. Both have to exist before this call, since the layout tests the
  // picture alone and then uses the label as well.
  viewDidLayoutSubviews();
}

// The picture's bottom edge sits on the view's vertical centre; each text
// line 10 points below the one above it; the try-again buttons 30 points
// above the bottom.
void LocationOperatorViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded() || !loactionImage_) return;
  const ui::Rect b = view()->bounds();
  // In a view of 320 by 480 the picture gets x 137.5 and y 195, so it ends at 240, and the first
  // text line starts at 250.
  loactionImage_->setFrame(ui::Rect((b.width() - kImageSide) / 2, b.height() / 2 - kImageSide, kImageSide, kImageSide));
  auto below = [&](ui::Label& label, const ui::Rect& above) {
    // The label asks for the size it wants, but its width is held to the view's: a text wanting
    // 400 points in a 320-point view gets x 0 and width 320.
    const ui::Size size = label.sizeThatFits({b.width(), 0});
    const double width = std::min(b.width(), size.width);
    label.setFrame(ui::Rect((b.width() - width) / 2, above.maxY() + kGap, width, size.height));
  };
  below(*loactionLabel_, loactionImage_->frame());
  // Placed from the frame the status label was given one line earlier, so the two calls can't
  // change places.
  if (errorInfoLabel_) below(*errorInfoLabel_, loactionLabel_->frame());
  // In a view of 320 by 480 this gives a width of 256, with x 32 and y 420.
  const double width = b.width() * 0.8;
  for (const auto& button : tryAgainButtons_)
    button->setFrame(
        ui::Rect((b.width() - width) / 2, b.height() - kButtonBottomMargin - kButtonHeight, width, kButtonHeight));
}

void LocationOperatorViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  startLocation();
}

// Only the latest request counts: a request that a new start supersedes
// reports a failure that is not the user's.
void LocationOperatorViewController::startLocation() {
  // With request 1 still open, a new start makes the counter 2; the callbacks of request 1 then
  // compare 1 with 2 and do nothing. The number is raised before the manager is called, so an
  // answer that comes at once already matches.
  const uint64_t request = ++request_;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVGeoLocationManager::defaultManager()->start(
      kLocationTimeoutSeconds,
      [weak, request](const std::shared_ptr<MVLocationInfo>& place) {
        auto self = lockScreen(weak);
        if (self && self->request_ == request) self->onGeoLocationSuccess(place);
      },
      [weak, request](const std::optional<MVError>&) {
        auto self = lockScreen(weak);
        if (self && self->request_ == request) self->onGeoLocationFail();
      });
}

// The operator list takes this screen's place; a screen no longer on a
// stack changes nothing.
void LocationOperatorViewController::onGeoLocationSuccess(const std::shared_ptr<MVLocationInfo>& place) {
  // Cleared before the early returns below, so that a later failure isn't announced as that of a
  // try again.
  retrying_ = false;
  auto navigation = navigationControllerPtr();
  if (!navigation) return;
  auto list = std::dynamic_pointer_cast<OperatorViewController>(ui::Storyboard::instantiate("remote", "operator_list"));
  if (!list) return;
  // The list gets its place and its setting before it goes on the stack, so both are there when it
  // comes into view.
  list->setLocation(place);
  list->setShowDefault(false);
  auto stack = navigation->viewControllers();
  // The search and the exchange work on a local copy, which takes effect only through
  // setViewControllers. The list takes the very position of this screen: root and this screen
  // become root and list, so going back leads to root.
  auto self = std::find(stack.begin(), stack.end(), shared_from_this());
  if (self == stack.end()) return;
  *self = list;
  navigation->setViewControllers(std::move(stack), false);
}

void LocationOperatorViewController::onGeoLocationFail() {
  if (!isViewLoaded()) return;
  // A try again that fails looks as the failure before it: it is said, so
  // that the tap is seen to have been answered.
  if (std::exchange(retrying_, false)) ui::showToast(platform::localized("定位失败"), view().get(), kLocationToastSeconds);
  loactionImage_->setImage(ui::Image::named(finding::images::kLocationFailed));
  loactionLabel_->setText(platform::localized("定位失败"));
  loactionLabel_->setTextColor(ui::Color::redColor());

  errorInfoLabel_ = ui::make<ui::Label>();
  errorInfoLabel_->setText(platform::localized("1.可能已关闭系统定位功能") + "\n" +
                           platform::localized("2.可能安全软件关闭了app定位权限"));
  errorInfoLabel_->setTextColor(ui::Color::lightGrayColor());
  // The two causes stand on lines of their own and may wrap further in a narrow view, so the label
  // gets no line limit.
  errorInfoLabel_->setNumberOfLines(0);
  errorInfoLabel_->setTextAlignment(ui::TextAlignment::Center);
  errorInfoLabel_->setIdentifier("errorInfoLabel");
  view()->addSubview(errorInfoLabel_);

  auto button = ui::make<ui::Button>();
  button->setTitle(platform::localized("重新尝试"));
  button->setTitleColor(ui::Color::whiteColor());
  button->setBackgroundColor(buttonColor());
  button->setIdentifier("tryAgainButton");
  // The screen owns the button through tryAgainButtons_, so a strong pointer in the button's
  // handler would make the two keep each other alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->tryAgainAction();
  });
  view()->addSubview(button);
  tryAgainButtons_.push_back(button);
  // The new label and button have no frames until the layout runs again.
  viewDidLayoutSubviews();
}

void LocationOperatorViewController::tryAgainAction() {
  if (!isViewLoaded()) return;
  loactionImage_->setImage(ui::Image::named(finding::images::kLocation));
  loactionLabel_->setText(platform::localized("正在定位..."));
  loactionLabel_->setTextColor(ui::Color::lightGrayColor());
  // The causes go before the new request, whose failure may come at once
  // with causes of its own.
  if (errorInfoLabel_) errorInfoLabel_->removeFromSuperview();
  // With the pointer empty, the layout leaves the label out and errorInfoLabel() reports that
  // there is no failure on show.
  errorInfoLabel_.reset();
  viewDidLayoutSubviews();
  // Has to be set before the start: a failure that comes at once reads the flag inside that call.
  retrying_ = true;
  startLocation();
}
