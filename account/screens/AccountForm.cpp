// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/AccountForm.h"

#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "ui/kit/Font.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"

namespace account::form {

namespace {

ui::Color blue() { return ui::Color::fromRGB255(52, 152, 219); }

}  // namespace

std::string withoutWhiteSpace(const std::string& text) { return mvstring::join("", mvstring::split(text)); }

double scrollFor(double fieldTop) {
  const auto profile = platform::deviceProfile();
  const double room = profile.height - (profile.isPad() ? kPadKeyboardRoom : kKeyboardRoom) - fieldTop;
  return room <= 0 ? -room : 0;
}

void scrollToField(ui::ScrollView& form, const ui::TextField& field) {
  if (ui::Keyboard::shared().onScreenHeight() <= 0) return;
  const double offset = scrollFor(field.frame().y());
  if (offset > 0) form.setContentOffset(ui::Point{0, offset}, true);
}

void scrollToTop(ui::ScrollView& form) { form.setContentOffset(ui::Point{0, 0}, true); }

void scrollToTopOnKeyboardHide(const void* owner, const std::shared_ptr<ui::ScrollView>& form) {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(owner, ui::kKeyboardWillHideNotification);
  std::weak_ptr<ui::ScrollView> weak = form;
  center.addObserver(owner, ui::kKeyboardWillHideNotification, [weak](const platform::Notification&) {
    if (auto scroll = weak.lock()) scrollToTop(*scroll);
  });
}

void stopScrollingToTopOnKeyboardHide(const void* owner) {
  platform::NotificationCenter::defaultCenter().removeObserver(owner, ui::kKeyboardWillHideNotification);
}

std::shared_ptr<ui::TextField> field(const std::string& placeholderKey, const std::string& identifier,
                                     ui::TextField::ReturnKey returnKey, bool secure) {
  auto made = ui::make<ui::TextField>();
  made->setPlaceholder(platform::localized(placeholderKey));
  made->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  made->setBackgroundColor(ui::Color::whiteColor());
  made->setSecureTextEntry(secure);
  made->setReturnKeyType(returnKey);
  made->setIdentifier(identifier);
  return made;
}

std::shared_ptr<ui::Button> mainButton(const std::string& titleKey, const std::string& identifier) {
  auto button = ui::make<ui::Button>();
  button->setTitle(platform::localized(titleKey));
  button->setTitleColor(ui::Color::whiteColor());
  button->setBackgroundColor(blue());
  button->setCornerRadius(5);
  button->setIdentifier(identifier);
  return button;
}

std::shared_ptr<ui::Button> linkButton(const std::string& titleKey, const std::string& identifier) {
  auto button = ui::make<ui::Button>();
  button->setTitle(platform::localized(titleKey));
  button->setTitleColor(blue());
  button->titleLabel()->setFont(ui::Font::system(15));
  button->setIdentifier(identifier);
  return button;
}

ui::Color backgroundColor() { return ui::Color::fromRGB255(236, 240, 241); }

std::shared_ptr<ui::View> rootView() { return ui::screenView(backgroundColor()); }

std::shared_ptr<ui::ScrollView> scrollView() {
  auto scroll = ui::make<ui::ScrollView>();
  scroll->setIdentifier("scrollView");
  scroll->setAlwaysBounceVertical(true);
  return scroll;
}

void showSpinner(ui::ViewController& screen) {
  if (!screen.isViewLoaded()) return;
  hideSpinner(screen);
  ui::ProgressHUD::showHUDAddedTo(screen.view().get(), true);
}

void hideSpinner(ui::ViewController& screen) {
  if (!screen.isViewLoaded()) return;
  for (const auto& hud : ui::ProgressHUD::allHUDsForView(screen.view().get()))
    if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate) hud->hide(true);
}

}  // namespace account::form
