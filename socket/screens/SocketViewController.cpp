// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketViewController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/screens/ADViewController.h"
#include "emitters/MVIrSender.h"
#include "finding/FoundRemoteAdder.h"
#include "finding/screens/ModelNameAlert.h"
#include "model/MVRemoteUtil.h"
#include "net/MVWebService.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/AuthorizeViewController.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/TimerTaskViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Font.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"
#include "ui/widgets/SharedViewHelpers.h"

using namespace socketpanel;

namespace {

constexpr double kToastSeconds = 2;
constexpr int kGuideFrames = 80;
constexpr double kGuideSeconds = 8;
constexpr int64_t kConnectDelayMs = 5;

std::shared_ptr<SocketViewController> lockPanel(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<SocketViewController>(weak.lock());
}

bool remoteListHas(const std::string& remoteId) {
  auto store = MVDataManager::sharedManager();
  if (!store) return false;
  for (const auto& item : store->remoteList()) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(item);
    if (remote && remote->_id && *remote->_id == remoteId) return true;
  }
  return false;
}

// The downloaded air-conditioner remotes.
std::vector<std::shared_ptr<MVRemote>> airRemotes() {
  std::vector<std::shared_ptr<MVRemote>> found;
  auto store = MVDataManager::sharedManager();
  if (!store) return found;
  for (const auto& remote : store->getDownloadRemotes()) {
    auto machine = remote ? remote->machine() : nullptr;
    if (machine && machine->_machineType == 2) found.push_back(remote);
  }
  return found;
}

}  // namespace

// The table's data source and delegate, and the delegate of the headers,
// cards, heartbeat listeners, alerts and sheets; it lives as long as the panel.
class SocketViewController::Source : public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public SocketHeaderViewDelegate,
                                     public SocketTableViewCellDelegate,
                                     public MVWiFiSocketOutletHeartBeatDataListenerDelegate,
                                     public ui::AlertViewDelegate,
                                     public ui::ActionSheetDelegate {
 public:
  explicit Source(SocketViewController& owner) : owner_(owner) {}

  // ---- table
  int numberOfSections(ui::TableView&) override { return static_cast<int>(owner_.socketList_.size()); }
  int numberOfRows(ui::TableView&, int section) override {
    return section == owner_.openSection_ && isValidSection(owner_.openSection_, owner_.socketList_.size()) ? 1 : 0;
  }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::dynamic_pointer_cast<SocketTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = ui::make<SocketTableViewCell>();
    if (auto socket = owner_.socketAt(ip.section)) {
      cell->canAuthorize(socket->_group == 1);
      cell->setSocketTemp(socket->_deviceTemp);
      cell->setUsbSwitch(socket->_usb);
      cell->setRepeatSwitch(socket->_repeat);
    }
    cell->setDelgate(owner_.source_);
    return cell;
  }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return SocketTableViewCell::kHeight; }
  double heightForHeader(ui::TableView&, int) override { return SocketHeaderView::kHeight; }
  double heightForFooter(ui::TableView&, int) override { return 1; }
  ui::ViewPtr viewForHeader(ui::TableView&, int section) override {
    auto socket = owner_.socketAt(section);
    if (!socket) return nullptr;
    auto header = ui::make<SocketHeaderView>(ui::Rect(0, 0, owner_.tableView_->bounds().width(), SocketHeaderView::kHeight));
    header->plugNameLabel()->setText(socket->_name.value_or(MVWiFiSocketOutletResponseUtil::kProductName));
    header->ipAddressLabel()->setText(socket->_ip.value_or(std::string()));
    header->setSection(section);
    header->setDelegate(owner_.source_);
    header->editNameBtn()->setHidden(
        !((socket->_connectState == kPowerOn || socket->_connectState == kPowerOff) && section == owner_.openSection_));
    header->connectAction(socket->_connectState);
    owner_.headers_[section] = header;
    return header;
  }

  // ---- header
  void editNameDidClick(int64_t section) override { owner_.editNameDidClick(section); }
  void toggleOpenSection(int64_t section) override { owner_.toggleOpenSection(section); }
  void connectSocket(int64_t section) override { owner_.connectSocket(section); }
  void operateSocketPower(bool on, int64_t section) override { owner_.operateSocketPower(on, section); }

  // ---- card
  void authorizeDidClicked() override { owner_.authorizeDidClicked(); }
  void setTimeDidClicked() override { owner_.setTimeDidClicked(); }
  void constantTaskAction() override { owner_.constantTaskAction(); }
  void sleepChartDidClicked() override { owner_.sleepChartDidClicked(); }
  void remoteDidClicked() override { owner_.remoteDidClicked(); }
  void usbImageDidClicked() override { owner_.usbImageDidClicked(); }
  void repeatImageDidClicked() override { owner_.repeatImageDidClicked(); }

  // ---- heartbeats
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override {
    owner_.onHeartbeat(device, data);
  }

  // ---- the rename alert
  void alertView(ui::AlertView& alert, int buttonIndex) override {
    if (alert.tag() != kRenameAlertTag) return;
    if (buttonIndex != 1) {
      owner_.editSection_ = kNoSection;
      return;
    }
    auto field = alert.textFieldAtIndex(0);
    owner_.renameConfirmed(field ? field->text() : std::string());
  }

  // ---- the sheets: only the destructive button acts
  void actionSheet(ui::ActionSheet& sheet, int buttonIndex) override {
    if (buttonIndex != sheet.destructiveButtonIndex()) return;
    if (sheet.tag() == kRemoteSheetTag) {
      owner_.push(ui::Storyboard::instantiate("remote", "deviceTypeList"));
      return;
    }
    if (auto store = MVDataManager::sharedManager()) store->setMachineType(2);
    owner_.push(ui::Storyboard::instantiate("remote", "BrandTableList"));
  }

 private:
  SocketViewController& owner_;
};

