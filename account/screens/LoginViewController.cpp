// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/LoginViewController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "account/AfterLogin.h"
#include "account/screens/AccountForm.h"
#include "app/SharedHelpers.h"
#include "net/MVDoVavClient.h"
#include "net/MVWebService.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using Screen = LoginViewController;
namespace form = account::form;

constexpr double kMargin = 20;
constexpr double kTop = 40;
constexpr double kFieldHeight = 40;
constexpr double kFieldGap = 12;
constexpr double kButtonGap = 24;
constexpr double kButtonHeight = 44;
constexpr double kLinkGap = 14;
constexpr double kLinkHeight = 30;

constexpr const char* kLoginFailed =
    platform::textKey("Login failed\nEmail not registered or email and password not match.");

std::shared_ptr<Screen> lockScreen(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Screen>(weak.lock());
}

// The toast of a failed request, by request type and code.
std::string failureText(int64_t requestType, int64_t code) {
  if (requestType == MVWebService::kUserLogin) return kLoginFailed;
  if (requestType == MVWebService::kRetrievePassword) {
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
  return platform::textKey("Download remote failed");
}

}  // namespace

// The fields' delegate: editing scrolls the field clear of the keyboard;
// Return moves from the e-mail to the password and otherwise closes the
// keyboard (it never logs in).
class LoginViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit FieldDelegate(LoginViewController& owner) : owner_(owner) {}
  void textFieldDidBeginEditing(ui::TextField& field) override { owner_.fieldBegan(field); }
  bool textFieldShouldReturn(ui::TextField& field) override {
    owner_.fieldReturned(field);
    return true;
  }

 private:
  LoginViewController& owner_;
};

LoginViewController::LoginViewController() : fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {}

LoginViewController::~LoginViewController() {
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
  emailField_ = form::field(platform::textKey("Email"), "emailField", ui::TextField::ReturnKey::Done);
  emailField_->setKeyboardType(ui::TextField::KeyboardType::EmailAddress);
  passwordField_ = form::field(platform::textKey("Password"), "passwordField", ui::TextField::ReturnKey::Go, true);
  loginButton_ = form::mainButton(platform::textKey("Login"), "loginButton");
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
  for (const auto& v : std::vector<ui::ViewPtr>{emailField_, passwordField_, loginButton_, forgetButton_, registerButton_})
    scrollView_->addSubview(v);
  root->addSubview(scrollView_);
  setView(root);
}

void LoginViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Login"));
  emailField_->setDelegate(fieldDelegate_);
  passwordField_->setDelegate(fieldDelegate_);
}

void LoginViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  emailField_->setText(MVDataManager::sharedManager()->getLastLoginUserName().value_or(std::string()));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, ui::kKeyboardDidHideNotification);
  center.addObserver(this, ui::kKeyboardDidHideNotification, [weak](const platform::Notification&) {
    if (auto self = lockScreen(weak)) form::scrollToTop(*self->scrollView_);
  });
}

void LoginViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The keyboard does not follow the user to the next screen.
  for (const auto& field : {emailField_, passwordField_})
    if (field->isEditing()) field->resignFirstResponder();
  platform::NotificationCenter::defaultCenter().removeObserver(this, ui::kKeyboardDidHideNotification);
}

void LoginViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  // Setting the same frame again would put the content back at its top.
  if (scrollView_->frame() != bounds) scrollView_->setFrame(bounds);
  double y = kTop;
  emailField_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  y += kFieldHeight + kFieldGap;
  passwordField_->setFrame(ui::Rect(kMargin, y, inner, kFieldHeight));
  y += kFieldHeight + kButtonGap;
  loginButton_->setFrame(ui::Rect(kMargin, y, inner, kButtonHeight));
  y += kButtonHeight + kLinkGap;
  forgetButton_->setFrame(ui::Rect(kMargin, y, inner / 2, kLinkHeight));
  registerButton_->setFrame(ui::Rect(kMargin + inner / 2, y, inner / 2, kLinkHeight));
  // Room to scroll a field above the keyboard.
  const ui::Size content{bounds.width(), bounds.height() + form::kKeyboardRoom};
  if (scrollView_->contentSize() != content) scrollView_->setContentSize(content);
}

void LoginViewController::fieldBegan(ui::TextField& field) {
  if (&field == emailField_.get() || &field == passwordField_.get()) form::scrollToField(*scrollView_, field);
}

