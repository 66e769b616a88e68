// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/screens/ChatViewCell.h"

#include <algorithm>
#include <filesystem>

#include "family/ChatRules.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/TextLayout.h"
#include "ui/kit/WebImageCache.h"

namespace {

const ui::Color kRowBackground = ui::Color::fromWhite(0.93);
// Used by the label and by measure alike. With two different fonts the bubble would be sized for
// other text than it draws.
const ui::Font kTextFont = ui::Font::system(chat::kTextFontSize);

// A bubble's picture: stretched by its middle, its rounded ends and its
// tail keep their size at any size of the bubble.
ui::Image bubblePicture(const char* name) {
  return ui::Image::named(name).stretchable(chat::kBubbleCap, chat::kBubbleCap);
}

// The error code form reports a missing or unreadable path as false and does not throw. A folder
// does not count as a file, which matters for a path whose file name is empty.
bool fileExists(const std::optional<std::string>& path) {
  std::error_code ec;
  return path && !path->empty() && std::filesystem::is_regular_file(*path, ec);
}

// The media of the message is on this device: its own, or fetched.
bool mediaIsHere(const MVMessage& m) {
  // For a received message a file on disk is not enough, its download status must be 2 as well. An
  // own message needs only the file.
  return fileExists(m._localPath) && (m._mediaDownloadStatus == 2 || m._messageState != 2);
}

}  // namespace

// ---------------------------------------------------------------- base

ChatViewCell::ChatViewCell(bool isSender, const std::string& reuseIdentifier)
    : ui::TableViewCell(Style::Default, reuseIdentifier), isSender_(isSender) {}

double ChatViewCell::screenWidth() { return platform::deviceProfile().width; }

// Builds the views once; reuse only fills them again. Horizontal places set here for name and
// portrait stay, while updateMessageSendStatus gives name, portrait and bubble their vertical
// place at each layout. Subclasses call this first, because they add to bubbleView_ and measure
// from portraitImg_.
void ChatViewCell::didMake() {
  const double W = screenWidth();
  setBackgroundColor(kRowBackground);
  contentView()->setBackgroundColor(kRowBackground);
  setSelectionStyle(SelectionStyle::None);
  setSeparator(false, ui::Color::clearColor());
  auto content = contentView();

  // On a screen 375 wide the sender's label runs from 325 to 365, above a portrait with the same
  // edges, which leaves 10 free at the right.
  nameLabel_ = ui::make<ui::Label>(isSender_ ? ui::Rect(W - 50, 10, 40, 20) : ui::Rect(10, 10, 80, 20));
  nameLabel_->setIdentifier("chatName");
  nameLabel_->setFont(ui::Font::system(13));
  nameLabel_->setTextColor(ui::Color::lightGrayColor());
  nameLabel_->setTextAlignment(isSender_ ? ui::TextAlignment::Center : ui::TextAlignment::Left);
  content->addSubview(nameLabel_);

  portraitImg_ = ui::make<ui::ImageView>(isSender_ ? ui::Rect(W - 50, 40, 40, 40) : ui::Rect(10, 10, 40, 40));
  portraitImg_->setIdentifier("chatPortrait");
  // Half of the portrait's 40 points, so the square is clipped to a circle.
  portraitImg_->setCornerRadius(20);
  portraitImg_->setClipsToBounds(true);
  portraitImg_->setContentMode(ui::ContentMode::ScaleAspectFit);
  content->addSubview(portraitImg_);

  bubbleView_ = ui::make<ui::View>();
  bubbleView_->setIdentifier("chatBubble");
  bubbleBackground_ = ui::make<ui::ImageView>(bubblePicture(isSender_ ? "chat_sender_bg" : "chat_receiver_bg"));
  bubbleBackground_->setTag(kBubbleBackgroundTag);
  // The picture fills the bubble, so it must let touches through to the bubble's own recognizers.
  // It is the bubble's first subview, and text or pictures added later lie above it.
  bubbleBackground_->setUserInteractionEnabled(false);
  bubbleView_->addSubview(bubbleBackground_);
  content->addSubview(bubbleView_);

  // Received cells have none of these three views, so code that uses them must check isSender_
  // first, as updateMessageSendStatus does.
  if (isSender_) {
    stateView_ = ui::make<ui::View>(ui::Rect(0, 0, 20, 20));
    stateView_->setIdentifier("chatSendingState");
    stateView_->setBackgroundColor(kRowBackground);
    spinner_ = ui::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
    spinner_->setFrame(ui::Rect(5, 4, 20, 20));
    // Hiding is done by hand in updateMessageSendStatus, together with the retry button, and not
    // left to the spinner's stopping.
    spinner_->setHidesWhenStopped(false);
    spinner_->setHidden(true);
    stateView_->addSubview(spinner_);
    retryButton_ = ui::make<ui::Button>(ui::Rect(0, 0, 28, 28));
    retryButton_->setIdentifier("chatRetry");
    retryButton_->setImage(ui::Image::named("messageSendFailed"));
    retryButton_->setHidden(true);
    std::weak_ptr<ui::View> weak = weakPtr();
    // The button belongs to the cell, so the closure holds the cell weakly; a strong pointer would
    // keep both alive.
    retryButton_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
      if (auto self = std::dynamic_pointer_cast<ChatViewCell>(weak.lock())) self->resendBtnTap();
    });
    stateView_->addSubview(retryButton_);
    stateView_->setHidden(true);
    content->addSubview(stateView_);
  }

  timeLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, W, 30));
  timeLabel_->setIdentifier("chatTime");
  timeLabel_->setFont(ui::Font::system(11));
  timeLabel_->setTextColor(ui::Color::grayColor());
  timeLabel_->setTextAlignment(ui::TextAlignment::Center);
  timeLabel_->setBackgroundColor(kRowBackground);
  timeLabel_->setHidden(true);
  content->addSubview(timeLabel_);

  std::weak_ptr<ui::View> weak = weakPtr();
  // The recognizer calls the virtual bubbleViewTapGesture, so each kind of cell decides what a tap
  // means. The point is given in the bubble's coordinates.
  auto bubbleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    auto self = std::dynamic_pointer_cast<ChatViewCell>(weak.lock());
    if (self && g.state() == ui::GestureRecognizer::State::Ended)
      self->bubbleViewTapGesture(g.locationInView(self->bubbleView_.get()));
  });
  bubbleView_->addGestureRecognizer(bubbleTap);
  portraitImg_->setUserInteractionEnabled(true);
  auto portraitTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    auto self = std::dynamic_pointer_cast<ChatViewCell>(weak.lock());
    if (self && g.state() == ui::GestureRecognizer::State::Ended) self->portraitImgTapGesture();
  });
  portraitImg_->addGestureRecognizer(portraitTap);
}

