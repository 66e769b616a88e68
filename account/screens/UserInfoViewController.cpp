// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/UserInfoViewController.h"

#include <algorithm>
#include <vector>

#include "account/screens/AccountForm.h"
#include "account/screens/AccountImageNames.h"
#include "net/MVWebService.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = UserInfoViewController;

// Shows the signed-in user's profile, lets the birthday, sex and password be changed, and handles
// logging out. The views are built first, then filled from the stored user, and laid out from a
// height that tells whether the password area is folded or open. Edits stay in the controls until
// a save collects them into a new user object, which goes to the web service. The stored user is
// changed only after the service has answered with success, and the screen then closes itself.
// Callbacks hold the screen weakly, so an answer that comes after it is gone does nothing.
constexpr double kMargin = 15;
constexpr double kRowHeight = 44;
constexpr double kTop = 10;
constexpr double kAreaGap = 15;
constexpr double kCaptionWidth = 100;  // or as wide as the widest caption, up to half the row
constexpr double kSexWidth = 140;
constexpr double kSexHeight = 30;
constexpr double kFinishGap = 20;
constexpr double kFinishHeight = 44;
// The password fields, on a phone and on a tablet.
constexpr double kFieldHeight = 32;
constexpr double kPadFieldHeight = 36;

ui::Color backgroundColor() { return ui::Color::fromRGB255(236, 240, 241); }
ui::Color finishColor() { return ui::Color::fromRGB255(52, 152, 219); }

// Turns a callback's weak reference back into this screen; the result is null when the screen is
// gone, so each caller tests it before use. The buttons' closures are kept by views the screen
// owns, and a strong reference there would keep the screen alive for good.
std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

// The text with every white-space and line-end character taken out.
std::string withoutWhiteSpace(const std::string& text) { return mvstring::join("", mvstring::split(text)); }

bool onPad() { return platform::deviceProfile().isPad(); }
// The folded height is also the height of the header row, so the layout uses it both for the
// closed area and for where the fields begin.
double foldedHeight() { return onPad() ? Screen::kPadPwdAreaFolded : Screen::kPwdAreaFolded; }
double openHeight() { return onPad() ? Screen::kPadPwdAreaOpen : Screen::kPwdAreaOpen; }

std::shared_ptr<ui::Label> makeLabel(const std::string& text, ui::TextAlignment alignment, const ui::Color& color) {
  auto label = ui::make<ui::Label>();
  label->setText(text);
  label->setTextAlignment(alignment);
  label->setTextColor(color);
  return label;
}

// A caption at the left of a row.
std::shared_ptr<ui::Label> caption(const std::string& key) {
  return makeLabel(platform::localized(key), ui::TextAlignment::Left, ui::Color::blackColor());
}

// A shown value at the right of a row.
std::shared_ptr<ui::Label> value(const std::string& identifier) {
  auto label = makeLabel("", ui::TextAlignment::Right, ui::Color::grayColor());
  label->setIdentifier(identifier);
  return label;
}

// A button with no look of its own over a whole row.
std::shared_ptr<ui::Button> rowButton(const std::string& identifier) {
  auto button = ui::make<ui::Button>();
  button->setIdentifier(identifier);
  return button;
}

// The return key type only sets what the key shows; what Return does is decided in fieldReturned.
std::shared_ptr<ui::TextField> passwordField(const std::string& placeholderKey, const std::string& identifier,
                                             ui::TextField::ReturnKey returnKey) {
  auto field = ui::make<ui::TextField>();
  field->setPlaceholder(platform::localized(placeholderKey));
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  field->setBackgroundColor(ui::Color::whiteColor());
  field->setSecureTextEntry(true);
  field->setReturnKeyType(returnKey);
  field->setIdentifier(identifier);
  return field;
}

std::shared_ptr<ui::View> separator() {
  auto line = ui::make<ui::View>();
  line->setBackgroundColor(ui::Color::fromRGB255(220, 220, 220));
  return line;
}

}  // namespace

// The password fields' delegate: Return moves on (old → new → confirm) and
// closes the keyboard in the confirm field; a field that ends editing gives
// up the keyboard, and the confirm field then saves.
class UserInfoViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit FieldDelegate(UserInfoViewController& owner) : owner_(owner) {}
  bool textFieldShouldReturn(ui::TextField& field) override {
    owner_.fieldReturned(field);
    return true;
  }
  void textFieldDidEndEditing(ui::TextField& field) override { owner_.fieldEnded(field); }

 private:
  // A plain reference, not an owning one: the screen owns this delegate. The screen's destructor
  // takes the delegate off the fields, so a field that lives on cannot call into a destroyed
  // owner.
  UserInfoViewController& owner_;
};

