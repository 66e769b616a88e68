// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/HealthCenterViewController.h"

#include <algorithm>

#include "app/SharedHelpers.h"
#include "family/MVMessage.h"
#include "family/MVYuntxIMHelper.h"
#include "hub/CommandContent.h"
#include "hub/MVManager.h"
#include "hub/MVManometerClient.h"
#include "hub/screens/UserHealthsViewController.h"
#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kToastSeconds = 2;
constexpr double kHeadSize = 50;

// Gives the id by which a reply is matched to the order it answers. A null message, or one without
// user data, has no id.
std::optional<std::string> commandIdOf(const std::shared_ptr<MVMessage>& message) {
  if (!message || !message->_messageUserData) return std::nullopt;
  return message->_messageUserData->_commandId;
}

// The meter id of an answer: a non-empty text, or a number as its decimal
// text; anything else is no answer.
std::optional<std::string> meterIdOf(const std::shared_ptr<CommandContent>& content) {
  if (!content || !content->_taskObj) return std::nullopt;
  const Json& value = *content->_taskObj;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (!text.empty()) return text;
    return std::nullopt;
  }
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  // A fraction such as 12.5, a boolean, a null, an array or an object ends up here and counts as
  // no meter id.
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- the row

HealthCenterCell::HealthCenterCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  userImageView_ = ui::make<ui::ImageView>(ui::Rect{});
  // Half the side, 25 of 50, makes the head picture round once the picture is clipped to these
  // bounds.
  userImageView_->setCornerRadius(kHeadSize / 2);
  userImageView_->setClipsToBounds(true);
  contentView()->addSubview(userImageView_);
  nameLabel_ = ui::make<ui::Label>(ui::Rect{});
  nameLabel_->setFont(ui::Font::system(17));
  contentView()->addSubview(nameLabel_);
  lastTimeLabel_ = ui::make<ui::Label>(ui::Rect{});
  lastTimeLabel_->setFont(ui::Font::system(13));
  lastTimeLabel_->setTextColor(ui::Color::grayColor());
  contentView()->addSubview(lastTimeLabel_);
  setAccessoryType(Accessory::DisclosureIndicator);
}

void HealthCenterCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = contentView()->bounds();
  // In a content height of 74 the picture starts at y 12 and the texts at x 77 (15 + 50 + 12). The
  // name takes y 13 to 37 and the day 39 to 59, a pair set around the middle line at 37.
  userImageView_->setFrame({15, (b.height() - kHeadSize) / 2, kHeadSize, kHeadSize});
  const double x = userImageView_->frame().maxX() + 12;
  // On a very narrow row the remainder would be negative, so it stops at zero.
  const double width = std::max(0.0, b.width() - x - 10);
  nameLabel_->setFrame({x, b.height() / 2 - 24, width, 24});
  lastTimeLabel_->setFrame({x, b.height() / 2 + 2, width, 20});
}

// ---------------------------------------------------------------- the page

class HealthCenterViewController::Listener : public ui::TableViewDataSource,
                                             public ui::TableViewDelegate,
                                             public MVYuntxIMHelperDelegate {
 public:
  // One object serves as the table's data source, the table's delegate and the message delegate,
  // and passes the work on to the page. It holds the page by plain reference, valid only while the
  // page lives.
  explicit Listener(HealthCenterViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.userList_.size()); }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell =
        std::dynamic_pointer_cast<HealthCenterCell>(table.dequeueReusableCell(HealthCenterCell::kReuseIdentifier));
    // The cast succeeds because viewDidLoad registers HealthCenterCell under this same identifier.
    // A change to one must go with the other.
    if (!cell) return nullptr;
    const auto& user = *owner_.userList_.at(static_cast<size_t>(ip.row));
    cell->nameLabel()->setText(user._nick.value_or(""));
    // A reused row still carries the picture of the member it showed before, so a member without a
    // portrait gets an empty image instead of no call.
    cell->userImageView()->setImage(user._portrait ? ui::Image::named(*user._portrait) : ui::Image());
    // Without a last time the placeholder is filled with an empty text, which also clears the day
    // left in a reused row.
    const std::string day = user._last_time ? app::dayStringFromDate(*user._last_time) : std::string();
    cell->lastTimeLabel()->setText(platform::format(platform::localized("最后测量%@"), {day}));
    return cell;
  }

  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, true);
    owner_.openMember(static_cast<size_t>(ip.row));
  }

  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override { owner_.onIMReceiveMessage(message); }

 private:
  HealthCenterViewController& owner_;
};

// Made here, before any view callback runs, because viewDidLoad and viewWillAppear both hand it
// out.
HealthCenterViewController::HealthCenterViewController() { listener_ = std::make_shared<Listener>(*this); }

HealthCenterViewController::~HealthCenterViewController() = default;

void HealthCenterViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(ui::Rect{});
  tableView_->setIdentifier("healthCenterTable");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  setView(root);
}

