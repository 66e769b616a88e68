// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/TimerRemoteListViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "family/MVIMDataManager.h"
#include "family/MVYuntxIMHelper.h"
#include "hub/CommandContent.h"
#include "hub/MVManager.h"
#include "hub/TimerTaskTime.h"
#include "hub/screens/AddTimerRemoteViewController.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "socket/screens/TimerTaskCells.h"
#include "store/MVDataManager.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// Lists timed tasks in a table and sends list and switch orders to the hub. Data comes first from
// the local store and then from the hub's reply, which takeList turns into timeRemotes_, the
// vector the table reads through Listener. One wait is tracked by three fields: orderMessage_ is
// replaced as soon as an order is sent, while receive_ and commandType_ change only once the send
// callback reports success. The wait ends in onIMReceiveMessage or in the timer set by armTimeout,
// both of which compare command ids. Callbacks hold the page weakly and do nothing once it is
// gone.
constexpr double kToastSeconds = 2;

// Gives no value for a null message or one without user data, so callers can compare ids without
// checking pointers first. An absent id is unequal to every string, even an empty one.
std::optional<std::string> commandIdOf(const std::shared_ptr<MVMessage>& message) {
  if (!message || !message->_messageUserData) return std::nullopt;
  return message->_messageUserData->_commandId;
}

Date now() { return platform::currentClock()->now(); }

}  // namespace

// The table's source, the cells' delegate and the facade's delegate.
class TimerRemoteListViewController::Listener : public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public TimerTaskInfraredCellDelegate,
                                                public MVYuntxIMHelperDelegate {
 public:
  // The page owns the listener and the listener refers back with a plain reference, so it does not
  // keep the page alive. It must not be called after the page is destroyed.
  explicit Listener(TimerRemoteListViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.timeRemotes_.size()); }

  // The index path and the delegate are set on each use of a cell, because a reused cell still
  // carries those of the row it showed before. The switch handler finds its task by that row
  // number.
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<TimerTaskInfraredCell>(
        table.dequeueReusableCell(TimerTaskInfraredCell::kReuseIdentifier));
    if (!cell) return nullptr;
    const auto& task = owner_.timeRemotes_.at(static_cast<size_t>(ip.row));
    cell->setIndexPath(ip);
    cell->setDelegate(owner_.listener_);
    cell->targetLabel()->setText(platform::localized("定时红外"));
    // The switch position and the time shown are worked out from the task and the current time,
    // not copied from _enable and _at, so a reload can change them without any change in the task.
    cell->taskSwitch()->setOn(timer_task_time::switchedOn(*task, now()));
    cell->remoteLabel()->setText(task->_desc.value_or(""));
    cell->remoteLabel()->setHidden(true);
    cell->timeLabel()->setText(timer_task_time::shownTime(*task, now()));
    cell->repeatLabel()->setText(timer_task_time::repeatText(task->_timerTaskType));
    // A row whose change still waits keeps its cycling picture.
    const bool waiting = owner_.pendingTaskId_ && task->_taskId == owner_.pendingTaskId_ && !owner_.receive_;
    // Set for both outcomes, since a reused cell may come with its switch hidden by an earlier
    // waiting row.
    cell->taskSwitch()->setHidden(waiting);
    return cell;
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, true);
    if (static_cast<size_t>(ip.row) < owner_.timeRemotes_.size()) {
      owner_.openAddPage(owner_.timeRemotes_[static_cast<size_t>(ip.row)]);
    }
  }

  void timerTaskInfraredSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath ip) override {
    owner_.timerTaskInfraredSwitchChanged(taskSwitch.isOn(), ip);
  }

  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override { owner_.onIMReceiveMessage(message); }

 private:
  TimerRemoteListViewController& owner_;
};

// Made here so that it exists before viewDidLoad and viewWillAppear hand it to the table and the
// message helper.
TimerRemoteListViewController::TimerRemoteListViewController() { listener_ = std::make_shared<Listener>(*this); }

