// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed image names of the screens that start adding a remote (each is
// in the asset manifest).
#pragma once

namespace finding::images {

// The appliance types of the grid.
inline constexpr const char* kDeviceTv = "img_device_tv.png";
inline constexpr const char* kDeviceStb = "img_device_stb.png";
inline constexpr const char* kDeviceSocket = "img_device_socket.png";
inline constexpr const char* kDeviceAirCondition = "img_device_air_condition.png";
inline constexpr const char* kDeviceProjector = "img_device_projector.png";
inline constexpr const char* kDeviceBox = "img_device_box.png";
inline constexpr const char* kDeviceDvd = "img_device_dvd.png";
inline constexpr const char* kDeviceAmplifier = "img_device_amplifier.png";
inline constexpr const char* kDeviceSlr = "img_device_slr.png";
inline constexpr const char* kDeviceFan = "img_device_fan.png";
inline constexpr const char* kDeviceLight = "img_device_light.png";
inline constexpr const char* kDeviceDiy = "machinetype_diy.png";

// The help button beside the request to connect an emitter.
inline constexpr const char* kHelp = "img_help.png";

// The audio accessory plugged into the phone, on the step that asks for it.
inline constexpr const char* kInsertAudio = "img_insert_audio.png";

// The location screen of the TV operators: locating, and a failed fix.
inline constexpr const char* kLocation = "location.png";
inline constexpr const char* kLocationFailed = "location_failed.png";

}  // namespace finding::images
