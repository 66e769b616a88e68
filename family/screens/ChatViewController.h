// SPDX-License-Identifier: GPL-3.0-or-later
// The chat of one session: a family group's chat or a private chat with one
// member. It lists the session's stored messages with time lines, sender
// names and portraits, appends what arrives while it is open, sends text and
// voice messages, resends, copies and deletes, records and plays voice
// messages, and notices when the user has left the group (then nothing more
// is sent). While it shows it is the messaging facade's delegate.
//
// The list (messageArray) holds the messages in display order; its first
// entry may be the load-more marker, kept as a null entry. A reload shows the
// newest page of the store (30 messages); when a load brings a full page the
// marker goes first, and a second after its row shows the next older page is
// inserted after it (the marker goes when a page comes back short).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVIMDataManager.h"
#include "family/MVMessage.h"
#include "family/MVYuntxIMHelper.h"
#include "platform/NotificationCenter.h"
#include "ui/kit/Control.h"
#include "ui/kit/GrowingTextView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/PhotoBrowser.h"

class ChatViewCell;

inline constexpr const char* KNOTIFICATION_ScrollTable = "KNOTIFICATION_ScrollTable";
inline constexpr const char* KNOTIFICATION_RefreshMoreData = "KNOTIFICATION_RefreshMoreData";

class ChatViewController : public ui::ViewController, public MVYuntxIMHelperDelegate {
 public:
  // Tags of the bar's buttons, equal to the input modes they open.
  static constexpr int kMoreButtonTag = 1;
  static constexpr int kVoiceButtonTag = 2;
  static constexpr int kMarkerSpinnerTag = 100;
  static constexpr int kResendAlertTag = 1500;
  // The bar's height and its input's for which it is drawn; the bar takes
  // the height of its input with one line (barHeight()) and grows from there
  // with more lines.
  static constexpr double kBarHeight = 43;
  static constexpr double kInputHeight = 25;
  static constexpr double kPanelHeight = 110;
  static constexpr double kContainerHeight = 153;
  static constexpr double kMarkerRowHeight = 44;
  static constexpr double kToastSeconds = 2;
  static constexpr const char* kMarkerCellId = "cellrefresscellid";
  static constexpr const char* kDefaultHead = "img_family_default_head.png";
  // The photo browser goes back to the chat by itself after this long.
  static constexpr int64_t kPhotoBrowserReturnMs = 5000;

  ChatViewController();
  ~ChatViewController() override;