TimerRemoteListViewController::~TimerRemoteListViewController() = default;

void TimerRemoteListViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());

  hint_ = ui::make<ui::Label>(ui::Rect{});
  hint_->setNumberOfLines(0);
  hint_->setTextAlignment(ui::TextAlignment::Center);
  hint_->setBackgroundColor(ui::Color::fromWhite(0.94));
  hint_->setText(platform::localized("定时任务可让管家按预约时间发送遥控按键,") + "\n" +
                 platform::localized("以实现诸如房间提前降温等功能"));
  root->addSubview(hint_);

  tableView_ = ui::make<ui::TableView>(ui::Rect{});
  tableView_->setIdentifier("timerTable");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);

  addSetTimeBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  addSetTimeBtn_->setImage(ui::Image::named("add_button.png"));
  addSetTimeBtn_->setIdentifier("addSetTimeBtn");
  root->addSubview(addSetTimeBtn_);
  addTimerLabel_ = ui::make<ui::Label>(ui::Rect{});
  addTimerLabel_->setText(platform::localized("添加定时"));
  addTimerLabel_->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(addTimerLabel_);
  setView(root);
}

void TimerRemoteListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("定时任务"));
  // manager_ stays null when the current remote is not an MVManager. Orders then go out with no
  // owner, and a late switch reply is awaited under group 0.
  manager_ = std::dynamic_pointer_cast<MVManager>(MVDataManager::sharedManager()->curRemote());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // One closure serves both the bar button and the round button. It captures a weak pointer
  // because the controls belong to the page: a strong one would make a cycle that keeps the page
  // alive.
  auto add = [weak] {
    if (auto self = std::dynamic_pointer_cast<TimerRemoteListViewController>(weak.lock())) self->openAddPage(nullptr);
  };
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Add, [add](ui::BarButtonItem&) { add(); }));
  addSetTimeBtn_->addTarget(ui::control_event::TouchUpInside, [add](ui::Control&) { add(); });
  tableView_->registerCell(TimerTaskInfraredCell::kReuseIdentifier,
                           [] { return std::make_shared<TimerTaskInfraredCell>(); });
  tableView_->setDataSource(listener_);
  tableView_->setDelegate(listener_);
}

void TimerRemoteListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // The delegate is set before the list order goes out, so that the reply has this page to arrive
  // at. The stored tasks are drawn in between and stay visible during the wait.
  MVYuntxIMHelper::sharedInstance()->setDelegate(listener_);
  timeRemotes_ = MVIMDataManager::sharedManager()->loadTimerRemoteTask(MVDataManager::getCurUserImToken());
  refreshViews();
  sendListOrder();
}

void TimerRemoteListViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  // The hint's top is 64 points below the screen's top, just under the bars.
  // At least 44 points high, more where its lines take more.
  const double hint = std::max(44.0, std::ceil(hint_->sizeThatFits({b.width(), 0}).height) + 4);
  // The label is measured at the full width, rounded up and given 4 points more. A text height of
  // 50.2 gives 51 + 4 = 55, while a single line of 20 gives 24 and is raised to 44.
  hint_->setFrame(ui::Rect(0, 0, b.width(), hint));
  tableView_->setFrame(ui::Rect(0, hint, b.width(), std::max(0.0, b.height() - hint)));
  // Centred across and starting 10 points below the middle: in a 320 by 480 view the button is at
  // x 120, y 250. It lies over the table's area, which works because refreshViews shows either the
  // table or the button.
  addSetTimeBtn_->setFrame(ui::Rect((b.width() - 80) / 2, b.height() / 2 + 10, 80, 80));
  const ui::Rect button = addSetTimeBtn_->frame();
  // The word under the button takes the screen's width between margins (a
  // language may write it wider than the button).
  addTimerLabel_->setFrame(ui::Rect(10, button.maxY() + 10, std::max(0.0, b.width() - 20), 21));
}

