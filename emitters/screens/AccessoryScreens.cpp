// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/AccessoryScreens.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "emitters/MVBlueLeIrDevice.h"
#include "emitters/MVIrSender.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/screens/SDSectionHeaderView.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace emitters::screens {

// Gives the accessory screens their common steps around a MorvekBlueStd scan: covering the screen,
// matching accessories by name, turning codes into toasts and taking a connected accessory as the
// emitter in use. scanForSection builds on scanForRemembered, which wraps the manager's startScan;
// both return its start code and report what the scan finds through callbacks. The helpers keep no
// state of their own: it lives in the data manager, the section object or the callbacks' captures.
double connectButtonWidth(const ui::Button& button, double rowWidth) {
  constexpr double kWidth = 80;
  const double title = std::ceil(button.sizeThatFits({}).width) + 8;
  // The inner max keeps the upper bound from falling below 80, which std::clamp requires: a row of
  // 120 gives 80, not 60. A title measuring 95.2 asks for 104, which a row of 320 grants and a row
  // of 180 cuts to 90.
  return std::clamp(title, kWidth, std::max(kWidth, rowWidth / 2));
}

void toast(ui::View* view, const std::string& text) {
  if (view) ui::showToast(text, view, kToastSeconds);
}

void toastAddFailed(ui::View* view, const std::string& reasonKey) {
  const std::string failed = platform::localized("Add remote failed");
  if (reasonKey.empty()) {
    toast(view, failed);
    return;
  }
  if (!view) return;
  // The reason is the toast's own text and the failure is set as its label afterwards, which is
  // why the HUD is needed here.
  if (auto hud = ui::showToast(platform::localized(reasonKey), view, kToastSeconds)) hud->setLabelText(failed);
}

void toastNotKept(ui::View* view, const char* failedKey) {
  auto manager = MVDataManager::sharedManager();
  if (!view || !manager) return;
  if (auto hud = ui::showToast(manager->lastWriteFaultText(), view, kToastSeconds))
    hud->setLabelText(platform::localized(failedKey));
}

std::string downloadFailureKey(int code) {
  // The accessory holds no image of such a remote (an air conditioner whose
  // protocol image is not shipped): the remote cannot go there at all.
  if (code == MVBlueLeIrDevice::kDownloadNoImage) return platform::textKey("This remote couldn't download to PinDle");
  return {};
}

std::string refusalKey(int code) {
  switch (code) {
    case MorvekBlueStd::kNoBluetoothLe:
      return platform::textKey("No Bluetooth LE");
    case MorvekBlueStd::kNotAuthorized:
      return platform::textKey("No permission to use Bluetooth");
    case MorvekBlueStd::kBluetoothOff:
      return platform::textKey("Bluetooth is not enabled, please enable it");
    default:
      return {};
  }
}

void toastRefusal(ui::View* view, int code) {
  const std::string key = refusalKey(code);
  if (!key.empty()) toast(view, platform::localized(key));
}

std::shared_ptr<ui::View> makeScanCover(const ui::Rect& frame, std::function<void()> onTap) {
  auto cover = ui::make<ui::View>(frame);
  cover->setBackgroundColor(ui::Color::clearColor());
  cover->setIdentifier("scanCover");
  cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      [onTap = std::move(onTap)](ui::GestureRecognizer&) {
        if (onTap) onTap();
      }));
  return cover;
}

// Wraps the manager's scan callback, in which a null device means that the scan has ended. The two
// flags are shared pointers because they must outlive this call and stay common to all copies of
// the callback.
int scanForRemembered(MorvekBlueStd& manager, int seconds, const std::string& name, RememberedScan report) {
  auto found = std::make_shared<bool>(false);
  auto said = std::make_shared<bool>(false);
  return manager.startScan(seconds, [name, found, said, report = std::move(report)](std::shared_ptr<MVBlueDevice> device) {
    if (!device) {
      if (!*found && report.onMissed) report.onMissed();
      return;
    }
    // Runs before the name is compared, and also for accessories reported after the match, so that
    // none of them misses it.
    const bool named = emitters::reconcileScanName(*device);
    // The scan is not stopped by a match, so a second accessory of the same name can still arrive;
    // it must not run onFound again.
    if (*found) return;
    if (device->name == name) {
      *found = true;
      if (report.onFound) report.onFound(device);
      return;
    }
    // Reached only by accessories that did not match, so the one looked for is never reported as a
    // name not kept.
    if (named || *said) return;
    *said = true;
    auto store = MVDataManager::sharedManager();
    if (report.onNameNotKept)
      report.onNameNotKept(store ? store->lastWriteFaultText() : platform::localized("Save failed"));
  });
}

