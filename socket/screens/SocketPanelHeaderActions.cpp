// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: what a socket's header does besides connecting and
// opening its card: the power switch and the rename.
#include "socket/screens/SocketPanelSource.h"

#include <map>

#include "emitters/MVSocketIrDevice.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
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

namespace {

// A rename the socket and the cloud may not agree on yet, by socket token:
// the name typed and the name the cloud held. Kept for the process, so that
// the panel opened again still settles it.
struct UnsettledRename {
  std::string typed;
  std::optional<std::string> cloudName;
  bool settling = false;  // the socket or the cloud is being asked
};

std::map<std::string, UnsettledRename>& unsettledRenames() {
  static std::map<std::string, UnsettledRename> renames;
  return renames;
}

}  // namespace

void SocketViewController::renameConfirmed(const std::string& entered) {
  const std::string name = mvstring::trim(entered);
  if (name.empty()) {
    toast(platform::localized("未输入插座名称!"));
    return;
  }
  auto socket = socketAt(editSection_);
  if (!socket || !socket->_token) return;
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (!service) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  const std::optional<std::string> cloudName = socket->_name;
  // A newer rename replaces what an older one left unsettled.
  unsettledRenames().erase(*socket->_token);
  service->setDeviceName(name, [weak, socket, name, cloudName](int32_t code) {
    auto self = lockPanel(weak);
    if (code == MVWiFiSocketOutletResponseUtil::kNoReply) {
      // No answer: the socket may still take the name later (the broker
      // keeps the request); it is settled when the socket is heard again.
      unsettledRenames()[socket->_token.value_or(std::string())] = UnsettledRename{name, cloudName};
    }
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 0) {
      self->toast(platform::localized("插座名称设置失败"));
      return;
    }
    MVWiFiSocketOutletNetClient::sharedClient().modifyDevice(socket->_token, name, [weak, socket, name,
                                                                                    cloudName](int32_t cloud) {
      auto panel = lockPanel(weak);
      if (!panel) return;
      if (cloud != 10000) {
        // The cloud refused it or could not be reached: the rename failed,
        // and the socket, which took the name, is given the cloud's back.
        panel->toast(platform::localized("插座名称设置失败"));
        panel->putCloudNameBack(socket, name, cloudName);
        return;
      }
      panel->toast(platform::localized("插座名称设置成功"));
      panel->showAcceptedName(socket, name);
    });
  });
}

void SocketViewController::showAcceptedName(const SocketPtr& socket, const std::string& name) {
  socket->_name = name;
  storeSocket(socket);
  showNameAround(socket, name);
  const int64_t section = sectionOf(socket);
  if (section != kNoSection) updateSocket(socket, section, kMaskHeader);
}

void SocketViewController::showNameAround(const SocketPtr& socket, const std::string& name) {
  auto store = MVDataManager::sharedManager();
  auto device = store ? store->device() : nullptr;
  auto emitter = device && device->deviceType() == 4 ? std::dynamic_pointer_cast<MVSocketIrDevice>(device) : nullptr;
  auto served = emitter ? emitter->currentDevice() : nullptr;
  if (served && served->_token == socket->_token) served->_name = name;
  if (titledToken_ && titledToken_ == socket->_token) {
    platform::NotificationCenter::defaultCenter().post(
        "updateTitleNotification", {}, {{"type", std::any(std::string("remote"))}, {"title", std::any(name)}});
  }
}

void SocketViewController::putCloudNameBack(const SocketPtr& socket, const std::string& typed,
                                            const std::optional<std::string>& known) {
  const std::string token = socket->_token.value_or(std::string());
  unsettledRenames()[token] = UnsettledRename{typed, known, true};
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().loadUserAuthedDevices(
      userToken(), [weak, socket, token, typed, known](
                       int32_t code, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>>& devices) {
        // The cloud's own name when it lists the socket, else the name it
        // held before the rename.
        std::optional<std::string> cloudName = known;
        if (code == 10000) {
          for (const auto& device : devices.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>{})) {
            if (device && device->_device_token == token && device->_device_name) cloudName = device->_device_name;
          }
        }
        auto panel = lockPanel(weak);
        if (!panel || !cloudName) {
          unsettledRenames()[token].settling = false;
          return;
        }
        unsettledRenames()[token].cloudName = cloudName;
        socket->_name = cloudName;
        panel->storeSocket(socket);
        panel->showNameAround(socket, *cloudName);
        const int64_t section = panel->sectionOf(socket);
        if (section != kNoSection) panel->updateSocket(socket, section, kMaskHeader);
        auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(panel->userToken(), socket);
        if (!service) {
          unsettledRenames()[token].settling = false;
          return;
        }
        service->setDeviceName(cloudName, [weak, token](int32_t given) {
          if (given == 0) {
            unsettledRenames().erase(token);
            return;
          }
          // The socket keeps the refused name for now: tried again when it
          // is next heard from, and said.
          unsettledRenames()[token].settling = false;
          if (auto later = lockPanel(weak)) later->toast(platform::localized("插座名称设置失败"));
        });
      });
}

void SocketViewController::settleRename(const SocketPtr& socket,
                                        const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info) {
  if (!socket || !socket->_token) return;
  const std::string token = *socket->_token;
  auto found = unsettledRenames().find(token);
  if (found == unsettledRenames().end() || found->second.settling) return;
  auto weak = weakSelf();
  if (!info) {
    auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
    if (!service) return;
    found->second.settling = true;
    service->getDeviceInfo([weak, socket, token](int32_t code, std::shared_ptr<MVWiFiSocketOutletDeviceInfo> read) {
      if (auto entry = unsettledRenames().find(token); entry != unsettledRenames().end()) entry->second.settling = false;
      auto panel = lockPanel(weak);
      if (panel && code == 0 && read) panel->settleRename(socket, read);
    });
    return;
  }
  const UnsettledRename rename = found->second;
  if (info->_name != rename.typed) {
    // The socket did not take it: nothing landed late.
    if (info->_name == rename.cloudName) unsettledRenames().erase(found);
    return;
  }
  // The socket took the name after all: the cloud follows it.
  found->second.settling = true;
  MVWiFiSocketOutletNetClient::sharedClient().modifyDevice(token, rename.typed, [weak, socket, token,
                                                                                 rename](int32_t cloud) {
    auto panel = lockPanel(weak);
    if (cloud == 10000) {
      unsettledRenames().erase(token);
      if (!panel) return;
      panel->toast(platform::localized("插座名称设置成功"));
      panel->showAcceptedName(socket, rename.typed);
      return;
    }
    if (!panel) {
      unsettledRenames()[token].settling = false;
      return;
    }
    panel->toast(platform::localized("插座名称设置失败"));
    panel->putCloudNameBack(socket, rename.typed, rename.cloudName);
  });
}
