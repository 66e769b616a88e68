// SPDX-License-Identifier: GPL-3.0-or-later
// The image names of the QR scan screen (each is in the asset manifest).
#pragma once

namespace scan_images {

// The result of a flow that went well, and of a step that failed.
inline constexpr const char* kCheck = "checkbox_checked.png";
inline constexpr const char* kError = "standard_error.png";

}  // namespace scan_images
