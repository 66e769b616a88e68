// SPDX-License-Identifier: GPL-3.0-or-later
// The image names of the learning screen and its cells (each is in the asset
// manifest).
#pragma once

namespace remote::learning_images {

// The waiting pop-up's frames, shown in turn.
inline constexpr const char* kWaitFrame1 = "img_diy_01.png";
inline constexpr const char* kWaitFrame2 = "img_diy_02.png";
inline constexpr const char* kWaitFrame3 = "img_diy_03.png";

// The received-signal dialog: the quality pictures and the test button.
inline constexpr const char* kReceivedOk = "img_show_received_infrared_ok.png";
inline constexpr const char* kReceivedWarning = "img_show_received_infrared_warning.png";
inline constexpr const char* kReceivedError = "img_show_received_infrared_error.png";
inline constexpr const char* kTestOn = "img_wifiplug_wifi_strengthen_on.png";
inline constexpr const char* kTestOff = "img_wifiplug_wifi_strengthen_off.png";

// The key row's quality pictures (the error one is also the code row's
// delete button).
inline constexpr const char* kKeyQualityOk = "img_key_infrared_quality_ok.png";
inline constexpr const char* kKeyQualityWarning = "img_key_infrared_quality_warning.png";
inline constexpr const char* kKeyQualityError = "img_key_infrared_quality_error.png";

// The code row's quality pictures.
inline constexpr const char* kCodeOk = "img_infrared_ok.png";
inline constexpr const char* kCodeWarning = "img_infrared_warning.png";
inline constexpr const char* kCodeError = "img_infrared_error.png";

// The key row's expanded and collapsed marks.
inline constexpr const char* kArrowDown = "img_arraw_down.png";
inline constexpr const char* kArrowRight = "img_arraw_right.png";

}  // namespace remote::learning_images