// The delegate only stores the reference here, so passing an object still under construction is
// fine. It is attached to the fields in viewDidLoad, once they exist.
UserInfoViewController::UserInfoViewController() : fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {}

UserInfoViewController::~UserInfoViewController() {
  // The fields may outlive the screen in the responder chain.
  for (const auto& field : {oldPwdField_, newPwdField_, confirmPwdField_})
    if (field) field->setDelegate(nullptr);
}

// Builds the views without any frames; viewDidLayoutSubviews places them. The order of the
// addSubview calls matters, because the layout finds the captions and separators by position.
void UserInfoViewController::loadView() {
  auto root = ui::screenView(backgroundColor());
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  // The account: e-mail, nick name, birthday, sex; a row each.
  upperView_ = ui::make<ui::View>();
  upperView_->setBackgroundColor(ui::Color::whiteColor());
  upperView_->setIdentifier("upperView");
  for (const char* key : {platform::textKey("Email"), platform::textKey("Nickname"), platform::textKey("Birthday"),
                          platform::textKey("Sex")})
    upperView_->addSubview(caption(key));
  // Three lines are enough to divide four rows. They must directly follow the four captions, as
  // the layout expects them at positions 4 to 6.
  for (int i = 0; i < 3; ++i) upperView_->addSubview(separator());
  emailLabel_ = value("emailLabel");
  nickNameLabel_ = value("nickNameLabel");
  birthdayLabel_ = value("birthdayLabel");
  for (const auto& label : {emailLabel_, nickNameLabel_, birthdayLabel_}) upperView_->addSubview(label);
  // Added after the birthday label and laid over the full row, so a tap anywhere in the row opens
  // the date picker.
  birthdayButton_ = rowButton("birthdayButton");
  birthdayButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->dateBtnAction();
  });
  upperView_->addSubview(birthdayButton_);
  // The order of the titles is the stored meaning: segment 0 is Male and segment 1 is Female, and
  // the index is exchanged directly with the user's _sex.
  sexSegment_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("Male"), platform::localized("Female")});
  sexSegment_->setSelectionStyle(ui::SegmentedControl::kStyleBox);
  sexSegment_->setSelectionIndicatorColor(finishColor());
  sexSegment_->setIdentifier("sexSegment");
  upperView_->addSubview(sexSegment_);
  root->addSubview(upperView_);

  // The change-password area: its header row, and the fields it shows when open.
  lowerView_ = ui::make<ui::View>();
  lowerView_->setBackgroundColor(ui::Color::whiteColor());
  // The password fields are always in place below the header row. Clipping is what hides them
  // while the area is folded; without it they would be drawn over the finish button.
  lowerView_->setClipsToBounds(true);
  lowerView_->setIdentifier("lowerView");
  lowerView_->addSubview(caption(platform::textKey("Change password")));
  pwdToggleButton_ = rowButton("pwdToggleButton");
  pwdToggleButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->togglePwdArea();
  });
  lowerView_->addSubview(pwdToggleButton_);
  oldPwdField_ = passwordField(platform::textKey("Old password"), "oldPwdField", ui::TextField::ReturnKey::Done);
  newPwdField_ = passwordField(platform::textKey("New password"), "newPwdField", ui::TextField::ReturnKey::Done);
  confirmPwdField_ =
      passwordField(platform::textKey("Confirm password"), "confirmPwdField", ui::TextField::ReturnKey::Go);
  for (const auto& field : {oldPwdField_, newPwdField_, confirmPwdField_}) lowerView_->addSubview(field);
  root->addSubview(lowerView_);

  finishButton_ = ui::make<ui::Button>();
  finishButton_->setTitle(platform::localized("Save"));
  finishButton_->setTitleColor(ui::Color::whiteColor());
  finishButton_->setBackgroundColor(finishColor());
  finishButton_->setCornerRadius(5);
  finishButton_->setIdentifier("finishButton");
  finishButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->btnModifyAction();
  });
  root->addSubview(finishButton_);
  setView(root);
}

void UserInfoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Account"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto logoutButton = ui::make<ui::Button>(ui::Rect(0, 0, kLogoutSide, kLogoutSide));
  logoutButton->setBackgroundImage(ui::Image::named(account::images::kLogout));
  logoutButton->setIdentifier("logoutButton");
  logoutButton->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->logout();
  });
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(logoutButton));

  // With no current user the labels stay empty, and btnModifyAction later returns without sending
  // anything.
  if (auto user = MVDataManager::sharedManager()->getCurrentUser()) {
    emailLabel_->setText(user->_email.value_or(std::string()));
    nickNameLabel_->setText(user->_nickName.value_or(std::string()));
    birthdayLabel_->setText(user->_birthday.value_or(std::string()));
    sexSegment_->setSelectedSegmentIndex(user->_sex);
  }
  // The area starts folded. The height has to be set before the first layout, which takes the
  // area's frame from it.
  pwdAreaHeight_ = foldedHeight();
  for (const auto& field : {oldPwdField_, newPwdField_, confirmPwdField_}) field->setDelegate(fieldDelegate_);
}

// Places everything from top to bottom, each block starting from the end of the one above, so a
// change of pwdAreaHeight_ also moves the finish button. It is also called directly by
// togglePwdArea, so it must be repeatable.
void UserInfoViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const double width = view()->bounds().width();
  // Clamped so that a view narrower than both margins gives zero and not a negative width: a width
  // of 20 would otherwise give -10.
  const double inner = std::max(0.0, width - 2 * kMargin);

  upperView_->setFrame(ui::Rect(0, kTop, width, 4 * kRowHeight));
  const auto& rows = upperView_->subviews();
  // Captions, separators, values, the birthday button and the sex selector, in the order added.
  std::vector<ui::LabelPtr> captions;
  for (int i = 0; i < 4; ++i) captions.push_back(std::dynamic_pointer_cast<ui::Label>(rows[static_cast<size_t>(i)]));
  // All four rows share one caption width so that their values line up. At a view width of 320,
  // inner is 290 and the captions may take at most 145.
  const double captionWidth = ui::captionColumnWidth(captions, kCaptionWidth, inner / 2);
  for (int i = 0; i < 4; ++i)
    rows[static_cast<size_t>(i)]->setFrame(ui::Rect(kMargin, i * kRowHeight, captionWidth, kRowHeight));
  // Each line sits in the last half point of its row, with tops at 43.5, 87.5 and 131.5. The
  // fourth row has none.
  for (int i = 0; i < 3; ++i)
    rows[static_cast<size_t>(4 + i)]->setFrame(ui::Rect(kMargin, (i + 1) * kRowHeight - 0.5, inner, 0.5));
  const double valueX = kMargin + captionWidth;
  const double valueWidth = std::max(0.0, width - valueX - kMargin);
  emailLabel_->setFrame(ui::Rect(valueX, 0, valueWidth, kRowHeight));
  nickNameLabel_->setFrame(ui::Rect(valueX, kRowHeight, valueWidth, kRowHeight));
  birthdayLabel_->setFrame(ui::Rect(valueX, 2 * kRowHeight, valueWidth, kRowHeight));
  birthdayButton_->setFrame(ui::Rect(0, 2 * kRowHeight, width, kRowHeight));
  // The last argument is the room left beside the caption, less 8 of spacing. With a width of 320
  // and captions of 100 that is 290 - 100 - 8 = 182, which leaves space for the usual 140.
  const double sexWidth = account::form::selectorWidth(*sexSegment_, kSexWidth, inner - captionWidth - 8);
  sexSegment_->setFrame(
      ui::Rect(width - kMargin - sexWidth, 3 * kRowHeight + (kRowHeight - kSexHeight) / 2, sexWidth, kSexHeight));

  const double folded = foldedHeight();
  // The upper area ends at 10 + 4 * 44 = 186, so this one starts at 201 whether it is folded or
  // open.
  lowerView_->setFrame(ui::Rect(0, upperView_->frame().maxY() + kAreaGap, width, pwdAreaHeight_));
  // The caption is the first subview added to the lower area; putting another view before it in
  // loadView would break this.
  lowerView_->subviews().front()->setFrame(ui::Rect(kMargin, 0, inner, folded));
  pwdToggleButton_->setFrame(ui::Rect(0, 0, width, folded));
  const double fieldHeight = onPad() ? kPadFieldHeight : kFieldHeight;
  // Shares the free height into four equal gaps: one above each field and one below the last. It
  // uses the open height even while folded, so the fields keep their places and opening merely
  // uncovers them.
  const double gap = (openHeight() - folded - 3 * fieldHeight) / 4;
  double y = folded + gap;
  for (const auto& field : {oldPwdField_, newPwdField_, confirmPwdField_}) {
    field->setFrame(ui::Rect(kMargin, y, inner, fieldHeight));
    y += fieldHeight + gap;
  }
  finishButton_->setFrame(ui::Rect(kMargin, lowerView_->frame().maxY() + kFinishGap, inner, kFinishHeight));
}

