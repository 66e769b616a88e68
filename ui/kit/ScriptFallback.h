// SPDX-License-Identifier: GPL-3.0-or-later
// Texts in scripts the fixed families lack (the language list names Hindi
// and Thai in their own scripts) are drawn by the system's fallback fonts.
// On first shaping such a script, Qt's font engine notes on standard error
// each family of the list that lacks it ("OpenType support missing for ...")
// although a fallback draws the text. This loads those fallbacks ahead of
// drawing with the notes held back; the drawing then reuses them.
#pragma once

#include <string>
#include <vector>

#include "ui/kit/Font.h"
#include "ui/kit/View.h"

namespace ui {

struct ShownText {
  std::string text;
  Font font;
};

// Shapes each text in its font once, without the font engine's notes about
// families that lack a script; other messages pass on as before.
void loadFallbackFonts(const std::vector<ShownText>& texts);
// The same for what `view` draws: it is drawn once off screen.
void loadFallbackFonts(View& view);

}  // namespace ui
