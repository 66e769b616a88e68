// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/AddTimerTaskViewController.h"

#include <algorithm>
#include <set>

#include "platform/Strings.h"
#include "ui/kit/Label.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Builds the screen on which one socket timer is made or edited, and turns its controls into
// tasks. The times, weekdays and signal live in optional fields, which an edited timer fills at
// load and the picker, the day tags and the signal choice change later; saving reads those fields
// together with the switches and segments, not the time titles. Two panels share the same place,
// and the target segment decides which one shows and which branch of saving runs. Segment
// positions double as data: the target position maps to a stream, and the repeat position is the
// task's type.
constexpr double kMargin = 15;
constexpr double kRow = 44;
// Shown until a time is known. It is only a title: saving tests the optional time fields, so this
// text never counts as a time.
constexpr const char* kNoTime = "--:--";

// Must agree with the order of the target segments and with streamOfTarget. A stream without a
// case of its own falls to 0, the power segment.
int targetIndexOf(int32_t stream) {
  switch (stream) {
    case SocketTaskTime::kStreamUsb:
      return 1;
    case SocketTaskTime::kStreamWiFi:
      return 2;
    case SocketTaskTime::kStreamInfrared:
      return 3;
    default:
      return 0;
  }
}

// The inverse of targetIndexOf for the switch targets only. Position 3 (infrared) and -1 are
// outside the table and give the power stream, so saving branches on the target before it comes
// here.
int32_t streamOfTarget(int index) {
  static const int32_t kStreams[] = {SocketTaskTime::kStreamPower, SocketTaskTime::kStreamUsb,
                                     SocketTaskTime::kStreamWiFi};
  return index >= 0 && index < 3 ? kStreams[index] : SocketTaskTime::kStreamPower;
}

std::shared_ptr<ui::Button> timeButton() {
  auto button = ui::make<ui::Button>(ui::Rect{});
  button->setTitle(kNoTime);
  button->setTitleColor(ui::Color::blackColor());
  return button;
}

}  // namespace

AddTimerTaskViewController::AddTimerTaskViewController() = default;

AddTimerTaskViewController::~AddTimerTaskViewController() = default;