int scanForSection(MorvekBlueStd& manager, int seconds, const std::shared_ptr<SectionInfo>& info,
                   std::function<void()> onFound, std::function<void(const std::string& name)> onMissed,
                   std::function<void(const std::string& reason)> onNameNotKept) {
  // Taken before the scan starts, so that what is looked for stays fixed even if the section's
  // device changes.
  const std::string name = info->device ? info->device->name : std::string();
  RememberedScan report;
  // The callbacks hold the section itself, so it stays alive even when the screen drops it from
  // its list.
  report.onFound = [info, onFound = std::move(onFound)](const std::shared_ptr<MVBlueDevice>& device) {
    // Set before onFound runs, because that callback goes on to connect the section's device.
    info->device = device;
    if (onFound) onFound();
  };
  report.onMissed = [info, name, onMissed = std::move(onMissed)] {
    // Set before onMissed runs, so that a row reloaded there already shows the new state.
    info->state = SectionInfo::kNotConnected;
    if (onMissed) onMissed(name);
  };
  report.onNameNotKept = std::move(onNameNotKept);
  return scanForRemembered(manager, seconds, name, std::move(report));
}

void removeScanCover(const std::shared_ptr<ui::View>& cover) {
  if (!cover) return;
  // The indicator sits on the cover, not on the screen. The caller's pointer stays valid, so the
  // same cover can be laid again.
  ui::ProgressHUD::hideAllHUDsForView(cover.get(), true);
  cover->removeFromSuperview();
}

void endScanByTap(const std::shared_ptr<ui::View>& cover) {
  // The cover goes before the scan is stopped: the end-of-scan callback of the sections screen
  // takes a cover still up as a scan that found nothing.
  removeScanCover(cover);
  if (auto manager = MorvekBlueStd::getDevice()) manager->stopScan();
}

void postUpdateTitle() {
  auto store = MVDataManager::sharedManager();
  auto remote = store ? store->curRemote() : nullptr;
  const std::string title = remote ? remote->localeName() : std::string();
  // Posted even without a current remote, with an empty title. Both values are held as
  // std::string, the type an observer must cast to.
  platform::NotificationCenter::defaultCenter().post(
      kUpdateTitle, {}, {{"type", std::any(std::string("remote"))}, {"title", std::any(title)}});
}

void postCurrentDeviceDisconnected() { platform::NotificationCenter::defaultCenter().post(kCurrentDeviceDisconnected); }

bool accessoryIsCurrentEmitter() {
  auto store = MVDataManager::sharedManager();
  auto device = store ? store->device() : nullptr;
  // Compares identity, not names; the null test comes first so that no emitter and no accessory
  // manager do not count as equal.
  return device && device == std::static_pointer_cast<MVIrDevice>(MorvekBlueStd::getDevice());
}

bool takeConnectedAccessory(const std::string& name) {
  auto store = MVDataManager::sharedManager();
  if (!store) return false;
  // Comes before the name is written, so that a refused write does not keep the accessory from
  // being used. A false result below therefore means not remembered, not a failed connection.
  store->irSender()->useBlueStdDevice();
  if (store->addConnectedBlueDeviceName(name)) return true;
  // Said by its name, and held until read: it serves this run, and the
  // emitter list will not hold it after a restart.
  ui::AlertView::create(platform::localized("Prompt"),
                        platform::format(platform::localized("AccessoryNotRemembered %1$@ %2$@"),
                                         {name, store->lastWriteFaultText()}),
                        nullptr, platform::localized("OK"), {})
      ->show();
  return false;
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
