// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/DelayTimerViewController.h"

#include <algorithm>
#include <cstdio>

#include "app/SharedHelpers.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/screens/SocketTaskImageNames.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Keyboard.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kMargin = 15;
constexpr double kSectionHeight = 50;
constexpr double kDetailHeight = 44;
// The unit after the minutes, in the chosen language.
std::string minutesUnit() { return platform::localized("分钟"); }

// Number and unit are joined without a space, so 10 reads "10分钟" in Chinese; withoutUnit undoes
// this before the unit is added again.
std::string minuteText(int32_t minute) { return std::to_string(minute) + minutesUnit(); }

// The text with every unit taken out.
std::string withoutUnit(std::string text) {
  const std::string unit = minutesUnit();
  // The search starts again from the front after each cut, so a unit that appears twice goes as
  // well: "10分钟分钟" becomes "10".
  for (size_t at = text.find(unit); at != std::string::npos; at = text.find(unit)) text.erase(at, unit.size());
  return text;
}

}  // namespace

// The minutes field: a change is judged on the text the field will hold.
class DelayTimerViewController::FieldDelegate : public ui::TextFieldDelegate {
 public:
  // The owner is a plain reference. The controller creates this delegate in its constructor and
  // holds it in fieldDelegate_, so the delegate must not be used once the controller is gone.
  explicit FieldDelegate(DelayTimerViewController& owner) : owner_(owner) {}

  // Editing starts from an empty field while minute_ keeps its value, so leaving without typing
  // brings the old number back in textFieldDidEndEditing.
  void textFieldDidBeginEditing(ui::TextField& field) override {
    field.setText("");
    owner_.keepFieldAboveKeyboard();
    if (!owner_.cover_) {
      // The controller holds the cover and the cover holds this closure, so a strong pointer here
      // would form a cycle that keeps both alive.
      std::weak_ptr<ui::ViewController> weak = owner_.weakSelf();
      auto cover = ui::make<ui::View>(owner_.view()->bounds());
      cover->setBackgroundColor(ui::Color::fromWhite(0.1, 0.1));
      cover->setIdentifier("editingCover");
      // A tap makes the field give up its focus; the cover itself is taken away in
      // textFieldDidEndEditing, so it also goes when editing ends through the return key.
      cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        auto self = std::dynamic_pointer_cast<DelayTimerViewController>(weak.lock());
        if (self && self->minuteTextField_) self->minuteTextField_->resignFirstResponder();
      }));
      owner_.cover_ = cover;
      owner_.view()->addSubview(cover);
    }
  }

  // minute_ follows each accepted edit. Typing 4 and then 5 sets it to 4 and then 45; deleting the
  // 5 sets it back to 4, and deleting the 4 leaves it there, so the emptied field ends as 4
  // minutes, not 45.
  bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& replacement) override {
    const auto edit = ui::replacedText(field.text(), range, replacement);
    if (!edit) return false;
    const std::string& text = edit->text;
    if (text.empty()) return true;  // the number stays as it was
    // What passes is a number from 1 to 999, the range carryTimerHandler accepts: "05" fails on
    // its leading zero and "1000" on its length. The test has to stay ahead of std::stoi, which
    // throws on text without a number.
    if (!app::isDigitsOnly(text) || text.front() == '0' || text.size() > 3) return false;
    owner_.minute_ = std::stoi(text);
    return true;
  }

  void textFieldDidEndEditing(ui::TextField& field) override {
    // The unit comes off before it is put back, so a text that already carries it does not end up
    // with two.
    std::string shown = withoutUnit(field.text());
    // An emptied field shows the number that stays.
    field.setText(shown.empty() ? minuteText(owner_.minute_) : shown + minutesUnit());
    if (owner_.cover_) {
      owner_.cover_->removeFromSuperview();
      owner_.cover_.reset();
    }
  }

  bool textFieldShouldReturn(ui::TextField& field) override {
    field.resignFirstResponder();
    return true;
  }

 private:
  DelayTimerViewController& owner_;
};

