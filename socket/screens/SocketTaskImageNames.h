// SPDX-License-Identifier: GPL-3.0-or-later
// The images the socket's task screens show by name.
#pragma once

namespace socket_screens::images {

// Keeps the picture file names in one place, so a renamed picture is changed once. Being inline,
// each constant is a single object shared by all sources that include the header, with no
// duplicate definitions at link time.
inline constexpr const char* kAddButton = "add_button.png";
inline constexpr const char* kTimerIcon = "img_socket_timer.png";
inline constexpr const char* kDelayIcon = "img_socket_delay.png";
inline constexpr const char* kRadioNormal = "img_radio_normal.png";
inline constexpr const char* kRadioChecked = "img_radio_checked.png";
inline constexpr const char* kCheckboxChecked = "checkbox_checked.png";
inline constexpr const char* kCheckboxUnchecked = "checkbox_uncheck.png";
inline constexpr const char* kAirHeat = "new_air_warm1.png";
inline constexpr const char* kAirCool = "new_air_cool1.png";

}  // namespace socket_screens::images
