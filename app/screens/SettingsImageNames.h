// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed image names of the settings menu (each is in the asset manifest).
#pragma once

namespace settings::images {

// The Orientation row's picture: portrait, and upside down.
inline constexpr const char* kPortrait = "img_orientation_partrail.png";
inline constexpr const char* kUpsideDown = "img_orientation_reverse_partrail.png";
// The scan button of the navigation bar.
inline constexpr const char* kScan = "img_wifiplug_scan.png";

}  // namespace settings::images