// The height is the whole state of the area. Laying out at once applies it to the area and to the
// button below. Text already typed stays in the fields, but a save ignores it while the area is
// folded.
void UserInfoViewController::togglePwdArea() {
  pwdAreaHeight_ = isPwdAreaOpen() ? foldedHeight() : openHeight();
  viewDidLayoutSubviews();
}

void UserInfoViewController::dateBtnAction() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // A birthday lies in the past: the wheel offers no day after today.
  const Date today = platform::mainQueue().now();
  ui::HQActionSheetDatePicker::showPickerWithTitle(
      platform::localized("Select a date"), ui::DatePicker::Mode::Date, today, std::nullopt, today,
      platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetDatePicker&, Date selected) {
        // The picker can answer after the screen is gone, so both the screen and its view are
        // checked. The chosen date goes only into the label; it is the label's text that
        // btnModifyAction later saves.
        auto self = lockScreen(weak);
        if (!self || !self->isViewLoaded()) return;
        self->birthdayLabel_->setText(
            MVDataManager::sharedManager()->getShortDateString(selected).value_or(std::string()));
      },
      [](ui::HQActionSheetDatePicker&) {});
}

// Runs from the finish button and also when the confirm field ends editing. Each failed check
// shows one message and returns before anything is sent, so the first problem found is the one
// reported.
void UserInfoViewController::btnModifyAction() {
  if (!isViewLoaded()) return;
  auto user = MVDataManager::sharedManager()->getCurrentUser();
  if (!user) return;
  // A separate object is filled so that the stored user stays untouched if the request fails.
  // Fields that cannot be edited here are copied over from the current user.
  auto update = std::make_shared<MVUser>();
  update->_id = user->_id;
  update->_nickName = user->_nickName;
  update->_type = user->_type;
  update->_emailVerified = user->_emailVerified;

  // While the area is folded, the stored password goes out as both old and new, so a change of
  // birthday or sex leaves the password as it was.
  std::optional<std::string> oldPassword = user->_password;
  std::optional<std::string> newPassword = user->_password;
  if (isPwdAreaOpen()) {
    // White space is removed before the empty test, so an entry of blanks alone counts as missing,
    // and "ab cd" is used as "abcd".
    oldPassword = withoutWhiteSpace(oldPwdField_->text());
    if (oldPassword->empty()) return showToast(platform::textKey("Enter your password"));
    newPassword = withoutWhiteSpace(newPwdField_->text());
    if (newPassword->empty()) return showToast(platform::textKey("Enter a new password"));
    // As it has always been: the confirmation keeps its inner blanks.
    if (mvstring::trim(confirmPwdField_->text()) != *newPassword)
      return showToast(platform::textKey("Password do not match"));
  }
  // Read from the label, which holds either the stored birthday or the one just picked. A user
  // without a birthday must choose one before any save, even one that only changes the password.
  const std::string birthday = mvstring::trim(birthdayLabel_->text());
  if (birthday.empty()) return showToast(platform::textKey("Please select your birthday"));

  update->_birthday = birthday;
  update->_password = oldPassword;
  update->_passwordNew = newPassword;
  update->_sex = sexSegment_->selectedSegmentIndex() != 0 ? 1 : 0;
  update->_email = user->_email;
  // Kept for updateUserInfoFinished, whose answer does not bring the sent values along; it copies
  // them from here into the stored user.
  updatedUser_ = update;

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.updateUserInfoFinished = [weak](MVWebService&) {
    if (auto self = lockScreen(weak)) self->updateUserInfoFinished();
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = lockScreen(weak)) self->updateFailed();
  };
  MVWebService::sharedWebService().updateUserInfo(update, std::move(answers));
}