// Makes every control before setUp runs, since setUp writes an edited timer into them. Frames
// start empty and are given in viewDidLayoutSubviews.
void AddTimerTaskViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::fromWhite(0.95));
  setTitle(platform::localized("添加定时任务"));
  zone_ = SocketTaskTime::deviceZone();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The handlers are held by controls that this screen owns, so they capture a weak pointer: a
  // strong one would keep the screen alive through its own controls. Once the screen is gone the
  // lock gives null and the handler does nothing.
  auto self = [weak] { return std::dynamic_pointer_cast<AddTimerTaskViewController>(weak.lock()); };

  offerDelete();

  std::vector<std::string> targets = {platform::localized("插座"), "USB", "WiFi"};
  // Position 3 exists only for a known socket of firmware 35 or later. The infrared title has to
  // stay last, because the code treats positions 0 to 2 as switch targets and 3 upwards as
  // infrared.
  if (socket_ && socket_->versionCode() >= kInfraredFirmware) targets.push_back(platform::localized("定时红外"));
  targetSegment_ = ui::make<ui::SegmentedControl>(targets);
  targetSegment_->setIdentifier("targetSegment");
  targetSegment_->setSelectedSegmentIndex(0);
  targetSegment_->setIndexChangeBlock([self](int) {
    if (auto s = self()) s->segmentSelectChanged();
  });
  view()->addSubview(targetSegment_);

  // Keeps each label in captions_ so that the layout can size one shared column for both panels.
  // The tags 11 to 14 set on the results are how placeRow finds a row's label again.
  auto caption = [this](ui::View& parent, const std::string& text) {
    auto label = ui::make<ui::Label>(ui::Rect{});
    label->setText(text);
    parent.addSubview(label);
    captions_.push_back(label);
    return label;
  };

  // The switch timer's panel.
  normalSetView_ = ui::make<ui::View>(ui::Rect{});
  normalSetView_->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(normalSetView_);
  // The positions are used unchanged as the task's _type: 0 once, 1 every day, 2 weekly.
  // Reordering the titles would change what is saved and how a stored timer is restored.
  repeatSegment_ = ui::make<ui::SegmentedControl>(std::vector<std::string>{
      platform::localized("重复一次"), platform::localized("每天"), platform::localized("每周")});
  repeatSegment_->setIdentifier("repeatSegment");
  repeatSegment_->setSelectedSegmentIndex(0);
  repeatSegment_->setIndexChangeBlock([self](int) {
    if (auto s = self()) s->repeatSegmentChanged();
  });
  normalSetView_->addSubview(repeatSegment_);
  caption(*normalSetView_, platform::localized("开启时间"))->setTag(11);
  openTimeBtn_ = timeButton();
  openTimeBtn_->setIdentifier("openTimeBtn");
  normalSetView_->addSubview(openTimeBtn_);
  openSwitch_ = ui::make<ui::Switch>(ui::Rect{});
  openSwitch_->setIdentifier("openSwitch");
  normalSetView_->addSubview(openSwitch_);
  caption(*normalSetView_, platform::localized("关闭时间"))->setTag(12);
  closeTimeBtn_ = timeButton();
  closeTimeBtn_->setIdentifier("closeTimeBtn");
  normalSetView_->addSubview(closeTimeBtn_);
  closeSwitch_ = ui::make<ui::Switch>(ui::Rect{});
  closeSwitch_->setIdentifier("closeSwitch");
  normalSetView_->addSubview(closeSwitch_);

  // The infrared timer's panel.
  infraredSetView_ = ui::make<ui::View>(ui::Rect{});
  infraredSetView_->setBackgroundColor(ui::Color::whiteColor());
  infraredSetView_->setHidden(true);
  view()->addSubview(infraredSetView_);
  // Has no weekly choice, so its position gives type 0 or 1 and saving never needs the weekdays
  // here.
  infraredRepeatSegment_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("重复一次"), platform::localized("每天")});
  infraredRepeatSegment_->setIdentifier("infraredRepeatSegment");
  infraredRepeatSegment_->setSelectedSegmentIndex(0);
  infraredSetView_->addSubview(infraredRepeatSegment_);
  caption(*infraredSetView_, platform::localized("时间"))->setTag(13);
  infraredTimeBtn_ = timeButton();
  infraredTimeBtn_->setIdentifier("infraredTimeBtn");
  infraredSetView_->addSubview(infraredTimeBtn_);
  caption(*infraredSetView_, platform::localized("信号"))->setTag(14);
  selectInfraredBtn_ = ui::make<ui::Button>(ui::Rect{});
  selectInfraredBtn_->setIdentifier("selectInfraredBtn");
  selectInfraredBtn_->setTitle(platform::localized("请选择按键信号"));
  selectInfraredBtn_->setTitleColor(ui::Color::darkGrayColor());
  selectInfraredBtn_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->selectRemoteInfrared();
  });
  infraredSetView_->addSubview(selectInfraredBtn_);

  // One handler serves the three time buttons; selectTimeAction tells them apart by the button it
  // is handed.
  for (const auto& button : {openTimeBtn_, closeTimeBtn_, infraredTimeBtn_}) {
    button->addTarget(ui::control_event::TouchUpInside, [self](ui::Control& control) {
      auto s = self();
      if (auto* b = dynamic_cast<ui::Button*>(&control); s && b) s->selectTimeAction(*b);
    });
  }

  saveButton_ = ui::make<ui::Button>(ui::Rect{});
  saveButton_->setIdentifier("saveButton");
  saveButton_->setTitle(platform::localized("保存"));
  saveButton_->setTitleColor(ui::Color::whiteColor());
  saveButton_->setBackgroundColor(ui::Color::fromRGB255(0, 122, 255));
  saveButton_->setCornerRadius(5);
  saveButton_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto s = self()) s->saveTimeAction();
  });
  view()->addSubview(saveButton_);
  setUp();
}

// The day tags are created only by repeatSegmentChanged, and restoring a timer does not call it.
// weeks_ is set once a switch timer was restored, so an edited weekly timer gets its tag row here.
void AddTimerTaskViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (weeks_) repeatSegmentChanged();
}

void AddTimerTaskViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // The target segment is the first control made, so without it there is nothing to place yet.
  if (!targetSegment_) return;
  const double width = view()->bounds().width();
  const double inner = std::max(0.0, width - 2 * kMargin);
  targetSegment_->setFrame(ui::Rect(kMargin, 10, inner, 36));
  // The week row takes space only while the tags show. The switch panel is then 56 + 44 + 88 + 10
  // = 198 high, otherwise 154, and the opening row starts at 100 instead of 56.
  const double weekRow = tagsControl_ && !tagsControl_->isHidden() ? 44 : 0;
  normalSetView_->setFrame(ui::Rect(0, 56, width, 56 + weekRow + 2 * kRow + 10));
  repeatSegment_->setFrame(ui::Rect(kMargin, 10, inner, 36));
  if (tagsControl_) tagsControl_->setFrame(ui::Rect(kMargin, 52, inner, 36));
  const double openY = 56 + weekRow;
  // The captions are 80 points wide, or as wide as the widest in a language
  // that writes them longer, leaving the time and the switch their room.
  const double switchWidth = openSwitch_ ? openSwitch_->sizeThatFits({}).width : 0;
  // The limit subtracts the 5 point gap, the 110 point time button, 10 points before the switch
  // and the switch itself. With a view 375 wide and a switch 51 wide, inner is 345 and the
  // captions may take at most 169.
  const double captionWidth = ui::captionColumnWidth(captions_, 80, inner - 5 - 110 - 10 - switchWidth);
  // With a right-hand view the middle one is 110 wide and the right one is centred in the row at
  // its own size. Without one the middle view runs to the margin: at width 375 and captions of 80
  // it starts at 100 and is 260 wide.
  auto placeRow = [&](ui::View& parent, int captionTag, double y, ui::View& middle, ui::View* right) {
    if (auto* label = parent.viewWithTag(captionTag)) label->setFrame(ui::Rect(kMargin, y, captionWidth, kRow));
    const double middleX = kMargin + captionWidth + 5;
    middle.setFrame(ui::Rect(middleX, y, right ? 110 : std::max(0.0, kMargin + inner - middleX), kRow));
    if (right) {
      const ui::Size size = right->sizeThatFits({});
      right->setFrame(ui::Rect(width - kMargin - size.width, y + (kRow - size.height) / 2, size.width, size.height));
    }
  };
  placeRow(*normalSetView_, 11, openY, *openTimeBtn_, openSwitch_.get());
  placeRow(*normalSetView_, 12, openY + kRow, *closeTimeBtn_, closeSwitch_.get());
  infraredSetView_->setFrame(ui::Rect(0, 56, width, 56 + 2 * kRow + 10));
  infraredRepeatSegment_->setFrame(ui::Rect(kMargin, 10, inner, 36));
  placeRow(*infraredSetView_, 13, 56, *infraredTimeBtn_, nullptr);
  placeRow(*infraredSetView_, 14, 56 + kRow, *selectInfraredBtn_, nullptr);
  // Measured from the taller panel, hidden or not, so the save button stays put when the target
  // changes. Without the week row both are 154 high and the button is at 240; with it, at 284.
  const double below = 56 + std::max(normalSetView_->frame().height(), infraredSetView_->frame().height()) + 30;
  saveButton_->setFrame(ui::Rect(kMargin, below, inner, 44));
}

// ---- restoring an edited timer

void AddTimerTaskViewController::setUp() {
  for (const auto& button : {openTimeBtn_, closeTimeBtn_, infraredTimeBtn_}) {
    button->setTitleColor(ui::Color::blackColor());
  }
  const SocketTaskTime::TaskPtr first = firstEditTask();
  // A new timer has no task to restore: the times and weeks_ stay unset and the first segments
  // stay selected.
  if (!first) return;
  using namespace SocketTaskTime;
  openSwitch_->setOn(false);
  closeSwitch_->setOn(false);
  idSeq_ = first->_id_seq;
  // Read once, so that all tasks of the timer are converted and compared against the same moment.
  const Date present = now();
  const int64_t nowSeconds = wholeSeconds(present);
  targetSegment_->setSelectedSegmentIndex(targetIndexOf(actionStream(first)));
  // An infrared timer is restored from its first task alone. Returning here leaves weeks_ unset,
  // so viewDidAppear adds no tag row.
  if (actionStream(first) == kStreamInfrared) {
    segmentSelectChanged();
    infraredRepeatSegment_->setSelectedSegmentIndex(first->_type);
    infraredTime_ = getDateWithAt(first->_at, first->_type, present);
    infraredTimeBtn_->setTitle(hourMinuteText(*infraredTime_, zone_));
    selectInfraredBtn_->setTitle(actionDescription(first));
    return;
  }
  repeatSegment_->setSelectedSegmentIndex(first->_type);
  // Set even for a timer that is not weekly, where it stays empty; saving refuses an empty set if
  // the user then picks weekly.
  weeks_.emplace();
  if (first->_type == 2) {
    for (const auto& task : *editTasks_) {
      // A weekly timer has a task for each day and direction, so a day can turn up twice: on and
      // off on two days makes four tasks but two entries.
      const long day = editorWeekdayOfAt(task->_at, present, zone_);
      if (std::find(weeks_->begin(), weeks_->end(), day) == weeks_->end()) weeks_->push_back(day);
    }
  }
  for (const auto& task : *editTasks_) {
    const Date date = getDateWithAt(task->_at, task->_type, present);
    // The action's value sorts the tasks into the on row or the off row, the reverse of the 1 and
    // 0 that switchAction writes.
    const bool turnOn = actionInteger(task) != 0;
    auto& theSwitch = turnOn ? openSwitch_ : closeSwitch_;
    auto& button = turnOn ? openTimeBtn_ : closeTimeBtn_;
    auto& stored = turnOn ? openTime_ : closeTime_;
    button->setTitle(hourMinuteText(date, zone_));
    if (first->_type == 1 || first->_type == 2) {
      theSwitch->setOn(task->_enable != 0);
      // Several tasks can share a row when the timer repeats, and the earliest of their dates is
      // kept.
      if (!stored || *stored > date) stored = date;
    } else {
      // A one-time task whose moment has passed shows as switched off even if still enabled. Its
      // time is kept, so turning the switch on is enough to use it again.
      theSwitch->setOn(task->_enable != 0 && task->_at > nowSeconds);
      stored = date;
    }
  }
}

