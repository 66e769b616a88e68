// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/AddTimerRemoteViewController.h"

#include <algorithm>
#include <any>
#include <map>
#include <string>

#include "app/PeerActions.h"
#include "app/PeerOrders.h"
#include "family/MVYuntxIMHelper.h"
#include "hub/MVManager.h"
#include "hub/TimerTaskTime.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/screens/SelectRemoteViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/HQActionSheetDatePicker.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using peer_actions::PeerAction;
using peer_actions::Said;

constexpr double kToastSeconds = 2;
constexpr double kMargin = 20;
constexpr double kRow = 44;

std::optional<std::string> commandIdOf(const std::shared_ptr<MVMessage>& message) {
  if (!message || !message->_messageUserData) return std::nullopt;
  return message->_messageUserData->_commandId;
}

std::shared_ptr<ui::Button> rowButton(const std::string& title, const char* id) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(ui::Color::darkGrayColor());
  button->setBorderColor(ui::Color::lightGrayColor());
  button->setBorderWidth(1);
  button->setCornerRadius(4);
  button->setIdentifier(id);
  return button;
}

}  // namespace

// The picker's, the tags' and the facade's delegate.
class AddTimerRemoteViewController::Listener : public SelectRemoteKeyDelegate,
                                               public SelectRemoteAirPowerDelegate,
                                               public ui::HQTagsControlDelegate,
                                               public MVYuntxIMHelperDelegate {
 public:
  // The page owns the listener through listener_, so the way back is weak; an event for a page
  // that is gone finds null in page_() and is dropped.
  explicit Listener(std::weak_ptr<ui::ViewController> owner) : owner_(std::move(owner)) {}

  void didSelectRemote(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key) override {
    if (auto page = page_()) page->didSelectRemote(remote, key);
  }
  void didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                                   int power) override {
    if (auto page = page_()) page->didSelectAirRemoteHasScreen(remote, key, power);
  }
  void tagControl(ui::HQTagsControl& control, long) override {
    if (auto page = page_()) {
      // Takes the control's whole selection, not just the tag touched. weeksChosen_ tells the save
      // that the days were changed here, so that an edit without a touch keeps the task's stored
      // days.
      page->weeks_ = control.selectIndexs();
      page->weeksChosen_ = true;
    }
  }
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override {
    if (auto page = page_()) page->onIMReceiveMessage(message);
  }

 private:
  std::shared_ptr<AddTimerRemoteViewController> page_() const {
    return std::dynamic_pointer_cast<AddTimerRemoteViewController>(owner_.lock());
  }
  std::weak_ptr<ui::ViewController> owner_;
};

AddTimerRemoteViewController::AddTimerRemoteViewController() = default;

AddTimerRemoteViewController::~AddTimerRemoteViewController() = default;

void AddTimerRemoteViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  infraredTimeBtn_ = rowButton(platform::localized("选择时间"), "infraredTimeBtn");
  root->addSubview(infraredTimeBtn_);
  repeatSegment_ = ui::make<ui::SegmentedControl>(std::vector<std::string>{
      platform::localized("一次"), platform::localized("每天"), platform::localized("每周")});
  repeatSegment_->setSelectionStyle(ui::SegmentedControl::kStyleBox);
  repeatSegment_->setSelectedSegmentIndex(0);
  repeatSegment_->setIdentifier("repeatSegment");
  root->addSubview(repeatSegment_);
  selectInfraredBtn_ = rowButton(platform::localized("选择按键信号"), "selectInfraredBtn");
  root->addSubview(selectInfraredBtn_);
  saveBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  saveBtn_->setTitle(platform::localized("保存"));
  saveBtn_->setTitleColor(ui::Color::whiteColor());
  saveBtn_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  saveBtn_->setCornerRadius(4);
  saveBtn_->setIdentifier("saveBtn");
  root->addSubview(saveBtn_);
  setView(root);
}

void AddTimerRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("定时红外遥控任务"));
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<AddTimerRemoteViewController>(weak.lock()); };
  listener_ = std::make_shared<Listener>(weak);
  auto remove = ui::BarButtonItem::withTitle(platform::localized("删除"), [self](ui::BarButtonItem&) {
    if (auto page = self()) page->removeTimerRemote();
  });
  // A new task has nothing to delete: "删除" is drawn disabled until the task exists.
  remove->setEnabled(editTimerRemote_ != nullptr);
  navigationItem().setRightBarButtonItem(remove);
  // Null when the current remote is not a hub; the orders then go out with no owner and hub group
  // id 0.
  manager_ = std::dynamic_pointer_cast<MVManager>(MVDataManager::sharedManager()->curRemote());
  MVYuntxIMHelper::sharedInstance()->setDelegate(listener_);
  infraredTimeBtn_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto page = self()) page->infraredTimeAction();
  });
  selectInfraredBtn_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto page = self()) page->selectInfraredAction();
  });
  saveBtn_->addTarget(ui::control_event::TouchUpInside, [self](ui::Control&) {
    if (auto page = self()) page->saveTimeAction();
  });
  repeatSegment_->setIndexChangeBlock([self](int index) {
    if (auto page = self()) page->repeatChanged(index);
  });
  if (auto task = editTimerRemote_) {
    const Date now = platform::currentClock()->now();
    // Capped before the narrowing cast: a stored type of 5 selects segment 2, so the index stays
    // within the three segments.
    repeatSegment_->setSelectedSegmentIndex(static_cast<int>(std::min<uint64_t>(task->_timerTaskType, 2)));
    infraredTime_ = timer_task_time::chosenTimeOf(*task, now);
    infraredTimeBtn_->setTitle(timer_task_time::shownTime(*infraredTime_));
    selectInfraredBtn_->setTitle(task->_desc.value_or(""));
    // Filled before showTags, because the tags control takes the chosen days from weeks_ when it
    // is built. This does not set weeksChosen_, so loading the days does not count as a change.
    for (const auto& day : task->weekDays()) weeks_.push_back(static_cast<long>(day.get<int64_t>()));
    if (task->_timerTaskType == 2) showTags(true);
  }
}

void AddTimerRemoteViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const double w = view()->bounds().width();
  const double width = std::max(0.0, w - 2 * kMargin);
  infraredTimeBtn_->setFrame(ui::Rect(kMargin, 20, width, kRow));
  repeatSegment_->setFrame(ui::Rect(kMargin, infraredTimeBtn_->frame().maxY() + 15, width, 36));
  // The day tags sit under the repeat control; the key row under them.
  const double tagsBottom = repeatSegment_->frame().maxY() + 15 + 50;
  if (tagsControl_) tagsControl_->setFrame(ui::Rect(20, repeatSegment_->frame().maxY() + 15, std::max(0.0, w - 50), 50));
  // The place of the tags is kept free even when they are hidden, so the key row does not jump.
  // The time row covers y 20 to 64, the repeat control 79 to 115, the tags 130 to 180; the key row
  // starts at 195 and the save button at 269.
  selectInfraredBtn_->setFrame(ui::Rect(kMargin, tagsBottom + 15, width, kRow));
  saveBtn_->setFrame(ui::Rect(kMargin, selectInfraredBtn_->frame().maxY() + 30, width, kRow));
}

void AddTimerRemoteViewController::infraredTimeAction() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetDatePicker::showPickerWithTitle(
      std::nullopt, ui::DatePicker::Mode::Time, platform::currentClock()->now(), std::nullopt, std::nullopt,
      platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetDatePicker&, Date selected) {
        if (auto page = std::dynamic_pointer_cast<AddTimerRemoteViewController>(weak.lock())) {
          page->setInfraredTime(selected);
        }
      },
      nullptr);
}

void AddTimerRemoteViewController::setInfraredTime(Date date) {
  // Keeps the full date; the conversion to the task's `at` waits for the save, when the repeat
  // type is settled and the clock decides whether a once-task moves a day on.
  infraredTime_ = date;
  infraredTimeBtn_->setTitle(timer_task_time::shownTime(date));
}

