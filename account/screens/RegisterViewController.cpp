// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/RegisterViewController.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "account/AfterLogin.h"
#include "account/screens/AccountForm.h"
#include "account/screens/LoginViewController.h"
#include "net/MVWebService.h"
#include "platform/Analytics.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TextInput.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = RegisterViewController;
namespace form = account::form;
using form::kButtonGap, form::kButtonHeight, form::kFieldGap, form::kFieldHeight, form::kLinkGap,
    form::kLinkHeight, form::kMargin;

// Builds the sign-up form, checks what was typed and sends it as a new account. registerUser stops
// at the first bad field with a toast; otherwise the spinner goes up and the reply arrives in
// userRegisterFinished, which either leaves the screen or goes on to a login that ends in
// userLoginFinished. Failures of both requests meet in requestFailed, told apart by their request
// type. Callbacks lock a weak pointer before they touch the screen, since it may be gone when the
// answer comes. The fields exist only once loadView has run.
constexpr double kTop = 20;
constexpr double kCaptionWidth = 100;  // or as wide as the wider caption, up to half the row
constexpr double kSexWidth = 140;
constexpr double kSexHeight = 32;

// The refused sign-up's alert button is not looked up.
constexpr const char* kAlertButton = "OK";

constexpr auto lockScreen = &form::lock<Screen>;

}  // namespace

// The fields' delegate: editing scrolls the field clear of the keyboard;
// Return moves on (e-mail → nick name → password → confirmation) and closes
// the keyboard in the confirmation; a field that ends editing gives it up.
RegisterViewController::RegisterViewController()
    : fieldDelegate_(std::make_shared<form::FieldChain>(/*resignWhenEnded=*/true)) {}

// The observer is registered under this raw address, which must not stay known after the screen is
// destroyed. The getters share the fields out, so a field may live longer than the screen;
// clearing its delegate cuts its tie to the chain. The fields are null if loadView never ran,
// hence the test.
RegisterViewController::~RegisterViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  for (const auto& field : {emailField_, nickNameField_, passwordField_, confirmField_})
    if (field) field->setDelegate(nullptr);
}

// Creates the controls without frames, which viewDidLayoutSubviews sets later. The button blocks
// get a weak pointer because the screen owns the buttons: a strong one would close a cycle and
// keep the screen alive.
void RegisterViewController::loadView() {
  auto root = form::rootView();
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  scrollView_ = form::scrollView();
  emailField_ = form::field(platform::textKey("Email"), "emailField", ui::TextField::ReturnKey::Done);
  nickNameField_ = form::field(platform::textKey("Nickname"), "nickNameField", ui::TextField::ReturnKey::Done);
  passwordField_ = form::field(platform::textKey("Password"), "passwordField", ui::TextField::ReturnKey::Done, true);
  confirmField_ =
      form::field(platform::textKey("Confirm password"), "confirmField", ui::TextField::ReturnKey::Done, true);

  birthdayCaption_ = ui::make<ui::Label>();
  birthdayCaption_->setText(platform::localized("Birthday"));
  birthdayLabel_ = ui::make<ui::Label>();
  birthdayLabel_->setTextAlignment(ui::TextAlignment::Right);
  birthdayLabel_->setTextColor(ui::Color::grayColor());
  birthdayLabel_->setIdentifier("birthdayLabel");
  birthdayButton_ = ui::make<ui::Button>();
  birthdayButton_->setBackgroundColor(ui::Color::whiteColor());
  birthdayButton_->setCornerRadius(5);
  birthdayButton_->setIdentifier("birthdayButton");
  birthdayButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->changeDate();
  });

  sexRow_ = ui::make<ui::View>();
  sexRow_->setBackgroundColor(ui::Color::whiteColor());
  sexRow_->setCornerRadius(5);
  sexCaption_ = ui::make<ui::Label>();
  sexCaption_->setText(platform::localized("Sex"));
  // The order of the titles is part of the data: registerUser copies the selected index into _sex
  // as it is, so swapping the two would swap what is sent.
  sexSegment_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("Male"), platform::localized("Female")});
  sexSegment_->setSelectionStyle(ui::SegmentedControl::kStyleBox);
  sexSegment_->setSelectionIndicatorColor(ui::Color::fromRGB255(52, 152, 219));
  sexSegment_->setIdentifier("sexSegment");

  registerButton_ = form::mainButton(platform::textKey("Register"), "registerButton");
  registerButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->registerUser();
  });
  loginButton_ = form::linkButton(platform::textKey("Already have an account? Login"), "loginButton");
  loginButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->loginAction();
  });

  // The birthday row: the button under its caption and value.
  for (const auto& v : std::vector<ui::ViewPtr>{emailField_, nickNameField_, passwordField_, confirmField_,
                                                birthdayButton_, birthdayCaption_, birthdayLabel_, sexRow_,
                                                sexCaption_, sexSegment_,
                                                registerButton_, loginButton_})
    scrollView_->addSubview(v);
  // The caption and value let touches through to the row's button.
  birthdayCaption_->setUserInteractionEnabled(false);
  birthdayLabel_->setUserInteractionEnabled(false);
  sexCaption_->setUserInteractionEnabled(false);
  root->addSubview(scrollView_);
  setView(root);
}

void RegisterViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Register"));
  emailField_->setKeyboardType(ui::TextField::KeyboardType::EmailAddress);
  // Gives _sex a valid index even if the user never touches the control; registerUser has no check
  // for it, unlike for the birthday.
  sexSegment_->setSelectedSegmentIndex(0);
  // Return walks through the fields in this order. The layout stacks them in the same order, so
  // change both together.
  fieldDelegate_->setFields(scrollView_, {emailField_, nickNameField_, passwordField_, confirmField_});
  for (const auto& field : {emailField_, nickNameField_, passwordField_, confirmField_})
    field->setDelegate(fieldDelegate_);
}

void RegisterViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Paired with the stop call in viewWillDisappear, so the screen reacts to the keyboard only
  // while it is in use.
  form::scrollToTopOnKeyboardHide(this, scrollView_);
}

void RegisterViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Ready for typing at once: the first field has the focus as the form
  // first shows, once the screen it came from has let go of the keyboard.
  focusOnFirstShowing(*emailField_);
}

void RegisterViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The keyboard does not follow the user to the next screen.
  endEditing();
  // Comes after endEditing, so the listener is still in place when the keyboard is told to close.
  form::stopScrollingToTopOnKeyboardHide(this);
}

// Stacks the form from the top with a running y that holds the top of the next row. A new row has
// to add its own height and gap to y, or the next one lands on it.
void RegisterViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  // Held at zero, so a view without a width yet gives empty frames instead of negative ones.
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  form::fitScrollView(*scrollView_, bounds);
  double y = kTop;
  for (const auto& field : {emailField_, nickNameField_, passwordField_, confirmField_}) {
    field->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
    y += kFieldHeight + kFieldGap;
  }
  // One width serves both captions, so the birthday and sex rows line up.
  const double captionWidth = ui::captionColumnWidth({birthdayCaption_, sexCaption_}, kCaptionWidth, inner / 2);
  birthdayButton_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  birthdayCaption_->setFrame(ui::Rect(kMargin + 8, y, captionWidth, kFieldHeight));
  // The 16 is 8 points kept free at each end of the row. In a row 300 points wide with a 100-point
  // caption the value gets 300 - 16 - 100 = 184.
  birthdayLabel_->setFrame(ui::Rect(kMargin + 8 + captionWidth, y, std::max(0.0, inner - 16 - captionWidth),
                                    kFieldHeight));
  y += kFieldHeight + kFieldGap;
  sexRow_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  sexCaption_->setFrame(ui::Rect(kMargin + 8, y, captionWidth, kFieldHeight));
  // The last argument is the room beside the caption less an 8-point gap: 176 in that 300-point
  // row.
  const double sexWidth = form::selectorWidth(*sexSegment_, kSexWidth, inner - 16 - captionWidth - 8);
  // Placed from the right edge, 4 points inside the row, and centred in its height: in a row 44
  // points high it starts (44 - 32) / 2 = 6 points down.
  sexSegment_->setFrame(ui::Rect(bounds.width() - kMargin - 4 - sexWidth, y + (kFieldHeight - kSexHeight) / 2,
                                 sexWidth, kSexHeight));
  y += kFieldHeight + kButtonGap;
  registerButton_->setFrame(ui::Rect(kMargin, y, inner, kButtonHeight));
  y += kButtonHeight + kLinkGap;
  loginButton_->setFrame(ui::Rect(kMargin, y, inner, kLinkHeight));
}

