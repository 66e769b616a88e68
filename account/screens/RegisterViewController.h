// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-up ("register" of the storyboard "more"): e-mail, nick name,
// password and its confirmation, birthday and sex, the sign-up button and
// the way back to the login screen.
//
// Without a delegate an accepted sign-up says "Register success" and the
// screen leaves 2 s later; the new account is not logged in. With a
// delegate (held strongly) the account logs in at once with the record the
// reply carries (the typed e-mail and password where it carries none), its
// service id is fetched, the delegate is told, and the pending reward tasks
// go out under the new id (AfterLogin). A login reply without a usable
// account counts as a refused login.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/MVUser.h"
#include "platform/Types.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

namespace account::form {
class FieldChain;
}

class RegisterViewControllerDelegate {
 public:
  virtual ~RegisterViewControllerDelegate() = default;
  // The new account has logged in and its service id has been answered.
  virtual void didRegisterUserFinished() {}
};

class RegisterViewController : public ui::ViewController {
 public:
  static constexpr const char* kRegisterEvent = "用户注册";
  static constexpr int kMinimumPasswordLength = 6;

  RegisterViewController();
  ~RegisterViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<RegisterViewControllerDelegate> delgate() const { return delgate_; }
  void setDelgate(std::shared_ptr<RegisterViewControllerDelegate> delegate) { delgate_ = std::move(delegate); }

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::TextField> emailField() const { return emailField_; }
  std::shared_ptr<ui::TextField> nickNameField() const { return nickNameField_; }
  std::shared_ptr<ui::TextField> passwordField() const { return passwordField_; }
  std::shared_ptr<ui::TextField> confirmField() const { return confirmField_; }
  std::shared_ptr<ui::Label> birthdayLabel() const { return birthdayLabel_; }
  std::shared_ptr<ui::Button> birthdayButton() const { return birthdayButton_; }
  // Index 0 male, 1 female.
  std::shared_ptr<ui::SegmentedControl> sexSegment() const { return sexSegment_; }
  std::shared_ptr<ui::Button> registerButton() const { return registerButton_; }
  std::shared_ptr<ui::Button> loginButton() const { return loginButton_; }
  // The picked birthday; none until one is picked.
  const std::optional<Date>& birthday() const { return birthday_; }

  // ---- what the user does
  void registerUser();
  void changeDate();
  void loginAction();

 private:
  void endEditing();
  void userRegisterFinished(const std::shared_ptr<MVUser>& reply, const std::string& email,
                            const std::string& password);
  void userLoginFinished(const std::shared_ptr<MVUser>& user);
  // `reachedNoServer`: the request never reached a server (no connection).
  void requestFailed(int64_t requestType, int64_t code, bool reachedNoServer = false);
  void showSpinner();
  void hideSpinner();
  void showToast(const std::string& key);

  std::shared_ptr<account::form::FieldChain> fieldDelegate_;
  std::shared_ptr<RegisterViewControllerDelegate> delgate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::TextField> emailField_;
  std::shared_ptr<ui::TextField> nickNameField_;
  std::shared_ptr<ui::TextField> passwordField_;
  std::shared_ptr<ui::TextField> confirmField_;
  std::shared_ptr<ui::Label> birthdayCaption_;
  std::shared_ptr<ui::Label> birthdayLabel_;
  std::shared_ptr<ui::Button> birthdayButton_;
  std::shared_ptr<ui::View> sexRow_;
  std::shared_ptr<ui::Label> sexCaption_;
  std::shared_ptr<ui::SegmentedControl> sexSegment_;
  std::shared_ptr<ui::Button> registerButton_;
  std::shared_ptr<ui::Button> loginButton_;
  std::optional<Date> birthday_;
};