SocketViewController::SocketViewController() { source_ = std::make_shared<Source>(*this); }

SocketViewController::~SocketViewController() {
  if (popup_) popup_->dismiss();
  for (auto& [token, listener] : listenerMap_) {
    if (listener) listener->close();
  }
  listenerMap_.clear();
  socketList_.clear();
}

void SocketViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableView::Style::Plain);
  tableView_->setBackgroundColor(ui::Color::whiteColor());
  tableView_->setIdentifier("socketTable");
  tableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
  root->addSubview(tableView_);
  setView(root);
}

void SocketViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setUp();
}

void SocketViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  tableView_->setFrame(view()->bounds());
  if (blankView_) {
    const auto b = view()->bounds();
    blankView_->setFrame(ui::Rect(5, 5, std::max(0.0, b.width() - 10), std::max(0.0, b.height() - 5)));
  }
}

void SocketViewController::setUp() {
  connectAll_ = true;
  tableView_->registerCell(kCellIdentifier, [] { return ui::make<SocketTableViewCell>(); });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  auto store = MVDataManager::sharedManager();
  socketList_ = store ? store->getLocalWiFiSocketList() : std::vector<SocketPtr>{};
  openSection_ = kNoSection;
  editSection_ = kNoSection;
  listenerMap_.clear();
  if (socketList_.empty()) {
    initPilotView();
  } else {
    // Every listed socket connects, each a moment after the table is built.
    auto weak = weakSelf();
    for (const auto& socket : socketList_) {
      socket->_connectState = kConnecting;
      platform::mainQueue().after(kConnectDelayMs, [weak, socket] {
        auto self = lockPanel(weak);
        if (!self) return;
        const int64_t section = self->sectionOf(socket);
        if (section != kNoSection && socket->_connectState == kConnecting) self->connectSocket(section);
      });
    }
  }
  tableView_->reloadData();
  MVWiFiSocketOutletNetClient::sharedClient().getLastestFirmwareInfo(
      [](int32_t code, int32_t version, const std::optional<std::string>& url) {
        Firmware::takeAnswer(code, version, url);
      });
}

void SocketViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  connectAll_ = false;
  for (auto& [token, listener] : listenerMap_) {
    if (!listener) continue;
    if (listener->connectionState() == 0) listener->connect([](int32_t) {});
    if (!listener->started()) {
      listener->setDelegate(source_);
      listener->start([](int32_t) {});
    }
  }
}

void SocketViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  for (auto& [token, listener] : listenerMap_) {
    if (listener) listener->close();
  }
}

// ------------------------------------------------------------------ helpers

std::optional<std::string> SocketViewController::userToken() const {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  return user ? user->_token : std::nullopt;
}

int64_t SocketViewController::sectionOf(const SocketPtr& socket) const {
  for (size_t i = 0; i < socketList_.size(); ++i) {
    if (socketList_[i] == socket) return static_cast<int64_t>(i);
  }
  return kNoSection;
}

SocketViewController::SocketPtr SocketViewController::socketAt(int64_t section) const {
  if (!isValidSection(section, socketList_.size())) return nullptr;
  return socketList_[static_cast<size_t>(section)];
}

SocketViewController::SocketPtr SocketViewController::openSocket() const { return socketAt(openSection_); }