// Everything shown comes from displayMessage_, so it is set before the layout is forced. The
// layout then runs layoutSubviews, the layoutKind of the subclass, and from there
// updateMessageSendStatus. A received message must have its sender name by now.
void ChatViewCell::bubbleViewWithData(const std::shared_ptr<MVMessage>& message) {
  displayMessage_ = message;
  nameLabel_->setText(isSender_ ? platform::localized("我") : (message ? message->_groupSenderName.value_or("") : ""));
  // A reused cell may keep its frame: lay it out for the new message now.
  setNeedsLayout();
  layoutIfNeeded();
}

void ChatViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // layoutKind decides the bubble's size, so the background can be fitted only after it.
  layoutKind();
  bubbleBackground_->setFrame(bubbleView_->bounds());
}

// Ends each kind's layout: shows or hides the time line, moves the row's parts below it and sets
// the sending mark. The kinds call it after placing the bubble, because it changes the bubble's
// height in the row and then reads its frame.
void ChatViewCell::updateMessageSendStatus(int32_t state) {
  const bool showTime = displayMessage_ && displayMessage_->_isShowTime;
  timeLabel_->setHidden(!showTime);
  if (showTime) timeLabel_->setText(getDateDisplayString(displayMessage_->_timestamp));
  // The time label takes the first 30 points. With it the name starts at 40 and portrait and
  // bubble at 60; without it they start at 10 and 30.
  const double top = showTime ? 40 : 10;
  // Sets an absolute height and keeps the rest of the frame, so repeated calls do not make the
  // views drift.
  auto moveY = [](const std::shared_ptr<ui::View>& v, double y) {
    ui::Rect f = v->frame();
    f.origin.y = y;
    v->setFrame(f);
  };
  moveY(nameLabel_, top);
  moveY(portraitImg_, top + 20);
  moveY(bubbleView_, top + 20);
  if (!isSender_) return;
  // 1 shows the spinner and -1 the retry button, one excluding the other; any other state hides
  // the whole mark.
  if (state == 1 || state == -1) {
    stateView_->setHidden(false);
    if (state == 1) {
      spinner_->setHidden(false);
      spinner_->startAnimating();
      retryButton_->setHidden(true);
    } else {
      spinner_->stopAnimating();
      spinner_->setHidden(true);
      retryButton_->setHidden(false);
    }
    const ui::Rect b = bubbleView_->frame();
    // The mark is 30 wide and ends at the bubble's left edge. It is 28 high, so taking off 14
    // centres it: a bubble at 30 with height 45 puts it at 38.5.
    stateView_->setFrame(ui::Rect(b.minX() - 30, b.minY() + b.height() * 0.5 - 14, 30, 28));
  } else {
    stateView_->setHidden(true);
    spinner_->stopAnimating();
    spinner_->setHidden(true);
    retryButton_->setHidden(true);
  }
  // On a sender's voice row the length label has the same 30 points beside the bubble. The mark
  // has the row's background and lies in front, so it covers the length while it is shown.
  contentView()->bringSubviewToFront(stateView_.get());
}

