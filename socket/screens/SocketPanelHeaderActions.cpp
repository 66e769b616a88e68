// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: what a socket's header does besides connecting and
// opening its card: the power switch and the rename.
#include "socket/screens/SocketPanelSource.h"

#include "emitters/MVSocketIrDevice.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "store/MVDataManager.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TextField.h"

using namespace socketpanel;
using socket_screens::lockPanel;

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
    if (code != 0) return self->markUnreachable(socket);
    socket->_power = on;
    socket->_connectState = on ? kPowerOn : kPowerOff;
    self->updateSocket(socket, at, kMaskHeader);
  });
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
  const std::optional<std::string> cloudName = socket->_name;
  service->setDeviceName(name, [weak, socket, name, service, cloudName](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 0) {
      self->toast(platform::localized("插座名称设置失败"));
      return;
    }
    MVWiFiSocketOutletNetClient::sharedClient().modifyDevice(socket->_token, name, [weak, socket, name, service,
                                                                                    cloudName](int32_t cloud) {
      // The cloud refused it or could not be reached: the rename failed. The
      // phone keeps the name the cloud holds (what a refresh lists), and the
      // socket is given it back, so that its next connection does not bring
      // the refused name.
      if (cloud != 10000) {
        if (cloudName) service->setDeviceName(cloudName, [](int32_t) {});
        if (auto panel = lockPanel(weak)) panel->toast(platform::localized("插座名称设置失败"));
        return;
      }
      auto panel = lockPanel(weak);
      if (!panel) return;
      panel->toast(platform::localized("插座名称设置成功"));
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
