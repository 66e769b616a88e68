// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/TimerTaskViewController.h"

#include "app/PeerActions.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketReadBack.h"
#include "socket/screens/SocketTaskImageNames.h"
#include "store/MVDataManager.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// The least height of the hint strip; viewDidLayoutSubviews lets it grow when the words need more.
constexpr double kHintHeight = 40;
constexpr double kPopupRowHeight = 70;

// The grouped-table background.
ui::Color groupedBackground() { return ui::Color::fromRGB255(239, 239, 244); }

}  // namespace

// Answers the table from the page's groupTasks_, one row per group. Since it reads that list live,
// a change of groupTasks_ has to be followed by reloadData, or the table's rows and the groups no
// longer match.
class TimerTaskViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Keeps a plain reference, so it must not be used once the page that made it is gone.
  explicit Source(TimerTaskViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.groupTasks_.size()); }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  void didSelectRow(ui::TableView&, ui::IndexPath ip) override { owner_.didSelectRow(ip.row); }

  // The first task of a group decides which kind of cell shows it, so a group must hold at least
  // one task. The index path is written into the cell each time, because a reused cell would
  // otherwise report its switch under the row it had before.
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    using namespace SocketTaskTime;
    // at() throws for a row outside the list instead of reading past its end.
    const auto& group = owner_.groupTasks_.at(static_cast<size_t>(ip.row));
    const TaskPtr& first = group.front();
    const Date now = SocketTaskTime::now();
    // The cells take the page as their delegate through a shared pointer. If the page can no
    // longer be locked this is null, and a cell's switch then reports to nobody.
    auto self = std::dynamic_pointer_cast<TimerTaskViewController>(owner_.weakSelf().lock());
    switch (rowKind(first)) {
      case RowKind::Delay: {
        auto cell = std::dynamic_pointer_cast<DelayTimerTaskCell>(table.dequeueReusableCell("delayCell"));
        if (!cell) return nullptr;
        cell->setIndexPath(ip);
        cell->setDelegate(self);
        // A delay is worked out in whole seconds, the same cut of the time that loaded() uses for
        // the grouping.
        const auto row = delayRow(first, wholeSeconds(now));
        cell->targetLabel()->setText(getTargetString(actionStream(first)));
        cell->taskSwitch()->setOn(row.on);
        cell->stateLabel()->setText(row.state);
        if (row.on) cell->setStateSubTitle(row.subtitle);
        cell->setNeedsLayout();  // its texts take their own widths
        return cell;
      }
      case RowKind::Infrared: {
        auto cell = std::dynamic_pointer_cast<TimerTaskInfraredCell>(table.dequeueReusableCell("infraredCell"));
        if (!cell) return nullptr;
        cell->setIndexPath(ip);
        cell->setDelegate(self);
        const auto row = infraredRow(first, now, owner_.zone_);
        cell->targetLabel()->setText(row.target);
        cell->taskSwitch()->setOn(row.on);
        cell->remoteLabel()->setText(row.remote);
        cell->timeLabel()->setText(row.time);
        cell->repeatLabel()->setText(row.repeat);
        cell->setNeedsLayout();  // its texts take their own widths
        return cell;
      }
      case RowKind::Switch: {
        auto cell = std::dynamic_pointer_cast<TimerTaskNormalCell>(table.dequeueReusableCell("normalCell"));
        if (!cell) return nullptr;
        cell->setIndexPath(ip);
        cell->setDelegate(self);
        // The whole group is passed here, not just its first task, since one row shows both an on
        // time and an off time.
        const auto row = switchRow(group, now, owner_.zone_);
        cell->targetLabel()->setText(row.target);
        cell->openTimeLabel()->setText(row.openTime);
        cell->closeTimeLabel()->setText(row.closeTime);
        cell->taskSwitch()->setOn(row.on);
        cell->repeatLabel()->setText(row.repeat);
        cell->setNeedsLayout();  // its texts take their own widths
        return cell;
      }
    }
    return nullptr;
  }

 private:
  TimerTaskViewController& owner_;
};

// The source is made with the page and not with the table, so it is there when setUp() builds the
// table later on.
TimerTaskViewController::TimerTaskViewController() { source_ = std::make_shared<Source>(*this); }

TimerTaskViewController::~TimerTaskViewController() = default;

void TimerTaskViewController::setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) { socket_ = std::move(socket); }

