// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's input bar: the text input that grows to four lines, the
// voice and more buttons, the panel of extra entries, and the bar's moves
// with the keyboard and the panel.
#include "family/screens/ChatViewParts.h"

#include "platform/Strings.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/Window.h"

namespace {

// Shared by the bar and the text input, so that the input's own background does not stand out from
// the bar.
const ui::Color kBarBackground = ui::Color::fromWhite(0.98);
const ui::Color kPanelBackground = ui::Color::fromWhite(0.96);

}  // namespace

void ChatViewController::InputDelegate::didBeginEditing(ui::GrowingTextView&) {
  // The menu controller is shared, so items set elsewhere would otherwise still be in it while the
  // user edits text.
  ui::MenuController::shared().setMenuItems({});
  owner_.inputFrame_->setImage(ui::Image::named("input_box_on"));
}

void ChatViewController::InputDelegate::didEndEditing(ui::GrowingTextView&) {
  owner_.inputFrame_->setImage(ui::Image::named("input_box"));
}

bool ChatViewController::InputDelegate::shouldChangeText(ui::GrowingTextView& view, ui::TextRange,
                                                         const std::string& replacement) {
  // Only a replacement that is exactly one newline, as the return key gives, sends the message;
  // pasted text such as "a\nb" goes in unchanged. The newline itself is refused either way, and
  // the text is cleared only when sendTextMessage reports true, so an unsent text stays.
  if (replacement != "\n") return true;
  if (owner_.sendTextMessage()) view.setText("");
  return false;
}

void ChatViewController::InputDelegate::willChangeHeight(ui::GrowingTextView& view, double height) {
  // The view still has its old frame here, so the difference is the growth: from 30 to 49 gives
  // 19, and a negative value shrinks the bar.
  owner_.growInput(height - view.frame().height());
}