std::shared_ptr<SocketHeaderView> SocketViewController::headerView(int64_t section) const {
  auto it = headers_.find(section);
  if (it == headers_.end()) return nullptr;
  auto header = it->second.lock();
  return header && header->window() ? header : nullptr;
}

std::shared_ptr<SocketTableViewCell> SocketViewController::openCard() const {
  if (!tableView_ || !isValidSection(openSection_, socketList_.size())) return nullptr;
  if (tableView_->numberOfSections() <= openSection_) return nullptr;
  if (tableView_->numberOfRowsInSection(static_cast<int>(openSection_)) < 1) return nullptr;
  return std::dynamic_pointer_cast<SocketTableViewCell>(
      tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(0, static_cast<int>(openSection_))));
}

void SocketViewController::storeSocket(const SocketPtr& socket) {
  auto store = MVDataManager::sharedManager();
  if (!store || !socket) return;
  const int32_t state = socket->_connectState;
  store->updateWifiSocket(socket);
  store->updateWifiSocketDevice(socket);
  socket->_connectState = state;
}

void SocketViewController::toast(const std::string& text) {
  if (isViewLoaded()) ui::showToast(text, view().get(), kToastSeconds);
}

void SocketViewController::push(const ui::ViewControllerPtr& screen) {
  if (!screen) return;
  if (auto* navigation = navigationController()) navigation->push(screen, true);
}

bool SocketViewController::checkUserLogin() {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  if (user && user->hasValidUserId()) return true;
  push(ui::Storyboard::instantiate("more", "login"));
  return false;
}

// ------------------------------------------------------------------ views of a socket

void SocketViewController::updateSocket(const SocketPtr& socket, int64_t section, uint32_t mask) {
  if (mask == 0 || !socket) return;
  if (mask & kMaskHeader) {
    if (auto header = headerView(section)) {
      header->connectAction(socket->_connectState);
      header->plugNameLabel()->setText(socket->_name.value_or(MVWiFiSocketOutletResponseUtil::kProductName));
      header->ipAddressLabel()->setText(socket->_ip.value_or(std::string()));
    }
  }
  auto card = section == openSection_ ? openCard() : nullptr;
  if (card) {
    if (mask & kMaskUsb) card->setUsbSwitch(socket->_usb);
    if (mask & kMaskRepeat) card->setRepeatSwitch(socket->_repeat);
    if (mask & kMaskTemperature) card->setSocketTemp(socket->_deviceTemp);
  }
  if (mask & kMaskTemperature) storeSocket(socket);
}

void SocketViewController::deleteSocket(const SocketPtr& socket) {
  const int64_t section = sectionOf(socket);
  if (section == kNoSection) return;
  socketList_.erase(socketList_.begin() + section);
  if (socket->_token) {
    if (auto it = listenerMap_.find(*socket->_token); it != listenerMap_.end()) {
      if (it->second) it->second->close();
      listenerMap_.erase(it);
    }
  }
  openSection_ = sectionAfterRemoval(openSection_, section);
  editSection_ = sectionAfterRemoval(editSection_, section);
}

void SocketViewController::addBeatDataListenerForSocket(const SocketPtr& socket) {
  if (!socket || !socket->_token) return;
  auto& listener = listenerMap_[*socket->_token];
  if (!listener) listener = MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(socket);
  if (!listener) return;
  if (listener->connectionState() == 0) listener->connect([](int32_t) {});
  if (!listener->started()) {
    listener->setDelegate(source_);
    listener->start([](int32_t) {});
  }
}

void SocketViewController::onHeartbeat(const SocketPtr& reporting, const MVWiFiSocketOutletHeartBeatList& data) {
  if (!reporting || !reporting->_token) return;
  for (size_t i = 0; i < socketList_.size(); ++i) {
    const auto& socket = socketList_[i];
    if (socket->_token != reporting->_token) continue;
    const uint32_t mask = applyHeartbeat(*socket, data);
    if (mask) updateSocket(socket, static_cast<int64_t>(i), mask);
  }
}

// ------------------------------------------------------------------ connecting