// Prepares only the title, the add button and the time zone. The list's own views wait for
// setUp(), which runs when the first list, read or stored, is known.
void TimerTaskViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // Read once and kept: the row times and the renewal of a one-time task in sendSwitch() have to
  // use the same zone.
  zone_ = SocketTaskTime::deviceZone();
  // The button belongs to the page, so a strong pointer in its closure would keep the page alive
  // through its own button.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Add, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock())) self->addSetTimeAction();
      }));
  setTitle(platform::localized("定时任务"));
}

// Runs on return from an editor too, so the list is read again each time the page appears. The
// rows are emptied first and the table told at once; on the first visit there is no table yet.
void TimerTaskViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
  groupTasks_.clear();
  if (tableView_) tableView_->reloadData();
  spinner_ = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  load({});
}

// Reads the socket's list and hands the result to loaded(). `done` may be empty; otherwise it is
// told true just for code 0 with a list, and false at once when there is no service to ask.
void TimerTaskViewController::load(std::function<void(bool answered)> done) {
  auto service = socket_screens::serviceFor(socket_);
  if (!service) {
    // A code other than 0 without a list takes the unanswered way through loaded(): the phone's
    // copy is shown and a read-back is armed.
    loaded(-1, std::nullopt);
    if (done) done(false);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The ticket has to be taken before the request goes out. Taken in the answer, it could not tell
  // that a switch was sent while the read was under way.
  const uint64_t ticket = pending_->changes.readIssued();
  // `pending` is held by the callback itself, so the ticket can be checked without touching a page
  // that may be gone.
  service->getTimerTask([weak, done, ticket, pending = pending_](int32_t code, const std::optional<TaskList>& list) {
    auto self = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock());
    if (self && code == 0 && list && !pending->changes.current(ticket)) {
      // Read before a switch sent since (or while one was out): that
      // switch's answer shows.
      if (self->spinner_) self->spinner_->hide(true);
      self->spinner_.reset();
    } else if (self) {
      // An unanswered read comes here whatever its ticket says, as it carries no list that could
      // be out of date.
      self->loaded(code, list);
    }
    // After the list is shown: a read-back's own unanswered read does not
    // start its tries again.
    if (done) done(code == 0 && list);
  });
}

// Every list to be shown passes through here, from a read, a read-back or a finished switch. Code
// 0 with an empty list is an answer: the phone's copy is emptied and the add button appears. Code
// -1 leaves the phone's copy as it is and shows it instead.
void TimerTaskViewController::loaded(int32_t code, const std::optional<TaskList>& list) {
  if (spinner_) spinner_->hide(true);
  spinner_.reset();
  auto store = MVDataManager::sharedManager();
  const auto token = socket_ ? socket_->_token : std::nullopt;
  TaskList chosen;
  const bool answered = code == 0 && list;
  if (answered) {
    // The socket's list as it answers it, an empty one too: the phone's
    // copy follows it.
    chosen = *list;
    if (store) store->setLocalTimerTask(chosen, token);
    // An answer from elsewhere ends the waiting. During the read-back's own read it is left alone,
    // because the result passed to its `done` afterwards decides whether it goes on.
    if (readBack_ && !readBack_->reading()) readBack_->disarm();
  } else {
    if (store) chosen = store->getLocalTimerTaskWithDeviceToken(token);
    // The socket may hold another list: read when it is next heard from.
    armReadBack();
  }
  // The same list object stays shared with any editor already given it.
  *tasks_ = std::move(chosen);
  // Grouping follows the assignment above, since the rows are built from the list just taken over;
  // setUp() then reloads the table from them.
  groupTasks_ = SocketTaskTime::groupTasks(*tasks_, SocketTaskTime::wholeSeconds(SocketTaskTime::now()));
  setUp();
}

// Tells whether nothing is left to wait for. Say timer 7 was switched on without a confirmed
// answer: a list with 7 still off gives false and the wait stays; 7 on gives true and a message;
// no 7 at all gives true without one.
bool TimerTaskViewController::sayLateSwitch(const MVWiFiSocketOutlet& socket, Pending& pending, const TaskList& held) {
  if (!pending.unsettledSwitch) return true;
  // A copy of the pair, so both values outlive the reset() calls below.
  const auto [idSeq, on] = *pending.unsettledSwitch;
  for (const auto& task : held) {
    // Empty entries are passed over, and the first task with the id decides, even where a group
    // has several under it.
    if (!task || task->_id_seq != idSeq) continue;
    // Not switched yet: the list sent may still reach the socket.
    if ((task->_enable != 0) != on) return false;
    // Cleared before the message, so a later list cannot announce the same switch again.
    pending.unsettledSwitch.reset();
    // Said wherever the user now is (the list, or wherever the user went).
    socket_screens::sayInFront(socket, peer_actions::said(PeerAction::SocketTimerSwitch, peer_actions::Said::MadeLate));
    return true;
  }
  // The timer is gone from the socket: nothing is left to wait for.
  pending.unsettledSwitch.reset();
  return true;
}