void AddTimerRemoteViewController::repeatChanged(int index) { showTags(index == 2); }

void AddTimerRemoteViewController::showTags(bool shown) {
  // Built at the first showing and then only hidden, so the chosen days survive a switch to
  // another repeat type and back. It gets its frame here because viewDidLayoutSubviews places it
  // only when a later layout pass runs.
  if (shown && !tagsControl_) {
    const double w = view()->bounds().width();
    tagsControl_ = ui::make<ui::HQTagsControl>(
        ui::Rect(20, repeatSegment_->frame().maxY() + 15, std::max(0.0, w - 50), 50),
        std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}, weeks_);
    tagsControl_->setDelgate(listener_);
    tagsControl_->setIdentifier("tagsControl");
    view()->addSubview(tagsControl_);
  }
  if (tagsControl_) tagsControl_->setHidden(!shown);
}

void AddTimerRemoteViewController::selectInfraredAction() {
  if (MVDataManager::sharedManager()->getDownloadRemotes().empty()) return toast(platform::localized("没有可用遥控器"));
  auto picker = ui::make<SelectRemoteViewController>();
  picker->setDelegate(listener_);
  if (auto* navigation = navigationController()) navigation->push(picker, true);
}

void AddTimerRemoteViewController::didSelectRemote(const std::shared_ptr<MVRemote>& remote,
                                                   const std::shared_ptr<MVIrKey>& key) {
  const auto chosen = socket_screens::signalOfKey(remote, key);
  infraredDesc_ = chosen.text;
  infrared_ = chosen.infrared;
  selectInfraredBtn_->setTitle(chosen.text);
  // Goes back to this page itself, however many screens the picker has opened above it.
  if (auto* navigation = navigationController()) navigation->popTo(this, true);
}

void AddTimerRemoteViewController::didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote,
                                                               const std::shared_ptr<MVIrKey>& key, int power) {
  const auto chosen = socket_screens::signalOfAirPower(remote, key, power);
  infraredDesc_ = chosen.text;
  infrared_ = chosen.infrared;
  selectInfraredBtn_->setTitle(chosen.text);
  if (auto* navigation = navigationController()) navigation->popTo(this, true);
}

