// SPDX-License-Identifier: GPL-3.0-or-later
// How a disabled control looks where it has no disabled look of its own.
#pragma once

namespace ui {

// What such a control draws, it draws at this opacity: visibly dimmed, as a
// switched-off panel is.
inline constexpr double kDisabledAlpha = 0.35;

}  // namespace ui
