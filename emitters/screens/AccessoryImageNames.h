// SPDX-License-Identifier: GPL-3.0-or-later
// The images of the accessory screens and of the emitter list, by name.
#pragma once

namespace emitters::images {

// Section headers and rows of the accessory screens.
inline constexpr const char* kBtNotConnected = "bt_not_contect.png";
inline constexpr const char* kBtConnecting = "bt_contecting.png";
inline constexpr const char* kBtConnected = "bt_contected.png";
inline constexpr const char* kBtUpload = "bt_upload.png";
inline constexpr const char* kBtDone = "bt_done.png";
inline constexpr const char* kBtVoice0 = "bt_voice0.png";
inline constexpr const char* kBtVoice1 = "bt_voice1.png";
inline constexpr const char* kBtVoice2 = "bt_voice2.png";
inline constexpr const char* kPindleEnable = "standard_pindle_enable.png";
inline constexpr const char* kPindleDisable = "standard_pindle_disable.png";
inline constexpr const char* kAddBluetoothRemote = "add_bluetooth_remote.png";
// The scan screen.
inline constexpr const char* kWifiProbing = "img_wifi_probing.png";
inline constexpr const char* kStandardError = "standard_error.png";
// The emitter list.
inline constexpr const char* kUsbIcon = "usb_icon.png";
inline constexpr const char* kStandardIcon = "standard_icon.png";
inline constexpr const char* kWifiPlugIcon = "wifiplug_icon.png";
inline constexpr const char* kCheckboxChecked = "checkbox_checked.png";
inline constexpr const char* kCheckboxUnchecked = "checkbox_uncheck.png";

}  // namespace emitters::images