void AddTimerRemoteViewController::saveTimeAction() {
  // A new order starts unanswered; left true from an earlier answer, receive_ would make its reply
  // and its time-out be ignored.
  receive_ = false;
  if (!infraredTime_) return toast(platform::localized("请选择时间"));
  // An edit may go without a new key, since the task then keeps its stored signal and description.
  if (!editTimerRemote_ && !infrared_) return toast(platform::localized("请选择按键信号"));
  const Date now = platform::currentClock()->now();
  // The max guards against a negative index: -1 cast to uint64_t would become a huge type instead
  // of 0, the once-task.
  const auto type = static_cast<uint64_t>(std::max(0, repeatSegment_->selectedSegmentIndex()));
  // An edit works on the task object the page was given, not on a copy, so whoever shares it sees
  // the new values before the hub has answered.
  auto task = editTimerRemote_ ? editTimerRemote_ : std::make_shared<MVManagerTimerRemote>();
  task->_timerTaskType = type;
  // For type 0 this is a moment in whole minutes; for 1 and 2 it is a time of day in UTC, so 08:30
  // UTC gives 30600.
  task->_at = timer_task_time::atFor(type, *infraredTime_, now);
  // A new task gets the days even if none was chosen, as an empty array; an edit replaces the
  // stored days only after a touch on the tags.
  if (!editTimerRemote_ || weeksChosen_) {
    Json days = Json::array();
    for (long day : weeks_) days.push_back(day);
    task->_weekAt = days;
  }
  if (infrared_) {
    task->_infrared = infrared_->_infraredValue;
    task->_desc = infraredDesc_;
  }
  // Saving an edit switches a disabled task on again; a new task keeps the default of its class.
  if (editTimerRemote_) task->_enable = true;
  const bool adding = !editTimerRemote_;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto owner = manager_ ? manager_->_owner : std::nullopt;
  // Captured by value below, so that a late reply is booked under the hub that got this order.
  const int64_t hubGroupId = manager_ ? manager_->_groupId : 0;
  auto callback = [weak, adding, hubGroupId](int32_t code, const std::shared_ptr<MVMessage>& sent) {
    auto self = std::dynamic_pointer_cast<AddTimerRemoteViewController>(weak.lock());
    if (!self) return;
    if (code != 0) return self->toast(platform::localized("网络请求失败！"));
    // When a newer save or delete has replaced orderMessage_, this one must not show a progress
    // view or start a time-out. orderMessage_ gets its value only when the send call below
    // returns, so the test relies on the callback coming after that.
    if (sent != self->orderMessage_) return;
    ui::ProgressHUD::showHUDAddedTo(self->view().get(), true);
    // Kept by value for the time-out: by then orderMessage_ may belong to a newer order, and
    // comparing the ids shows it.
    const auto id = commandIdOf(sent);
    platform::mainQueue().after(kReplyTimeoutMs, [weak, id, adding, hubGroupId] {
      auto me = std::dynamic_pointer_cast<AddTimerRemoteViewController>(weak.lock());
      // Only this order's own time-out reports, while it is unanswered.
      if (!me || me->receive_ || commandIdOf(me->orderMessage_) != id) return;
      ui::ProgressHUD::hideAllHUDsForView(me->view().get(), true);
      const PeerAction action = adding ? PeerAction::HubTimerAdd : PeerAction::HubTimerEdit;
      // Sent, not answered: the hub may still do it. Its reply, when it
      // comes, is said as late by whichever timer page is open then, or on
      // the screen in front.
      me->toast(peer_actions::said(action, Said::Unanswered));
      // Without a command id no later reply could be matched, so nothing is booked.
      if (id) awaitLateTimerReply(hubGroupId, *id, action);
    });
  };
  auto helper = MVYuntxIMHelper::sharedInstance();
  orderMessage_ = adding ? helper->sendAddTimerOrder(task, owner, callback)
                         : helper->sendUpdateTimerOrder(task, owner, callback);
}

void AddTimerRemoteViewController::removeTimerRemote() {
  // A new task has nothing to delete.
  if (!editTimerRemote_) return;
  receive_ = false;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto owner = manager_ ? manager_->_owner : std::nullopt;
  // The delete takes over orderMessage_, so a save still waiting no longer matches in its reply or
  // its time-out.
  orderMessage_ = MVYuntxIMHelper::sharedInstance()->sendDelTimerOrder(
      editTimerRemote_, owner, [weak](int32_t code, const std::shared_ptr<MVMessage>& sent) {
        auto self = std::dynamic_pointer_cast<AddTimerRemoteViewController>(weak.lock());
        if (!self) return;
        if (code != 0) return self->toast(platform::localized("网络请求失败！"));
        if (sent == self->orderMessage_) ui::ProgressHUD::showHUDAddedTo(self->view().get(), true);
      });
}

void AddTimerRemoteViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) {
  const auto id = commandIdOf(message);
  if (!id) return;
  // The late orders are asked first. An order that timed out can still be this page's
  // orderMessage_, and the test further down would then announce its reply as an ordinary success.
  // Taking the entry also removes it, so the watcher that sees the message next says nothing more.
  if (auto late = takeLateTimerReply(*id)) {
    // A reply after its order's time-out: the hub did it after all. This
    // page's own order ends here; another page's is only said.
    if (orderMessage_ && id == commandIdOf(orderMessage_)) receive_ = true;
    return toast(peer_actions::said(*late, Said::MadeLate));
  }
  // Messages for other orders end here, unsaid. An orderMessage_ without a command id cannot
  // match, since `id` holds a value at this point.
  if (!orderMessage_ || id != commandIdOf(orderMessage_)) return;
  if (receive_) return;  // answered already
  // This is also what silences the time-out still pending in the main queue.
  receive_ = true;
  ui::ProgressHUD::hideAllHUDsForView(view().get(), true);
  toast(peer_actions::said(editTimerRemote_ ? PeerAction::HubTimerEdit : PeerAction::HubTimerAdd, Said::Succeeded));
}