void SocketViewController::connectSocket(int64_t section) {
  if (!checkUserLogin()) return;
  auto socket = socketAt(section);
  if (!socket) return;
  if (socket->_connectState != kConnecting) {
    socket->_connectState = kConnecting;
    updateSocket(socket, section, kMaskHeader);
  }
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(userToken(), socket);
  if (!service) return;
  auto weak = weakSelf();
  service->getDeviceInfo([weak, socket, service](int32_t code, std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
    auto self = lockPanel(weak);
    if (!self || self->sectionOf(socket) == kNoSection) return;
    if (code != 0) {
      socket->_connectState = kUnreachable;
      self->updateSocket(socket, self->sectionOf(socket), kMaskHeader);
      platform::analytics()->event("socket_connect_failed", "", "socket_connect_failed");
      return;
    }
    if (socket->_deviceTemp != 0.0f) {
      self->completeConnection(socket, service, info);
      return;
    }
    auto page = std::make_shared<MVWiFiSocketOutletSensorDataPageInfo>();
    page->_device_token = socket->_token;
    page->_period = 10;
    const Date now = platform::currentClock()->now();
    page->_end = now;
    page->_start = now - std::chrono::seconds(600);
    MVWiFiSocketOutletNetClient::sharedClient().loadSersorData(
        page, [weak, socket, service, info](int32_t sensorCode, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletSensorData>>>& data) {
          auto panel = lockPanel(weak);
          if (!panel || panel->sectionOf(socket) == kNoSection) return;
          if (sensorCode == 10000) socket->_deviceTemp = newestTemperature(data.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletSensorData>>{})).value_or(0.0f);
          panel->completeConnection(socket, service, info);
        });
  });
}

void SocketViewController::completeConnection(const SocketPtr& socket,
                                              const std::shared_ptr<MVWiFiSocketOutletService>& service,
                                              const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info) {
  if (info) {
    socket->_name = info->_name;
    socket->_ip = info->_ip;
    socket->_mac = info->_mac;
    socket->_token = info->_token;
    socket->_sn = info->_sn;
    socket->_version = info->_version;
  }
  if (socket->_group == 0) socket->_group = socket->_fromShared ? 2 : 1;
  storeSocket(socket);
  auto store = MVDataManager::sharedManager();
  if (store && store->irSender()) {
    auto current = store->device();
    if (!current || !current->isConnected()) store->irSender()->setDevice(service);
  }
  socket->_connectState = kPowerOn;
  const int64_t section = sectionOf(socket);
  if (openSection_ == kNoSection) toggleOpenSection(section);
  updateSocket(socket, section, kMaskHeader);
  onSocketConnected(socket, service);
}

void SocketViewController::onSocketConnected(const SocketPtr& socket,
                                             const std::shared_ptr<MVWiFiSocketOutletService>& service) {
  auto store = MVDataManager::sharedManager();
  const std::string title = store && store->curRemote() ? socket->_name.value_or(std::string()) : std::string();
  platform::NotificationCenter::defaultCenter().post(
      "updateTitleNotification", {}, {{"type", std::any(std::string("remote"))}, {"title", std::any(title)}});
  auto weak = weakSelf();
  service->getSwicthStatus([weak, socket](int32_t code, std::shared_ptr<MVWiFiSocketOutletSwitchStatus> status) {
    auto self = lockPanel(weak);
    if (!self) return;
    if (code != 0) {
      self->toast(platform::localized("获取开关状态信息失败"));
      return;
    }
    if (!status || self->sectionOf(socket) == kNoSection) return;
    const uint32_t mask = applySwitchStatus(*socket, *status);
    self->updateSocket(socket, self->sectionOf(socket), mask);
  });
  addBeatDataListenerForSocket(socket);
  if (needsFirmwareUpgrade(socket->versionCode(), Firmware::latestFirmwareVersion())) upgradeFirmware(socket, service);
}

void SocketViewController::upgradeFirmware(const SocketPtr& socket,
                                           const std::shared_ptr<MVWiFiSocketOutletService>& service) {
  if (auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true))
    hud->setLabelText(platform::localized("正在升级插座固件..."));
  char version[16];
  std::snprintf(version, sizeof version, "%d", Firmware::latestFirmwareVersion());
  auto weak = weakSelf();
  service->upgradeFirmware(Firmware::latestFirmwareUrl(), std::string(version), [weak, socket, service](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 0) {
      self->toast(platform::localized("固件升级失败"));
      return;
    }
    self->toast(platform::localized("固件升级成功"));
    service->getDeviceInfo([weak, socket](int32_t, std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
      auto panel = lockPanel(weak);
      if (!panel || !info || panel->sectionOf(socket) == kNoSection) return;
      socket->_version = info->_version;
      panel->storeSocket(socket);
    });
  });
}

// ------------------------------------------------------------------ switches