// The text depends on the clock at the moment of layout, and changes with the day only when the
// row is laid out again.
std::string ChatViewCell::getDateDisplayString(uint64_t ms) {
  return chat::timeLineText(ms, platform::currentClock()->now());
}

void ChatViewCell::raise(const std::string& event) {
  dispatchCustomEvent(event, {{KResponderMVMessageKey, displayMessage_}});
}

void ChatViewCell::bubbleViewTapGesture(ui::Point) { raise(KResponderCustomChatViewCellBubbleViewEvent); }

void ChatViewCell::portraitImgTapGesture() { raise(KResponderCustomECMessagePortraitImgKey); }

// Unlike the other events, this one carries the cell and not the message; a receiver gets at the
// message through the cell.
void ChatViewCell::resendBtnTap() {
  auto self = std::static_pointer_cast<ChatViewCell>(sharedPtr());
  dispatchCustomEvent(KResponderCustomChatViewCellResendEvent, {{KResponderCustomTableCellKey, self}});
}

// ---------------------------------------------------------------- text

void ChatViewTextCell::didMake() {
  // Has to run first: the label goes into the bubble made there, above its background.
  ChatViewCell::didMake();
  label_ = ui::make<ui::Label>();
  label_->setIdentifier("chatText");
  // 0 lifts the limit on lines. Together with the same wrapping mode as in measure, the label
  // breaks its text where the measurement did.
  label_->setNumberOfLines(0);
  label_->setFont(kTextFont);
  label_->setLineBreakMode(ui::LineBreakMode::CharWrap);
  label_->setBackgroundColor(ui::Color::clearColor());
  bubbleView_->addSubview(label_);
}

ui::Size ChatViewTextCell::measure(const std::optional<std::string>& text) {
  // No height limit: the label draws only the lines its height holds, so a
  // bubble measured shorter than its text would hide the text's end.
  return ui::measureText(text.value_or(""), kTextFont, ui::Size{chat::kTextMaxWidth, 0}, ui::LineBreakMode::CharWrap);
}

// Uses the same measure as layoutKind, so the row's height and the bubble in it come from the same
// numbers. Missing text is measured as empty.
double ChatViewTextCell::getHightOfCellViewWith(const std::optional<std::string>& text) {
  return chat::textRowHeight(measure(text).height);
}

