// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/AccessoryScreens.h"

#include <any>

#include "emitters/MVIrSender.h"
#include "emitters/MorvekBlueStd.h"
#include "platform/NotificationCenter.h"
#include "store/MVDataManager.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace emitters::screens {

void toast(ui::View* view, const std::string& text) {
  if (view) ui::showToast(text, view, kToastSeconds);
}

std::string refusalKey(int code) {
  switch (code) {
    case MorvekBlueStd::kNoBluetoothLe:
      return "No Bluetooth LE";
    case MorvekBlueStd::kNotAuthorized:
      return "No permission to use Bluetooth";
    case MorvekBlueStd::kBluetoothOff:
      return "Bluetooth is not enabled, please enable it";
    default:
      return {};
  }
}

void postUpdateTitle() {
  auto store = MVDataManager::sharedManager();
  auto remote = store ? store->curRemote() : nullptr;
  const std::string title = remote ? remote->localeName() : std::string();
  platform::NotificationCenter::defaultCenter().post(
      kUpdateTitle, {}, {{"type", std::any(std::string("remote"))}, {"title", std::any(title)}});
}

void postCurrentDeviceDisconnected() { platform::NotificationCenter::defaultCenter().post(kCurrentDeviceDisconnected); }

bool accessoryIsCurrentEmitter() {
  auto store = MVDataManager::sharedManager();
  auto device = store ? store->device() : nullptr;
  return device && device == std::static_pointer_cast<MVIrDevice>(MorvekBlueStd::getDevice());
}

bool postRemoteChanged() {
  auto store = MVDataManager::sharedManager();
  if (!store) return false;
  auto remote = store->curRemote();
  if (!remote || store->remoteList().empty()) return false;
  platform::NotificationCenter::defaultCenter().post(
      kUpdateRemoteList, {}, {{"showRemote", std::any(remote)}, {"remoteChanged", std::any(true)}});
  return true;
}

}  // namespace emitters::screens