void SocketViewController::operateSocketPower(bool on, int64_t section) {
  auto socket = socketAt(section);
  if (!socket || socket->_connectState == kSwitching) return;
  socket->_connectState = kSwitching;
  updateSocket(socket, section, kMaskHeader);
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (!service) return;
  auto weak = weakSelf();
  service->setSwicth(1302, on ? 1 : 0, [weak, socket, on](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    const int64_t at = self->sectionOf(socket);
    if (at == kNoSection) return;
    if (code != 0) {
      socket->_connectState = kUnreachable;
      if (at == self->openSection_) {
        self->openSection_ = kNoSection;
        self->tableView_->deleteRows({ui::IndexPath::forRow(0, static_cast<int>(at))}, ui::TableViewRowAnimation::Automatic);
        if (auto header = self->headerView(at)) header->editNameBtn()->setHidden(true);
      }
    } else {
      socket->_power = on;
      socket->_connectState = on ? kPowerOn : kPowerOff;
    }
    self->updateSocket(socket, at, kMaskHeader);
  });
}

void SocketViewController::usbImageDidClicked() { switchCard(true); }
void SocketViewController::repeatImageDidClicked() { switchCard(false); }

void SocketViewController::switchCard(bool usb) {
  auto socket = openSocket();
  if (!socket) return;
  auto helper = MVWiFiSocketOutletHelper::sharedInstance();
  auto service = usb ? helper->connect(userToken(), socket) : helper->connectMQTT(userToken(), socket);
  if (!service) return;
  const bool wanted = usb ? !socket->_usb : !socket->_repeat;
  const uint32_t mask = usb ? kMaskUsb : kMaskRepeat;
  auto weak = weakSelf();
  service->setSwicth(usb ? 1301 : 1303, wanted ? 1 : 0, [weak, socket, usb, wanted, mask](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    if (code == 0) {
      (usb ? socket->_usb : socket->_repeat) = wanted;
    } else {
      self->toast(platform::localized("设置失败"));
    }
    self->updateSocket(socket, self->sectionOf(socket), mask);
  });
}

// ------------------------------------------------------------------ cards

void SocketViewController::toggleOpenSection(int64_t section) {
  auto socket = socketAt(section);
  if (!socket) return;
  const int32_t state = socket->_connectState;
  if (state == kNotConnected || state == kUnreachable) {
    showConnectFailedPopup(section);
    return;
  }
  if (state != kPowerOn && state != kPowerOff) return;
  const int s = static_cast<int>(section);
  if (section == openSection_) {
    openSection_ = kNoSection;
    tableView_->beginUpdates();
    tableView_->deleteRows({ui::IndexPath::forRow(0, s)}, ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
    if (auto header = headerView(section)) header->editNameBtn()->setHidden(true);
    return;
  }
  const int64_t previous = openSection_;
  openSection_ = section;
  tableView_->beginUpdates();
  if (isValidSection(previous, socketList_.size()))
    tableView_->deleteRows({ui::IndexPath::forRow(0, static_cast<int>(previous))}, ui::TableViewRowAnimation::None);
  tableView_->insertRows({ui::IndexPath::forRow(0, s)}, ui::TableViewRowAnimation::None);
  tableView_->endUpdates();
  if (auto header = headerView(previous)) header->editNameBtn()->setHidden(true);
  if (auto header = headerView(section)) header->editNameBtn()->setHidden(false);
}

// ------------------------------------------------------------------ refresh from the cloud

void SocketViewController::showMenuHandler() {
  if (!checkUserLogin()) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().loadUserAuthedDevices(
      userToken(), [weak](int32_t code, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>>& devices) {
        auto self = lockPanel(weak);
        if (!self) return;
        ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
        if (code != 10000) {
          // The user's sockets stay until the cloud names them again.
          self->tableView_->reloadData();
          return;
        }
        auto store = MVDataManager::sharedManager();
        for (const auto& old : self->socketList_) {
          if (store) store->removeWifiSocket(old);
        }
        self->socketList_.clear();
        self->openSection_ = kNoSection;
        self->editSection_ = kNoSection;
        auto user = store ? store->curUser() : nullptr;
        for (const auto& device : devices.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>{})) {
          if (!device) continue;
          auto socket = socketFromAuthDevice(*device);
          if (!socket) continue;
          if (socket->_id && !remoteListHas(*socket->_id)) self->downloadRemote(*socket->_id);
          MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi(device->_device_token, device->_wifi_name);
          self->socketList_.push_back(socket);
          if (store) store->addWifiSocket(socket);
          socket->_connectState = kNotConnected;
          self->removePilotView();
        }
        self->headers_.clear();
        self->tableView_->reloadData();
      });
}