// Call this after each replacement of timeRemotes_, since the table reads that vector directly. An
// empty list swaps the table for the add button and its label; the hint above stays.
void TimerRemoteListViewController::refreshViews() {
  tableView_->reloadData();
  const bool empty = timeRemotes_.empty();
  tableView_->setHidden(empty);
  addSetTimeBtn_->setHidden(!empty);
  addTimerLabel_->setHidden(!empty);
}

// Timers are not cancelled; each one checks on firing whether its order is still the one waited
// for. With a list order at 0 s and a switch order at 5 s, the timer at 20 s finds another id and
// does nothing, and the one at 25 s may report. The id is captured by value because orderMessage_
// may have changed by then.
void TimerRemoteListViewController::armTimeout(const std::string& commandId, std::function<void()> report) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  platform::mainQueue().after(kReplyTimeoutMs, [weak, commandId, report] {
    auto self = std::dynamic_pointer_cast<TimerRemoteListViewController>(weak.lock());
    // Only the pending order's own time-out reports.
    if (!self || self->receive_ || commandIdOf(self->orderMessage_) != commandId) return;
    report();
  });
}

// A list read can end in three ways: the send fails, the time runs out or the reply comes. Each of
// them calls sayLate after its own message, so a word kept in lateWord_ is shown once the outcome
// is known.
void TimerRemoteListViewController::sendListOrder() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto owner = manager_ ? manager_->_owner : std::nullopt;
  orderMessage_ = MVYuntxIMHelper::sharedInstance()->sendQueryTimerOrder(
      owner, [weak](int32_t code, const std::shared_ptr<MVMessage>& sent) {
        auto self = std::dynamic_pointer_cast<TimerRemoteListViewController>(weak.lock());
        if (!self) return;
        if (code != 0) {
          self->toast(platform::localized("网络请求失败！"));
          LoadFailureView::show(*self->view(), platform::localized("网络请求失败！"));
          self->sayLate();
          return;
        }
        // An order sent after this one has already replaced orderMessage_. Going on would mark the
        // newer order as a list order and start a timer for the wrong wait.
        if (sent != self->orderMessage_) return;
        self->receive_ = false;
        self->commandType_ = kListOrder;
        LoadFailureView::askAgain(*self->view());
        self->armTimeout(commandIdOf(sent).value_or(""), [weak] {
          auto me = std::dynamic_pointer_cast<TimerRemoteListViewController>(weak.lock());
          if (!me) return;
          ui::ProgressHUD::hideAllHUDsForView(me->view().get(), true);
          me->toast(platform::localized("获取定时任务列表失败！"));
          // The page ends on what failed rather than on a list that may be
          // out of date.
          LoadFailureView::show(*me->view(), platform::localized("获取定时任务列表失败！"));
          me->sayLate();
        });
      });
}