void RegisterViewController::endEditing() {
  form::endEditing({emailField_, nickNameField_, passwordField_, confirmField_});
}

void RegisterViewController::changeDate() {
  endEditing();
  const Date now = platform::mainQueue().now();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetDatePicker::showPickerWithTitle(
      std::nullopt, ui::DatePicker::Mode::Date, now, std::nullopt, now, platform::localized("OK"),
      platform::localized("Cancel"),
      [weak](ui::HQActionSheetDatePicker&, Date selected) {
        // The picker can outlive the screen, so both the screen and its view are checked before
        // the label is written.
        auto self = lockScreen(weak);
        if (!self || !self->isViewLoaded()) return;
        // The date and its text must change together: registerUser looks at birthday_ to learn
        // whether one was picked, but sends the label's text.
        self->birthday_ = selected;
        self->birthdayLabel_->setText(
            MVDataManager::sharedManager()->getShortDateString(selected).value_or(std::string()));
      },
      [](ui::HQActionSheetDatePicker&) {});
}

// Checks run from the top of the form down and each failure returns at once, so the user sees one
// toast at a time and nothing is sent until all of them pass.
void RegisterViewController::registerUser() {
  // The checks and the request work on these cleaned copies; the fields keep what was typed.
  const std::string email = mvstring::trim(emailField_->text());
  const std::string nickName = mvstring::trim(nickNameField_->text());
  const std::string password = form::withoutWhiteSpace(passwordField_->text());
  const std::string confirmation = form::withoutWhiteSpace(confirmField_->text());
  if (const char* problem = form::emailProblem(email)) return showToast(problem);
  if (nickName.empty()) return showToast(platform::textKey("Please input your user name"));
  if (password.empty()) return showToast(platform::textKey("Please input your password"));
  // Counted in UTF-16 units, so an emoji that takes two units counts twice: three of them reach 6
  // and pass.
  if (ui::utf16Length(password) < kMinimumPasswordLength)
    return showToast(platform::textKey("Length of password mush at least six"));
  if (confirmation.empty()) return showToast(platform::textKey("Please input the confirm password"));
  if (password != confirmation) return showToast(platform::textKey("Password do not match"));
  if (!birthday_) return showToast(platform::textKey("Please select your birthday"));

  // Shown only after the last check, as an early return above would leave it spinning.
  showSpinner();
  auto user = std::make_shared<MVUser>();
  user->_email = email;
  user->_nickName = nickName;
  user->_password = password;
  // The row's text itself is sent, so the format of getShortDateString is also the format of the
  // request.
  user->_birthday = mvstring::trim(birthdayLabel_->text());
  user->_sex = sexSegment_->selectedSegmentIndex();

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  // Copies of the e-mail and password travel with the request: the fields could change during the
  // wait, and the login that may follow needs the values that were sent.
  answers.userRegisterFinished = [weak, email, password](MVWebService&, std::shared_ptr<MVUser> reply) {
    if (auto self = lockScreen(weak)) self->userRegisterFinished(reply, email, password);
  };
  form::answerFailure(answers, weak, &Screen::requestFailed);
  MVWebService::sharedWebService().userRegister(user, std::move(answers));
}

