// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/AuthorizeViewController.h"

#include <algorithm>

#include "model/MVModel.h"
#include "net/MVNetUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/SocketAirChoice.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/QRCodeGenerator.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

constexpr double kToastSeconds = 2;

// Callbacks here hold the page weakly and take it back through this function. It gives null once
// the page is gone, and also when the controller is of another class, so a caller must check the
// result before touching a member.
std::shared_ptr<AuthorizeViewController> lockPage(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<AuthorizeViewController>(weak.lock());
}

// The "AuthorizeTableViewCell" layout: one label for the user name.
class AuthorizeTableViewCell : public ui::TableViewCell {
 public:
  AuthorizeTableViewCell() : ui::TableViewCell(Style::Default, AuthorizeViewController::kCellIdentifier) {
    name_ = ui::make<ui::Label>(ui::Rect{});
    name_->setFont(ui::Font::system(15));
    name_->setTag(AuthorizeViewController::kNameLabelTag);
    contentView()->addSubview(name_);
  }
  void setName(const std::string& name) { name_->setText(name); }
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    name_->setFrame(ui::Rect(15, 0, std::max(0.0, b.width() - 30), b.height()));
  }

 private:
  std::shared_ptr<ui::Label> name_;
};

}  // namespace

// Serves the account table and the alert on behalf of the page. It keeps no data of its own: rows
// are read from accountList_ at the moment the table asks, so the list has to be changed before
// the table is told of a change.
class AuthorizeViewController::Source : public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::AlertViewDelegate {
 public:
  explicit Source(AuthorizeViewController& owner) : owner_(owner) {}

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(owner_.accountList_.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<AuthorizeTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = ui::make<AuthorizeTableViewCell>();
    // A negative row is raised to 0 before the cast, since -1 as a size_t would become a huge
    // number. The bounds check that follows covers the other end, and an account without a user
    // name shows an empty label.
    const auto row = static_cast<size_t>(std::max(0, ip.row));
    if (row < owner_.accountList_.size()) cell->setName(owner_.accountList_[row]->_user_name.value_or(std::string()));
    return cell;
  }
  std::string titleForHeader(ui::TableView&, int) override { return platform::localized("分享的账号:"); }
  bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
  // The row is not taken out here. deleteAccount removes it once both the socket and the cloud
  // have agreed, so a refused removal leaves the table as it was.
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override {
    if (style != ui::TableViewCellEditingStyle::Delete || ip.row < 0) return;
    owner_.deleteAccount(static_cast<size_t>(ip.row));
  }

  void alertView(ui::AlertView&, int buttonIndex) override {
    // Index 1 is the confirming button that ripAccount adds after the cancel button. Another index
    // closes the alert with nothing sent.
    if (buttonIndex == 1) owner_.giveUpMainAccount();
  }

 private:
  // A plain reference, as the page owns this object through source_. A shared pointer back to the
  // page would keep both alive for good.
  AuthorizeViewController& owner_;
};

// Made here, before the view exists, because the table and the alert are both handed source_ later
// on.
AuthorizeViewController::AuthorizeViewController() { source_ = std::make_shared<Source>(*this); }

AuthorizeViewController::~AuthorizeViewController() = default;

std::string AuthorizeViewController::shareText(const MVWiFiSocketOutletAuthCode& code,
                                               const std::optional<std::string>& deviceToken) {
  // The caller's code is const and stays untouched; the token is replaced in a copy. The whole
  // copy is then encoded, so the other fields reach the QR text as the service sent them.
  MVWiFiSocketOutletAuthCode own = code;
  own._device_token = deviceToken;
  return MVNetUtil::base64EncodeString(MVModel::jsonEncode(own).value_or(std::string()));
}

// Looked up afresh at each call instead of being stored, so a request carries the token of the
// user current at that moment. Without a store or a signed-in user the result is empty, and
// callers pass that on as it is.
std::optional<std::string> AuthorizeViewController::userToken() const {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  return user ? user->_token : std::nullopt;
}

void AuthorizeViewController::toast(const std::string& text) {
  if (isViewLoaded()) ui::showToast(text, view().get(), kToastSeconds);
}

void AuthorizeViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void AuthorizeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The bar button belongs to the page's own navigation item, so a strong capture in its handler
  // would form a cycle and the page would never be freed.
  auto weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withTitle(platform::localized("解除主账号"), [weak](ui::BarButtonItem&) {
        if (auto self = lockPage(weak)) self->ripAccount();
      }));
  navigationItem().setTitle(platform::localized("权限管理"));
  setUp();
}

void AuthorizeViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Lays out the caption and the code button, then asks the cloud who shares the socket. The frames
// are computed once from the view's width at this point. The account table is not made here, as it
// appears only when the answer holds accounts.
void AuthorizeViewController::setUp() {
  const double width = view()->bounds().width();
  caption_ = ui::make<ui::Label>(ui::Rect(0, 64, width, 44));
  caption_->setBackgroundColor(ui::Color::fromRGB255(239, 239, 244));
  caption_->setTextAlignment(ui::TextAlignment::Center);
  caption_->setFont(ui::Font::system(14));
  caption_->setNumberOfLines(2);  // a longer translation breaks into a second line
  caption_->setText(platform::localized("二维码在30分钟内有效，最多可用10次"));
  view()->addSubview(caption_);

  const double side = width * 0.6;
  // The square takes 60 percent of the width and is centred, 50 below the caption, which ends at
  // 64 + 44 = 108. On a view 375 wide the side is 225, x is 75 and y is 158.
  codeBtn_ = ui::make<ui::Button>(ui::Rect((width - side) / 2, 64 + 44 + 50, side, side), ui::Button::Type::Custom);
  codeBtn_->setBorderWidth(1);
  codeBtn_->setBorderColor(ui::Color::lightGrayColor());
  codeBtn_->setTitle(platform::localized("点击生成二维码"));
  codeBtn_->setTitleColor(ui::Color::darkGrayColor());
  // A longer translation takes more lines of the square.
  codeBtn_->titleLabel()->setNumberOfLines(0);
  codeBtn_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  codeBtn_->setIdentifier("codeButton");
  auto weak = weakSelf();
  codeBtn_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockPage(weak)) self->bringCodeInto();
  });
  view()->addSubview(codeBtn_);

  const auto token = socket_ ? socket_->_token : std::nullopt;
  MVWiFiSocketOutletNetClient::sharedClient().loadDeviceUsers(
      token, userToken(), [weak](int32_t code, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletUserToken>>>& users) {
        auto self = lockPage(weak);
        if (!self) return;
        // Set before the code is looked at, so a failed answer counts as answered too. It stays
        // false only while no answer has reached the page.
        self->usersAnswered_ = true;
        if (code != 10000) return socket_screens::sayCloudFailed(*self);
        if (!users || users->empty()) return;
        self->accountList_.clear();
        // Null entries are dropped here, which lets the cell, the removal and the later search
        // dereference the entries of accountList_ without a check.
        for (const auto& user : *users) {
          if (user) self->accountList_.push_back(user);
        }
        if (!self->accountList_.empty()) self->initSharedAccountTableView();
      });
}

