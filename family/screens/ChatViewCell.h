// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the chat: a bubble cell per message with the sender's name and
// portrait, the bubble, a time line on top when the message shows one and,
// for the user's own messages, the sending mark beside the bubble. Three
// kinds share the base: text (tappable web links), picture and voice.
//
// A cell acts on no tap itself apart from opening a web link: it raises a
// named event up the responder chain (cell, table, chat screen) with the
// message (KResponderMVMessageKey) or the cell (KResponderCustomTableCellKey)
// as user info, and the chat screen decides.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/MVMessage.h"
#include "net/WebLinks.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

inline constexpr const char* KResponderCustomChatViewCellBubbleViewEvent = "KResponderCustomChatViewCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewTextCellBubbleViewEvent =
    "KResponderCustomChatViewTextCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewImageCellBubbleViewEvent =
    "KResponderCustomChatViewImageCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewVoiceCellBubbleViewEvent =
    "KResponderCustomChatViewVoiceCellBubbleViewEvent";
inline constexpr const char* KResponderCustomECMessagePortraitImgKey = "KResponderCustomECMessagePortraitImgKey";
inline constexpr const char* KResponderCustomChatViewCellResendEvent = "KResponderCustomChatViewCellResendEvent";
inline constexpr const char* KResponderMVMessageKey = "KResponderMVMessageKey";
inline constexpr const char* KResponderCustomTableCellKey = "KResponderCustomTableCellKey";

class ChatViewCell : public ui::TableViewCell {
 public:
  static constexpr int kBubbleBackgroundTag = 1000;

  ChatViewCell(bool isSender, const std::string& reuseIdentifier);
  void didMake() override;

  bool isSender() const { return isSender_; }
  const std::shared_ptr<MVMessage>& displayMessage() const { return displayMessage_; }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_; }
  std::shared_ptr<ui::ImageView> portraitImg() const { return portraitImg_; }
  std::shared_ptr<ui::View> bubbleView() const { return bubbleView_; }
  std::shared_ptr<ui::ImageView> bubbleBackground() const { return bubbleBackground_; }
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_; }
  // Own messages only (nullptr for received ones).
  std::shared_ptr<ui::View> sendingStateView() const { return stateView_; }
  std::shared_ptr<ui::ActivityIndicator> spinner() const { return spinner_; }
  std::shared_ptr<ui::Button> retryButton() const { return retryButton_; }

  // Keeps the message and names its sender ("我" for own messages).
  virtual void bubbleViewWithData(const std::shared_ptr<MVMessage>& message);
  // Places the row's views for the time line and shows the sending state.
  void updateMessageSendStatus(int32_t state);
  // The time line of a moment (milliseconds since 1970), seen now.
  static std::string getDateDisplayString(uint64_t ms);
  // The row height without the time line (the base has none).
  static double getHightOfCellViewWith(const std::optional<std::string>&) { return 0; }

  // What taps do (gesture and button handlers; also for tests).
  virtual void bubbleViewTapGesture(ui::Point pointInBubble);
  void portraitImgTapGesture();
  void resendBtnTap();

  void layoutSubviews() override;

 protected:
  // Sizes the bubble for the message; ends in updateMessageSendStatus.
  virtual void layoutKind() { updateMessageSendStatus(displayMessage_ ? displayMessage_->_messageState : 0); }
  void raise(const std::string& event);
  static double screenWidth();

  const bool isSender_;
  std::shared_ptr<MVMessage> displayMessage_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> portraitImg_;
  std::shared_ptr<ui::View> bubbleView_;
  std::shared_ptr<ui::ImageView> bubbleBackground_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::View> stateView_;
  std::shared_ptr<ui::ActivityIndicator> spinner_;
  std::shared_ptr<ui::Button> retryButton_;
};

class ChatViewTextCell : public ChatViewCell {
 public:
  using ChatViewCell::ChatViewCell;
  void didMake() override;

  // The text's size in the system font 15 within 180 wide, breaking at any
  // character: every line of it, however long the text.
  static ui::Size measure(const std::optional<std::string>& text);
  static double getHightOfCellViewWith(const std::optional<std::string>& text);

  std::shared_ptr<ui::Label> textLabel() const { return label_; }
  const std::vector<weblinks::Match>& urlMatches() const { return urlMatches_; }
  // The character under a point of the text label, or nothing.
  std::optional<int64_t> characterIndexAtPoint(ui::Point p) const;
  void highlightLinksWithIndex(std::optional<int64_t> index);
  void bubbleViewTapGesture(ui::Point pointInBubble) override;

 protected:
  void layoutKind() override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::vector<weblinks::Match> urlMatches_;
};

class ChatViewImageCell : public ChatViewCell {
 public:
  using ChatViewCell::ChatViewCell;
  void didMake() override;

  static double getHightOfCellViewWith(const std::optional<std::string>&);
  std::shared_ptr<ui::ImageView> pictureView() const { return picture_; }
  std::shared_ptr<ui::ImageView> gifMark() const { return gifMark_; }
  bool isAllowClickReadDeleteMessage() const { return allowReadDelete_; }
  // Sizes the picture view and the bubble for a picture of w × h.
  void getImageWithwidth(double width, double height);
  void bubbleViewTapGesture(ui::Point pointInBubble) override;

 protected:
  void layoutKind() override;

 private:
  void show(const ui::Image& image);
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::ImageView> gifMark_;
  bool allowReadDelete_ = false;
};

class ChatViewVoiceCell : public ChatViewCell {
 public:
  using ChatViewCell::ChatViewCell;
  void didMake() override;

  static double getHightOfCellViewWith(const std::optional<std::string>&);
  static double getWidthWithTime(int64_t seconds);
  std::shared_ptr<ui::ImageView> voicePlayImgView() const { return playIcon_; }
  std::shared_ptr<ui::Label> lengthLabel() const { return lengthLabel_; }
  void bubbleViewWithData(const std::shared_ptr<MVMessage>& message) override;
  void bubbleViewTapGesture(ui::Point pointInBubble) override;

 protected:
  void layoutKind() override;

 private:
  std::shared_ptr<ui::ImageView> playIcon_;
  std::shared_ptr<ui::Label> lengthLabel_;
};
