// SPDX-License-Identifier: GPL-3.0-or-later
// Texts in scripts the fixed families lack (the language list names Hindi
// and Thai in their own scripts) are drawn by the system's fallback fonts.
// On first shaping such a script, Qt's font engine notes on standard error
// each family of the list that lacks it ("OpenType support missing for ...")
// although a fallback draws the text. A view naming such texts is built,
// measured and drawn once with those notes held back; later drawing reuses
// the loaded fonts.
#pragma once

#include <functional>
#include <memory>

#include "ui/kit/View.h"

namespace ui {

// Runs `show` (which builds and shows the view and answers it), then draws
// the view once off screen, all without the font engine's notes about
// families that lack a script; other messages pass on as before.
void showLoadingFallbackFonts(const std::function<std::shared_ptr<View>()>& show);

}  // namespace ui