// The text is set before its links are coloured, since the runs count positions in that text. The
// frames come next, and the vertical placing and the sending mark last.
void ChatViewTextCell::layoutKind() {
  const std::string text = displayMessage_ ? displayMessage_->_text.value_or("") : std::string();
  urlMatches_ = weblinks::detect(text);
  label_->setText(text);
  highlightLinksWithIndex(std::nullopt);
  const ui::Size size = measure(text);
  // Rounded up, because a label even a fraction narrower than its text would wrap a character:
  // 100.2 becomes 101.
  const double w = std::ceil(size.width);
  const double h = chat::textLabelHeight(size.height);
  const double inset = chat::textVerticalInset(size.height);
  const double bubbleHeight = chat::textBubbleHeight(size.height);
  const ui::Rect portrait = portraitImg_->frame();
  if (isSender_) {
    label_->setFrame(ui::Rect(9, inset, w, h));
    // Places the bubble leftwards from the portrait: with the portrait at 325 and text 100 wide it
    // starts at 190. A received bubble starts 10 after the portrait, at 60, and its text sits 16
    // in instead of 9.
    bubbleView_->setFrame(ui::Rect(portrait.minX() - w - 35, portrait.minY(), chat::textBubbleWidth(w), bubbleHeight));
  } else {
    label_->setFrame(ui::Rect(16, inset, w, h));
    bubbleView_->setFrame(ui::Rect(portrait.maxX() + 10, portrait.minY(), chat::textBubbleWidth(w), bubbleHeight));
  }
  updateMessageSendStatus(displayMessage_ ? displayMessage_->_messageState : 0);
}

std::optional<int64_t> ChatViewTextCell::characterIndexAtPoint(ui::Point p) const {
  const auto index = label_->characterIndexAtPoint(p);
  if (!index) return std::nullopt;
  return *index;
}

// Replaces all runs of the label at once, so no colour of an earlier state remains. Positions
// refer to the text that urlMatches_ was found in, so the label must be showing that same text.
void ChatViewTextCell::highlightLinksWithIndex(std::optional<int64_t> index) {
  std::vector<ui::TextRun> runs;
  for (const auto& link : urlMatches_) {
    const bool pressed = chat::isIndexInRange(index, link.location, link.length);
    runs.push_back({{link.location, link.length},
                    pressed ? ui::Color::grayColor() : ui::Color::rgba(0, 0, 1, 1),
                    true});
  }
  label_->setRuns(std::move(runs));
}

void ChatViewTextCell::bubbleViewTapGesture(ui::Point pointInBubble) {
  raise(KResponderCustomChatViewTextCellBubbleViewEvent);
  // The label sits inside the bubble, so the point must be shifted before a character is looked
  // up: in a received bubble, x 50 is x 34 in the label.
  const ui::Point inLabel = label_->convertPointFrom(pointInBubble, bubbleView_.get());
  const auto index = characterIndexAtPoint(inLabel);
  highlightLinksWithIndex(std::nullopt);
  // Only web addresses open: a message never opens files or other schemes.
  if (const auto url = chat::linkToOpen(urlMatches_, index)) ui::openInBrowser(*url);
}

// ---------------------------------------------------------------- picture

void ChatViewImageCell::didMake() {
  ChatViewCell::didMake();
  picture_ = ui::make<ui::ImageView>(isSender_ ? ui::Rect(5, 5, 110, 120) : ui::Rect(15, 5, 110, 120));
  picture_->setIdentifier("chatPicture");
  picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture_->setClipsToBounds(true);
  picture_->setUserInteractionEnabled(false);
  bubbleView_->addSubview(picture_);
  const ui::Rect portrait = portraitImg_->frame();
  // These sizes hold until the first layout; getImageWithwidth then sets picture and bubble by the
  // real proportions.
  bubbleView_->setFrame(isSender_ ? ui::Rect(portrait.minX() - 140, portrait.minY(), 130, 130)
                                  : ui::Rect(portrait.maxX() + 10, portrait.minY(), 130, 130));
  gifMark_ = ui::make<ui::ImageView>(ui::Image::named("chat_play_gif"));
  gifMark_->setIdentifier("chatGifMark");
  gifMark_->setFrame(ui::Rect(0, 0, 50, 50));
  gifMark_->setCenter(picture_->bounds().center());
  gifMark_->setHidden(true);
  picture_->addSubview(gifMark_);
}

// The same for each picture, whatever its size, so one that arrives late from the network changes
// the bubble's width but not the row's height.
double ChatViewImageCell::getHightOfCellViewWith(const std::optional<std::string>&) {
  return chat::kPictureRowHeight;
}