void RegisterViewController::userRegisterFinished(const std::shared_ptr<MVUser>& reply, const std::string& email,
                                                  const std::string& password) {
  // Counted before the branch, so a sign-up is logged with or without a delegate, and even if the
  // login after it fails.
  platform::analytics()->event(kRegisterEvent, "");
  if (!delgate_) {
    hideSpinner();
    showToast(platform::textKey("Register success"));
    form::popAfterToast(*this);
    return;
  }
  // The reply's record decides; what was typed stands in where it has nothing.
  const std::string loginEmail = reply && reply->_email && !reply->_email->empty() ? *reply->_email : email;
  // An empty string counts as missing, and the two values are chosen apart: a reply with an e-mail
  // but no password logs in with the reply's e-mail and the typed password.
  const std::string loginPassword =
      reply && reply->_password && !reply->_password->empty() ? *reply->_password : password;
  // The spinner from registerUser stays up over this second request; the steps in
  // userLoginFinished or requestFailed take it down.
  form::logIn(*this, loginEmail, loginPassword, &Screen::userLoginFinished, &Screen::requestFailed);
}

void RegisterViewController::userLoginFinished(const std::shared_ptr<MVUser>& user) {
  // A reply without a usable account is no login: nothing is recorded.
  if (!user || !user->hasValidUserId()) return requestFailed(MVWebService::kUserLogin, 0);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // A strong copy, because the delegate has to hear of the account even if the screen has gone by
  // the time the id is answered.
  auto delegate = delgate_;
  AfterLogin::Steps steps;
  steps.userIdAnswered = [weak, delegate](int32_t, uint64_t) {
    if (auto self = lockScreen(weak)) {
      self->showToast(platform::textKey("Register success"));
      self->hideSpinner();
    }
    // Told last: the task page answers by popping this screen off the stack.
    if (delegate) delegate->didRegisterUserFinished();
  };
  steps.notRecorded = [weak](const std::string& why) {
    if (auto self = lockScreen(weak)) {
      self->hideSpinner();
      // `why` is shown as it comes, so it goes past the member showToast, which would look it up
      // as a key.
      form::showToast(*self, why);
    }
  };
  AfterLogin::afterSignUpLogin(user, std::move(steps));
}

void RegisterViewController::requestFailed(int64_t requestType, int64_t code, bool reachedNoServer) {
  hideSpinner();
  if (requestType == MVWebService::kUserRegister) {
    // The missing connection is tested first, because a code says something only if a server
    // answered. Code 3 from a server means a used e-mail, code 3 without a server still gives the
    // unreachable text, and other codes give the general one.
    const char* text = reachedNoServer ? form::kServerUnreachable
                       : code == 3     ? platform::textKey("The email has been used")
                                       : platform::textKey("Register failed");
    auto alert = ui::AlertView::create("", platform::localized(text), nullptr, kAlertButton, {});
    alert->show();
  } else if (requestType == MVWebService::kUserLogin) {
    showToast(reachedNoServer ? form::kServerUnreachable : form::kLoginFailed);
  }
}

void RegisterViewController::loginAction() {
  auto* navigation = navigationController();
  if (!navigation) return;
  // Come from a login form, the way to log in is back to it, with what was
  // typed there; from anywhere else, a login form takes this screen's place.
  const auto& screens = navigation->viewControllers();
  const auto self = std::find_if(screens.begin(), screens.end(),
                                 [this](const ui::ViewControllerPtr& screen) { return screen.get() == this; });
  // The test against begin() has to come before std::prev, as the first screen has none before it.
  // With [home, login, register] the previous one is a login form and the stack pops to it; with
  // [home, register] it is not, and the code below runs.
  if (self != screens.begin() && self != screens.end() &&
      std::dynamic_pointer_cast<LoginViewController>(*std::prev(self))) {
    navigation->popTo(std::prev(self)->get(), true);
    return;
  }
  // Built as a copy and set in one go: [home, register] becomes [home, login], so going back from
  // the login form does not lead here.
  std::vector<ui::ViewControllerPtr> stack;
  for (const auto& controller : navigation->viewControllers())
    if (controller.get() != this) stack.push_back(controller);
  stack.push_back(ui::Storyboard::instantiate("more", "login"));
  navigation->setViewControllers(std::move(stack), true);
}

void RegisterViewController::showSpinner() { form::showSpinner(*this); }

void RegisterViewController::hideSpinner() { form::hideSpinner(*this); }

void RegisterViewController::showToast(const std::string& key) { form::showToast(*this, platform::localized(key)); }