// The page keeps the shared pointer here, while Pending refers to the read-back weakly. The
// read-back's closure holds Pending, so a strong pointer in both directions would keep the two
// alive for good.
void TimerTaskViewController::armReadBack() {
  readBack_ = armReadBack(socket_, pending_, weakSelf());
}

std::shared_ptr<socket_screens::SocketReadBack> TimerTaskViewController::armReadBack(
    const std::shared_ptr<MVWiFiSocketOutlet>& socket, const std::shared_ptr<Pending>& pending,
    std::weak_ptr<ui::ViewController> page, int32_t code) {
  // One read-back serves a Pending for as long as it lives, and later calls just arm it again. Its
  // closure keeps the socket and page given when it was made; those of a later call are not used.
  auto readBack = pending->readBack.lock();
  if (!readBack) {
    using Answer = socket_screens::SocketReadBack::Answer;
    // Nothing here captures the page strongly, so the read still works after the list was closed
    // and can then update the phone's copy and report a late switch.
    readBack = socket_screens::SocketReadBack::make(socket, [socket, pending, page](std::function<void(Answer)> done) {
      auto service = socket_screens::serviceFor(socket);
      if (!service) return done(Answer::Unanswered);
      const uint64_t ticket = pending->changes.readIssued();
      service->getTimerTask([socket, pending, page, ticket, done](int32_t code, const std::optional<TaskList>& list) {
        const bool answered = code == 0 && list;
        // Read before a switch sent since (or while one was out).
        if (answered && !pending->changes.current(ticket)) return done(Answer::Superseded);
        // Called for an unanswered read as well. loaded() then tries to arm this same read-back,
        // which the reading() check below turns into nothing, so the tries are not counted from
        // the start.
        if (auto self = std::dynamic_pointer_cast<TimerTaskViewController>(page.lock())) {
          self->loaded(code, list);
        } else if (answered) {
          // The list is gone: the phone's copy follows the socket all the same.
          if (auto store = MVDataManager::sharedManager()) store->setLocalTimerTask(*list, socket->_token);
        }
        if (!answered) return done(Answer::Unanswered);
        // Comes after the list was shown or stored, so a message about a late switch matches what
        // the user sees. NotYet means the switched timer is still in its old state.
        done(sayLateSwitch(*socket, *pending, *list) ? Answer::Settled : Answer::NotYet);
      });
    },
                                                    peer_actions::PeerAction::SocketTimerSwitch);
    pending->readBack = readBack;
  }
  // A read-back's own unanswered read leaves its count of tries running.
  if (!readBack->reading()) readBack->arm(code);
  return readBack;
}

