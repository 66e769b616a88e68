// SPDX-License-Identifier: GPL-3.0-or-later
// The image names the shared widgets use (each is in the asset manifest).
#pragma once

namespace ui::images {

// The mask the busy ring is seen through; it turns once a second.
inline constexpr const char* kRingAngleMask = "JSRing/angle-mask.png";
// The scan line of the scanner overlay.
inline constexpr const char* kZbarLine = "zbar-line.png";

}  // namespace ui::images