// Keeps the height fixed and lets the width follow the picture's proportions. If these give no
// width, the placeholder's are used, and if those fail as well, 110.
void ChatViewImageCell::getImageWithwidth(double width, double height) {
  double c = 0;
  if (const auto shown = chat::pictureShownWidth(width, height)) {
    c = *shown;
  } else {
    // No height (a broken picture): the placeholder's own size.
    const ui::Size placeholder = ui::Image::named("chat_placeholder_image").size();
    c = chat::pictureShownWidth(placeholder.width, placeholder.height).value_or(110);
  }
  const ui::Rect portrait = portraitImg_->frame();
  if (isSender_) {
    picture_->setFrame(ui::Rect(5, 5, c, chat::kPictureHeight));
    bubbleView_->setFrame(ui::Rect(portrait.minX() - c - 30, portrait.minY(), chat::pictureBubbleWidth(c),
                                   chat::kPictureBubbleHeight));
  } else {
    picture_->setFrame(ui::Rect(15, 5, c, chat::kPictureHeight));
    bubbleView_->setFrame(ui::Rect(portrait.maxX() + 10, portrait.minY(), chat::pictureBubbleWidth(c),
                                   chat::kPictureBubbleHeight));
  }
  const bool gif = displayMessage_ && chat::isGifPath(displayMessage_->_localPath);
  gifMark_->setHidden(!gif);
  // The mark is a child of the picture and does not follow its width by itself: at 110 by 120 the
  // centre is (55, 60), and another width moves it.
  if (gif) gifMark_->setCenter(picture_->bounds().center());
  updateMessageSendStatus(displayMessage_ ? displayMessage_->_messageState : 0);
  // layoutSubviews fits the background too, but a picture from the network comes through show
  // outside of a layout, and the background would keep the placeholder's width.
  bubbleBackground_->setFrame(bubbleView_->bounds());
}

void ChatViewImageCell::show(const ui::Image& image) {
  picture_->setImage(image);
  getImageWithwidth(image.size().width, image.size().height);
}

void ChatViewImageCell::layoutKind() {
  const ui::Image placeholder = ui::Image::named("chat_placeholder_image");
  // A reused cell still holds its last picture, so it is covered first. The placeholder then stays
  // while a remote picture loads, when a local file cannot be read, and when there is no source at
  // all.
  show(placeholder);
  if (!displayMessage_) return;
  const auto& m = *displayMessage_;
  if (mediaIsHere(m)) {
    const ui::Image picture = ui::Image::fromFile(*m._localPath);
    if (!picture.isNull()) return show(picture);
  } else if (m._messageState == 2 && m._remotePath && !m._remotePath->empty()) {
    std::weak_ptr<ui::View> weak = weakPtr();
    // Held weakly, so a slow download does not keep the message alive.
    std::weak_ptr<MVMessage> shown = displayMessage_;
    ui::WebImageCache::shared().load(*m._remotePath, [weak, shown](const ui::Image& image) {
      auto self = std::dynamic_pointer_cast<ChatViewImageCell>(weak.lock());
      // Only while the cell still shows that message.
      if (!self || image.isNull() || self->displayMessage_ != shown.lock()) return;
      self->show(image);
    });
    return;
  }
  show(placeholder);
}

void ChatViewImageCell::bubbleViewTapGesture(ui::Point) {
  if (!displayMessage_) return;
  const std::string key = displayMessage_->_messageId.value_or("");
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.boolForKey(key)) return;  // a read-once picture already opened
  // Raised before the mark is written: imageCellBubbleViewTap reads the same key, and a mark
  // already set would keep it from fetching the picture.
  raise(KResponderCustomChatViewImageCellBubbleViewEvent);
  // True only for a received message whose user data contains "fireMessage". For other pictures
  // false is stored below, so they can be opened again and again.
  allowReadDelete_ =
      displayMessage_->_messageState == 2 && mvstring::contains(displayMessage_->userDataString(), "fireMessage");
  if (!defaults.setBool(key, allowReadDelete_)) {
    // Silence is right: the read-once mark of a picture the service deletes
    // after reading; the window's notice says the data folder.
  }
}

// ---------------------------------------------------------------- voice

