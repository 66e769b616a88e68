// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed image names of the key layouts (each is in the asset manifest).
// The key pictures themselves are named by the store's key-image table.
#pragma once

namespace remote::images {

// Backgrounds of the key groups: the camera shutter, the up-and-down pairs
// (names without extension: the catalog tries them with .png) and the left-and-right pairs.
inline constexpr const char* kGroupCamera = "white/bg_camera.png";
inline constexpr const char* kGroupChannel = "white/bg_ch";
inline constexpr const char* kGroupVolume = "white/bg_vol";
inline constexpr const char* kGroupTemp = "white/bg_temp";
inline constexpr const char* kGroupZoom = "white/bg_zoom";
inline constexpr const char* kGroupNav = "white/base_cast.png";
inline constexpr const char* kGroupSideBySide = "white/bg_cast.png";

// The buttons of an up-and-down pair: the down picture (the same for every
// pair) and the pressed pictures.
inline constexpr const char* kPairUpPressed = "white/continue_up.png";
inline constexpr const char* kPairDownPressed = "white/continue_down.png";
inline constexpr const char* kPairDown = "white/down.png";

// The pressed pictures of the menu cross.
inline constexpr const char* kMenuUpPressed = "menu_up_pressed.png";
inline constexpr const char* kMenuDownPressed = "menu_down_pressed.png";
inline constexpr const char* kMenuLeftPressed = "menu_left_pressed.png";
inline constexpr const char* kMenuRightPressed = "menu_right_pressed.png";

// The background of a key button in the extended-keys pop-up.
inline constexpr const char* kExtendedKey = "img_key_rec_white.png";

// The tiles of the favourites grid: the add tile and a favourite (names
// without extension: the catalog tries them with .png).
inline constexpr const char* kFavoriteAddTile = "img_add_gray";
inline constexpr const char* kFavoriteTile = "img_macro_tag_2";

}  // namespace remote::images
