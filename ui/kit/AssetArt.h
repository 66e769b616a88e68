// SPDX-License-Identifier: GPL-3.0-or-later
// How a name of the image manifest is drawn: an optional shape, then symbols
// (icon-font glyphs and short texts), in the colours the line gives.
//
// The drawing is the part of a manifest line after "|", words separated by
// spaces:
//   shape    key keyrect (the key family: a dark round or rounded key with
//            its symbols cut out, so that the pressed filter keeps them),
//            round rounded pill rect ring gradient card mask
//   symbol   mdi:<glyph> (Material Design Icons), mi:<glyph> (Material
//            Icons), "text" (quoted, may hold spaces), label (the line's label)
//   colour   fg=<c> (symbols), bg=<c> (shape), bg2=<c> (gradient's bottom);
//            <c> is #rgb, #rrggbb, #rrggbbaa or a name of the palette:
//            white black clear key keylight accent grey lightgrey dark red
//            green orange blue yellow
//   options  cut (symbols cut out of the shape, a tenth of it left),
//            size=<0-1> (symbols' share of the shape), step=<i>/<n> (frame
//            i of n of a level: a bar along the foot, i/n of it filled, in
//            fg or accent), approach=<i>/<n> (frame i of n of a
//            demonstration: the last glyph moves to the others, touching
//            them at n; nothing that reads as work going on),
//            turn=<degrees> (symbols turned clockwise), pad=<0-0.3> (room
//            left around the shape and its symbols, a share of the side, so
//            that pictures laid edge to edge stand apart; a level's bar
//            stays at the foot, below the shape)
// Glyphs and texts share the picture: glyphs side by side above, texts in
// lines below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Font.h"
#include "ui/kit/Geometry.h"

namespace ui {

class IconFonts;
class Painter;

struct AssetArt {
  enum class Shape { None, Round, Rounded, Pill, Rect, Ring, Gradient, Card, Mask };
  struct Symbol {
    std::string font;      // "mdi", "mi"; empty for a text
    std::string glyph;     // its name in the font
    char32_t codepoint = 0;
    std::string text;
    // The line's label: drawn in the interface language (its string-table
    // text), where a quoted text is drawn as written.
    bool translated = false;
  };

  Shape shape = Shape::None;
  std::vector<Symbol> symbols;
  std::optional<Color> fg, bg, bg2;
  bool cut = false;
  double share = 0;  // the symbols' share of the shape; 0: the shape's default
  int step = 0, steps = 0;
  int approach = 0, approaches = 0;
  double turn = 0;
  double pad = 0;  // room around the shape and symbols, a share of the side

  // Parses the drawing words of a line; `label` is what "label" stands for.
  // Gives nullopt and the reason in `error` for a word it does not know, a
  // font that is not installed (its family also in `missingFont`) or a
  // glyph the font lacks.
  static std::optional<AssetArt> parse(const std::string& words, const std::string& label, const IconFonts& fonts,
                                       std::string& error, std::string* missingFont = nullptr);
  // The smallest size a text is drawn at: one too wide for its row at that
  // size takes two lines where the row holds them, else it is cut at its
  // tail.
  static constexpr double kSmallestTextSize = 9;
  // A text as drawn: its lines and their font.
  struct DrawnText {
    std::vector<std::string> lines;
    Font font;
  };
  // Draws into `size` points (origin 0, 0); the texts as drawn go to
  // `texts` when it is given.
  void draw(Painter& p, Size size, const IconFonts& fonts, std::vector<DrawnText>* texts = nullptr) const;
  // The mask shape alone: an alpha sweep round the centre.
  static void drawSweepMask(Painter& p, Size size);
};

}  // namespace ui