  // ---- set by the opener before the screen shows
  const std::shared_ptr<MVIMSession>& session() const { return session_; }
  void setSession(std::shared_ptr<MVIMSession> session) { session_ = std::move(session); }
  const std::shared_ptr<MVFamilyGroupInfo>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<MVFamilyGroupInfo> group) { groupInfo_ = std::move(group); }
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> name);

  // ---- state
  const std::vector<std::shared_ptr<MVMessage>>& messageArray() const { return messageArray_; }
  void setMessageArray(std::vector<std::shared_ptr<MVMessage>> messages) { messageArray_ = std::move(messages); }
  bool hasLoadMoreMarker() const { return !messageArray_.empty() && !messageArray_.front(); }
  const std::shared_ptr<MVMessage>& playVoiceMessage() const { return playVoiceMessage_; }
  void setPlayVoiceMessage(std::shared_ptr<MVMessage> m) { playVoiceMessage_ = std::move(m); }
  const std::shared_ptr<MVMessage>& recordVoiceMessage() const { return recordVoiceMessage_; }
  void setRecordVoiceMessage(std::shared_ptr<MVMessage> m) { recordVoiceMessage_ = std::move(m); }
  const std::shared_ptr<MVMessage>& resendMessage() const { return resendMessage_; }
  void setResendMessage(std::shared_ptr<MVMessage> m) { resendMessage_ = std::move(m); }
  bool isLeave() const { return isLeave_; }
  void setIsLeave(bool leave) { isLeave_ = leave; }
  int toolbarDisplay() const { return toolbarDisplay_; }
  // The bar's height (above the panel) while its input holds one line, and
  // in voice mode.
  double barHeight() const { return barHeight_; }
  bool isDisplayKeyborad() const { return isDisplayKeyborad_; }
  // The process-wide recording counter (1 to 1000, then 1 again).
  static int recordingCounter();
  static void setRecordingCounterForTesting(int value);

  // ---- views
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::View> inputContainer() const { return container_; }
  std::shared_ptr<ui::GrowingTextView> textInput() const { return textInput_; }
  std::shared_ptr<ui::ImageView> textInputFrame() const { return inputFrame_; }
  std::shared_ptr<ui::Button> voiceButton() const { return voiceButton_; }
  std::shared_ptr<ui::Button> moreButton() const { return moreButton_; }
  std::shared_ptr<ui::Button> talkButton() const { return talkButton_; }
  std::shared_ptr<ui::View> panel() const { return panel_; }
  std::shared_ptr<ui::ImageView> amplitudeView() const { return amplitudeView_; }
  std::shared_ptr<ui::Label> recordLabel() const { return recordLabel_; }
  // The cell of a row, when visible.
  std::shared_ptr<ChatViewCell> cellAt(int row) const;

  // ---- lifecycle
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- messaging facade events
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override;
  void onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>& message) override;
  void onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) override;

  // ---- events of the cells: bubbles of pictures and voice, and the retry
  // button; every other event ends here.
  void dispatchCustomEvent(const std::string& name, const ui::CustomEventInfo& info) override;

  // ---- the list
  // Appends the message (when it belongs to the session), or reloads the
  // newest page from the store when none is given.
  void refreshTableView(const std::shared_ptr<MVMessage>& message);
  void scrollTableView();
  void scrollViewToBottom(bool animated);
  void loadMoreMessage();

  // ---- sending
  // Answers whether the typed text was taken (sent, or waiting for the
  // family service to say the group still holds the user); the field keeps
  // it otherwise.
  bool sendTextMessage();
  void sendMediaMessage(const std::shared_ptr<MVMessage>& message);
  void openTeamCard();

  // ---- copy and delete
  void cellHandleLongPress(ChatViewCell& cell);
  void copyMenuAction();
  void deleteMenuAction();

  // ---- the input bar
  void switchToolbarDisplay(int tag);
  // A drag or tap on the list: the keyboard or panel goes, the mode stays.
  void collapse();
  void endOperation();

  // ---- voice
  void recordButtonTouchDown();
  void recordButtonTouchUpInside();
  void recordButtonTouchUpOutside();
  void recordDragOutside();
  void recordDragInside();
  void recordingAmplitude(double amplitude);
  void voiceCellBubbleViewTap(const std::shared_ptr<MVMessage>& message);
  void playVoiceMessage(const std::shared_ptr<MVMessage>& message);

  // ---- pictures
  void imageCellBubbleViewTap(const std::shared_ptr<MVMessage>& message);
  // The pictures of the chat for the browser: each shown picture twice (its
  // path and the file of that name in Documents).
  std::vector<std::string> getImageMessageLocalPath() const;
  size_t getImageMessageIndex(const std::shared_ptr<MVMessage>& message) const;
  void showPhotoBrowser(const std::vector<std::string>& paths, size_t index);
  const std::vector<ui::Photo>& photos() const { return photos_; }
  // The panel entry "图片": the photo library (source 0).
  void pictureBtnTap();
  void popTypeOfImagePicker(int source);
  // Stores the picture upright, 960 points high, as JPEG 0.5 in Documents,
  // with a 90-point copy at the same path + ".jpg_thum"; answers the path,
  // or nothing when the picture is empty or cannot be written.
  static std::optional<std::string> saveToDocument(const ui::Image& picture);

 private:
  class Source;
  class InputDelegate;
  class PhotoSource;
  class PickerDelegate;
  enum class BarPosition { Collapsed, Keyboard, Panel };

  std::shared_ptr<ChatViewController> self();
  void buildInputBar();
  void buildRecordingViews();
  void observe();
  void keyboardWillChangeFrame(const platform::Notification& notification);
  double barTop(BarPosition position) const;
  void moveBar(double top, double duration);
  void closeKeyboard();
  // Takes the focus from the field and moves the bar to `target`.
  void leaveInput(BarPosition target);
  // The input grew by `d` points (shrank when below 0): the bar grows by as
  // much upwards, the list shrinks; animated, then the list scrolls.
  void growInput(double d);
  void reshapeBar(double d);
  void setToolbarButtonImages();
  void toast(const std::string& text);
  // Says that a message's file is being fetched ("正在获取文件", `mode`: a
  // spinner or text only) in its turn among the toasts, until the download's
  // end hides it (hidden before its turn, it never shows).
  std::shared_ptr<ui::ProgressHUD> sayFetching(ui::ProgressHUD::Mode mode);
  // Says why the store did not keep messages of this chat, sent or
  // received, that no page has said yet.
  void sayUnkept();
  void reloadRowOf(const std::shared_ptr<MVMessage>& message);
  std::optional<int> rowOf(const std::shared_ptr<MVMessage>& message) const;
  double heightForRow(int row);
  std::shared_ptr<ui::TableViewCell> cellForRow(int row);
  void nameSender(MVMessage& message) const;
  void stopPlaying();
  void resend();
  void resendNow();
  void routeAudio(bool appearing);
  bool blockedBecauseLeft();
  // Whether the group of this chat holds the user, as `groups` (the list of
  // the user's family groups) tells: a private chat and a hub's group always
  // do; a family group missing from the list, or whose member list lacks the
  // user, no longer does.
  enum class Held { Yes, No, Unknown };
  Held heldIn(const std::shared_ptr<MVIMDataManager::GroupList>& groups) const;
  // As the application knows it now (the cached list; Unknown while there is
  // none).
  Held heldNow() const;
  bool ofHub() const;
  // Every message goes through here: `send` runs when the group still holds
  // the user, as the application knows it, or as the family service answers
  // when the application cannot tell (unreachable, the messaging service
  // decides as before). Otherwise nothing is sent, the chat says the user is
  // no longer in the group, and `refused` runs (the text goes back in the
  // field).
  void whenHeld(std::function<void()> send, std::function<void()> refused);
  // Found out that the group no longer holds the user: said at once, and
  // from then on nothing is sent.
  void foundLeft();
  // A group chat of a family group: as it appears, what the application
  // knows is read, then the user's groups (also when the messaging service
  // refuses a message as from a non-member); a group no longer holding the
  // user is said at once.
  void confirmMembership();
  void deliver(const std::shared_ptr<MVMessage>& message);
  // The family group of this chat, as given or as the cached list knows it.
  std::shared_ptr<MVFamilyGroupInfo> familyGroup() const;

  std::shared_ptr<MVIMSession> session_;
  std::shared_ptr<MVFamilyGroupInfo> groupInfo_;
  std::optional<std::string> name_;
  std::vector<std::shared_ptr<MVMessage>> messageArray_;
  std::shared_ptr<MVMessage> playVoiceMessage_;
  std::shared_ptr<MVMessage> recordVoiceMessage_;
  std::shared_ptr<MVMessage> resendMessage_;
  bool isLeave_ = false;
  int toolbarDisplay_ = 0;
  bool isDisplayKeyborad_ = false;
  bool isScrollToButtom_ = true;
  bool scrolledOnce_ = false;
  double viewHeight_ = 0;
  double barHeight_ = kBarHeight;
  double oldInputHeight_ = kContainerHeight;
  double keyboardTop_ = 0;  // in the view's coordinates, while the keyboard is up
  int page_ = 1;            // the next older page of the store
  std::optional<int> longPressRow_;

  std::shared_ptr<Source> source_;
  std::shared_ptr<InputDelegate> inputDelegate_;
  std::shared_ptr<PhotoSource> photoSource_;
  std::shared_ptr<PickerDelegate> pickerDelegate_;
  std::vector<ui::Photo> photos_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ui::GrowingTextView> textInput_;
  std::shared_ptr<ui::ImageView> inputFrame_;
  std::shared_ptr<ui::View> inputArea_;
  std::shared_ptr<ui::Button> voiceButton_;
  std::shared_ptr<ui::Button> moreButton_;
  std::shared_ptr<ui::Button> talkButton_;
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::ImageView> amplitudeView_;
  std::shared_ptr<ui::Label> recordLabel_;
};
