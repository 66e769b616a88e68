// SPDX-License-Identifier: GPL-3.0-or-later
// The user's card in one family group: the picture, the display name in the
// group and the user's own name for the group (each edited and committed to
// the family service; a new display name is announced in the group chat by
// the control text "MDIFYNAME"), the device-location map, the group chat,
// and leaving the group. While it shows it is the messaging facade's
// delegate, so a removal from the group is noticed.
#pragma once

#include <memory>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVYuntxIMHelper.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class TeamCardViewController : public ui::ViewController, public MVYuntxIMHelperDelegate {
 public:
  static constexpr const char* kDefaultHead = "img_family_default_head.png";

  TeamCardViewController();
  ~TeamCardViewController() override;

  const std::shared_ptr<MVFamilyGroupInfo>& groupInfo() const { return group_; }
  // Set before the card loads.
  void setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void editNameAction();
  void commitEditNameAction();
  void editRemarkAction();
  void commitEditRemarkAction();
  void sendModifyNameMessage();
  void locationAction();
  void chatAction();
  void leaveTeamAction();
  void onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) override;

  bool isLeave() const { return isLeave_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_; }
  std::shared_ptr<ui::TextField> nameTextField() const { return nameTextField_; }
  std::shared_ptr<ui::TextField> remarkTextField() const { return remarkTextField_; }
  std::shared_ptr<ui::Button> editNameBtn() const { return editNameBtn_; }
  std::shared_ptr<ui::Button> editRemarkBtn() const { return editRemarkBtn_; }
  std::shared_ptr<ui::Button> chatButton() const { return chatButton_; }

 private:
  class FieldDelegate;
  void setUp();
  void layoutCard();
  // The user's member record (by member id), or none.
  std::shared_ptr<MVFamilyMemberInfo> myMember() const;
  void setEditing(ui::Button& button, ui::TextField& field, bool editing);
  void toast(const std::string& text);
  void showProgress();
  void hideProgress();
  // Deletes the private chat with the first member who has one.
  static void deleteFirstPrivateChat(const MVFamilyGroupInfo& group);

  std::shared_ptr<MVFamilyGroupInfo> group_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  ui::ViewPtr content_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::TextField> nameTextField_;
  std::shared_ptr<ui::TextField> remarkTextField_;
  std::shared_ptr<ui::Button> editNameBtn_;
  std::shared_ptr<ui::Button> editRemarkBtn_;
  std::shared_ptr<ui::Button> locationButton_;
  std::shared_ptr<ui::Button> chatButton_;
  std::vector<ui::ViewPtr> lines_;
  std::vector<ui::ViewPtr> labels_;
  bool editingName_ = false;
  bool editingRemark_ = false;
  bool isLeave_ = false;
};