void SocketViewController::downloadRemote(const std::string& remoteId) {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  const std::string userId = user && user->_id ? *user->_id : std::string();
  WebServiceAnswers answers;
  auto weak = weakSelf();
  answers.downloadRemoteFinished = [weak](MVWebService&, std::shared_ptr<MVRemote> remote) {
    if (!remote) return;
    // The remote is stored and linked even when the panel has gone.
    auto manager = MVDataManager::sharedManager();
    if (!manager) return;
    remote->_ctr_source_type = 1;
    manager->saveCompletedRemote(remote);
    manager->addWifiSocketDownloadRemote(remote, manager->curScene());
    if (!FoundRemoteAdder::needsModelName(remote)) return;
    auto self = lockPanel(weak);
    if (!self || !self->isViewLoaded() || !self->view()->window()) return;
    finding::presentModelNameAlert(self.get(), [remote](const std::string& text) {
      FoundRemoteAdder::setModelName(remote, text);
    });
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = lockPanel(weak)) self->toast(platform::localized("Download remote failed"));
  };
  MVWebService::sharedWebService().downloadRemote(remoteId, userId, std::move(answers));
}

// ------------------------------------------------------------------ rename

void SocketViewController::editNameDidClick(int64_t section) {
  auto socket = socketAt(section);
  if (!socket) return;
  editSection_ = section;
  auto alert = ui::make<ui::AlertView>("", platform::localized("名称"), source_, platform::localized("Cancel"),
                                       std::vector<std::string>{platform::localized("OK")});
  alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
  if (auto field = alert->textFieldAtIndex(0)) {
    field->setText(socket->_name.value_or(std::string()));
    field->setReturnKeyType(ui::TextField::ReturnKey::Done);
  }
  alert->setTag(kRenameAlertTag);
  alert->show();
}

void SocketViewController::renameConfirmed(const std::string& entered) {
  const std::string name = mvstring::trim(entered);
  if (name.empty()) {
    toast(platform::localized("未输入插座名称!"));
    return;
  }
  auto socket = socketAt(editSection_);
  if (!socket) return;
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (!service) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  service->setDeviceName(name, [weak, socket, name](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 0) {
      self->toast(platform::localized("插座名称设置失败"));
      return;
    }
    MVWiFiSocketOutletNetClient::sharedClient().modifyDevice(socket->_token, name, [weak, socket, name](int32_t cloud) {
      auto panel = lockPanel(weak);
      if (!panel) return;
      // The socket has the new name whatever the cloud says; the phone keeps it too.
      panel->toast(cloud == 10000 ? platform::localized("插座名称设置成功") : platform::localized("插座名称设置失败"));
      socket->_name = name;
      panel->storeSocket(socket);
      auto store = MVDataManager::sharedManager();
      auto device = store ? store->device() : nullptr;
      if (device && device->deviceType() == 4) {
        if (auto emitter = std::dynamic_pointer_cast<MVSocketIrDevice>(device)) {
          auto served = emitter->currentDevice();
          if (served && served->_token == socket->_token) served->_name = name;
        }
      }
      const int64_t section = panel->sectionOf(socket);
      if (section != kNoSection) panel->updateSocket(socket, section, kMaskHeader);
    });
  });
}

// ------------------------------------------------------------------ could not connect

void SocketViewController::showConnectFailedPopup(int64_t section) {
  auto socket = socketAt(section);
  if (!socket) return;
  const double width = std::max(0.0, view()->bounds().width() - 20);
  auto body = ui::make<ui::View>(ui::Rect(0, 0, width, 100));
  auto label = ui::make<ui::Label>(ui::Rect(10, 10, std::max(0.0, width - 20), 80));
  label->setNumberOfLines(0);
  label->setFont(ui::Font::system(14));
  label->setText(platform::localized("1.插座没有通电\n2.网络连接不畅\n3.插座已被复位，失去控制权限"));
  label->setIdentifier("connectFailedText");
  body->addSubview(label);
  auto popup = ui::make<ui::JSPopupView>();
  popup->setCustomTitle(platform::localized("未能连接插座"));
  popup->setCustomView(body);
  popup->setPosition(2);
  popup->setIdentifier("connectFailedPopup");
  popup->setButtonTitles(std::vector<std::string>{platform::localized("Delete"), platform::localized("Cancel")});
  auto weak = weakSelf();
  popup->setBtnClickedHandler([weak, socket](ui::JSPopupView& shown, long index) {
    shown.dismiss();
    auto self = lockPanel(weak);
    if (!self) return;
    self->popup_.reset();
    if (index == 0) self->deleteFromAccount(socket);
  });
  popup_ = popup;
  popup->show();
}

void SocketViewController::deleteFromAccount(const SocketPtr& socket) {
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  const auto token = userToken();
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().deleteUserAccess(socket->_token, token, token, [weak, socket](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 10000 && code != 10010) {
      self->toast(platform::localized("插座删除失败"));
      return;
    }
    if (auto store = MVDataManager::sharedManager()) store->removeWifiSocket(socket);
    self->toast(platform::localized("插座删除成功"));
    self->deleteSocket(socket);
    self->headers_.clear();
    self->tableView_->reloadData();
    if (self->socketList_.empty()) self->initPilotView();
  });
}

