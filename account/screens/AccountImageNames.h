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

// The task page: the rows' icons, each product without coins, with coins,
// and its progress picture, and the picture posted with a share.
inline constexpr const char* kTaskGift = "task_gift.png";
inline constexpr const char* kTaskRegister = "task_register.png";
inline constexpr const char* kTaskShare = "task_share.png";
inline constexpr const char* kTaskDownload = "task_download.png";
inline constexpr const char* kSocketEmpty = "chazuo_1.png";
inline constexpr const char* kSocketCoins = "chazuo_2.png";
inline constexpr const char* kSocketFull = "chazuo_3.png";
inline constexpr const char* kAudioEmpty = "yinping_1.png";
inline constexpr const char* kAudioCoins = "yinping_2.png";
inline constexpr const char* kAudioFull = "yinping_3.png";
inline constexpr const char* kSharedLogo = "shared_logo.png";

}  // namespace account::images