DelayTimerViewController::DelayTimerViewController() { fieldDelegate_ = std::make_shared<FieldDelegate>(*this); }

DelayTimerViewController::~DelayTimerViewController() = default;

// A section other than USB and infrared counts as power, so a further section would need its own
// case here.
int32_t DelayTimerViewController::streamOf(int section) {
  if (section == kUsbSection) return SocketTaskTime::kStreamUsb;
  if (section == kInfraredSection) return SocketTaskTime::kStreamInfrared;
  return SocketTaskTime::kStreamPower;
}

void DelayTimerViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::fromWhite(0.95));
  setTitle(platform::localized("延时定时"));
  scrollView_ = ui::make<ui::ScrollView>(view()->bounds());
  scrollView_->setIdentifier("delayPage");
  view()->addSubview(scrollView_);
  // The closures below are stored in views the controller owns. They hold it weakly and look it up
  // at each tap, which avoids a cycle and makes a late tap do nothing.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<DelayTimerViewController>(weak.lock()); };

  const std::vector<std::pair<int, std::string>> sections = {{kPowerSection, platform::localized("插座")},
                                                             {kUsbSection, "USB"},
                                                             {kInfraredSection, platform::localized("红外信号")}};
  // The other methods find these views by tag and not through members, so the offsets must match
  // theirs: USB, 200, has its box at 201, its on/off row at 202, the label at 203 and the toggle
  // at 204.
  for (const auto& [tag, caption] : sections) {
    auto section = ui::make<ui::View>(ui::Rect{});
    section->setTag(tag);
    section->setBackgroundColor(ui::Color::whiteColor());
    scrollView_->addSubview(section);
    auto box = ui::make<ui::Button>(ui::Rect(kMargin, (kSectionHeight - 24) / 2, 24, 24));
    box->setTag(tag + 1);
    box->setImage(ui::Image::named(socket_screens::images::kCheckboxUnchecked));
    // Inside the closure, section is the tag and not the view of the same name. The init-capture
    // is needed because C++17 does not let a lambda capture a structured binding by its plain
    // name.
    box->addTarget(ui::control_event::TouchUpInside, [self, section = tag](ui::Control&) {
      if (auto s = self()) s->checkBoxDidChecked(section);
    });
    section->addSubview(box);
    auto title = ui::make<ui::Label>(ui::Rect(kMargin + 34, 0, 160, kSectionHeight));
    title->setText(caption);
    section->addSubview(title);
    // Infrared gets no on/off row; infraredView_, built after the loop, takes its place. With no
    // row at tag 302, changePowerState returns early for this section.
    if (tag == kInfraredSection) continue;
    auto detail = ui::make<ui::View>(ui::Rect{});
    detail->setTag(tag + 2);
    detail->setBackgroundColor(ui::Color::whiteColor());
    detail->setHidden(true);
    scrollView_->addSubview(detail);
    auto state = ui::make<ui::Label>(ui::Rect(kMargin + 34, 0, 60, kDetailHeight));
    state->setTag(tag + 3);
    state->setText(platform::localized("关"));
    detail->addSubview(state);
    auto toggle = ui::make<ui::Button>(ui::Rect{});
    toggle->setTag(tag + 4);
    toggle->setImage(ui::Image::named(socket_screens::kToggleOff));
    toggle->setImage(ui::Image::named(socket_screens::kToggleOn), ui::control_state::Selected);
    toggle->addTarget(ui::control_event::TouchUpInside, [self, section = tag](ui::Control&) {
      if (auto s = self()) s->changePowerState(section);
    });
    detail->addSubview(toggle);
  }

  infraredView_ = ui::make<ui::View>(ui::Rect{});
  infraredView_->setIdentifier("infraredView");
  infraredView_->setBackgroundColor(ui::Color::whiteColor());
  infraredView_->setHidden(true);
  infraredView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) {
    if (auto s = self()) s->selectInfraredHandler();
  }));
  scrollView_->addSubview(infraredView_);
  popupLogoView_ = ui::make<ui::ImageView>(ui::Rect{});
  popupLogoView_->setImage(ui::Image::named(socket_screens::images::kTimerIcon));
  popupLogoView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  popupLogoView_->setHidden(true);
  infraredView_->addSubview(popupLogoView_);
  infraredLabel_ = ui::make<ui::Label>(ui::Rect{});
  infraredLabel_->setText(platform::localized("请选择按键信号"));
  infraredLabel_->setTextColor(ui::Color::darkGrayColor());
  infraredLabel_->setHidden(true);
  infraredView_->addSubview(infraredLabel_);

  minusButton_ = ui::make<ui::Button>(ui::Rect{});
  minusButton_->setIdentifier("minusButton");
  minusButton_->setTitle("-");
  minusButton_->setTitleColor(ui::Color::blackColor());
  minusButton_->setBorderColor(ui::Color::lightGrayColor());
  minusButton_->setBorderWidth(1);
  minusButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->delaySubHandler();
  });
  scrollView_->addSubview(minusButton_);
  plusButton_ = ui::make<ui::Button>(ui::Rect{});
  plusButton_->setIdentifier("plusButton");
  plusButton_->setTitle("+");
  plusButton_->setTitleColor(ui::Color::blackColor());
  plusButton_->setBorderColor(ui::Color::lightGrayColor());
  plusButton_->setBorderWidth(1);
  plusButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->delayAddHandler();
  });
  scrollView_->addSubview(plusButton_);
  minuteTextField_ = ui::make<ui::TextField>(ui::Rect{});
  minuteTextField_->setTextAlignment(ui::TextAlignment::Center);
  minuteTextField_->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  minuteTextField_->setKeyboardType(ui::TextField::KeyboardType::NumberPad);
  minuteTextField_->setDelegate(fieldDelegate_);
  scrollView_->addSubview(minuteTextField_);
  saveButton_ = ui::make<ui::Button>(ui::Rect{});
  saveButton_->setIdentifier("saveButton");
  saveButton_->setTitle(platform::localized("确定"));
  saveButton_->setTitleColor(ui::Color::whiteColor());
  saveButton_->setBackgroundColor(ui::Color::fromRGB255(0, 122, 255));
  saveButton_->setCornerRadius(5);
  saveButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->carryTimerHandler();
  });
  scrollView_->addSubview(saveButton_);

  // The default goes in first because setUp replaces it when a task is being edited. setUp has to
  // follow the building of all views, since it reaches them by tag and lays the page out through
  // checkBoxDidChecked.
  minute_ = 10;
  showMinute();
  offerDelete();
  setUp();
}

