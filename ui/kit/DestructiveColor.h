// SPDX-License-Identifier: GPL-3.0-or-later
// The one colour of an item that destroys what it names, wherever the kit
// draws one: a row's swipe action, an action sheet's or an alert's
// destructive button, a pop-up menu's destructive item.
#pragma once

#include "ui/kit/Color.h"

namespace ui {

inline Color destructiveColor() { return Color::fromRGB255(255, 59, 48); }

}  // namespace ui