// ---- the choices

void AddTimerTaskViewController::segmentSelectChanged() {
  const bool infraredTimer = targetSegment_->selectedSegmentIndex() >= 3;
  infraredSetView_->setHidden(!infraredTimer);
  normalSetView_->setHidden(infraredTimer);
}

// The tags are made on the first weekly choice, starting from weeks_, and afterwards only hidden,
// so a selection survives a change to daily and back. The width of 300 is provisional: the layout
// call at the end replaces it and moves the rows below.
void AddTimerTaskViewController::repeatSegmentChanged() {
  const bool weekly = repeatSegment_->selectedSegmentIndex() == 2;
  if (weekly && !tagsControl_) {
    tagsControl_ = ui::make<ui::HQTagsControl>(ui::Rect(kMargin, 52, 300, 36),
                                               std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}, weeks_);
    tagsControl_->setIdentifier("weekTags");
    tagsControl_->setDelgate(std::dynamic_pointer_cast<ui::HQTagsControlDelegate>(weakSelf().lock()));
    normalSetView_->addSubview(tagsControl_);
  }
  if (tagsControl_) tagsControl_->setHidden(!weekly);
  viewDidLayoutSubviews();
}

// Takes the control's whole selection rather than toggling the one tapped day, so weeks_ cannot
// drift from what the tags show.
void AddTimerTaskViewController::tagControl(ui::HQTagsControl& control, long) { weeks_ = control.selectIndexs(); }

void AddTimerTaskViewController::selectTimeAction(ui::Button& button) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The callback uses this pointer only after locking the screen, whose members keep the time
  // buttons alive.
  ui::Button* tapped = &button;
  auto picker = ui::HQActionSheetDatePicker::sharedPickerView();
  picker->setTimeZone(zone_);
  ui::HQActionSheetDatePicker::showPickerWithTitle(
      std::nullopt, ui::DatePicker::Mode::Time, std::nullopt, std::nullopt, std::nullopt, platform::localized("OK"),
      platform::localized("Cancel"),
      [weak, tapped](ui::HQActionSheetDatePicker&, Date selected) {
        auto self = std::dynamic_pointer_cast<AddTimerTaskViewController>(weak.lock());
        if (!self) return;
        const int64_t seconds = SocketTaskTime::wholeSeconds(selected);
        // Rounds down to the full minute. The doubled remainder keeps it between 0 and 59 for
        // negative values too: 125 gives 120, and -5 gives -60 rather than 0.
        const Date date = SocketTaskTime::dateOfSeconds(seconds - ((seconds % 60) + 60) % 60);
        tapped->setTitle(SocketTaskTime::hourMinuteText(date, self->zone_));
        if (tapped == self->openTimeBtn_.get()) {
          self->openTime_ = date;
        } else if (tapped == self->closeTimeBtn_.get()) {
          self->closeTime_ = date;
        } else {
          self->infraredTime_ = date;
        }
      },
      {});
}

void AddTimerTaskViewController::selectRemoteInfrared() { chooseSignal(); }

void AddTimerTaskViewController::showSignalText(const std::string& text) { selectInfraredBtn_->setTitle(text); }