// Stacks the rows from y = 10, where a hidden on/off row takes no height. With power ticked on a
// new task, the power section is at 10, its row at 61, USB at 106, infrared at 157, and the
// minutes row at 229. A change to a hidden flag therefore shows its effect on the rows below after
// another pass through here.
void DelayTimerViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // Before the page is built the view pointers used below are still null.
  if (!minuteTextField_) return;
  const double width = view()->bounds().width();
  double y = 10;
  for (int tag : {kPowerSection, kUsbSection, kInfraredSection}) {
    if (auto* section = view()->viewWithTag(tag)) {
      section->setFrame(ui::Rect(0, y, width, kSectionHeight));
      // The section's name takes the row past its check box.
      for (const auto& sub : section->subviews()) {
        if (auto* title = dynamic_cast<ui::Label*>(sub.get()))
          title->setFrame(ui::Rect(kMargin + 34, 0, std::max(0.0, width - 2 * kMargin - 34), kSectionHeight));
      }
    }
    y += kSectionHeight + 1;
    // The infrared row counts with infraredViewHeight_ and not with its hidden flag, so code that
    // shows or hides it has to set the height too.
    if (tag == kInfraredSection) {
      infraredView_->setFrame(ui::Rect(0, y, width, infraredViewHeight_));
      popupLogoView_->setFrame(ui::Rect(kMargin + 34, (infraredViewHeight_ - 30) / 2, 30, 30));
      infraredLabel_->setFrame(ui::Rect(kMargin + 74, 0, std::max(0.0, width - kMargin * 2 - 74), infraredViewHeight_));
      y += infraredViewHeight_ + 1;
      continue;
    }
    auto* detail = view()->viewWithTag(tag + 2);
    if (!detail) continue;
    detail->setFrame(ui::Rect(0, y, width, kDetailHeight));
    if (auto* toggle = detail->viewWithTag(tag + 4)) toggle->setFrame(ui::Rect(width - kMargin - 52, 6, 52, 32));
    // The on/off word up to the toggle.
    if (auto* state = detail->viewWithTag(tag + 3))
      state->setFrame(ui::Rect(kMargin + 34, 0, std::max(0.0, width - 2 * kMargin - 34 - 52 - 8), kDetailHeight));
    if (!detail->isHidden()) y += kDetailHeight + 1;
  }
  y += 20;
  minusButton_->setFrame(ui::Rect(kMargin, y, 44, 44));
  minuteTextField_->setFrame(ui::Rect(kMargin + 54, y, std::max(0.0, width - 2 * kMargin - 108), 44));
  plusButton_->setFrame(ui::Rect(width - kMargin - 44, y, 44, 44));
  saveButton_->setFrame(ui::Rect(kMargin, y + 70, std::max(0.0, width - 2 * kMargin), 44));
  scrollView_->setFrame(view()->bounds());
  // The save button ends at y + 114, which leaves 20 points below it. The content is at least as
  // high as the view.
  scrollView_->setContentSize({width, std::max(view()->bounds().height(), y + 134)});
  if (cover_) cover_->setFrame(view()->bounds());
}

void DelayTimerViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a single observer even if the page appears again without having
  // disappeared.
  center.removeObserver(this, ui::kKeyboardDidHideNotification);
  center.addObserver(this, ui::kKeyboardDidHideNotification, [weak](const platform::Notification&) {
    if (auto self = std::dynamic_pointer_cast<DelayTimerViewController>(weak.lock())) self->handleKeyboardWillHide();
  });
}

void DelayTimerViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  platform::NotificationCenter::defaultCenter().removeObserver(this, ui::kKeyboardDidHideNotification);
}

void DelayTimerViewController::keepFieldAboveKeyboard() {
  // Room left under the minutes row once a 256-point keyboard shows.
  const double room = view()->bounds().height() - 256 - 75 - 20 - minuteTextField_->frame().y();
  // The offset is absolute, so repeated calls do not add up. With a view 480 high and the field at
  // 229, room is 480 - 351 - 229 = -100 and the page moves to offset 100; at a height of 667 room
  // is 87 and nothing moves.
  if (room <= 0) scrollView_->setContentOffset({0, -room}, true);
}

// Runs on the did-hide notification, so after the keyboard has gone, and returns to the top
// whatever the offset was before editing.
void DelayTimerViewController::handleKeyboardWillHide() { scrollView_->setContentOffset({0, 0}, true); }

void DelayTimerViewController::showMinute() { minuteTextField_->setText(minuteText(minute_)); }

