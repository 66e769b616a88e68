// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/LoginViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "account/AfterLogin.h"
#include "account/screens/AccountForm.h"
#include "net/MVDoVavClient.h"
#include "net/MVWebService.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = LoginViewController;
namespace form = account::form;
using form::kButtonGap, form::kButtonHeight, form::kFieldGap, form::kFieldHeight, form::kLinkGap,
    form::kLinkHeight, form::kMargin;

// Builds the e-mail login form and drives its three ways on: logging in, asking for the password
// by e-mail and moving to the sign-up screen. btnLoginAction checks the input and sends it;
// userLoginFinished hands the account to AfterLogin, whose steps lead back to socketsLoaded or
// requestFailed. Retrieval runs from btnForgetPwdAction through the pop-up to retrievalButton,
// which sends the request. Callbacks hold the screen weakly and lock it before use. The spinner
// goes up before a request and comes down in the methods that receive its outcome.
constexpr double kTop = 40;
// The line saying a login is needed, over the fields.
constexpr double kNoteGap = 12;
constexpr double kNoteFontSize = 15;

constexpr auto lockScreen = &form::lock<Screen>;

// The toast of a failed request, by request type and code.
std::string failureText(int64_t requestType, int64_t code) {
  // A failed login gives one text whatever the code; the code matters only for password retrieval.
  // Other request types share the download text.
  if (requestType == MVWebService::kUserLogin) return form::kLoginFailed;
  if (requestType == MVWebService::kRetrievePassword) return form::retrievalFailure(code);
  return platform::textKey("Download remote failed");
}

}  // namespace

// The fields' delegate: editing scrolls the e-mail or the password clear of
// the keyboard; Return moves from the e-mail to the password and otherwise
// closes the keyboard (it never logs in).
LoginViewController::LoginViewController(Opening opening)
    : opening_(opening), fieldDelegate_(std::make_shared<form::FieldChain>()) {}

LoginViewController::~LoginViewController() {
  // Drops what is still registered under this address, so that no notification is delivered to a
  // destroyed screen.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The fields may outlive the screen in the responder chain.
  for (const auto& field : {emailField_, passwordField_, retrievalField_})
    if (field) field->setDelegate(nullptr);
  if (retrievalPopup_) retrievalPopup_->setBtnClickedHandler(nullptr);
}

void LoginViewController::loadView() {
  auto root = form::rootView();
  std::weak_ptr<ui::ViewController> weak = weakSelf();

  scrollView_ = form::scrollView();
  needsLoginLabel_ = ui::make<ui::Label>();
  needsLoginLabel_->setIdentifier("needsLoginLabel");
  needsLoginLabel_->setNumberOfLines(0);
  needsLoginLabel_->setTextAlignment(ui::TextAlignment::Center);
  needsLoginLabel_->setFont(ui::Font::system(kNoteFontSize));
  needsLoginLabel_->setText(platform::localized("You need to log in to use this"));
  // The label is built in both cases. viewDidLayoutSubviews reads this hidden state to decide
  // whether the note takes up room above the fields.
  needsLoginLabel_->setHidden(opening_ != Opening::NeedsLogin);
  emailField_ = form::field(platform::textKey("Email"), "emailField", ui::TextField::ReturnKey::Done);
  emailField_->setKeyboardType(ui::TextField::KeyboardType::EmailAddress);
  passwordField_ = form::field(platform::textKey("Password"), "passwordField", ui::TextField::ReturnKey::Go, true);
  loginButton_ = form::mainButton(platform::textKey("Login"), "loginButton");
  // The screen owns the button and the button owns its handler, so a strong capture would make a
  // cycle that keeps both alive. The other handlers here follow the same rule.
  loginButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->btnLoginAction();
  });
  forgetButton_ = form::linkButton(platform::textKey("Forgot password?"), "forgetButton");
  forgetButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->btnForgetPwdAction();
  });
  registerButton_ = form::linkButton(platform::textKey("Register"), "registerButton");
  registerButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockScreen(weak)) self->btnRegisterAction();
  });
  for (const auto& v :
       std::vector<ui::ViewPtr>{needsLoginLabel_, emailField_, passwordField_, loginButton_, forgetButton_, registerButton_})
    scrollView_->addSubview(v);
  root->addSubview(scrollView_);
  setView(root);
}

void LoginViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Login"));
  // The chain was made in the constructor, but it can only be given its fields now that loadView
  // has created them.
  fieldDelegate_->setFields(scrollView_, {emailField_, passwordField_});
  emailField_->setDelegate(fieldDelegate_);
  passwordField_->setDelegate(fieldDelegate_);
}

void LoginViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The last login's address, unless the user typed one meanwhile (the form
  // coming back from the sign-up keeps it).
  emailField_->offerText(MVDataManager::sharedManager()->getLastLoginUserName().value_or(std::string()));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // Paired with the stop call in viewWillDisappear, so the form reacts to the keyboard only while
  // it is in use.
  form::scrollToTopOnKeyboardHide(this, scrollView_, true);
}

void LoginViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Ready for typing at once: the first field has the focus as the form
  // first shows, once the screen it came from has let go of the keyboard.
  focusOnFirstShowing(*emailField_);
  // The last login's address is offered selected: typing replaces it, a
  // movement of the caret keeps it.
  if (emailField_->isFirstResponder() && !emailField_->text().empty()) emailField_->selectAll();
}

void LoginViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The keyboard does not follow the user to the next screen.
  form::endEditing({emailField_, passwordField_});
  form::stopScrollingToTopOnKeyboardHide(this);
}

void LoginViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  // Stays at zero when the bounds are narrower than the two margins, so no field is given a
  // negative width.
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  form::fitScrollView(*scrollView_, bounds);
  double y = kTop;
  if (!needsLoginLabel_->isHidden()) {
    // The note may wrap, so its height is measured at the width it will get and rounded up to
    // whole units.
    const double height = std::ceil(needsLoginLabel_->sizeThatFits(ui::Size(inner, 0)).height);
    needsLoginLabel_->setFrame(ui::Rect(kMargin, y / 2, inner, height));
    // With y at 40 the note starts at 20; a height of 36 moves the fields down to 20 + 36 + 12 =
    // 68. A note no higher than 8 leaves them at 40.
    y = std::max(y, y / 2 + height + kNoteGap);
  }
  emailField_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  y += kFieldHeight + kFieldGap;
  passwordField_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  y += kFieldHeight + kButtonGap;
  loginButton_->setFrame(ui::Rect(kMargin, y, inner, kButtonHeight));
  y += kButtonHeight + kLinkGap;
  form::placeLinkPair(*forgetButton_, *registerButton_, ui::Rect(kMargin, y, inner, kLinkHeight));
}

void LoginViewController::btnLoginAction() {
  // The check and the request both use these cleaned values, never the raw text of the fields.
  const std::string email = mvstring::trim(emailField_->text());
  const std::string password = form::withoutWhiteSpace(passwordField_->text());
  // A null answer means the input can be sent. Otherwise the problem is shown and the method ends
  // before any spinner or request.
  if (const char* problem = form::loginProblem(email, password)) return showToast(platform::localized(problem));

  // Raised before the request goes out, so an outcome that arrives at once still finds the spinner
  // to take down.
  showSpinner();
  form::logIn(*this, email, password, &Screen::userLoginFinished, &Screen::requestFailed);
}

void LoginViewController::userLoginFinished(const std::shared_ptr<MVUser>& user) {
  // A reply without a usable account is no login: nothing is recorded.
  if (!user || !user->hasValidUserId()) return requestFailed(MVWebService::kUserLogin, 0);

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The steps run at different times, so each one locks the screen anew. If the screen has gone
  // between two of them, the later step skips its part here.
  AfterLogin::Steps steps;
  // With no task sent, the spinner is left as it is.
  steps.tasksSent = [weak](size_t sent) {
    auto self = lockScreen(weak);
    if (self && sent > 0) self->showSpinner();
  };
  steps.taskAnswered = [weak](const MVTask&, int32_t code) {
    auto self = lockScreen(weak);
    if (!self) return;
    self->hideSpinner();
    // Only kSuccess counts as submitted; every other code gives the failure toast. The screen
    // stays open here, since leaving is up to socketsLoaded.
    self->showToast(code == MVDoVavClient::kSuccess ? platform::localized("提交任务成功")
                                                    : platform::localized("提交任务失败"));

  };
  steps.socketsLoaded = [weak](int32_t) {
    if (auto self = lockScreen(weak)) self->socketsLoaded();
  };
  // Only type and code are passed on, so reachedNoServer keeps its default of false and
  // failureText chooses the toast.
  steps.downloadFailed = [weak](int64_t type, int64_t code) {
    if (auto self = lockScreen(weak)) self->requestFailed(type, code);
  };
  // The reason is shown as it comes, without a lookup in the string table, and the form stays open
  // for another try.
  steps.notRecorded = [weak](const std::string& why) {
    if (auto self = lockScreen(weak)) {
      self->hideSpinner();
      self->showToast(why);
    }
  };
  AfterLogin::afterLogin(user, std::move(steps));
}

