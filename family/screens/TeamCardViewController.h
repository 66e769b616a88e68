// SPDX-License-Identifier: GPL-3.0-or-later
// The user's card in one family group: the picture, the display name in the
// group and the user's own name for the group (each edited and committed to
// the family service; a new display name is announced in the group chat by
// the control text "MDIFYNAME"), the device-location map, the group chat,
// and leaving the group. While it shows it is the messaging facade's
// delegate, so a removal from the group is noticed.
//
// The picture road: the picture offers the camera or the photo library;
// the picture taken or chosen is reduced, cropped to a square, made upright,
// saved in Documents, uploaded to the image bucket and given to the family
// service as the member's portrait, which is announced like a new name.
//
// A name, note or portrait said to fail (refused, or unanswered: a paused
// service may take it late) keeps the typed text in its field; the run then
// follows the change until the service is heard from (familyorders), the
// card open or not: when the service holds it after all, the screen in front
// says the change was made (and a new name is announced as a made one is).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/PeerActions.h"
#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVYuntxIMHelper.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageCropperController.h"
#include "ui/kit/ImagePickerController.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

namespace platform {
struct Notification;
}

class TeamCardViewController : public ui::ViewController,
                               public MVYuntxIMHelperDelegate,
                               public ui::ImagePickerControllerDelegate,
                               public ui::ImageCropperDelegate {
 public:
  static constexpr const char* kDefaultHead = "img_family_default_head.png";
  // Pictures at least this wide are reduced so that their shorter side is it.
  static constexpr double kOriginalMaxWidth = 640;
  static constexpr double kSavedJpegQuality = 0.5;
  static constexpr double kCropperScaleLimit = 3;

  TeamCardViewController();
  ~TeamCardViewController() override;

  const std::shared_ptr<MVFamilyGroupInfo>& groupInfo() const { return group_; }
  // Set before the card loads.
  void setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group);
  // The messaging group of the chat the card is opened from (before it
  // loads): a card given no group record looks the group up by it, in the
  // cached groups and then on the family service, and says so when the
  // service cannot be reached.
  void setGroupImToken(std::optional<std::string> groupImToken) { groupImToken_ = std::move(groupImToken); }
  // Whether the card is still asking the family service for its group.
  bool loadingGroup() const { return loadingGroup_; }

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

  // ---- the picture road
  // The action sheet: "拍照" (0), "从相册中选取" (1), "取消".
  void editPortrait();
  void actionSheetClickedButtonAtIndex(int index);
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
  void imageCropperDidFinish(ui::ImageCropperController& cropper, const ui::Image& cropped) override;
  void imageCropperDidCancel(ui::ImageCropperController& cropper) override;
  // Saves the picture in Documents as "yyyyMMddHHmmssSSS.jpg" (JPEG 0.5);
  // answers the path (written or not: the upload then finds no file).
  static std::string saveToDocument(const ui::Image& image);
  // A picture narrower than 640 as it is, else redrawn with its shorter side
  // 640 and its proportions kept; a null image when that drawing fails.
  static ui::Image imageByScalingToMaxSize(const ui::Image& image);
  // The picture scaled by the larger side ratio, centred in `size`.
  static ui::Image imageByScalingAndCroppingForSourceImage(const ui::Image& image, ui::Size size);
  static bool isCameraAvailable();
  static bool isFrontCameraAvailable();
  static bool isPhotoLibraryAvailable();
  static bool doesCameraSupportTakingPhotos();
  static bool cameraSupportsMedia(const std::string& mediaType, ui::ImagePickerController::SourceType source);

  bool isLeave() const { return isLeave_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_; }
  std::shared_ptr<ui::TextField> nameTextField() const { return nameTextField_; }
  std::shared_ptr<ui::TextField> remarkTextField() const { return remarkTextField_; }
  std::shared_ptr<ui::Button> editNameBtn() const { return editNameBtn_; }
  std::shared_ptr<ui::Button> editRemarkBtn() const { return editRemarkBtn_; }
  std::shared_ptr<ui::Button> chatButton() const { return chatButton_; }

  // The user is out of `group`: its chats, its place in the stored list,
  // the user's record in it and its followed orders go.
  static void forgetGroup(const std::shared_ptr<MVFamilyGroupInfo>& group);

 private:
  // The one road of every failed answer of the family service to an action
  // of the card: where the service says the user is not a member or knows
  // no such group, the user's groups are read at once and, when they no
  // longer list the group, the card closes as the action's row says (a
  // leave as left, any change with the words that the user is out of the
  // group); otherwise, and for every other failure, `failed` runs.
  void refused(peer_actions::PeerAction action, int32_t code, std::function<void()> failed);
  // Shows the picture the group holds as the record says (the default
  // picture without one).
  void showHeldPortrait();
  // The card behind `weak` when it is still open and shows the group whose
  // family id the followed-order notification `n` carries; null otherwise.
  static std::shared_ptr<TeamCardViewController> showingGroupOf(const std::weak_ptr<ui::ViewController>& weak,
                                                                const platform::Notification& n);
  // What a refused change does (refused's `failed`): says the action failed
  // and, unless a newer change of the card was sent since `sent`, has the
  // run follow it until the service holds `held` (familyorders); `code` is
  // the service's answer.
  std::function<void()> failedThenReadBack(peer_actions::PeerAction action, std::string held, int32_t code,
                                           std::optional<int> sent = std::nullopt);
  class FieldDelegate;
  void setUp();
  void layoutCard();
  // The fields, "Leave family" and whether the user left, from the group record.
  void fillCard();
  // The group of groupImToken_ from the family service's list of the user's groups.
  void loadGroup();
  // The user's member record (by member id), or none.
  std::shared_ptr<MVFamilyMemberInfo> myMember() const;
  void setEditing(ui::Button& button, ui::TextField& field, bool editing);
  void toast(const std::string& text);
  void showProgress();
  void hideProgress();
  void presentPicker(ui::ImagePickerController::SourceType source);
  void uploadPortrait(const std::string& path);
  // Deletes the private chat with the first member who has one.
  static void deleteFirstPrivateChat(const MVFamilyGroupInfo& group);
  // The user is out of `group`: its chats and its place in the stored list
  // go, and the card closes to the family tab.
  void left(const std::shared_ptr<MVFamilyGroupInfo>& group);
  // The service says the group no longer holds the user (gone in a
  // restart, or left from another copy): the card closes on the group list
  // without it and says so, in the words of `action`'s row. The group's
  // chat stays on this side.
  void notHeld(peer_actions::PeerAction action);
  // Reads the user's groups: when the service answers without the card's
  // group, notHeld.
  void confirmMembership();
  // Out of the user's list of groups, and the user out of its record.
  void dropMembership(const std::shared_ptr<MVFamilyGroupInfo>& group);
  // After leaving: back to the family page when it is on the stack,
  // otherwise off the card and off the chat of the group left (its
  // messaging group id) when the card was opened from it.
  void close(const std::optional<std::string>& leftChat);

  std::shared_ptr<MVFamilyGroupInfo> group_;
  std::optional<std::string> groupImToken_;
  std::shared_ptr<ui::BarButtonItem> leaveItem_;
  bool loadingGroup_ = false;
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
  // Counts the changes sent: a read after a failure is dropped once the
  // user sends another.
  int changesSent_ = 0;
};
