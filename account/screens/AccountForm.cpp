// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/AccountForm.h"

#include <algorithm>
#include <cmath>

#include "app/SharedHelpers.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "ui/kit/Font.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace account::form {

namespace {

// Holds what the account screens share: checks of the input, builders for fields, buttons and the
// retrieval popup, and the scrolling that keeps a field above the keyboard. The checks return a
// text key, or null when nothing is wrong, and leave the translation to the caller. FieldChain
// ties the fields to their form: when editing starts it scrolls through scrollToField, and the
// return key moves on to the next field. Delayed and observer code holds screens and forms weakly,
// so it does not keep a closed screen alive.
ui::Color blue() { return ui::Color::fromRGB255(52, 152, 219); }

}  // namespace

// The pieces are joined with nothing between them, so gaps inside the text go as well as those at
// its ends.
std::string withoutWhiteSpace(const std::string& text) { return mvstring::join("", mvstring::split(text)); }

// Emptiness is checked first, so that a blank field gets the request for input and not the
// complaint about its form.
const char* emailProblem(const std::string& email) {
  if (email.empty()) return platform::textKey("Please input your email");
  if (!app::isValidEmail(email)) return platform::textKey("Please input a valid email");
  return nullptr;
}

// Only the first problem is reported, the email before the password. The password is not trimmed,
// so one made of spaces counts as present.
const char* loginProblem(const std::string& email, const std::string& password) {
  if (const char* problem = emailProblem(email)) return problem;
  if (password.empty()) return platform::textKey("Please input your password");
  return nullptr;
}

// Codes without a text of their own fall to the general message, so the result is never null.
const char* retrievalFailure(int64_t code) {
  switch (code) {
    case 5:
      return platform::textKey("Account not exists");
    case 6:
      return platform::textKey("Send email failed");
    case 7:
      return platform::textKey("Verify user infomation failed");
    default:
      return platform::textKey("Failed to retrieve password, please check your input");
  }
}

void popAfterToast(ui::ViewController& screen) {
  std::weak_ptr<ui::ViewController> weak = screen.weakSelf();
  // The delay equals the time the toast stays, converted from seconds to milliseconds, so the user
  // can read it before the screen leaves.
  platform::mainQueue().after(static_cast<int64_t>(kToastSeconds * 1000), [weak] {
    auto self = weak.lock();
    auto navigation = self ? self->navigationControllerPtr() : nullptr;
    // The user may have gone back or opened another screen during the delay; without this check
    // the pop would remove the wrong one.
    if (navigation && navigation->topViewController() == self) navigation->pop(true);
  });
}

// The result is how far the field's top lies below the line where the keyboard room begins. With a
// height of 568 and a room of 250, a top at 400 gives 568 - 250 - 400 = -82 and so a scroll of 82,
// while a top at 300 leaves 18 to spare and gives 0.
double scrollFor(double fieldTop) {
  const auto profile = platform::deviceProfile();
  const double room = profile.height - (profile.isPad() ? kPadKeyboardRoom : kKeyboardRoom) - fieldTop;
  return room <= 0 ? -room : 0;
}

void scrollToField(ui::ScrollView& form, const ui::TextField& field) {
  // With no keyboard on the screen nothing covers the field, so the form stays where it is.
  if (ui::Keyboard::shared().onScreenHeight() <= 0) return;
  const double offset = scrollFor(field.frame().y());
  // An offset of 0 leaves the present position alone; it does not scroll the form back up.
  if (offset > 0) form.setContentOffset(ui::Point{0, offset}, true);
}

void scrollToTop(ui::ScrollView& form) { form.setContentOffset(ui::Point{0, 0}, true); }

void scrollToTopOnKeyboardHide(const void* owner, const std::shared_ptr<ui::ScrollView>& form, bool onceGone) {
  const char* notification = onceGone ? ui::kKeyboardDidHideNotification : ui::kKeyboardWillHideNotification;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a repeated call from adding a second observer. Only the chosen
  // notification is cleared, so an observer added with the other `onceGone` value stays.
  center.removeObserver(owner, notification);
  std::weak_ptr<ui::ScrollView> weak = form;
  center.addObserver(owner, notification, [weak](const platform::Notification&) {
    if (auto scroll = weak.lock()) scrollToTop(*scroll);
  });
}

void stopScrollingToTopOnKeyboardHide(const void* owner) {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Both are removed, because the `onceGone` value used when observing is not remembered.
  center.removeObserver(owner, ui::kKeyboardWillHideNotification);
  center.removeObserver(owner, ui::kKeyboardDidHideNotification);
}

void fitScrollView(ui::ScrollView& form, const ui::Rect& bounds) {
  if (form.frame() != bounds) form.setFrame(bounds);
  // The content is higher than the frame by the keyboard room, which is what lets a form that fits
  // its frame scroll up for a lower field.
  const ui::Size content{bounds.width(), bounds.height() + kKeyboardRoom};
  if (form.contentSize() != content) form.setContentSize(content);
}

// The pointers must not be null, as each one is followed without a check.
void endEditing(std::initializer_list<std::shared_ptr<ui::TextField>> fields) {
  for (const auto& field : fields)
    if (field->isEditing()) field->resignFirstResponder();
}

