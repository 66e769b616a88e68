// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: a connected socket whose firmware is older than the
// latest one is upgraded, under a spinner, and its version read again.
#include "socket/screens/SocketPanelSource.h"

#include <cstdio>

#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "ui/kit/ProgressHUD.h"

using namespace socketpanel;
using socket_screens::lockPanel;

// Run by onSocketConnected when needsFirmwareUpgrade finds the socket's version behind. Two
// requests follow each other: the upgrade order, then, only after code 0, a new getDeviceInfo
// whose version is stored. A refused upgrade leaves the stored version alone, so the next
// connection makes the comparison again.
void SocketViewController::upgradeFirmware(const SocketPtr& socket,
                                           const std::shared_ptr<MVWiFiSocketOutletService>& service) {
  if (auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true))
    hud->setLabelText(platform::localized("正在升级插座固件..."));
  // A 32-bit int prints as at most 11 characters with its sign, plus the terminator, so 16 bytes
  // hold it.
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
      // The socket may have left the list while the upgrade ran; without this check storeReport
      // would be called for it.
      if (!panel || !info || panel->sectionOf(socket) == kNoSection) return;
      socket->_version = info->_version;
      panel->storeReport(socket);
    });
  });
}
