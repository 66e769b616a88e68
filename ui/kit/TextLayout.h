// SPDX-License-Identifier: GPL-3.0-or-later
// Laying out a text in lines: measuring it within a size under a breaking
// rule, drawing it with coloured or underlined runs, and finding the
// character under a point. Measuring, drawing and hit-testing share one
// layout, so what is measured is what is drawn and what a touch finds.
//
// Lines are stacked from the top, each the font's line height apart, each
// baseline at least the font's ascent below its line's top (a line of emoji
// alone sits where a line of text does); a line break in the text starts a
// new line. Character indexes and run ranges
// count UTF-16 units.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Font.h"
#include "ui/kit/Geometry.h"
#include "ui/kit/TextInput.h"

namespace ui {

class Painter;

enum class LineBreakMode {
  WordWrap,  // at word boundaries, inside a word only when it is too long
  CharWrap,  // at any character
};

// A range of the text drawn its own way.
struct TextRun {
  TextRange range;
  std::optional<Color> color;  // the text's colour when absent
  bool underline = false;
  bool operator==(const TextRun&) const = default;
};

class TextLayout {
 public:
  // Lays `text` out `width` wide (<= 0: unlimited); with maxLines > 0 or
  // maxHeight > 0 only the lines that fit are kept (at least one).
  TextLayout(const std::string& text, const Font& font, double width, LineBreakMode mode, int maxLines = 0,
             double maxHeight = 0);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // The bounding size of the kept lines (not rounded); empty text: 0 × 0.
  Size size() const;
  int lineCount() const;
  // The text of each kept line, as drawn (a hard break that ends a line
  // left out).
  std::vector<std::string> lines() const;
  // The character under `p` (layout coordinates, origin at the top left of
  // the first line), or nothing for a point on no line: above, below or
  // between the lines' typographic extents (ascent and descent, rounded
  // outwards), or beside a line's drawn width.
  std::optional<int> characterIndexAt(Point p) const;
  // Draws the kept lines with their top left at `origin`.
  void draw(Painter& painter, Point origin, const Color& color, const std::vector<TextRun>& runs) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Shorthand: the size of `text` within `maxSize` (a side <= 0 is unlimited).
Size measureText(const std::string& text, const Font& font, Size maxSize, LineBreakMode mode);

}  // namespace ui
