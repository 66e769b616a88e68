// SPDX-License-Identifier: GPL-3.0-or-later
// The profile ("userinfo" of the storyboard "more"): the logged-in account's
// e-mail address and nick name (shown only), its birthday and sex, a
// change-password area that folds, a button that saves, and the log-out
// button of the navigation bar.
//
// Saving sends a new record (the user's id, nick name, type, e-mail and
// verified flag, the birthday, the sex and the passwords) as a profile
// update; only when the server accepts it does the current user take the
// new password, birthday and sex, and is stored again. With the area folded
// the stored password goes as both passwords (none for a user restored from
// the store). Closing the keyboard from the confirm field saves too.
//
// Logging out, once confirmed, removes every smart socket of the user's
// list, ends the session, closes the socket services and leaves the screen.
#pragma once

#include <memory>
#include <string>

#include "account/MVUser.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class UserInfoViewController : public ui::ViewController {
 public:
  // The change-password area, folded and open, on a phone and on a tablet.
  static constexpr double kPwdAreaFolded = 70;
  static constexpr double kPwdAreaOpen = 192;
  static constexpr double kPadPwdAreaFolded = 80;
  static constexpr double kPadPwdAreaOpen = 235;
  static constexpr double kLogoutSide = 32;
  static constexpr double kToastSeconds = 2;

  UserInfoViewController();
  ~UserInfoViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // ---- the form
  std::shared_ptr<ui::View> upperView() const { return upperView_; }
  std::shared_ptr<ui::View> lowerView() const { return lowerView_; }
  std::shared_ptr<ui::Button> finishButton() const { return finishButton_; }
  std::shared_ptr<ui::Label> emailLabel() const { return emailLabel_; }
  std::shared_ptr<ui::Label> nickNameLabel() const { return nickNameLabel_; }
  std::shared_ptr<ui::Label> birthdayLabel() const { return birthdayLabel_; }
  std::shared_ptr<ui::Button> birthdayButton() const { return birthdayButton_; }
  std::shared_ptr<ui::Button> pwdToggleButton() const { return pwdToggleButton_; }
  std::shared_ptr<ui::TextField> oldPwdField() const { return oldPwdField_; }
  std::shared_ptr<ui::TextField> newPwdField() const { return newPwdField_; }
  std::shared_ptr<ui::TextField> confirmPwdField() const { return confirmPwdField_; }
  // Index 0 male, 1 female.
  std::shared_ptr<ui::SegmentedControl> sexSegment() const { return sexSegment_; }
  // The height of the change-password area; above 80 it is open.
  double pwdAreaHeight() const { return pwdAreaHeight_; }
  bool isPwdAreaOpen() const { return pwdAreaHeight_ > kPadPwdAreaFolded; }
  // The record of the last update sent, kept until its answer.
  std::shared_ptr<MVUser> updatedUser() const { return updatedUser_; }

  // ---- what the user does
  void togglePwdArea();
  void dateBtnAction();
  void btnModifyAction();
  // The bar button: asks for a confirmation first.
  void logout();

 private:
  class FieldDelegate;
  void fieldReturned(ui::TextField& field);
  void fieldEnded(ui::TextField& field);
  void updateUserInfoFinished();
  void updateFailed();
  void logoutConfirmed();
  void showToast(const std::string& key);

  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<ui::View> upperView_;
  std::shared_ptr<ui::View> lowerView_;
  std::shared_ptr<ui::Button> finishButton_;
  std::shared_ptr<ui::Label> emailLabel_;
  std::shared_ptr<ui::Label> nickNameLabel_;
  std::shared_ptr<ui::Label> birthdayLabel_;
  std::shared_ptr<ui::Button> birthdayButton_;
  std::shared_ptr<ui::Button> pwdToggleButton_;
  std::shared_ptr<ui::TextField> oldPwdField_;
  std::shared_ptr<ui::TextField> newPwdField_;
  std::shared_ptr<ui::TextField> confirmPwdField_;
  std::shared_ptr<ui::SegmentedControl> sexSegment_;
  double pwdAreaHeight_ = kPwdAreaFolded;
  std::shared_ptr<MVUser> updatedUser_;
};