// The order of `fields` is the order in which the return key walks them. A second call replaces
// the whole chain.
void FieldChain::setFields(const std::shared_ptr<ui::ScrollView>& form,
                           const std::vector<std::shared_ptr<ui::TextField>>& fields) {
  form_ = form;
  fields_.assign(fields.begin(), fields.end());
}

std::optional<size_t> FieldChain::indexOf(const ui::TextField& field) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].lock().get() == &field) return i;
  return std::nullopt;
}

void FieldChain::textFieldDidBeginEditing(ui::TextField& field) {
  // A field outside the chain does not move the form.
  if (!indexOf(field)) return;
  if (auto form = form_.lock()) scrollToField(*form, field);
}

bool FieldChain::textFieldShouldReturn(ui::TextField& field) {
  const auto index = indexOf(field);
  // The next field is null for the last field, for a field outside the chain and for a successor
  // that is gone; in these cases the return key ends the editing.
  auto next = index && *index + 1 < fields_.size() ? fields_[*index + 1].lock() : nullptr;
  if (next) {
    next->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
  return true;
}

void FieldChain::textFieldDidEndEditing(ui::TextField& field) {
  if (resignWhenEnded_) field.resignFirstResponder();
}

// Takes the key of the placeholder and translates it here, so callers must not pass a text that is
// already translated.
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

void placeLinkPair(ui::Button& left, ui::Button& right, ui::Rect row) {
  const double half = row.width() / 2;
  // Capping the right link at half the row also keeps the lower bound of the clamp below from
  // passing its upper one, which std::clamp requires.
  const double rightNeeds = std::min(half, right.sizeThatFits(ui::Size()).width + 8);
  // In a row of 300 where the right link needs 100, a left link needing 180 gets 180, one needing
  // 120 gets the half of 150, and one needing 250 is held at 200. The right link takes what is
  // left.
  const double leftWidth = std::clamp(left.sizeThatFits(ui::Size()).width + 8, half, row.width() - rightNeeds);
  left.setFrame(ui::Rect(row.minX(), row.minY(), leftWidth, row.height()));
  right.setFrame(ui::Rect(row.minX() + leftWidth, row.minY(), row.width() - leftWidth, row.height()));
}

double selectorWidth(const ui::SegmentedControl& selector, double minimum, double maximum) {
  double needs = 0;
  // Each title is rounded up before its margin of 8 is added, so widths of 50.2 and 70 need 59 +
  // 78 = 137.
  for (const auto& title : selector.sectionTitles()) needs += std::ceil(ui::textWidth(title, selector.titleFont())) + 8;
  // A need of 137 gives 130 between 100 and 130, and 200 when the minimum is 200. A maximum below
  // the minimum is raised to it, so the result does not fall under the minimum.
  return needs <= minimum ? minimum : std::min(needs, std::max(minimum, maximum));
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
  // An earlier spinner is hidden first, so repeated calls do not pile them up.
  hideSpinner(screen);
  ui::ProgressHUD::showHUDAddedTo(screen.view().get(), true);
}

void hideSpinner(ui::ViewController& screen) {
  if (!screen.isViewLoaded()) return;
  // Only indeterminate HUDs are spinners here; those in another mode stay on the screen.
  for (const auto& hud : ui::ProgressHUD::allHUDsForView(screen.view().get()))
    if (hud->mode() == ui::ProgressHUD::Mode::Indeterminate) hud->hide(true);
}

void showToast(ui::ViewController& screen, const std::string& text) {
  if (screen.isViewLoaded()) ui::showToast(text, screen.view().get(), kToastSeconds);
}

RetrievalPopup retrievalPopup(double width, const std::string& fieldIdentifier,
                              const std::shared_ptr<ui::TextFieldDelegate>& delegate) {
  constexpr double kHeight = 60;
  constexpr double kInset = 10;
  auto body = ui::make<ui::View>(ui::Rect(0, 0, width, kHeight));
  auto email = field(platform::textKey("Email"), fieldIdentifier, ui::TextField::ReturnKey::Go);
  email->setKeyboardType(ui::TextField::KeyboardType::EmailAddress);
  // The inset is taken off on both sides: a width of 280 leaves a field of 260 by 40.
  email->setFrame(ui::Rect(kInset, kInset, width - 2 * kInset, kHeight - 2 * kInset));
  email->setDelegate(delegate);
  body->addSubview(email);
  auto popup = ui::make<ui::JSPopupView>();
  popup->setCustomTitle(platform::localized("Retrieve password"));
  popup->setButtonTitles(std::vector<std::string>{platform::localized("Cancel"), platform::localized("OK")});
  popup->setCustomView(body);
  // A tapped button does not close the popup by itself, so a refused email can be corrected in
  // place; the caller has to dismiss it.
  popup->setAutoDismiss(false);
  return {popup, email};
}

std::optional<std::string> retrievalEmail(ui::JSPopupView& popup, const ui::TextField& field) {
  const std::string email = mvstring::trim(field.text());
  // The check serves only as yes or no: an empty and a malformed email get the same message. An
  // empty result means the user has already been told.
  if (emailProblem(email)) {
    ui::showToast(platform::localized("Please input a valid email"), &popup, kToastSeconds);
    return std::nullopt;
  }
  return email;
}

}  // namespace account::form
