// SPDX-License-Identifier: GPL-3.0-or-later
// The font size at which a text fits a width, taken from a falling series of
// sizes: the series starts at `start` and goes down by `step`; the first size
// at which the text is at most `width` wide, or the first at or below
// `floor`, is the answer.
//
// Widths grow with the size, so instead of measuring every size of the
// series from the top, the search starts where the width at the first size
// points to and walks from there; each whole pixel size (text is set at
// whole pixel sizes) is measured at most once. Each size measured makes the
// text system set up that size of the font, which is what the series cost.
#pragma once

#include <string>

namespace ui {

double fittingFontSize(const std::string& text, bool bold, double width, double start, double step, double floor);

}  // namespace ui
