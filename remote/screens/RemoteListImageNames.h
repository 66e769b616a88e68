// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed image names of the remote list and the scene screens (each is in
// the asset manifest).
#pragma once

#include <array>

namespace remote::images {

// The remote list's rows: a home hub, the smart sockets, a set-top box.
inline constexpr const char* kListHub = "img_manager_icon.png";
inline constexpr const char* kListSocket = "wifiplug_icon.png";
inline constexpr const char* kListWifiBox = "machine_wifibox.png";

// The pictures a scene can be given, in the order the add-scene screen offers
// them.
inline constexpr std::array<const char*, 30> kScenePictures = {
    "scene_bathroom.png", "scene_bedroom.png", "scene_diningroom.png", "scene_f_studyroom.png", "scene_guestroom.png",
    "scene_kidsroom.png", "scene_kitchenroom.png", "scene_livingroom.png", "scene_officeroom.png",
    "scene_simg_aatv.png", "scene_simg_air_hoz.png", "scene_simg_air_ver.png", "scene_simg_amplifier.png",
    "scene_simg_dvd.png", "scene_simg_fan.png", "scene_simg_ipt.png", "scene_simg_projector.png",
    "scene_simg_slr.png", "scene_simg_stb.png", "scene_z1.png", "scene_z10.png", "scene_z11.png", "scene_z2.png",
    "scene_z3.png", "scene_z4.png", "scene_z5.png", "scene_z6.png", "scene_z7.png", "scene_z8.png", "scene_z9.png"};

}  // namespace remote::images