// Builds the views on the first call and afterwards just refreshes them. A set tableView_ stands
// for "all views built", which viewDidLayoutSubviews() relies on when it uses the others
// unchecked.
void TimerTaskViewController::setUp() {
  if (!tableView_) {
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    hintLabel_ = ui::make<ui::Label>(ui::Rect{});
    hintLabel_->setText(platform::localized("定时任务可对智能插座进行预约控制"));
    hintLabel_->setTextAlignment(ui::TextAlignment::Center);
    hintLabel_->setFont(ui::Font::system(14));
    hintLabel_->setNumberOfLines(0);
    hintLabel_->setTextColor(ui::Color::darkGrayColor());
    hintStrip_ = ui::make<ui::View>(ui::Rect{});
    hintStrip_->setBackgroundColor(groupedBackground());
    view()->addSubview(hintStrip_);
    hintStrip_->addSubview(hintLabel_);

    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableView::Style::Plain);
    tableView_->setIdentifier("timerTable");
    tableView_->registerCell("normalCell", [] { return std::make_shared<TimerTaskNormalCell>(); });
    tableView_->registerCell("infraredCell", [] { return std::make_shared<TimerTaskInfraredCell>(); });
    tableView_->registerCell("delayCell", [] { return std::make_shared<DelayTimerTaskCell>(); });
    tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    tableView_->setDataSource(source_);
    tableView_->setDelegate(source_);
    view()->addSubview(tableView_);

    addSetTimeBtn_ = ui::make<ui::Button>(ui::Rect{});
    addSetTimeBtn_->setIdentifier("addSetTimeBtn");
    addSetTimeBtn_->setImage(ui::Image::named(socket_screens::images::kAddButton));
    addSetTimeBtn_->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
      if (auto self = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock())) self->addSetTimeAction();
    });
    view()->addSubview(addSetTimeBtn_);
    addTimerLabel_ = ui::make<ui::Label>(ui::Rect{});
    addTimerLabel_->setText(platform::localized("添加定时"));
    addTimerLabel_->setTextAlignment(ui::TextAlignment::Center);
    addTimerLabel_->setTextColor(ui::Color::darkGrayColor());
    view()->addSubview(addTimerLabel_);
    // The views were made with empty frames, so they are placed right away rather than at the next
    // layout of the page.
    viewDidLayoutSubviews();
  }
  tableView_->reloadData();
  const bool empty = groupTasks_.empty();
  // Table and add button exclude each other: with no groups the button and its label show,
  // otherwise the table does. The hint strip stays in both cases.
  tableView_->setHidden(empty);
  addSetTimeBtn_->setHidden(!empty);
  addTimerLabel_->setHidden(!empty);
  if (empty) view()->bringSubviewToFront(addSetTimeBtn_.get());
  // A spinner or a toast over the page stays in front of the button.
  for (const auto& hud : ui::ProgressHUD::allHUDsForView(view().get())) view()->bringSubviewToFront(hud.get());
}

void TimerTaskViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // The page can be laid out before the first list is in, when none of these views exist.
  if (!tableView_) return;
  const ui::Rect bounds = view()->bounds();
  // The hint takes the lines its words need (at least its one line's strip).
  const double hintWidth = std::max(0.0, bounds.width() - 20);
  // With 12 points of air: words 17 points high need 29 and get the least height of 40, words 34
  // points high get 46.
  const double hintHeight = std::max(kHintHeight, hintLabel_->sizeThatFits(ui::Size(hintWidth, 0)).height + 12);
  hintStrip_->setFrame(ui::Rect(0, 0, bounds.width(), hintHeight));
  hintLabel_->setFrame(ui::Rect(10, 0, hintWidth, hintHeight));
  tableView_->setFrame(ui::Rect(0, hintHeight, bounds.width(), std::max(0.0, bounds.height() - hintHeight)));
  const double side = 80;
  // On a page of 320 by 480 the button sits at x 120, y 180 and ends at 260; the label starts at
  // (480 + 80) / 2 - 10 = 270, 10 points below it.
  addSetTimeBtn_->setFrame(ui::Rect((bounds.width() - side) / 2, (bounds.height() - side) / 2 - 20, side, side));
  addTimerLabel_->setFrame(ui::Rect(0, (bounds.height() + side) / 2 - 10, bounds.width(), 24));
}

// ---- opening the editors

void TimerTaskViewController::didSelectRow(int row) {
  // The row may come from a cell's stored index path, by way of delayTimerSwitchChanged(), so it
  // is checked against the present list.
  if (row < 0 || static_cast<size_t>(row) >= groupTasks_.size()) return;
  const TaskList& group = groupTasks_[static_cast<size_t>(row)];
  auto* navigation = navigationController();
  if (!navigation) return;
  if (SocketTaskTime::rowKind(group.front()) == SocketTaskTime::RowKind::Delay) {
    auto delay = ui::make<DelayTimerViewController>();
    delay->setEditTasks(group);
    // The editor gets the shared list object itself. loaded() replaces its contents in place, so
    // the editor sees a list that arrives later.
    delay->setServiceTimerTasks(tasks_);
    delay->setSocket(socket_);
    navigation->push(delay, true);
    return;
  }
  auto editor = std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
  if (!editor) return;
  editor->setSocket(socket_);
  editor->setServiceTimerTasks(tasks_);
  editor->setEditTasks(group);
  navigation->push(editor, true);
}

// ---- adding