// ---- saving and deleting

std::shared_ptr<MVWiFiSocketOutletStream> AddTimerTaskViewController::switchAction(bool turnOn) const {
  return SocketTaskTime::switchAction(streamOfTarget(targetSegment_->selectedSegmentIndex()), turnOn ? 1 : 0);
}

void AddTimerTaskViewController::saveTimeAction() {
  using namespace SocketTaskTime;
  TaskList addTimerTasks;
  // Read once, so that the on and off tasks are built from the same moment.
  const int64_t nowSeconds = wholeSeconds(now());
  const int target = targetSegment_->selectedSegmentIndex();
  if (target < 3) {
    // A row counts only with both a time and its switch on; a time whose switch is off is left out
    // of what is sent.
    const bool opens = openTime_ && openSwitch_->isOn();
    const bool closes = closeTime_ && closeSwitch_->isOn();
    // Comes before the missing-time check, so a single switch on without a time gets this message.
    // The next check is reached only when the other row is complete.
    if (!opens && !closes) {
      ui::showToast(platform::localized("请在开关中至少选择一个有效操作"), view().get(), kToastSeconds);
      return;
    }
    // A switch left on without its time (its picker closed unchosen) would
    // be dropped from what is sent: it is asked for instead.
    if ((openSwitch_->isOn() && !openTime_) || (closeSwitch_->isOn() && !closeTime_)) {
      ui::showToast(platform::localized("请选择时间"), view().get(), kToastSeconds);
      return;
    }
    const int repeat = repeatSegment_->selectedSegmentIndex();
    if (repeat == 2 && (!weeks_ || weeks_->empty())) {
      ui::showToast(platform::localized("请选择重复日期"), view().get(), kToastSeconds);
      return;
    }
    std::vector<int32_t> days;
    if (weeks_) {
      for (long day : *weeks_) days.push_back(static_cast<int32_t>(day));
    }
    // Weekly timers can add several tasks per direction, the other kinds add exactly one. The
    // repeat position is passed on as the type.
    auto build = [&](bool turnOn, Date time, int64_t extra) {
      if (repeat == 2) {
        const auto weekly = weeklyTasks(nowSeconds, days, switchAction(turnOn), time, extra, zone_);
        addTimerTasks.insert(addTimerTasks.end(), weekly.begin(), weekly.end());
      } else {
        addTimerTasks.push_back(onceOrDailyTask(nowSeconds, repeat, switchAction(turnOn), time, extra));
      }
    };
    if (opens) build(true, *openTime_, 0);
    // The off tasks get 1 only when on tasks were built as well, so the two groups differ in this
    // value; a lone group gets 0.
    if (closes) build(false, *closeTime_, opens ? 1 : 0);
  } else {
    if (!infraredTime_) {
      ui::showToast(platform::localized("请选择时间"), view().get(), kToastSeconds);
      return;
    }
    const auto first = firstEditTask();
    // Only an edited infrared timer keeps its stored signal without a new choice.
    const bool keepsSignal = first && actionStream(first) == kStreamInfrared && first->_action;
    if (!infrared_ && !keepsSignal) {
      ui::showToast(platform::localized("请选择按键信号"), view().get(), kToastSeconds);
      return;
    }
    // A newly chosen signal wins over the stored one. The button's title is saved with it as its
    // description, the text setUp shows again, so changing that title changes what is stored.
    auto action = infrared_ ? infraredAction(infrared_->_freq, infrared_->_infraredValue,
                                             selectInfraredBtn_->currentTitle())
                            : first->_action;
    addTimerTasks.push_back(
        onceOrDailyTask(nowSeconds, infraredRepeatSegment_->selectedSegmentIndex(), action, *infraredTime_, 0));
  }
  // The edited timer's tasks are replaced by the new ones, in front of the
  // others the socket holds.
  sendChange({[this](const TaskPtr& t) { return isEditedTask(t); }, std::move(addTimerTasks), true},
             peer_actions::PeerAction::SocketTimerSave);
}

void AddTimerTaskViewController::btnDeleteAction() {
  // A timer not yet saved has no tasks on the socket, so there is nothing to send.
  if (!firstEditTask()) return;
  // The list of new tasks is empty, which makes this the same change as a save that puts nothing
  // in place of the edited tasks.
  sendChange({[this](const SocketTaskTime::TaskPtr& t) { return isEditedTask(t); }, {}, true},
             peer_actions::PeerAction::SocketTimerDelete);
}