// The answer goes to whatever user is current when it arrives.
void UserInfoViewController::updateUserInfoFinished() {
  auto store = MVDataManager::sharedManager();
  auto current = store->getCurrentUser();
  if (current && updatedUser_) {
    // The profile shown stays the stored one until the change is stored.
    auto user = std::make_shared<MVUser>(*current);
    // Only the password, birthday and sex are taken over; everything else stays as in the current
    // user. A missing password leaves the stored one in place.
    if (updatedUser_->_passwordNew) user->_password = updatedUser_->_passwordNew;
    user->_birthday = updatedUser_->_birthday;
    user->_sex = updatedUser_->_sex;
    // When the store cannot write the change, its own fault text is shown and the method ends, so
    // neither the success message nor the closing of the screen follows.
    if (!store->updateLoginUser(user)) {
      if (isViewLoaded()) ui::showToast(store->lastWriteFaultText(), view().get(), kToastSeconds);
      return;
    }
  }
  if (!isViewLoaded()) return;
  ui::showToast(platform::localized("Update success"), view().get(), kToastSeconds);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Waits as long as the message is shown, with seconds turned into milliseconds, so 2 seconds
  // would be 2000. The screen may be closed by hand in the meantime, hence the weak reference and
  // the check of the top screen; without that check another screen could be popped.
  platform::mainQueue().after(static_cast<int64_t>(kToastSeconds * 1000), [weak] {
    auto self = lockScreen(weak);
    auto navigation = self ? self->navigationControllerPtr() : nullptr;
    // Only while the profile is still the screen in front.
    if (navigation && navigation->topViewController() == self) navigation->pop(true);
  });
}

void UserInfoViewController::updateFailed() { showToast(platform::textKey("Update failed")); }

// Only asks; nothing is changed until the alert is answered with a button other than Cancel.
void UserInfoViewController::logout() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto alert = ui::AlertView::create("", platform::localized("Are you sure to logout current account"), nullptr,
                                     platform::localized("Cancel"), {platform::localized("OK")});
  alert->setOnButton([weak](ui::AlertView& shown, int index) {
    if (index == shown.cancelButtonIndex()) return;
    if (auto self = lockScreen(weak)) self->logoutConfirmed();
  });
  alert->show();
}

// The order matters: the sockets are removed while the session still exists, then the session
// ends, and only afterwards are listeners told, the socket helper closed and the screen left.
void UserInfoViewController::logoutConfirmed() {
  auto store = MVDataManager::sharedManager();
  // The list belongs to the session: it is read before the session ends.
  for (const auto& socket : store->getLocalWiFiSocketList()) {
    if (!store->removeWifiSocket(socket)) {
      // Silence is right: the account's sockets, which its next login
      // restores from the cloud; the window's notice says the data folder.
    }
  }
  // The result is held until after the pop, when the failure message can be put on the navigation
  // view, which stays while this screen goes.
  const bool kept = store->logout();
  // The cast yields null when there is no current remote or it is of another kind, and then no
  // notification is posted.
  if (std::dynamic_pointer_cast<MVWiFiSocketOutlet>(store->curRemote()))
    platform::NotificationCenter::defaultCenter().post("updateRemoteList");
  MVWiFiSocketOutletHelper::sharedInstance()->close();
  if (auto* navigation = navigationController()) {
    navigation->pop(true);
    // A logout the next start would not find is said where it stays seen.
    if (!kept) ui::showToast(store->lastWriteFaultText(), navigation->view().get(), kToastSeconds);
  }
}

// Fields are told apart by address. In the confirm field Return only gives up the keyboard; the
// save follows from fieldEnded, so btnModifyAction must not be called here as well.
void UserInfoViewController::fieldReturned(ui::TextField& field) {
  if (&field == oldPwdField_.get()) {
    newPwdField_->becomeFirstResponder();
  } else if (&field == newPwdField_.get()) {
    confirmPwdField_->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
}

void UserInfoViewController::fieldEnded(ui::TextField& field) {
  field.resignFirstResponder();
  if (&field == confirmPwdField_.get()) btnModifyAction();
}

// Takes a text key and localizes it, unlike ui::showToast, which is given finished text. Store
// fault texts therefore go to ui::showToast directly.
void UserInfoViewController::showToast(const std::string& key) {
  ui::showToast(platform::localized(key), ui::stackHost(*this), kToastSeconds);
}
