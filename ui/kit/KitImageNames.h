// SPDX-License-Identifier: GPL-3.0-or-later
// The image names the UI kit itself uses (each is in the asset manifest).
#pragma once

namespace ui::images {

// Shown by lists that have nothing to show.
inline constexpr const char* kEmptyList = "kit_empty_list.png";

}  // namespace ui::images