std::shared_ptr<ui::View> TimerTaskViewController::popupRow(const char* icon, const std::string& title,
                                                            const std::string& example, std::function<void()> action) {
  // Measured from the device's width, as the popup's panel is. At 320 points the texts run from 70
  // to 270 and the radio image starts at 280.
  const double width = platform::deviceProfile().width;
  auto row = ui::make<ui::View>(ui::Rect(0, 0, width, kPopupRowHeight));
  row->setBackgroundColor(ui::Color::whiteColor());
  auto image = ui::make<ui::ImageView>(ui::Rect(15, (kPopupRowHeight - 40) / 2, 40, 40));
  image->setImage(ui::Image::named(icon));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  row->addSubview(image);
  const double textWidth = width - 120;
  auto titleLabel = ui::make<ui::Label>(ui::Rect(70, 12, textWidth, 24));
  titleLabel->setText(title);
  ui::fitWordsInLines(*titleLabel, ui::Font::system(17), 12, textWidth, 24, 1);
  row->addSubview(titleLabel);
  // The example on its line, a little smaller where it must be; a language
  // that writes it longer takes the row's second line too.
  auto exampleLabel = ui::make<ui::Label>(ui::Rect(70, 38, textWidth, 20));
  exampleLabel->setText(example);
  exampleLabel->setTextColor(ui::Color::darkGrayColor());
  // If one line is too little even at size 11, the label is moved up 2 points and made 32 high,
  // ending at 68 of the row's 70, with two lines down to size 10.
  if (!ui::fitWordsInLines(*exampleLabel, ui::Font::system(13), 11, textWidth, 20, 1)) {
    exampleLabel->setFrame(ui::Rect(70, 36, textWidth, kPopupRowHeight - 38));
    ui::fitWordsInLines(*exampleLabel, ui::Font::system(13), 10, textWidth, kPopupRowHeight - 38, 2);
  }
  row->addSubview(exampleLabel);
  auto radio = ui::make<ui::ImageView>(ui::Rect(width - 40, (kPopupRowHeight - 22) / 2, 22, 22));
  radio->setImage(ui::Image::named(socket_screens::images::kRadioNormal));
  // The tag is how socketTimerAction() and socketDelayAction() find this image again inside the
  // row.
  radio->setTag(kRadioTag);
  row->addSubview(radio);
  row->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([action = std::move(action)](ui::GestureRecognizer&) { action(); }));
  return row;
}

// Shows a popup to choose between a timer and a delay. The order of the panel's subviews matters:
// the timer row must be added first and the delay row last, because the two actions find their
// rows by front and back.
void TimerTaskViewController::addSetTimeAction() {
  const double width = platform::deviceProfile().width;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Locks the page at the moment of the tap, so a row tapped after the page is gone does nothing.
  auto self = [weak] { return std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock()); };
  auto panel = ui::make<ui::View>(ui::Rect(0, 0, width, 2 * kPopupRowHeight + 1));
  panel->setBackgroundColor(ui::Color::whiteColor());
  auto timer = popupRow(socket_screens::images::kTimerIcon, platform::localized("定时"),
                        platform::localized("例如：17:30开；21:00关"), [self] {
                          if (auto s = self()) s->socketTimerAction();
                        });
  timer->setIdentifier("popupTimerRow");
  panel->addSubview(timer);
  auto line = ui::make<ui::View>(ui::Rect(0, kPopupRowHeight, width, 1));
  line->setBackgroundColor(ui::Color::fromWhite(0.85));
  panel->addSubview(line);
  auto delay = popupRow(socket_screens::images::kDelayIcon, platform::localized("延时定时"),
                        platform::localized("例如：30分钟之后关闭插座"), [self] {
                          if (auto s = self()) s->socketDelayAction();
                        });
  delay->setIdentifier("popupDelayRow");
  // popupRow() places a row at the top, so the second one is moved below the first row and the
  // line, to y 71.
  delay->setFrame(ui::Rect(0, kPopupRowHeight + 1, width, kPopupRowHeight));
  panel->addSubview(delay);

  popupView_ = ui::make<ui::JSPopupView>();
  popupView_->setPosition(2);
  popupView_->setPadding({0, 0, 0, 0});
  popupView_->setCustomView(panel);
  popupView_->show();
}