void TimerRemoteListViewController::timerTaskInfraredSwitchChanged(bool on, ui::IndexPath ip) {
  const auto row = static_cast<size_t>(ip.row);
  if (row >= timeRemotes_.size()) return;
  // The pointer is shared with timeRemotes_, so the changes below also alter the task that the
  // table draws.
  auto task = timeRemotes_[row];
  task->_enable = on;
  // Only a task of type 0 that is being switched on gets a new time, worked out from its old time
  // and the present one. Switching off, or any other type, leaves _at as it is.
  if (on && task->_timerTaskType == 0) task->_at = timer_task_time::retimedOnce(task->_at, now());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto owner = manager_ ? manager_->_owner : std::nullopt;
  orderMessage_ = MVYuntxIMHelper::sharedInstance()->sendUpdateTimerOrder(
      task, owner, [weak, task = task](int32_t code, const std::shared_ptr<MVMessage>& sent) {
        auto self = std::dynamic_pointer_cast<TimerRemoteListViewController>(weak.lock());
        if (!self) return;
        if (code != 0) return self->toast(platform::localized("网络请求失败！"));
        if (sent != self->orderMessage_) return;
        self->receive_ = false;
        self->commandType_ = kSwitchOrder;
        // Only one waiting task is tracked, so the picture of an earlier switch is removed first.
        // This must come before pendingTaskId_ is set, because endCycling clears it.
        self->endCycling();
        self->pendingTaskId_ = task->_taskId;
        // The switch gives way to a cycling picture in the same place.
        auto it = std::find(self->timeRemotes_.begin(), self->timeRemotes_.end(), task);
        // The task is looked up by pointer, as the list may have been replaced since the tap. If
        // it is not found, row equals the list size and the check below adds no picture.
        const int row = static_cast<int>(it - self->timeRemotes_.begin());
        auto cell = std::dynamic_pointer_cast<TimerTaskInfraredCell>(
            self->tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        if (cell && it != self->timeRemotes_.end()) {
          auto taskSwitch = cell->taskSwitch();
          auto cycling = ui::make<ui::ImageView>(taskSwitch->frame());
          // The tag marks the picture for endCycling: row 2 gets 102. The picture is added beside
          // the switch, in the switch's own superview, which is where endCycling searches.
          cycling->setTag(kLoadingTagBase + row);
          cycling->setAnimationImages({ui::Image::named("toggle_loading1.png"), ui::Image::named("toggle_loading2.png")});
          cycling->setAnimationDuration(0.6);
          cycling->setAnimationRepeatCount(0);
          cycling->startAnimating();
          taskSwitch->setHidden(true);
          if (auto* parent = taskSwitch->superview()) parent->addSubview(cycling);
        }
        const auto id = commandIdOf(sent);
        self->armTimeout(id.value_or(""), [weak, id] {
          auto me = std::dynamic_pointer_cast<TimerRemoteListViewController>(weak.lock());
          if (!me) return;
          // Sent, not answered: the hub may still switch it. Its reply, when
          // it comes, is said as late where the user is.
          me->toast(peer_actions::said(peer_actions::PeerAction::HubTimerSwitch, peer_actions::Said::Unanswered));
          if (id)
            AddTimerRemoteViewController::awaitLateTimerReply(me->manager_ ? me->manager_->_groupId : 0, *id,
                                                              peer_actions::PeerAction::HubTimerSwitch);
          // endCycling clears pendingTaskId_, so the reload that follows draws the switch instead
          // of keeping it hidden.
          me->endCycling();
          me->tableView_->reloadData();
          if (std::exchange(me->readAfterSwitch_, false)) me->sendListOrder();
        });
      });
}

void TimerRemoteListViewController::readHubAgain() {
  // A switch still waiting keeps its order (a newer one would leave its row
  // cycling): the list is read once the switch has its answer or gives up.
  if (!receive_ && commandType_ == kSwitchOrder) {
    readAfterSwitch_ = true;
    return;
  }
  sendListOrder();
}

// The word is cleared before it is shown, so it is said once. Without a kept word this does
// nothing, which lets each end of a list read call it freely.
void TimerRemoteListViewController::sayLate() {
  if (!lateWord_) return;
  const std::string word = *lateWord_;
  lateWord_.reset();
  toast(word);
}

// Goes through all rows, not just the waiting one, since rows may have moved since the picture was
// added. Rows without a cell at the moment are skipped; cellForRow sets their switch when they are
// next drawn.
void TimerRemoteListViewController::endCycling() {
  for (int row = 0; row < static_cast<int>(timeRemotes_.size()); ++row) {
    auto cell = std::dynamic_pointer_cast<TimerTaskInfraredCell>(
        tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    if (!cell) continue;
    if (auto* parent = cell->taskSwitch()->superview()) {
      // Loops over a copy because removing a view changes the parent's children. Both the tag and
      // the type must match, so other subviews are left in place.
      for (const auto& sub : std::vector<ui::ViewPtr>(parent->subviews())) {
        if (sub->tag() >= kLoadingTagBase && std::dynamic_pointer_cast<ui::ImageView>(sub)) sub->removeFromSuperview();
      }
    }
    cell->taskSwitch()->setHidden(false);
  }
  pendingTaskId_.reset();
}

void TimerRemoteListViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) {
  const auto id = commandIdOf(message);
  if (!id) return;
  if (auto late = AddTimerRemoteViewController::takeLateTimerReply(*id)) {
    // The hub added or changed a task after the page that sent it gave up:
    // the list is read again so that it shows what the hub holds, and that
    // is said once the read ends (its end clears the page's spinners).
    lateWord_ = peer_actions::said(*late, peer_actions::Said::MadeLate);
    return readHubAgain();
  }
  // orderMessage_ holds the newest order, so the answer to one it replaced stops here.
  if (!orderMessage_ || id != commandIdOf(orderMessage_)) return;
  if (receive_) return;  // answered already
  // Set before the branches, because cellForRow reads it during the reload and a deferred list
  // order starts a new wait of its own.
  receive_ = true;
  if (commandType_ == kSwitchOrder) {
    endCycling();
    tableView_->reloadData();
    // The exchange clears the flag before the order is sent, so a single list read follows however
    // many were put off during the wait.
    if (std::exchange(readAfterSwitch_, false)) sendListOrder();
  } else if (commandType_ == kListOrder) {
    ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
    LoadFailureView::hide(*view());
    takeList(message);
    sayLate();
  }
}

// Builds the whole list before replacing the shown one. An empty array is a valid list and leaves
// the page with its add button; elements that are not objects are skipped.
void TimerRemoteListViewController::takeList(const std::shared_ptr<MVMessage>& message) {
  auto content = CommandContent::fromText(message->_text);
  // Not a list: the shown and stored tasks stay as they were.
  if (!content || !content->_taskObj || !content->_taskObj->is_array()) return;
  const std::string replyId = commandIdOf(message).value_or("");
  const auto account = MVDataManager::getCurUserImToken();
  std::vector<std::shared_ptr<MVManagerTimerRemote>> tasks;
  for (const auto& element : *content->_taskObj) {
    if (!element.is_object()) continue;
    MVIrTask listed;
    listed.initWithDictionary(element);
    auto task = std::make_shared<MVManagerTimerRemote>();
    // Each task of one reply has a key of its own.
    task->_commandId = replyId + ":" + listed._taskId.value_or("");
    // The key set above joins reply and task: reply "c1" with task "5" gives "c1:5", and a task
    // without an id gives "c1:".
    task->_taskId = listed._taskId;
    task->_imToken = account;
    task->_timerTaskType = listed._timerTaskType;
    // A negative time becomes 0; cast directly to the unsigned type, -1 would turn into the
    // largest 64-bit value.
    task->_at = static_cast<uint64_t>(std::max<int64_t>(listed._at, 0));
    task->_enable = listed._enable != 0;
    task->_weekAt = listed._weekAt;
    // Only the first entry of the task's list is used. Without one, _infrared and _desc keep their
    // defaults, and cellForRow shows an empty text for a missing _desc.
    if (listed._list && !listed._list->empty() && listed._list->front()) {
      task->_infrared = listed._list->front()->_infrared;
      task->_desc = listed._list->front()->_desc;
    }
    tasks.push_back(task);
  }
  // Replaced before storing, so the page shows the hub's list even when the store reports failure.
  timeRemotes_ = tasks;
  if (!MVIMDataManager::sharedManager()->setTimerRemoteList(tasks)) {
    // Silence is right: a reload from the hub, which keeps the timers and gives
    // them again when asked; the window's notice says the data folder.
  }
  refreshViews();
}

// A null task opens the page for a new timer. Otherwise the page gets the same object the table
// holds, not a copy.
void TimerRemoteListViewController::openAddPage(const std::shared_ptr<MVManagerTimerRemote>& task) {
  auto page = ui::make<AddTimerRemoteViewController>();
  page->setEditTimerRemote(task);
  if (auto* navigation = navigationController()) navigation->push(page, true);
}

void TimerRemoteListViewController::toast(const std::string& text) {
  ui::showToast(text, view().get(), kToastSeconds);
}