// There are two ways to the list. A hub record with a non-empty device id goes straight to
// getUserList, with no order and no timer. Otherwise an order goes to the hub, and its reply comes
// back through onIMReceiveMessage, which calls getUserList itself.
void HealthCenterViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("家人健康"));
  tableView_->registerCell(HealthCenterCell::kReuseIdentifier, [] { return std::make_shared<HealthCenterCell>(); });
  tableView_->setDataSource(listener_);
  tableView_->setDelegate(listener_);
  manager_ = std::dynamic_pointer_cast<MVManager>(MVDataManager::sharedManager()->curRemote());
  if (manager_ && manager_->_device && !manager_->_device->empty()) {
    getUserList(manager_->_device);
    return;
  }
  // Both callbacks below hold the page weakly, so they neither keep a closed page alive nor touch
  // it.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto owner = manager_ ? manager_->_owner : std::nullopt;
  // The sent message is kept because its command id is what each incoming message is compared
  // with.
  orderMessage_ = MVYuntxIMHelper::sharedInstance()->sendQueryHealthCenterDeviceOrder(
      owner, [weak](int32_t code, const std::shared_ptr<MVMessage>&) {
        auto self = std::dynamic_pointer_cast<HealthCenterViewController>(weak.lock());
        if (!self) return;
        // Code 0 says only that the order went out. The meter id arrives later as a message, so
        // receive_ stays false here and the timer goes on.
        if (code == 0) {
          LoadFailureView::askAgain(*self->view());
        } else {
          ui::showToast(platform::localized("网络请求失败"), self->view().get(), kToastSeconds);
          LoadFailureView::show(*self->view(), platform::localized("网络请求失败"));
        }
      });
  // The wait runs whatever the send's outcome.
  platform::mainQueue().after(kAnswerTimeoutMs, [weak] {
    auto self = std::dynamic_pointer_cast<HealthCenterViewController>(weak.lock());
    // A usable reply has set receive_ by now, and the timer then ends silently; a list request
    // still under way reports its own outcome. The order is not dropped on a timeout, so a reply
    // after 20 s is still accepted and its list replaces the failure.
    if (!self || self->receive_) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    ui::showToast(platform::localized("网络请求超时！"), self->view().get(), kToastSeconds);
    // The page ends on what failed, not on an empty list; a failed send
    // already said so.
    if (!LoadFailureView::shownOver(*self->view()))
      LoadFailureView::show(*self->view(), platform::localized("网络请求超时！"));
  });
}

void HealthCenterViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // Set at each appearance, not once at load, so the page hears replies again after another page
  // has taken the delegate's place.
  MVYuntxIMHelper::sharedInstance()->setDelegate(listener_);
}

void HealthCenterViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  tableView_->setFrame(view()->bounds());
}

void HealthCenterViewController::onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) {
  const auto expected = commandIdOf(orderMessage_);
  // Two empty optionals compare equal, so without the first test a message with no id would pass
  // as the answer when there is no order. A match also proves that message is not null, which the
  // next line relies on.
  if (!expected || commandIdOf(message) != expected) return;
  const auto device = meterIdOf(CommandContent::fromText(message->_text));
  // An answer without a usable meter id counts as none: the wait goes on.
  if (!device) return;
  // Set only once a usable id is in hand; setting it earlier would silence the timeout for a reply
  // that brings no list.
  receive_ = true;
  if (manager_) {
    manager_->_device = device;
    auto store = MVDataManager::sharedManager();
    // The meter is used now; that it is not remembered is said.
    if (!store->updateMVManager(manager_)) MVDataManager::showToast(store->lastWriteFaultText(), view().get());
  }
  // Uses the id from the reply rather than the record, so the list is fetched even when the
  // current remote is not a hub.
  getUserList(device);
}

// Both the stored id and the hub's reply lead here. Success removes an earlier failure view and
// redraws the rows; failure leaves userList_ as it was and lays the failure view over the page.
void HealthCenterViewController::getUserList(const std::optional<std::string>& device) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  MVManometerClient::sharedClient().getUserList(
      device, [weak](int32_t code, const MVManometerClient::List<MVManometerUser>& users) {
        auto self = std::dynamic_pointer_cast<HealthCenterViewController>(weak.lock());
        if (!self) return;
        ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
        if (code == MVManometerClient::kSuccess) {
          LoadFailureView::hide(*self->view());
          // 10000 without a list keeps the rows.
          if (users) self->userList_ = *users;
          self->tableView_->reloadData();
        } else {
          ui::showToast(platform::localized("获取家人健康数据失败！"), self->view().get(), kToastSeconds);
          LoadFailureView::show(*self->view(), platform::localized("获取家人健康数据失败！"));
        }
      });
}

void HealthCenterViewController::openMember(size_t row) {
  // The list can be replaced by a shorter one between drawing and tapping: with 3 members left,
  // row 3 is already outside.
  if (row >= userList_.size()) return;
  auto page = ui::make<UserHealthsViewController>();
  // The member is handed over before the push, so the new page has it by the time its view loads.
  page->setUser(userList_[row]);
  if (auto* navigation = navigationController()) navigation->push(page, true);
}