// Marks the row as chosen, opens the editor without any tasks to edit, which makes it a new timer,
// and closes the popup even if no editor could be made.
void TimerTaskViewController::socketTimerAction() {
  auto popup = popupView_;
  if (popup && popup->customView()) {
    // The timer row is the panel's first subview.
    if (auto* row = popup->customView()->subviews().empty() ? nullptr : popup->customView()->subviews().front().get()) {
      if (auto* radio = dynamic_cast<ui::ImageView*>(row->viewWithTag(kRadioTag))) {
        radio->setImage(ui::Image::named(socket_screens::images::kRadioChecked));
      }
    }
  }
  auto editor = std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
  if (editor) {
    editor->setSocket(socket_);
    editor->setServiceTimerTasks(tasks_);
    if (auto* navigation = navigationController()) navigation->push(editor, true);
  }
  if (popup) popup->dismiss();
}

void TimerTaskViewController::socketDelayAction() {
  auto popup = popupView_;
  if (popup && popup->customView()) {
    // The delay row is the panel's last subview, after the timer row and the line.
    const auto& rows = popup->customView()->subviews();
    if (!rows.empty()) {
      if (auto* radio = dynamic_cast<ui::ImageView*>(rows.back()->viewWithTag(kRadioTag))) {
        radio->setImage(ui::Image::named(socket_screens::images::kRadioChecked));
      }
    }
  }
  auto delay = ui::make<DelayTimerViewController>();
  delay->setSocket(socket_);
  delay->setServiceTimerTasks(tasks_);
  if (auto* navigation = navigationController()) navigation->push(delay, true);
  if (popup) popup->dismiss();
}

// ---- switching a timer

void TimerTaskViewController::switchGroup(ui::Switch& taskSwitch, ui::IndexPath indexPath, bool wholeGroup) {
  // The index path is the one the cell was last given, so it is checked before use.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= groupTasks_.size()) return;
  const auto first = groupTasks_[static_cast<size_t>(indexPath.row)].front();
  // From here on the timer is known by its id, since the rows may be regrouped before the socket
  // answers. The switch has already moved, so isOn() is the state wanted.
  sendSwitch(taskSwitch, first->_id_seq, wholeGroup, taskSwitch.isOn());
}

void TimerTaskViewController::timerTaskNormalSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) {
  // One row stands for the whole group here, so all tasks with its id are switched together.
  switchGroup(taskSwitch, indexPath, true);
}

void TimerTaskViewController::timerTaskInfraredSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) {
  // Just the first task with the id is switched.
  switchGroup(taskSwitch, indexPath, false);
}

void TimerTaskViewController::delayTimerSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) {
  // Turning a delay on sends nothing from here but opens its editor; turning it off goes to the
  // socket like the other rows.
  if (taskSwitch.isOn()) {
    didSelectRow(indexPath.row);
    return;
  }
  switchGroup(taskSwitch, indexPath, false);
}