void ChatViewVoiceCell::didMake() {
  ChatViewCell::didMake();
  const char* side = isSender_ ? "right" : "left";
  // Builds the name from side and number: 1 on a received message gives "playback_left_icon_01".
  auto frame = [side](int n) { return ui::Image::named(std::string("playback_") + side + "_icon_0" + std::to_string(n)); };
  playIcon_ = ui::make<ui::ImageView>(frame(1));
  playIcon_->setIdentifier("chatPlayIcon");
  playIcon_->setAnimationImages({frame(2), frame(3), frame(2), frame(1)});
  playIcon_->setAnimationDuration(1);
  bubbleView_->addSubview(playIcon_);
  lengthLabel_ = ui::make<ui::Label>();
  lengthLabel_->setIdentifier("chatVoiceLength");
  lengthLabel_->setTextColor(ui::Color::grayColor());
  lengthLabel_->setBackgroundColor(kRowBackground);
  lengthLabel_->setFont(ui::Font::system(13));
  lengthLabel_->setTextAlignment(isSender_ ? ui::TextAlignment::Right : ui::TextAlignment::Left);
  // Lies beside the bubble and not in it, so it does not move along with the bubble; layoutKind
  // corrects it by hand.
  contentView()->addSubview(lengthLabel_);
  if (!isSender_) {
    // The downloading mark: the bubble flashes.
    bubbleBackground_->setAnimationImages({bubblePicture("chat_receiver_bg_on"), bubblePicture("chat_receiver_bg")});
    bubbleBackground_->setAnimationDuration(1);
  }
}

double ChatViewVoiceCell::getHightOfCellViewWith(const std::optional<std::string>&) { return chat::kVoiceRowHeight; }

double ChatViewVoiceCell::getWidthWithTime(int64_t seconds) { return chat::voiceBubbleWidth(seconds); }

// Playing is kept in the message and not in the cell, so a cell reused for another message starts
// or stops its animation to suit that one.
void ChatViewVoiceCell::bubbleViewWithData(const std::shared_ptr<MVMessage>& message) {
  ChatViewCell::bubbleViewWithData(message);
  if (message && message->_isPlay) playIcon_->startAnimating();
  else playIcon_->stopAnimating();
}

// The length is worked out from the file at each layout and written to the message. Without the
// file it is 0, which also decides the bubble's width.
void ChatViewVoiceCell::layoutKind() {
  if (!displayMessage_) return ChatViewCell::layoutKind();
  auto& m = *displayMessage_;
  if (mediaIsHere(m)) {
    std::error_code ec;
    // On failure the returned size is a huge number and not 0, so the error code is asked before
    // the size is used.
    const auto size = std::filesystem::file_size(*m._localPath, ec);
    m._duration = ec ? 0 : chat::voiceDuration(size);
    lengthLabel_->setText(chat::voiceLengthText(m._duration));
    lengthLabel_->setHidden(false);
  } else {
    m._duration = 0;
    lengthLabel_->setHidden(true);
  }
  const double b = getWidthWithTime(m._duration);
  const ui::Rect portrait = portraitImg_->frame();
  if (isSender_) {
    // Ends 10 before the portrait: at 325 and with a width of 80 the bubble runs from 235 to 315.
    // The icon is 26 wide and starts 46 before the bubble's right end, which leaves 20 free there,
    // as on the left of a received bubble.
    bubbleView_->setFrame(ui::Rect(portrait.minX() - b - 10, portrait.minY(), b, 45));
    playIcon_->setFrame(ui::Rect(b - 46, 8, 26, 29));
    lengthLabel_->setFrame(ui::Rect(bubbleView_->frame().minX() - 30, bubbleView_->frame().minY() + 15, 30, 15));
  } else {
    bubbleView_->setFrame(ui::Rect(portrait.maxX() + 10, portrait.minY(), b, 45));
    playIcon_->setFrame(ui::Rect(20, 8, 26, 29));
    lengthLabel_->setFrame(ui::Rect(bubbleView_->frame().minX() + b + 3, bubbleView_->frame().minY() + 15, 30, 15));
    // The length label is hidden exactly when the media is not here. A received bubble then shows
    // no play icon and flashes; once the file is here, the next layout stops that.
    playIcon_->setHidden(lengthLabel_->isHidden());
    if (lengthLabel_->isHidden()) bubbleBackground_->startAnimating();
    else bubbleBackground_->stopAnimating();
  }
  updateMessageSendStatus(m._messageState);
  // updateMessageSendStatus has just moved the bubble, so the label's height taken from the old
  // place no longer fits. 15 below the bubble's top centres a label 15 high in a bubble of 45.
  ui::Rect f = lengthLabel_->frame();
  f.origin.y = bubbleView_->frame().minY() + 15;
  lengthLabel_->setFrame(f);
}

void ChatViewVoiceCell::bubbleViewTapGesture(ui::Point) { raise(KResponderCustomChatViewVoiceCellBubbleViewEvent); }
