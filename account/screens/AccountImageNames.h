// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed image names of the profile, the map picker and the reward
// screens (each is in the asset manifest).
#pragma once

namespace account::images {

// The profile's log-out button in the navigation bar.
inline constexpr const char* kLogout = "img_logout.png";
// The map picker's rows: a place not chosen, and the chosen one.
inline constexpr const char* kRadioNormal = "img_radio_normal.png";
inline constexpr const char* kRadioChecked = "img_radio_checked.png";

// The exchange screen: the two accessories and the map button of the region.
inline constexpr const char* kConvertSocket = "convert_socket.png";
inline constexpr const char* kConvertAudio = "convert_audio.png";
inline constexpr const char* kConvertLocation = "location.png";

}  // namespace account::images