// Reads the socket's list, switches the timer in a copy and sends the whole list back. The fresh
// read matters: sending the list shown could undo changes the socket has taken since. Every way
// out calls finish() once and gives the change number to answered() once.
void TimerTaskViewController::sendSwitch(ui::Switch& taskSwitch, int32_t idSeq, bool wholeGroup, bool on) {
  // Keeps the switch alive until the answer, even if its cell goes away meanwhile.
  auto switchPtr = std::static_pointer_cast<ui::Switch>(taskSwitch.shared_from_this());
  auto loading = ui::make<ui::ImageView>(taskSwitch.frame());
  loading->setIdentifier("switchLoading");
  loading->setAnimationImages(
      {ui::Image::named(socket_screens::kToggleLoading1), ui::Image::named(socket_screens::kToggleLoading2)});
  loading->setAnimationDuration(kSwitchCycle);
  loading->setAnimationRepeatCount(0);
  if (auto* parent = taskSwitch.superview()) parent->addSubview(loading);
  loading->startAnimating();
  taskSwitch.setHidden(true);

  // A new switch ends the wait for an earlier one, whose late result would no longer tell what the
  // user wants.
  pending_->unsettledSwitch.reset();
  // Numbered before the read below, so lists requested earlier count as out of date and cannot put
  // the old state back on the page.
  const uint64_t change = pending_->changes.sent();
  // The switch shows what the socket holds once the answer is in.
  auto finish = [switchPtr, loading, on](bool taken) {
    loading->stopAnimating();
    loading->removeFromSuperview();
    switchPtr->setHidden(false);
    // The user's tap already moved the switch, so a failure turns it back to the opposite of `on`.
    if (!taken) switchPtr->setOn(!on);
  };
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Said to fail: the socket may have taken it late, which its list tells,
  // the list open or not.
  auto failed = [weak, socket = socket_, pending = pending_, idSeq, on](int32_t code) {
    const std::string words = socket_screens::failedWords(PeerAction::SocketTimerSwitch, code);
    auto self = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock());
    if (self) {
      ui::showToast(words, self->view().get(), 2);
    } else {
      socket_screens::sayInFront(*socket, words);  // the list was closed before the answer
    }
    // Noted before the read-back is armed, as its read looks here to learn which timer and which
    // state to wait for.
    pending->unsettledSwitch = std::make_pair(idSeq, on);
    auto readBack = armReadBack(socket, pending, weak, code);
    if (self) self->readBack_ = readBack;
  };
  auto unanswered = [weak, finish, failed, pending = pending_, change] {
    // Done before the check for a newer switch, since this switch has to come back from its
    // loading image in either case.
    finish(false);
    // A newer switch was sent meanwhile: its answer decides.
    if (!pending->changes.answered(change)) return;
    if (auto self = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock())) {
      // groupTasks_ was not changed by the attempt, so the reload puts the rows back to the last
      // list shown.
      if (self->tableView_) self->tableView_->reloadData();
    }
    failed(MVWiFiSocketOutletResponseUtil::kNoReply);
  };
  auto service = socket_screens::serviceFor(socket_);
  if (!service) return unanswered();
  // The callback does not keep the service alive; if it is gone by the time of the answer, that
  // counts as unanswered.
  std::weak_ptr<MVWiFiSocketOutletService> weakService = service;
  service->getTimerTask([weak, weakService, finish, failed, unanswered, idSeq, wholeGroup, on, pending = pending_,
                         change, socket = socket_](
                            int32_t code, const std::optional<TaskList>& held) {
    auto self = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock());
    auto service = weakService.lock();
    if (!service || code != 0 || !held) return unanswered();
    if (!self) {
      // The list was closed before the socket's list came: nothing was sent.
      finish(false);
      pending->changes.answered(change);
      return;
    }
    // The switched copy of the socket's list; the list shown stays the
    // socket's until it has taken the new one.
    TaskList tasks;
    bool found = false;
    const Date now = SocketTaskTime::now();
    for (const auto& task : *held) {
      // Tasks that are not switched are passed on as they are, in their order, because the list
      // sent replaces the whole. With ids 3, 7, 7 and timer 7, a whole group switches both sevens;
      // otherwise the second one stays as it was.
      if (!task || task->_id_seq != idSeq || (found && !wholeGroup)) {
        tasks.push_back(task);
        continue;
      }
      found = true;
      // A copy, because `held` shares its task objects and must still show the old state if the
      // socket refuses.
      auto switched = std::make_shared<MVWiFiSocketOutletTimerTask>(*task);
      switched->_enable = on ? 1 : 0;
      // The time is renewed just for a task of type 0 that is being turned on; turning it off
      // leaves `_at` alone.
      if (switched->_type == 0 && on) switched->_at = SocketTaskTime::renewedOnceAt(switched->_at, now, self->zone_);
      tasks.push_back(std::move(switched));
    }
    // The timer was removed from the socket in the meantime. Nothing is sent; the list just read
    // is shown, and so the row disappears.
    if (!found) {
      finish(false);
      if (!pending->changes.answered(change)) return;
      self->loaded(0, held);
      ui::showToast(platform::localized("插座上已没有这个定时任务"), self->view().get(), 2);
      return;
    }
    // Both lists travel with the callback: `tasks` to show if the socket takes the change, `held`
    // if it does not.
    service->addTimerTask(tasks, [weak, finish, failed, tasks, held = *held, pending, change, socket](int32_t sent) {
      finish(sent == 0);
      // A newer switch was sent meanwhile: it was made over the list then
      // read, and its answer decides.
      if (!pending->changes.answered(change)) return;
      if (auto shown = std::dynamic_pointer_cast<TimerTaskViewController>(weak.lock())) {
        // Code 0 in both cases, as either list is one known from the socket; loaded() therefore
        // stores it as the phone's copy too.
        shown->loaded(0, sent == 0 ? tasks : held);
      } else if (sent == 0) {
        if (auto store = MVDataManager::sharedManager()) store->setLocalTimerTask(tasks, socket->_token);
      }
      // Has to come after loaded(), which disarms a waiting read-back; called earlier, the
      // read-back armed in failed() would be stopped again at once.
      if (sent != 0) failed(sent);
    });
  });
}