// Needs viewHeight_, tableView_ and inputDelegate_ set beforehand: barTop reads the first, and the
// reshaping at the end resizes the table.
void ChatViewController::buildInputBar() {
  auto root = view();
  const double W = root->bounds().width();
  container_ = ui::make<ui::View>(ui::Rect(0, barTop(BarPosition::Collapsed), W, kContainerHeight));
  container_->setIdentifier("chatInputContainer");
  container_->setBackgroundColor(kBarBackground);
  root->addSubview(container_);

  // The controller holds these controls and they hold their handlers, so a strong pointer in a
  // handler would keep the controller alive for good.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto onTag = [weak](ui::Control& c) {
    if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) self->switchToolbarDisplay(c.tag());
  };
  voiceButton_ = ui::make<ui::Button>(ui::Rect(5, 5, 31, 31));
  voiceButton_->setIdentifier("chatVoiceSwitch");
  voiceButton_->setTag(kVoiceButtonTag);
  voiceButton_->addTarget(ui::control_event::TouchUpInside, onTag);
  container_->addSubview(voiceButton_);
  moreButton_ = ui::make<ui::Button>(ui::Rect(W - 36, 5, 31, 31));
  moreButton_->setIdentifier("chatMore");
  moreButton_->setTag(kMoreButtonTag);
  moreButton_->setImage(ui::Image::named("add_icon"));
  moreButton_->setImage(ui::Image::named("add_icon_on"), ui::control_state::Highlighted);
  moreButton_->addTarget(ui::control_event::TouchUpInside, onTag);
  container_->addSubview(moreButton_);
  setToolbarButtonImages();

  // Leaves 41 points on both sides: a 5 point margin, the 31 point button and a 5 point gap. With
  // W = 320 the input is 238 wide, from 41 to 279.
  const double inputWidth = (W - 36 - 5) - 41;
  inputArea_ = ui::make<ui::View>(ui::Rect(41, 0, inputWidth, kBarHeight));
  inputArea_->setIdentifier("chatInputArea");
  inputFrame_ = ui::make<ui::ImageView>(ui::Rect(0, 5, inputWidth, 31));
  inputFrame_->setImage(ui::Image::named("input_box"));
  inputArea_->addSubview(inputFrame_);
  textInput_ = ui::make<ui::GrowingTextView>(ui::Rect(0, 7, inputWidth, kInputHeight));
  textInput_->setIdentifier("chatTextInput");
  textInput_->setBackgroundColor(kBarBackground);
  textInput_->setContentInset({5, 5, 3, 5});
  textInput_->setMinNumberOfLines(1);
  textInput_->setMaxNumberOfLines(4);
  textInput_->setReturnKeyType("send");
  textInput_->setFont(ui::Font::system(16));
  textInput_->setPlaceholder(platform::localized("添加文本"));
  // Attached after the font and line limits, so a height change they cause does not reach
  // growInput, which would use panel_ before it exists.
  textInput_->setDelegate(inputDelegate_);
  inputArea_->addSubview(textInput_);
  // The frame image follows the input's height.
  {
    ui::Rect f = inputFrame_->frame();
    f.size.height = kInputHeight + 6;
    inputFrame_->setFrame(f);
  }
  container_->addSubview(inputArea_);

  // Lies over the same stretch as the input area; switchToolbarDisplay shows one and hides the
  // other.
  talkButton_ = ui::make<ui::Button>(ui::Rect(41, 5, inputWidth, 31));
  talkButton_->setIdentifier("chatTalk");
  talkButton_->setBackgroundImage(ui::Image::named("voice_record"));
  talkButton_->setTitle(platform::localized("按住 说话"));
  talkButton_->setTitleColor(ui::Color::darkGrayColor());
  talkButton_->setHidden(true);
  auto on = [weak](void (ChatViewController::*fn)()) {
    return [weak, fn](ui::Control&) {
      if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) ((*self).*fn)();
    };
  };
  talkButton_->addTarget(ui::control_event::TouchDown, on(&ChatViewController::recordButtonTouchDown));
  talkButton_->addTarget(ui::control_event::TouchUpInside, on(&ChatViewController::recordButtonTouchUpInside));
  talkButton_->addTarget(ui::control_event::TouchUpOutside, on(&ChatViewController::recordButtonTouchUpOutside));
  talkButton_->addTarget(ui::control_event::TouchDragOutside, on(&ChatViewController::recordDragOutside));
  talkButton_->addTarget(ui::control_event::TouchDragInside, on(&ChatViewController::recordDragInside));
  container_->addSubview(talkButton_);

  panel_ = ui::make<ui::View>(ui::Rect(0, kBarHeight, W, kPanelHeight));
  panel_->setIdentifier("chatPanel");
  panel_->setBackgroundColor(kPanelBackground);
  struct Entry {
    const char* image;
    const char* caption;  // names the button
    std::string title;
  };
  const std::vector<Entry> entries{{"dialogue_image_icon", "图片", platform::localized("图片")}};
  for (size_t i = 0; i < entries.size(); ++i) {
    // Four columns 80 points apart and rows 70 apart: index 5 lands at x = 105, y = 80. The
    // caption starts 15 points left of its button and is 80 wide, so both share the centre x + 25.
    const double x = 25 + 80.0 * static_cast<double>(i % 4);
    const double y = 10 + 70.0 * static_cast<double>(i / 4);
    auto button = ui::make<ui::Button>(ui::Rect(x, y, 50, 50));
    // Built from the untranslated caption, so the identifier stays the same in whatever language
    // the title is shown.
    button->setIdentifier(std::string("chatPanel_") + entries[i].caption);
    button->setImage(ui::Image::named(entries[i].image));
    button->setImage(ui::Image::named(std::string(entries[i].image) + "_on"), ui::control_state::Highlighted);
    button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
      if (auto self = std::static_pointer_cast<ChatViewController>(weak.lock())) self->pictureBtnTap();
    });
    panel_->addSubview(button);
    // The caption takes its button's column (80 points) under it, a
    // language that writes it longer shrinking it a little.
    auto caption = ui::make<ui::Label>(ui::Rect(x - 15, y + 52, 80, 18));
    caption->setText(entries[i].title);
    caption->setFont(ui::Font::system(14));
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setMinimumScaleFactor(0.75);
    caption->setTextAlignment(ui::TextAlignment::Center);
    panel_->addSubview(caption);
  }
  container_->addSubview(panel_);
  // The input took the height of one line of its font: the bar and the
  // talk button follow.
  const double grown = textInput_->frame().height() - kInputHeight;
  // Calls reshapeBar and not growInput, as the first layout needs no animation or scrolling. The
  // talk button is not among the views it resizes and is adjusted separately below.
  reshapeBar(grown);
  // barHeight_ keeps the height of the bar with one line of text, which voice mode returns to.
  // oldInputHeight_ is, despite its name, the height of the whole container, panel included.
  barHeight_ = kBarHeight + grown;
  oldInputHeight_ = container_->frame().height();
  ui::Rect talk = talkButton_->frame();
  talk.size.height += grown;
  talkButton_->setFrame(talk);
}

