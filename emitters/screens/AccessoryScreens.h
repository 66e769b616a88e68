// SPDX-License-Identifier: GPL-3.0-or-later
// What the emitter list and the accessory screens share: the notifications
// they post and observe, their 2-s toasts, the texts of a refused scan, the
// cover laid over a screen while it scans, and the test whether the accessory
// is the infrared sender's emitter.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/kit/Geometry.h"

class MVBlueDevice;
class MorvekBlueStd;
class SectionInfo;
namespace ui {
class Button;
class View;
class ViewController;
}

namespace emitters::screens {

inline constexpr const char* kUpdateStandardRemoteConnected = "UpdateStandardRemoteConnected";
inline constexpr const char* kCurrentDeviceDisconnected = "kCurrentDeviceDisconectedNotification";
inline constexpr const char* kUpdateTitle = "updateTitleNotification";
inline constexpr const char* kUpdateRemoteList = "updateRemoteList";
inline constexpr double kToastSeconds = 2;

// Shows `text` as it stands for 2 s in `view`.
void toast(ui::View* view, const std::string& text);
// A download to the accessory that failed: "Add remote failed" for 2 s in
// `view`, with the reason (a string-table key) below it when one is known.
void toastAddFailed(ui::View* view, const std::string& reasonKey = {});
// A change of the accessory's list of remotes the data folder refused:
// `failedKey` ("Add remote failed", "Remove remote failed") for 2 s in
// `view`, with the folder's reason below it.
void toastNotKept(ui::View* view, const char* failedKey);
// The string-table key of the reason a download to the accessory failed with
// `code`, or "" when the code names none.
std::string downloadFailureKey(int code);
// The string-table key of a refused scan or connect (1001, 1006, 10002), or
// "" for another code.
std::string refusalKey(int code);
// A refused scan or connect toasts its text in `view`; another code shows
// nothing.
void toastRefusal(ui::View* view, int code);
// The clear cover ("scanCover") laid over a screen while it scans; a tap on
// it runs `onTap`.
std::shared_ptr<ui::View> makeScanCover(const ui::Rect& frame, std::function<void()> onTap);
// The width of a row's Connect button in a row `rowWidth` wide: 80, or as
// wide as its title needs where a language writes it longer, up to half the
// row.
double connectButtonWidth(const ui::Button& button, double rowWidth);
// What a scan for a remembered accessory reports.
struct RememberedScan {
  // Once, with the first accessory found under the name.
  std::function<void(const std::shared_ptr<MVBlueDevice>&)> onFound;
  // The scan ended without it.
  std::function<void()> onMissed;
  // At once, and once, when an accessory is found whose name the folder
  // could not keep: it may be the one looked for under a name the folder
  // does not hold, which the scan cannot match. Given the folder's reason.
  std::function<void(const std::string& reason)> onNameNotKept;
};
// Scans for the accessory remembered as `name`, as every screen that offers a
// remembered accessory finds it. Returns the scan's start code.
int scanForRemembered(MorvekBlueStd& manager, int seconds, const std::string& name, RememberedScan report);
// Scans for the accessory named as the section's device. The first one found
// with that name becomes the section's device and `onFound` runs; a scan that
// ends without it marks the section not connected and `onMissed` runs with
// the name; `onNameNotKept` as scanForRemembered says. Returns the scan's
// start code.
int scanForSection(MorvekBlueStd& manager, int seconds, const std::shared_ptr<SectionInfo>& info,
                   std::function<void()> onFound, std::function<void(const std::string& name)> onMissed,
                   std::function<void(const std::string& reason)> onNameNotKept);
// Takes the cover and its progress indicator off the screen (none: nothing).
void removeScanCover(const std::shared_ptr<ui::View>& cover);
// The user tapped the cover: it goes, and the accessory stops scanning.
void endScanByTap(const std::shared_ptr<ui::View>& cover);
// "updateTitleNotification" {"type": "remote", "title": the current remote's
// name, or ""}.
void postUpdateTitle();
void postCurrentDeviceDisconnected();
// Whether the infrared sender's current emitter is the accessory manager.
bool accessoryIsCurrentEmitter();
// The accessory named `name` has just connected: it becomes the emitter in
// use and is remembered for the emitter list. When the list cannot be
// written it serves this run all the same (the emitter list shows it while
// it is connected), and an alert says, by its name, that it is not
// remembered and why (it outlives the screen pushed next). Whether the
// accessory was remembered.
bool takeConnectedAccessory(const std::string& name);
// After an emitter became usable: "updateRemoteList" {"showRemote",
// "remoteChanged": YES} when there is a current remote and a remote list,
// else nothing (false): the caller pushes the appliance-type grid.
bool postRemoteChanged();

}  // namespace emitters::screens
