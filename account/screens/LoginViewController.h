// SPDX-License-Identifier: GPL-3.0-or-later
// The e-mail login ("login" of the storyboard "more"): the e-mail and
// password fields, the login button, password retrieval by e-mail and the
// way to the sign-up screen.
//
// The e-mail is trimmed at its ends, the password loses every blank and line
// end. A login whose reply carries a usable account runs everything that
// follows it (AfterLogin); the screen leaves for the root screen with
// "Login success" once the account's authorised sockets have answered,
// whatever that answer was. The remotes of those sockets are stored when
// they arrive, also after the screen has gone; the toasts of such late
// answers are drawn on this screen's view.
//
// Opened by a control that works only for a logged-in user ("login_needed"
// of the storyboard "more"), it says so in one line above the fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "account/MVUser.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/JSPopupView.h"

namespace account::form {
class FieldChain;
}

class LoginViewController : public ui::ViewController {
 public:
  // The retrieval pop-up's content width.
  static constexpr double kRetrievalWidth = 240;

  // Why the page opened: the user asked for it, or a control needs a login.
  enum class Opening { Asked, NeedsLogin };

  explicit LoginViewController(Opening opening = Opening::Asked);
  ~LoginViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  // The line saying a login is needed; shown only when a control opened the page.
  std::shared_ptr<ui::Label> needsLoginLabel() const { return needsLoginLabel_; }
  std::shared_ptr<ui::TextField> emailField() const { return emailField_; }
  std::shared_ptr<ui::TextField> passwordField() const { return passwordField_; }
  std::shared_ptr<ui::Button> loginButton() const { return loginButton_; }
  std::shared_ptr<ui::Button> forgetButton() const { return forgetButton_; }
  std::shared_ptr<ui::Button> registerButton() const { return registerButton_; }
  // The retrieval pop-up and its field, while one has been opened.
  std::shared_ptr<ui::JSPopupView> retrievalPopup() const { return retrievalPopup_; }
  std::shared_ptr<ui::TextField> retrievalField() const { return retrievalField_; }

  // ---- what the user does
  void btnLoginAction();
  void btnForgetPwdAction();
  void btnRegisterAction();

 private:
  void retrievalButton(long index);
  void userLoginFinished(const std::shared_ptr<MVUser>& user);
  void userRetrievePasswordFinished();
  // `reachedNoServer`: the request never reached a server (no connection).
  void requestFailed(int64_t requestType, int64_t code, bool reachedNoServer = false);
  void socketsLoaded();
  void showSpinner();
  void hideSpinner();
  void showToast(const std::string& text);

  Opening opening_;
  std::shared_ptr<account::form::FieldChain> fieldDelegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> needsLoginLabel_;
  std::shared_ptr<ui::TextField> emailField_;
  std::shared_ptr<ui::TextField> passwordField_;
  std::shared_ptr<ui::Button> loginButton_;
  std::shared_ptr<ui::Button> forgetButton_;
  std::shared_ptr<ui::Button> registerButton_;
  std::shared_ptr<ui::JSPopupView> retrievalPopup_;
  std::shared_ptr<ui::TextField> retrievalField_;
};