double ChatViewController::barTop(BarPosition position) const {
  // The container's height includes the panel, so a bar whose panel is out of sight sits lower by
  // kPanelHeight. With a view of 600, a container of 250 and a panel of 200, Panel gives 350 and
  // Collapsed 550; a keyboard whose top is at 400 gives 350. Before the container exists its
  // initial height stands in.
  const double h = container_ ? container_->frame().height() : kContainerHeight;
  switch (position) {
    case BarPosition::Keyboard:
      return keyboardTop_ - h + kPanelHeight;
    case BarPosition::Panel:
      return viewHeight_ - h;
    case BarPosition::Collapsed:
    default:
      return viewHeight_ - h + kPanelHeight;
  }
}

void ChatViewController::moveBar(double top, double duration) {
  ui::Animator::animate(duration, 0, ui::AnimationCurve::EaseIn, [this, top] {
    ui::Rect f = container_->frame();
    f.origin.y = top;
    container_->setFrame(f);
    ui::Rect t = tableView_->frame();
    // The table's height follows the bar's top, so the last rows are not covered by the bar.
    t.size.height = std::max(0.0, top);
    tableView_->setFrame(t);
  });
  // A false flag skips the scroll for one move only and is then set back to true; collapse uses
  // this to leave the list where it is.
  if (isScrollToButtom_) {
    if (tableView_->numberOfRowsInSection(0) > 0) scrollViewToBottom(true);
  } else {
    isScrollToButtom_ = true;
  }
}

void ChatViewController::keyboardWillChangeFrame(const platform::Notification& n) {
  const auto begin = n.get<ui::Rect>(ui::kKeyboardFrameBeginUserInfoKey);
  const auto end = n.get<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
  const double duration = n.get<double>(ui::kKeyboardAnimationDurationUserInfoKey).value_or(0.25);
  auto* window = view()->window();
  if (!begin || !end || !window) return;
  const double screen = window->bounds().height();
  // Converted into the view's coordinates, and stored before barTop(BarPosition::Keyboard) reads
  // it.
  keyboardTop_ = view()->convertRectFrom(*end, nullptr).minY();
  // A keyboard that starts at the screen's bottom edge is appearing, one that ends there is
  // leaving, and otherwise it only changes its size. The half point allows for rounding.
  if (std::abs(begin->minY() - screen) < 0.5) {
    toolbarDisplay_ = 0;
    isDisplayKeyborad_ = true;
    moveBar(barTop(BarPosition::Keyboard), duration);
  } else if (std::abs(end->minY() - screen) < 0.5) {
    isDisplayKeyborad_ = false;
    // toolbarDisplay_ tells why the keyboard leaves: when the more button closed it, the bar stops
    // at the panel and does not drop to the bottom.
    moveBar(barTop(toolbarDisplay_ == kMoreButtonTag ? BarPosition::Panel : BarPosition::Collapsed), duration);
  } else {
    moveBar(barTop(BarPosition::Keyboard), duration);
  }
  setToolbarButtonImages();
}

void ChatViewController::closeKeyboard() {
  if (textInput_ && textInput_->isFirstResponder()) textInput_->resignFirstResponder();
}