void AuthorizeViewController::initSharedAccountTableView() {
  // The table is built once and afterwards only reloaded, so a second call does not lay another
  // table over the first.
  if (tableView_) {
    tableView_->reloadData();
    return;
  }
  const auto b = view()->bounds();
  // The table starts 30 below the code button and takes the rest of the height. With the 375-wide
  // example the button ends at 158 + 225 = 383, so the table begins at 413. On a view shorter than
  // that the height is held at 0 instead of going negative.
  const double top = codeBtn_->frame().maxY() + 30;
  tableView_ = ui::make<ui::TableView>(ui::Rect(0, top, b.width(), std::max(0.0, b.height() - top)));
  tableView_->setIdentifier("sharedAccounts");
  tableView_->registerCell(kCellIdentifier, [] { return ui::make<AuthorizeTableViewCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  view()->addSubview(tableView_);
  tableView_->reloadData();
}

// The button is blanked and disabled before the request leaves, so a second tap cannot ask for
// another code while the first is under way. No path here enables it again: once pressed, the page
// shows one code or an empty box for as long as it is open.
void AuthorizeViewController::bringCodeInto() {
  codeBtn_->setTitle("");
  codeBtn_->setEnabled(false);
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().generateAuthCode(
      socket_ ? socket_->_token : std::nullopt, userToken(), 1,
      [weak](int32_t code, std::shared_ptr<MVWiFiSocketOutletAuthCode> authCode) {
        auto self = lockPage(weak);
        if (!self) return;
        // The box stays blank and disabled, and is drawn so; the line says why.
        if (code != 10000 || !authCode) {
          // The socket cloud reports success as 10000, whereas the socket itself answers 0. The
          // two codes must not be mixed up in the removals below, which talk to both.
          self->codeBtn_->setBackgroundColor(disabledBoxColor());
          return socket_screens::sayCloudFailed(*self);
        }
        const auto text = shareText(*authCode, self->socket_ ? self->socket_->_token : std::nullopt);
        // The symbol is made at the button's own width, so it fills the square.
        const auto image = QRCodeGenerator::qrImageForString(text, self->codeBtn_->frame().width());
        if (image.isNull()) return;  // stays blank and disabled
        self->codeBtn_->setImage(image);
        // The code shows on the disabled button at full strength: another
        // phone's camera reads it, nobody presses it.
        self->codeBtn_->setImage(image, ui::control_state::Disabled);
        self->codeBtn_->setBorderWidth(0);
      });
}

// Runs in two steps, each started by the success of the one before: the socket drops the account,
// then the cloud does. The row goes last. The spinner is put up only once there is a service to
// talk to, and each answer that ends the work takes it down while the page is open.
void AuthorizeViewController::deleteAccount(size_t row) {
  if (row >= accountList_.size() || !socket_) return;
  // The account's token is copied out now, because the row number may point at another account by
  // the time the answers arrive.
  const auto removed = accountList_[row]->_user_token;
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket_);
  if (!service) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  service->deleteAccount(removed, [weak, removed](int32_t code) {
    auto self = lockPage(weak);
    if (!self) return;
    if (code != 0) {
      ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
      self->toast(platform::localized("删除失败"));
      return;
    }
    MVWiFiSocketOutletNetClient::sharedClient().deleteUserAccess(
        self->socket_->_token, self->userToken(), removed, [weak, removed](int32_t cloud) {
          auto page = lockPage(weak);
          if (!page) return;
          ui::ProgressHUD::hideAllHUDsForView(page->view().get(), true);
          // The socket has already dropped the account at this point and that is not undone. The
          // row stays in the list, so the user can swipe it again, which starts over with the
          // socket.
          if (cloud != 10000) {
            page->toast(platform::localized("删除失败"));
            return;
          }
          page->toast(platform::localized("删除成功"));
          // The row is found again by its account: others may have gone meanwhile.
          auto& list = page->accountList_;
          // Say B is removed from row 1 of A, B, C, and A's removal finishes first: B now sits at
          // row 0, and that is the row to delete. If the account is no longer in the list, there
          // is nothing left to take out.
          auto it = std::find_if(list.begin(), list.end(), [&](const auto& user) { return user->_user_token == removed; });
          if (it == list.end()) return;
          const int at = static_cast<int>(it - list.begin());
          // The list shrinks before the table is told, since the table takes its row count from
          // accountList_ and the count must already match the deletion.
          list.erase(it);
          if (page->tableView_) page->tableView_->deleteRows({ui::IndexPath::forRow(at, 0)}, ui::TableViewRowAnimation::Fade);
        });
  });
}

void AuthorizeViewController::ripAccount() {
  // Nothing is sent from here. source_ is the alert's delegate, and its answer to the confirming
  // button leads on to giveUpMainAccount.
  auto alert = ui::make<ui::AlertView>(
      platform::localized("确定解除主账号权限吗？"), platform::localized("解除后将无法控制设备"), source_,
      platform::localized("取消"), std::vector<std::string>{platform::localized("确定")});
  alert->show();
}

// Follows the same path as deleteAccount, socket first and cloud second, but for the user's own
// account. After both agree, the socket is also removed from the phone's store and the page
// closes.
void AuthorizeViewController::giveUpMainAccount() {
  if (!socket_) return;
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket_);
  if (!service) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  service->deleteMainAccount(userToken(), [weak](int32_t code) {
    auto self = lockPage(weak);
    if (!self) return;
    if (code != 0) {
      ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
      self->toast(platform::localized("解除主账号失败"));
      return;
    }
    const auto token = self->userToken();
    // The same token is passed twice: the user who asks is also the one whose access is taken
    // away.
    MVWiFiSocketOutletNetClient::sharedClient().deleteUserAccess(self->socket_->_token, token, token, [weak](int32_t cloud) {
      auto page = lockPage(weak);
      if (!page) return;
      ui::ProgressHUD::hideAllHUDsForView(page->view().get(), true);
      if (cloud != 10000) {
        page->toast(platform::localized("解除主账号失败"));
        return;
      }
      auto store = MVDataManager::sharedManager();
      // The cloud let it go; a phone that cannot forget it says why instead.
      if (store && !store->removeWifiSocket(page->socket_))
        page->toast(store->lastWriteFaultText());
      else
        page->toast(platform::localized("解除主账号成功"));
      // The cast to MVBaseRemote matters, because std::any gives its content back only under the
      // exact type it was stored with. A receiver asking for a shared pointer to MVBaseRemote
      // would not find one to MVWiFiSocketOutlet. The outlet sent is a new, blank one, not the
      // socket just removed.
      platform::NotificationCenter::defaultCenter().post(
          "updateRemoteList", {},
          {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(std::make_shared<MVWiFiSocketOutlet>()))}});
      if (auto* navigation = page->navigationController()) navigation->pop(true);
    });
  });
}