void LoginViewController::socketsLoaded() {
  hideSpinner();
  auto navigation = navigationControllerPtr();
  // Shown over the whole stack, so it is still seen on the root screen.
  ui::showToast(platform::localized("Login success"), ui::stackHost(*this), form::kToastSeconds);
  // Without a navigation stack the toast is still shown and nothing is popped.
  if (navigation) navigation->popToRoot(true);
}

void LoginViewController::requestFailed(int64_t requestType, int64_t code, bool reachedNoServer) {
  hideSpinner();
  // A request that reached no server gets its own text, ahead of type and code. The call from
  // userLoginFinished with code 0 ends in the plain login failure, as failureText ignores the code
  // there.
  showToast(platform::localized(reachedNoServer ? form::kServerUnreachable : failureText(requestType, code)));
}

void LoginViewController::btnForgetPwdAction() {
  // Each call makes a new pop-up and field and replaces the previous pair. The members keep them
  // for retrievalButton and stay set after the pop-up is dismissed.
  auto retrieval = form::retrievalPopup(kRetrievalWidth, "retrievalField", fieldDelegate_);
  retrievalField_ = retrieval.field;
  retrievalPopup_ = retrieval.popup;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  retrievalPopup_->setBtnClickedHandler([weak](ui::JSPopupView&, long index) {
    if (auto self = lockScreen(weak)) self->retrievalButton(index);
  });
  retrievalPopup_->show();
  // Typing goes into the pop-up's field at once, never into the password behind it.
  retrievalField_->takeFocusAsTapped();
}

void LoginViewController::retrievalButton(long index) {
  if (!retrievalPopup_) return;
  // Index 0 closes the pop-up without a request; any other index goes on to send one.
  if (index == 0) {
    retrievalField_->resignFirstResponder();
    retrievalPopup_->dismiss();
    return;
  }
  const auto email = form::retrievalEmail(*retrievalPopup_, *retrievalField_);
  // Without an address nothing is sent and the pop-up is not dismissed here, so the user can
  // correct the entry.
  if (!email) return;
  retrievalField_->resignFirstResponder();
  retrievalPopup_->dismiss();
  // The service takes a user object, and only the e-mail is filled in for it.
  auto user = std::make_shared<MVUser>();
  user->_email = *email;
  showSpinner();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.userRetrievePasswordFinished = [weak](MVWebService&) {
    if (auto self = lockScreen(weak)) self->userRetrievePasswordFinished();
  };
  // Failures go to requestFailed as well, where the retrieval type lets the code pick the text.
  form::answerFailure(answers, weak, &Screen::requestFailed);
  MVWebService::sharedWebService().userRetrievePassword(user, std::move(answers));
}

void LoginViewController::userRetrievePasswordFinished() {
  hideSpinner();
  showToast(platform::localized("Your password has send to your email"));
  form::popAfterToast(*this);
}

void LoginViewController::btnRegisterAction() {
  // Without a navigation stack there is nothing to push the sign-up screen onto, so the tap does
  // nothing.
  auto* navigation = navigationController();
  if (!navigation) return;
  navigation->push(ui::Storyboard::instantiate("more", "register"), true);
}

void LoginViewController::showSpinner() { form::showSpinner(*this); }

void LoginViewController::hideSpinner() { form::hideSpinner(*this); }

void LoginViewController::showToast(const std::string& text) { form::showToast(*this, text); }
