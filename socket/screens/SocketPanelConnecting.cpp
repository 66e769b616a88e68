// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: connecting a socket (its information, its temperature
// when it has none yet, its switches, its heartbeats), and the pop-up of a
// socket that cannot be reached, which offers to delete it.
#include "socket/screens/SocketPanelSource.h"

#include <algorithm>
#include <chrono>

#include "emitters/MVIrSender.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "store/MVDataManager.h"
#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/JSPopupView.h"

using namespace socketpanel;
using socket_screens::lockPanel;

void SocketViewController::connectSocket(int64_t section) {
  if (!checkUserLogin()) return;
  auto socket = socketAt(section);
  if (!socket) return;
  // "Connect" tapped on a socket shown unreachable: the user waits for an
  // answer, which is shown connecting first and said when it fails.
  const bool tapped = socket->_connectState == kUnreachable;
  if (socket->_connectState != kConnecting) {
    socket->_connectState = kConnecting;
    updateSocket(socket, section, kMaskHeader);
  }
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connectMQTT(userToken(), socket);
  if (!service) return;
  auto weak = weakSelf();
  const Date started = platform::mainQueue().now();
  service->getDeviceInfo([weak, socket, service, tapped, started](int32_t code,
                                                                   std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
    auto self = lockPanel(weak);
    if (!self || self->sectionOf(socket) == kNoSection) return;
    if (code != 0) {
      platform::analytics()->event("socket_connect_failed", "", "socket_connect_failed");
      self->checkStillListed(socket);
      if (!tapped) {
        self->markUnreachable(socket);
        return;
      }
      // A failure at once (no broker) would leave the tap without a
      // visible answer: the connecting state stays a moment first.
      const int64_t shownMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(platform::mainQueue().now() - started).count();
      platform::mainQueue().after(std::max<int64_t>(0, kConnectingShownMs - shownMs), [weak, socket] {
        auto panel = lockPanel(weak);
        if (!panel || panel->sectionOf(socket) == kNoSection || socket->_connectState != kConnecting) return;
        panel->markUnreachable(socket);
        panel->toast(platform::localized("未能连接插座"));
      });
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
    noteReportedName(info);
    socket->_name = info->_name;
    socket->_ip = info->_ip;
    socket->_mac = info->_mac;
    socket->_token = info->_token;
    socket->_sn = info->_sn;
    socket->_version = info->_version;
  }
  if (socket->_group == 0) socket->_group = socket->_fromShared ? 2 : 1;
  storeReport(socket);
  auto store = MVDataManager::sharedManager();
  if (store && store->irSender()) {
    auto current = store->device();
    if (!current || !current->isConnected()) store->irSender()->setDevice(service);
  }
  socket->_connectState = kPowerOn;
  // The socket is back: its "could not connect" popup, and the delete it
  // offers, go.
  if (popup_ && popupSocket_ == socket) {
    popup_->dismiss();
    popup_.reset();
    popupSocket_.reset();
  }
  const int64_t section = sectionOf(socket);
  if (openSection_ == kNoSection) toggleOpenSection(section);
  updateSocket(socket, section, kMaskHeader);
  onSocketConnected(socket, service);
  if (info) settleRename(weakSelf(), socket, info);
}

void SocketViewController::onSocketConnected(const SocketPtr& socket,
                                             const std::shared_ptr<MVWiFiSocketOutletService>& service) {
  auto store = MVDataManager::sharedManager();
  const std::string title = store && store->curRemote() ? socket->_name.value_or(std::string()) : std::string();
  titledToken_ = store && store->curRemote() ? socket->_token : std::nullopt;
  platform::NotificationCenter::defaultCenter().post(
      "updateTitleNotification", {}, {{"type", std::any(std::string("remote"))}, {"title", std::any(title)}});
  auto weak = weakSelf();
  service->getSwicthStatus([weak, socket](int32_t code, std::shared_ptr<MVWiFiSocketOutletSwitchStatus> status) {
    auto self = lockPanel(weak);
    if (!self) return;
    if (code != 0) {
      self->toastAbout(socket, platform::localized("获取开关状态信息失败"));
      return;
    }
    if (!status || self->sectionOf(socket) == kNoSection) return;
    const uint32_t mask = applySwitchStatus(*socket, *status);
    self->updateSocket(socket, self->sectionOf(socket), mask);
  });
  addBeatDataListenerForSocket(socket);
  if (needsFirmwareUpgrade(socket->versionCode(), Firmware::latestFirmwareVersion())) upgradeFirmware(socket, service);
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
    self->popupSocket_.reset();
    // Connected meanwhile, it is not deleted as unreachable.
    if (index == 0 && socket->_connectState == kUnreachable) self->deleteFromAccount(socket);
  });
  popup_ = popup;
  popupSocket_ = socket;
  popup->show();
}

void SocketViewController::deleteFromAccount(const SocketPtr& socket) {
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  const auto token = userToken();
  const std::string deviceToken = socket->_token.value_or(std::string());
  // Until the answer, nothing is said about the socket: a late answer of
  // its own waits, and is said only if the delete fails.
  socket_screens::deleteStarted(deviceToken);
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().deleteUserAccess(socket->_token, token, token, [weak, socket,
                                                                                            deviceToken](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return socket_screens::deleteFailed(deviceToken);
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 10000 && code != 10010) {
      self->toast(platform::localized("插座删除失败"));
      socket_screens::deleteFailed(deviceToken, kToastMs);
      return;
    }
    auto store = MVDataManager::sharedManager();
    // The cloud let it go; a phone that cannot forget it says why, and
    // keeps showing it as stored.
    if (store && !store->removeWifiSocket(socket)) {
      self->toast(store->lastWriteFaultText());
      socket_screens::deleteFailed(deviceToken, kToastMs);
      return;
    }
    // Its orders end before the delete is said: nothing else is said of it.
    self->deleteSocket(socket);
    self->toast(platform::localized("插座删除成功"));
  });
}