// Fills the page from the task being edited, or ticks power for a new one. The box is ticked
// before the number is applied, so that the section's row is already showing when its toggle
// changes.
void DelayTimerViewController::setUp() {
  const auto first = firstEditTask();
  if (!first) {
    checkBoxDidChecked(kPowerSection);
    return;
  }
  const int32_t stream = SocketTaskTime::actionStream(first);
  const int section = stream == SocketTaskTime::kStreamUsb        ? kUsbSection
                      : stream == SocketTaskTime::kStreamInfrared ? kInfraredSection
                                                                  : kPowerSection;
  checkBoxDidChecked(section);
  if (const auto number = SocketTaskTime::actionNumber(first)) {
    power_ = static_cast<uint32_t>(*number);
    // The toggle is still off at this point, so one flip turns it on. The flip also sets power_ to
    // 1, whatever non-zero number the task carried.
    if (*number != 0 && section != kInfraredSection) changePowerState(section);
  } else {
    infraredLabel_->setText(SocketTaskTime::actionDescription(first));
  }
  const int64_t now = SocketTaskTime::wholeSeconds(SocketTaskTime::now());
  // A task whose time has passed gets minute_ 0, which carryTimerHandler refuses, so it cannot be
  // saved again until new minutes are entered.
  if (first->_at < now) {
    minute_ = 0;
    minuteTextField_->setText(platform::localized("已执行"));
  } else {
    // The division drops the seconds: 90 seconds left show as 1 minute, and 59 show as 0, which
    // cannot be saved as it stands.
    minute_ = static_cast<int32_t>((first->_at - now) / 60);
    showMinute();
  }
}

// Puts a section back to its unticked state with the switch off, so that power_ from one section
// does not carry over to the next. It leaves command_ to the caller and keeps a chosen infrared
// signal and its text.
void DelayTimerViewController::leaveSection(int section) {
  if (section == kInfraredSection) {
    infraredView_->setHidden(true);
    infraredLabel_->setHidden(true);
    popupLogoView_->setHidden(true);
    infraredViewHeight_ = 0;
  } else if (auto* detail = view()->viewWithTag(section + 2)) {
    detail->setHidden(true);
    if (auto* toggle = dynamic_cast<ui::Button*>(detail->viewWithTag(section + 4))) toggle->setSelected(false);
    if (auto* label = dynamic_cast<ui::Label*>(detail->viewWithTag(section + 3)))
      label->setText(platform::localized("关"));
    power_ = 0;
  }
  if (auto* box = dynamic_cast<ui::Button*>(view()->viewWithTag(section + 1))) {
    box->setSelected(false);
    box->setImage(ui::Image::named(socket_screens::images::kCheckboxUnchecked));
  }
}

// Flips one box and keeps command_ in step with it: a ticked box stores its stream, an unticked
// one empties command_. Going from power to USB first resets the power section through
// leaveSection, then stores the USB stream and shows row 202.
void DelayTimerViewController::checkBoxDidChecked(int section) {
  auto* box = dynamic_cast<ui::Button*>(view()->viewWithTag(section + 1));
  if (!box) return;
  const bool ticked = !box->isSelected();
  box->setSelected(ticked);
  // Unticking the current box skips this, because command_ then equals the section's own stream.
  if (command_ && *command_ != streamOf(section)) {
    for (int other : {kPowerSection, kUsbSection, kInfraredSection}) {
      if (streamOf(other) == *command_) leaveSection(other);
    }
  }
  if (ticked) {
    box->setImage(ui::Image::named(socket_screens::images::kCheckboxChecked));
    command_ = streamOf(section);
    if (section == kInfraredSection) {
      popupLogoView_->setHidden(false);
      infraredView_->setHidden(false);
      infraredLabel_->setHidden(false);
      infraredViewHeight_ = kInfraredRowHeight;
    } else if (auto* detail = view()->viewWithTag(section + 2)) {
      detail->setHidden(false);
    }
  } else {
    box->setImage(ui::Image::named(socket_screens::images::kCheckboxUnchecked));
    if (section == kInfraredSection) {
      infraredView_->setHidden(true);
      infraredViewHeight_ = 10;
    }
    command_.reset();
  }
  // Rows may have appeared or gone, so everything below them has to move now.
  viewDidLayoutSubviews();
}