// ------------------------------------------------------------------ card entries

void SocketViewController::remoteDidClicked() {
  auto socket = openSocket();
  if (!socket) return;
  auto store = MVDataManager::sharedManager();
  const auto remotes = store ? store->getDownloadRemotes() : std::vector<std::shared_ptr<MVRemote>>{};
  if (remotes.empty()) {
    auto sheet = ui::make<ui::ActionSheet>(platform::localized("未发现遥控器"), source_, platform::localized("Cancel"),
                                           platform::localized("新增遥控器"), std::vector<std::string>{});
    sheet->setTag(kRemoteSheetTag);
    sheet->showInView(view().get());
    return;
  }
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (service && store->irSender()) store->irSender()->setDevice(service);
  platform::NotificationCenter::defaultCenter().post(
      "updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(remotes.front()))}});
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
  bool listed = false;
  for (const auto& device : store->getLocalWiFiSocketDeviceList()) {
    if (device && device->_token == socket->_token) listed = true;
  }
  if (!listed) store->addWifiSocketDevice(socket);
}

void SocketViewController::setTimeDidClicked() {
  auto socket = openSocket();
  if (!socket) return;
  auto screen = ui::make<TimerTaskViewController>();
  screen->setSocket(socket);
  push(screen);
}

void SocketViewController::authorizeDidClicked() {
  auto socket = openSocket();
  if (!socket) return;
  auto screen = ui::make<AuthorizeViewController>();
  screen->setSocket(socket);
  push(screen);
}

void SocketViewController::constantTaskAction() { airTaskEntry(true); }
void SocketViewController::sleepChartDidClicked() { airTaskEntry(false); }

void SocketViewController::pushTaskScreen(bool constant, const SocketPtr& socket) {
  if (constant) {
    auto screen = ui::make<ConstantTaskViewController>();
    screen->setSocket(socket);
    push(screen);
  } else {
    auto screen = ui::make<SleepChartViewController>();
    screen->setSocket(socket);
    push(screen);
  }
}

void SocketViewController::airTaskEntry(bool constant) {
  auto socket = openSocket();
  if (!socket) return;
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  if (socket->_id) {
    auto bound = store->getRemote(socket->_id);
    const auto downloaded = store->getDownloadRemotes();
    const bool present = bound && std::any_of(downloaded.begin(), downloaded.end(), [&](const auto& remote) {
                           return remote && remote->_id == bound->_id;
                         });
    if (present) {
      pushTaskScreen(constant, socket);
      return;
    }
  }
  const auto remotes = airRemotes();
  if (remotes.empty()) {
    auto sheet =
        ui::make<ui::ActionSheet>(platform::localized("未发现空调遥控器"), source_, platform::localized("Cancel"),
                                  platform::localized("新增空调遥控器"), std::vector<std::string>{});
    sheet->setTag(kAirSheetTag);
    sheet->showInView(view().get());
    return;
  }
  std::vector<std::string> rows;
  for (const auto& remote : remotes) rows.push_back(remote->localeName());
  auto weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, rows, 0, platform::localized("OK"), platform::localized("新增空调遥控器"),
      [weak, socket, remotes, constant](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
        if (index < 0 || static_cast<size_t>(index) >= remotes.size()) return;
        auto chosen = remotes[static_cast<size_t>(index)];
        MVWiFiSocketOutletNetClient::sharedClient().saveDeviceRemote(
            socket->_token, chosen->_id, [weak, socket, chosen, constant](int32_t code) {
              if (code != 10000) return;
              socket->_id = chosen->_id;
              auto self = lockPanel(weak);
              // The constant-temperature entry stores the binding; the sleep
              // curve keeps it in memory until the next store or refresh.
              if (constant) {
                if (self) {
                  self->storeSocket(socket);
                } else if (auto store = MVDataManager::sharedManager()) {
                  const int32_t state = socket->_connectState;
                  store->updateWifiSocket(socket);
                  socket->_connectState = state;
                }
              }
              if (self) self->pushTaskScreen(constant, socket);
            });
      },
      [weak](ui::HQActionSheetStringPicker&) {
        auto self = lockPanel(weak);
        if (!self) return;
        if (auto store = MVDataManager::sharedManager()) store->setMachineType(2);
        self->push(ui::Storyboard::instantiate("remote", "BrandTableList"));
      });
}

// ------------------------------------------------------------------ the guide

