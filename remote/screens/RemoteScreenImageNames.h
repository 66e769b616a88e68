// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed image names of the remote screen, the air-conditioner panel and
// the remote tab (each is in the asset manifest).
#pragma once

#include <array>

namespace remote::images {

// The smart-socket banner of the remote screen: its icon and close button.
inline constexpr const char* kBannerNotify = "icon_notify.png";
inline constexpr const char* kBannerCancel = "icon_cancel.png";

// The remote tab's add button, shown when there is no remote.
inline constexpr const char* kAddRemoteNotice = "img_add_remote_notice_normal.png";

// The panel's mode indicator, by mode: auto, fan, dry, heat, cool.
inline constexpr std::array<const char*, 5> kAirModes = {"mode_auto_white.png", "mode_wind_white.png",
                                                         "mode_drying_white.png", "mode_warm_white.png",
                                                         "mode_cold_white.png"};

// The set temperature, one picture per degree from kAirTempMin up.
inline constexpr int kAirTempMin = 16;
inline constexpr std::array<const char*, 16> kAirTemps = {
    "img_temp_16.png", "img_temp_17.png", "img_temp_18.png", "img_temp_19.png", "img_temp_20.png", "img_temp_21.png",
    "img_temp_22.png", "img_temp_23.png", "img_temp_24.png", "img_temp_25.png", "img_temp_26.png", "img_temp_27.png",
    "img_temp_28.png", "img_temp_29.png", "img_temp_30.png", "img_temp_31.png"};

// The on/off functions (the auxiliary heat shows the anion picture).
inline constexpr const char* kAirMute = "img_air_mute.png";
inline constexpr const char* kAirAnion = "img_air_anion.png";
inline constexpr const char* kAirTimer = "img_air_timer.png";
inline constexpr const char* kAirComfort = "img_air_comfort.png";
inline constexpr const char* kAirSleep = "img_air_sleep.png";
inline constexpr const char* kAirFreshAir = "img_air_flash.png";
inline constexpr const char* kAirPowerSaving = "img_air_power_saving.png";
inline constexpr const char* kAirLight = "img_air_light.png";
inline constexpr const char* kAirWet = "img_air_wet.png";
inline constexpr const char* kAirSuper = "img_air_super.png";

// The four fan speeds, slowest first (also the frames of the automatic fan).
inline constexpr std::array<const char*, 4> kAirWindLevels = {"wind_amount_white_1.png", "wind_amount_white_2.png",
                                                              "wind_amount_white_3.png", "wind_amount_white_4.png"};

// The louvre positions up, middle, down (also the frames of the swinging
// louvre).
inline constexpr std::array<const char*, 3> kAirWindDirections = {
    "img_air_direction_up.png", "img_air_direction_mid.png", "img_air_direction_down.png"};

// Which temperature is displayed: outdoor, indoor, set.
inline constexpr std::array<const char*, 3> kAirTempDisplays = {
    "img_air_temp_display_outdoor.png", "img_air_temp_display_indoor.png", "img_air_temp_display_target.png"};

// Horizontal and vertical swing.
inline constexpr const char* kAirSwingHorizontal = "wind_horizontal_white.png";
inline constexpr const char* kAirSwingVertical = "wind_vertical_white.png";

}  // namespace remote::images