namespace {

// The timer orders whose wait for the hub's reply ran out, by command id,
// with their keys and numbers in the ledger: each is awaited while the
// ledger holds it.
struct QuietTimerOrder {
  peer_orders::Key key;
  uint64_t order = 0;
};

// A static inside a function is made at first use and lives until the process ends, so the waiting
// orders outlive the page that sent them.
std::map<std::string, QuietTimerOrder>& quietTimerOrders() {
  static std::map<std::string, QuietTimerOrder> quiet;
  return quiet;
}

// hold and endSubject must get the same text for a hub, or its removal would not end its orders;
// both take it from here.
std::string hubSubject(int64_t groupId) { return std::to_string(groupId); }

// A hub taken out of the stored hubs: its orders end, and nothing more is
// said about them. Set again at each order: the notification centre may have
// been made anew.
void listenForHubsGone() {
  // Only the address of this static serves as the observer's identity; the value is not used.
  // Removing the observer first keeps repeated calls from piling up registrations.
  static const int owner = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(&owner, MVDataManager::kMVManagerRemovedNotification);
  // The pointer form of any_cast gives null for another type instead of throwing, so a
  // notification without an int64_t group id is passed over.
  center.addObserver(&owner, MVDataManager::kMVManagerRemovedNotification, [](const platform::Notification& n) {
    if (const auto* groupId = std::any_cast<int64_t>(&n.object))
      peer_orders::Ledger::shared().endSubject(peer_actions::Peer::Hub, hubSubject(*groupId));
  });
}

}  // namespace

void AddTimerRemoteViewController::awaitLateTimerReply(int64_t hubGroupId, const std::string& commandId,
                                                       PeerAction action) {
  // Held whatever page is open, until the hub's reply to it comes (live or
  // as an offline message) or the hub is deleted; each order under its own
  // command id, beside the hub's other orders. It listens on the messaging
  // service's watcher and holds nothing.
  listenForHubsGone();
  peer_orders::Key key{action, hubSubject(hubGroupId), commandId};
  peer_orders::Order order;
  // When the ledger ends the order, as on the hub's removal, its entry here goes too. The id is
  // captured by value because the reference would dangle by then.
  order.end = [commandId] { quietTimerOrders().erase(commandId); };
  // The order is held first: the map entry needs the number this returns, and the key is moved
  // away in the next line.
  const uint64_t held = peer_orders::Ledger::shared().hold(key, std::move(order));
  quietTimerOrders()[commandId] = QuietTimerOrder{std::move(key), held};
  // Seen after the page that is the messaging delegate, if any, took it.
  MVYuntxIMHelper::sharedInstance()->setReceivedWatcher([](const std::shared_ptr<MVMessage>& message) {
    // The watcher captures nothing, so setting it again at each order loses nothing; which orders
    // still wait is read from the map.
    const auto id = commandIdOf(message);
    if (!id) return;
    if (auto late = takeLateTimerReply(*id))
      ui::showToastInFront(peer_actions::said(*late, Said::MadeLate), kToastSeconds);
  });
}

std::optional<peer_actions::PeerAction> AddTimerRemoteViewController::takeLateTimerReply(const std::string& commandId) {
  auto& quiet = quietTimerOrders();
  const auto it = quiet.find(commandId);
  if (it == quiet.end()) return std::nullopt;
  // A copy, because erase invalidates the iterator and the key is still needed for the ledger.
  const QuietTimerOrder order = it->second;
  quiet.erase(it);
  auto& ledger = peer_orders::Ledger::shared();
  // The ledger has the last word: an entry it no longer holds under that number is dropped, and
  // the caller is told there was no late order.
  if (!ledger.holds(order.key, order.order)) return std::nullopt;
  ledger.settle(order.key, order.order);
  return order.key.action;
}

void AddTimerRemoteViewController::toast(const std::string& text) { ui::showToast(text, view().get(), kToastSeconds); }
