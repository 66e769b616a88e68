// SPDX-License-Identifier: GPL-3.0-or-later
// What the emitter list and the accessory screens share: the notifications
// they post and observe, their 2-s toasts, the texts of a refused scan, and
// the test whether the accessory is the infrared sender's emitter.
#pragma once

#include <memory>
#include <string>

namespace ui {
class View;
}

namespace emitters::screens {

inline constexpr const char* kUpdateStandardRemoteConnected = "UpdateStandardRemoteConnected";
inline constexpr const char* kCurrentDeviceDisconnected = "kCurrentDeviceDisconectedNotification";
inline constexpr const char* kUpdateTitle = "updateTitleNotification";
inline constexpr const char* kUpdateRemoteList = "updateRemoteList";
inline constexpr double kToastSeconds = 2;

// Shows `text` as it stands for 2 s in `view`.
void toast(ui::View* view, const std::string& text);
// The string-table key of a refused scan or connect (1001, 1006, 10002), or
// "" for another code.
std::string refusalKey(int code);
// "updateTitleNotification" {"type": "remote", "title": the current remote's
// name, or ""}.
void postUpdateTitle();
void postCurrentDeviceDisconnected();
// Whether the infrared sender's current emitter is the accessory manager.
bool accessoryIsCurrentEmitter();
// After an emitter became usable: "updateRemoteList" {"showRemote",
// "remoteChanged": YES} when there is a current remote and a remote list,
// else nothing (false): the caller pushes the appliance-type grid.
bool postRemoteChanged();

}  // namespace emitters::screens