// Power and USB share power_, which holds the state of the toggle flipped last.
void DelayTimerViewController::changePowerState(int section) {
  auto* detail = view()->viewWithTag(section + 2);
  auto* toggle = detail ? dynamic_cast<ui::Button*>(detail->viewWithTag(section + 4)) : nullptr;
  if (!toggle) return;
  toggle->setSelected(!toggle->isSelected());
  if (auto* label = dynamic_cast<ui::Label*>(detail->viewWithTag(section + 3))) {
    label->setText(toggle->isSelected() ? platform::localized("开") : platform::localized("关"));
  }
  power_ = toggle->isSelected() ? 1 : 0;
}

void DelayTimerViewController::delayAddHandler() {
  if (minute_ >= 1000) return;
  minute_ += 10;
  showMinute();
}

// Stopping below 10 keeps minute_ from going negative: 15 becomes 5 and then stays, while 10
// becomes 0, which carryTimerHandler refuses.
void DelayTimerViewController::delaySubHandler() {
  if (minute_ < 10) return;
  minute_ -= 10;
  showMinute();
}

void DelayTimerViewController::selectInfraredHandler() { chooseSignal(); }

// This text is more than display: carryTimerHandler reads it back from the label and passes it on
// with the signal.
void DelayTimerViewController::showSignalText(const std::string& text) { infraredLabel_->setText(text); }

// Checks the input, builds the action for the ticked section and sends the task. Each failed check
// shows a toast and returns before anything is sent.
void DelayTimerViewController::carryTimerHandler() {
  const auto first = firstEditTask();
  // An edited infrared task may be saved without picking its signal again.
  const bool keepsSignal = first && SocketTaskTime::actionStream(first) == SocketTaskTime::kStreamInfrared;
  if (minute_ <= 0 || minute_ >= 1000) {
    ui::showToast(platform::localized("请选择有效的时间"), view().get(), kToastSeconds);
    return;
  }
  // An empty command_ compares unequal to the infrared stream, so a page with no box ticked passes
  // this test and is caught by the next one.
  if (command_ == SocketTaskTime::kStreamInfrared && !infrared_ && !keepsSignal) {
    ui::showToast(platform::localized("请选择按键信号"), view().get(), kToastSeconds);
    return;
  }
  if (!command_) {
    ui::showToast(platform::localized("请选择定时目标"), view().get(), kToastSeconds);
    return;
  }
  // The time is read at the tap on save, not when the page opened, so time spent on the page does
  // not shorten the delay.
  const int64_t now = SocketTaskTime::wholeSeconds(SocketTaskTime::now());
  std::shared_ptr<MVWiFiSocketOutletStream> action;
  if (*command_ != SocketTaskTime::kStreamInfrared) {
    action = SocketTaskTime::switchAction(*command_, static_cast<int32_t>(power_));
  } else if (infrared_) {
    action = SocketTaskTime::infraredAction(infrared_->_freq, infrared_->_infraredValue, infraredLabel_->text());
  } else {
    action = std::make_shared<MVWiFiSocketOutletStream>();
    action->_id = SocketTaskTime::kStreamInfrared;
    // first cannot be null here: without infrared_, the check above lets an infrared task through
    // only when keepsSignal is true, and that requires first.
    if (first->_action) action->_value = first->_action->_value;
  }
  auto task = SocketTaskTime::delayTask(now, minute_, action);
  // The edited delay is replaced by the new one, after the others the
  // socket holds.
  sendChange({[this](const SocketTaskTime::TaskPtr& t) { return isEditedTask(t); }, {task}, false},
             peer_actions::PeerAction::SocketDelayTimerSave);
}

void DelayTimerViewController::btnDeleteAction() {
  if (!firstEditTask()) return;
  // The list of new tasks is empty, so this change removes the edited delay and adds nothing.
  sendChange({[this](const SocketTaskTime::TaskPtr& t) { return isEditedTask(t); }, {}, false},
             peer_actions::PeerAction::SocketTimerDelete);
}
