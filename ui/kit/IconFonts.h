// SPDX-License-Identifier: GPL-3.0-or-later
// The two icon fonts the application draws its pictures from, as the system
// installs them: Material Design Icons ("mdi", glyph names from the SVG font
// of the package) and Material Icons ("mi", glyph names from the code-point
// table of its style sheets). Names are read from the installed files, never
// kept in the program.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainterPath;

namespace ui {

class IconFonts {
 public:
  struct Font {
    std::string prefix;       // "mdi", "mi"
    std::string family;       // for messages
    std::string fontFile;     // the TrueType file drawn from ("" when not installed)
    std::string namesFile;    // where the glyph names were read ("" when not installed)
    std::map<std::string, char32_t> glyphs;
  };

  // The installed fonts, read once.
  static IconFonts& shared();
  // Reads the fonts from explicit files (tests); missing files give a font
  // without glyphs.
  IconFonts(std::vector<Font> fonts);

  const Font* font(const std::string& prefix) const;
  std::optional<char32_t> codepoint(const std::string& prefix, const std::string& glyph) const;
  // The glyph's outline in a 1 x 1 box (the font's em square, the glyph
  // centred as its designers placed it); empty when it cannot be drawn.
  QPainterPath outline(const std::string& prefix, char32_t codepoint) const;

  // The glyph names of an SVG font file (glyph-name and unicode of each glyph).
  static std::map<std::string, char32_t> readSvgGlyphNames(const std::string& file);
  // The code points of a style sheet's table ("name": hex, ...).
  static std::map<std::string, char32_t> readStyleSheetCodepoints(const std::string& file);

  ~IconFonts();

 private:
  struct Outlines;
  std::vector<Font> fonts_;
  std::unique_ptr<Outlines> outlines_;
};

}  // namespace ui