void LoginViewController::fieldReturned(ui::TextField& field) {
  if (&field == emailField_.get()) {
    passwordField_->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
}

void LoginViewController::btnLoginAction() {
  const std::string email = mvstring::trim(emailField_->text());
  const std::string password = form::withoutWhiteSpace(passwordField_->text());
  if (email.empty()) return showToast(platform::localized("Please input your email"));
  if (!app::isValidEmail(email)) return showToast(platform::localized("Please input a valid email"));
  if (password.empty()) return showToast(platform::localized("Please input your password"));

  showSpinner();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.userLoginFinished = [weak](MVWebService&, std::shared_ptr<MVUser> user, bool) {
    if (auto self = lockScreen(weak)) self->userLoginFinished(user);
  };
  answers.requestFailed = [weak](MVWebService& service, int64_t type, int64_t code) {
    if (auto self = lockScreen(weak)) self->requestFailed(type, code, service.failureReachedNoServer());
  };
  MVWebService::sharedWebService().userLoginWithEmail(email, password, std::move(answers));
}

void LoginViewController::userLoginFinished(const std::shared_ptr<MVUser>& user) {
  // A reply without a usable account is no login: nothing is recorded.
  if (!user || !user->hasValidUserId()) return requestFailed(MVWebService::kUserLogin, 0);

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  AfterLogin::Steps steps;
  steps.tasksSent = [weak](size_t sent) {
    auto self = lockScreen(weak);
    if (self && sent > 0) self->showSpinner();
  };
  steps.taskAnswered = [weak](const MVTask&, int32_t code) {
    auto self = lockScreen(weak);
    if (!self) return;
    self->hideSpinner();
    self->showToast(code == MVDoVavClient::kSuccess ? platform::localized("提交任务成功")
                                                    : platform::localized("提交任务失败"));

  };
  steps.socketsLoaded = [weak](int32_t) {
    if (auto self = lockScreen(weak)) self->socketsLoaded();
  };
  steps.downloadFailed = [weak](int64_t type, int64_t code) {
    if (auto self = lockScreen(weak)) self->requestFailed(type, code);
  };
  AfterLogin::afterLogin(user, std::move(steps));
}

void LoginViewController::socketsLoaded() {
  hideSpinner();
  auto navigation = navigationControllerPtr();
  // Shown over the whole stack, so it is still seen on the root screen.
  ui::View* host = navigation && navigation->isViewLoaded() ? navigation->view().get() : view().get();
  ui::showToast(platform::localized("Login success"), host, form::kToastSeconds);
  if (navigation) navigation->popToRoot(true);
}

void LoginViewController::requestFailed(int64_t requestType, int64_t code, bool reachedNoServer) {
  hideSpinner();
  showToast(platform::localized(reachedNoServer ? form::kServerUnreachable : failureText(requestType, code)));
}

void LoginViewController::btnForgetPwdAction() {
  auto content = ui::make<ui::View>(ui::Rect(0, 0, kRetrievalWidth, kRetrievalHeight));
  retrievalField_ = form::field(platform::textKey("Email"), "retrievalField", ui::TextField::ReturnKey::Go);
  retrievalField_->setKeyboardType(ui::TextField::KeyboardType::EmailAddress);
  retrievalField_->setFrame(ui::Rect(kRetrievalInset, kRetrievalInset, kRetrievalWidth - 2 * kRetrievalInset,
                                     kRetrievalHeight - 2 * kRetrievalInset));
  retrievalField_->setDelegate(fieldDelegate_);
  content->addSubview(retrievalField_);

  retrievalPopup_ = ui::make<ui::JSPopupView>();
  retrievalPopup_->setCustomTitle(platform::localized("Retrieve password"));
  retrievalPopup_->setButtonTitles(std::vector<std::string>{platform::localized("Cancel"), platform::localized("OK")});
  retrievalPopup_->setCustomView(content);
  retrievalPopup_->setAutoDismiss(false);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  retrievalPopup_->setBtnClickedHandler([weak](ui::JSPopupView&, long index) {
    if (auto self = lockScreen(weak)) self->retrievalButton(index);
  });
  retrievalPopup_->show();
}

void LoginViewController::retrievalButton(long index) {
  if (!retrievalPopup_) return;
  if (index == 0) {
    retrievalField_->resignFirstResponder();
    retrievalPopup_->dismiss();
    return;
  }
  const std::string email = mvstring::trim(retrievalField_->text());
  if (email.empty() || !app::isValidEmail(email)) {
    ui::showToast(platform::localized("Please input a valid email"), retrievalPopup_.get(), form::kToastSeconds);
    return;
  }
  retrievalField_->resignFirstResponder();
  retrievalPopup_->dismiss();
  auto user = std::make_shared<MVUser>();
  user->_email = email;
  showSpinner();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  WebServiceAnswers answers;
  answers.userRetrievePasswordFinished = [weak](MVWebService&) {
    if (auto self = lockScreen(weak)) self->userRetrievePasswordFinished();
  };
  answers.requestFailed = [weak](MVWebService& service, int64_t type, int64_t code) {
    if (auto self = lockScreen(weak)) self->requestFailed(type, code, service.failureReachedNoServer());
  };
  MVWebService::sharedWebService().userRetrievePassword(user, std::move(answers));
}

void LoginViewController::userRetrievePasswordFinished() {
  hideSpinner();
  showToast(platform::localized("Your password has send to your email"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::mainQueue().after(static_cast<int64_t>(form::kToastSeconds * 1000), [weak] {
    auto self = lockScreen(weak);
    auto navigation = self ? self->navigationControllerPtr() : nullptr;
    // Only while the login is still the screen in front.
    if (navigation && navigation->topViewController() == self) navigation->pop(true);
  });
}

void LoginViewController::btnRegisterAction() {
  auto* navigation = navigationController();
  if (!navigation) return;
  navigation->push(ui::Storyboard::instantiate("more", "register"), true);
}

void LoginViewController::showSpinner() { form::showSpinner(*this); }

void LoginViewController::hideSpinner() { form::hideSpinner(*this); }

void LoginViewController::showToast(const std::string& text) {
  if (isViewLoaded()) ui::showToast(text, view().get(), form::kToastSeconds);
}