void SocketViewController::initPilotView() {
  if (blankView_) return;
  tableView_->setHidden(true);
  const auto b = view()->bounds();
  const double width = std::max(0.0, b.width() - 10);
  blankView_ = ui::make<ui::View>(ui::Rect(5, 5, width, std::max(0.0, b.height() - 5)));
  blankView_->setBackgroundColor(ui::Color::clearColor());
  blankView_->setIdentifier("socketGuide");

  auto strip = ui::make<ui::View>(ui::Rect(0, 0, width, 44));
  strip->setBackgroundColor(ui::Color::whiteColor());
  auto label = ui::make<ui::Label>(ui::Rect(5, 0, std::max(0.0, width - 95), 44));
  label->setNumberOfLines(0);
  label->setFont(ui::Font::system(13));
  label->setText(platform::localized("Upgrading air conditioning for the intelligent air conditioning"));
  strip->addSubview(label);
  auto demo = ui::make<ui::Button>(ui::Rect(width - 85, 7, 80, 30), ui::Button::Type::Custom);
  demo->setTitle(platform::localized("Demo"));
  demo->setTitleColor(ui::Color::fromRGB255(255, 128, 0));
  demo->setBorderColor(ui::Color::lightGrayColor());
  demo->setBorderWidth(0.5);
  demo->setCornerRadius(15);
  demo->setIdentifier("guideDemo");
  auto weak = weakSelf();
  demo->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = lockPanel(weak)) self->demoHandler();
  });
  strip->addSubview(demo);
  blankView_->addSubview(strip);

  auto animation = ui::make<ui::ImageView>(ui::Rect(0, 46, width, width));
  animation->setBackgroundColor(ui::Color::whiteColor());
  animation->setContentMode(ui::ContentMode::ScaleAspectFit);
  std::vector<ui::Image> frames;
  for (int i = 1; i <= kGuideFrames; ++i) frames.push_back(ui::Image::named("Socket_GIF_" + std::to_string(i) + ".png"));
  animation->setAnimationImages(std::move(frames));
  animation->setAnimationDuration(kGuideSeconds);
  animation->setAnimationRepeatCount(0);
  animation->setUserInteractionEnabled(true);
  animation->setIdentifier("guideAnimation");
  animation->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = lockPanel(weak)) self->imageDemoHandler();
  }));
  blankView_->addSubview(animation);
  animation->startAnimating();

  const double buttonWidth = std::max(0.0, (width - 2) / 2);
  const double y = 46 + width + 5;
  auto makeButton = [&](const char* image, const std::string& title, const char* identifier, double x,
                        void (SocketViewController::*action)()) {
    auto button = ui::make<ui::Button>(ui::Rect(x, y, buttonWidth, 44), ui::Button::Type::Custom);
    button->setImage(ui::Image::named(image));
    button->setTitle(title);
    button->setTitleColor(ui::Color::lightGrayColor());
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setBorderColor(ui::Color::lightGrayColor());
    button->setBorderWidth(0.5);
    button->setCornerRadius(5);
    button->setIdentifier(identifier);
    button->addTarget(ui::control_event::TouchUpInside, [weak, action](ui::Control&) {
      if (auto self = lockPanel(weak)) ((*self).*action)();
    });
    blankView_->addSubview(button);
  };
  makeButton("img_wifiplug_desc_search.png", platform::localized("Config Socket"), "guideConfig", 0,
             &SocketViewController::configAction);
  makeButton("img_wifiplug_desc_scan.png", platform::localized("Scan QR code"), "guideScan", buttonWidth + 2,
             &SocketViewController::socketScanCodeAction);
  view()->addSubview(blankView_);
}

void SocketViewController::removePilotView() {
  if (!blankView_) return;
  tableView_->setHidden(false);
  blankView_->removeFromSuperview();
  blankView_.reset();
}

void SocketViewController::demoHandler() {
  platform::analytics()->event("体验点击", "插座主控面板：无插座时“体验”按钮", "demo_click_sokect_mainpage_button");
  auto page = ui::make<ADViewController>();
  page->setType(2);
  push(page);
}

void SocketViewController::imageDemoHandler() {
  platform::analytics()->event("体验点击", "插座主控面板：无插座时“动画”", "demo_click_sokect_mainpage_animation");
  auto page = ui::make<ADViewController>();
  page->setType(2);
  push(page);
}

void SocketViewController::configAction() { push(ui::Storyboard::make("SocketConfigViewController")); }

void SocketViewController::socketScanCodeAction() {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  if (user && user->hasValidUserId()) {
    push(ui::Storyboard::make("ScanCodeViewController"));
  } else {
    push(ui::Storyboard::instantiate("more", "login"));
  }
}
