// SPDX-License-Identifier: GPL-3.0-or-later
// The symbols of the Bluetooth accessory's key map, by type number: 1 to 4
// are the storage locations (TV, set-top box, air conditioner, other), 5 to
// 26 the symbols printed on the accessory's keys. Every name is an image of
// the asset manifest (kind key: a shape on a transparent background, so that
// a tint shows it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace emitters::images {

inline constexpr const char* kStdTv = "standard_tv.png";
inline constexpr const char* kStdBox = "standard_box.png";
inline constexpr const char* kStdAir = "standard_air.png";
inline constexpr const char* kStdOther = "standard_other.png";
inline constexpr const char* kStdPower = "s_power.png";
inline constexpr const char* kStdSecondPower = "s_spower.png";
inline constexpr const char* kStdSwitchRemote = "s_switch_remote.png";
inline constexpr const char* kStdUp = "s_up.png";
inline constexpr const char* kStdDown = "s_down.png";
inline constexpr const char* kStdLeft = "s_left.png";
inline constexpr const char* kStdRight = "s_right.png";
inline constexpr const char* kStdTempAdd = "s_temp_add.png";
inline constexpr const char* kStdTempDown = "s_temp_down.png";
inline constexpr const char* kStdMode = "s_mode.png";
inline constexpr const char* kStdWindVelocity = "s_wind_velocity.png";
inline constexpr const char* kStdHome = "s_home.png";
inline constexpr const char* kStdBack = "s_back.png";
inline constexpr const char* kStdPause = "s_pause.png";
inline constexpr const char* kStdAdd = "s_add.png";
inline constexpr const char* kStdRemove = "s_remove.png";
inline constexpr const char* kStdMenu = "s_menu.png";
inline constexpr const char* kStdMute = "s_mute.png";
inline constexpr const char* kStdVoice = "bt_voice2.png";
inline constexpr const char* kStdFunction = "s_fn_b.png";
inline constexpr const char* kStdSignal = "s_signal.png";
inline constexpr const char* kStdSetting = "s_setting.png";

}  // namespace emitters::images

// The image name of a symbol type, or nothing outside 1 to 26.
std::optional<std::string> stdRemoteImageName(int64_t type);