void ChatViewController::setToolbarButtonImages() {
  // In voice mode the button shows a keyboard, because the next tap on it goes back to typing.
  const bool voice = toolbarDisplay_ == kVoiceButtonTag;
  voiceButton_->setImage(ui::Image::named(voice ? "keyboard_icon" : "voice_icon"));
  voiceButton_->setImage(ui::Image::named(voice ? "keyboard_icon_on" : "voice_icon_on"), ui::control_state::Highlighted);
}

void ChatViewController::switchToolbarDisplay(int tag) {
  // Leaving voice mode comes first, whichever button was tapped: the container gets back the
  // height saved on entry, so a text of several lines fits again.
  if (toolbarDisplay_ == kVoiceButtonTag) {
    ui::Rect f = container_->frame();
    f.size.height = oldInputHeight_;
    container_->setFrame(f);
    inputArea_->setHidden(false);
    talkButton_->setHidden(true);
  }
  // A second tap on the active button returns to typing. The bar is not moved here; the keyboard's
  // notification does that.
  if (tag == toolbarDisplay_) {
    toolbarDisplay_ = 0;
    setToolbarButtonImages();
    textInput_->becomeFirstResponder();
    return;
  }
  BarPosition target = BarPosition::Collapsed;
  if (tag == kMoreButtonTag) {
    target = BarPosition::Panel;
  } else {
    // Voice mode shrinks the bar to one line whatever the text's height. With a one-line bar of 50
    // and a panel of 200, a container of 290 is saved as 290 and set to 250.
    oldInputHeight_ = container_->frame().height();
    ui::Rect f = container_->frame();
    f.size.height = barHeight_ + kPanelHeight;
    container_->setFrame(f);
    inputArea_->setHidden(true);
    talkButton_->setHidden(false);
  }
  // Must be set before leaveInput: if the keyboard is up, keyboardWillChangeFrame picks the bar's
  // place from this value.
  toolbarDisplay_ = tag;
  setToolbarButtonImages();
  leaveInput(target);
}

void ChatViewController::collapse() {
  ui::MenuController::shared().hideMenu();
  // Must precede leaveInput, whose move of the bar uses up the flag. The toolbar mode is left as
  // it is.
  isScrollToButtom_ = false;
  leaveInput(BarPosition::Collapsed);
}

void ChatViewController::endOperation() {
  // In voice mode the bar is already collapsed, and resetting the mode would leave the talk button
  // showing with the wrong icon.
  if (toolbarDisplay_ == kVoiceButtonTag) return;
  toolbarDisplay_ = 0;
  setToolbarButtonImages();
  leaveInput(BarPosition::Collapsed);
}

void ChatViewController::leaveInput(BarPosition target) {
  // The keyboard's going moves the bar (keyboardWillChangeFrame). Without an
  // on-screen keyboard (the desktop's) the field only gives up its focus and
  // the bar moves at once.
  if (isDisplayKeyborad_) return closeKeyboard();
  closeKeyboard();
  moveBar(barTop(target), 0.25);
}

void ChatViewController::growInput(double d) {
  if (std::abs(d) < 0.01) return;
  ui::Animator::animate(0.1, 0, ui::AnimationCurve::EaseInOut, [this, d] { reshapeBar(d); });
  scrollTableView();
}

void ChatViewController::reshapeBar(double d) {
  if (std::abs(d) < 0.01) return;
  // A view moves down by `dy` and grows by `dh`.
  auto reshape = [](ui::View& view, double dy, double dh) {
    ui::Rect f = view.frame();
    f.origin.y += dy;
    f.size.height += dh;
    view.setFrame(f);
  };
  // The container rises by d and grows by d, so its bottom edge stays put, and the panel moves
  // down inside it by the same d and so keeps its place on screen. With d = 19, a container at 550
  // of height 250 becomes 531 and 269, still ending at 800. The table gives up the same d.
  reshape(*container_, -d, d);
  reshape(*inputArea_, 0, d);
  reshape(*inputFrame_, 0, d);
  reshape(*panel_, d, 0);
  ui::Rect t = tableView_->frame();
  t.size.height = std::max(0.0, t.height() - d);
  tableView_->setFrame(t);
}
