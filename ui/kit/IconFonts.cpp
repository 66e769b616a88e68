// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/IconFonts.h"

#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "platform/LaunchTimes.h"
#include "platform/MappedFile.h"

namespace ui {

namespace {

// A file that cannot be opened reads as empty text, which gives the style sheet reader an empty
// table instead of an error.
std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first of `candidates` that exists, or "".
std::string firstExisting(const std::vector<std::string>& candidates) {
  // With an error code the check does not throw: a path that cannot be examined counts as absent.
  std::error_code ec;
  for (const auto& c : candidates)
    if (std::filesystem::is_regular_file(c, ec)) return c;
  return {};
}

// "&#xF002;", "&#61442;" or one literal character (UTF-8) as a code point.
std::optional<char32_t> decodeUnicode(const std::string& value) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (value.rfind("&#x", 0) == 0 || value.rfind("&#X", 0) == 0) {
    char* end = nullptr;
    const unsigned long cp = std::strtoul(value.c_str() + 3, &end, 16);
    // The digits must run up to the semicolon and give 1 to 0x10FFFF. "&#x;" yields 0 and "&#x41"
    // has no semicolon, so both give nothing.
    if (end && *end == ';' && cp > 0 && cp <= 0x10FFFF) return static_cast<char32_t>(cp);
    return std::nullopt;
  }
  if (value.rfind("&#", 0) == 0) {
    char* end = nullptr;
    const unsigned long cp = std::strtoul(value.c_str() + 2, &end, 10);
    if (end && *end == ';' && cp > 0 && cp <= 0x10FFFF) return static_cast<char32_t>(cp);
    return std::nullopt;
  }
  const QString s = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
  // Counted in code points, not UTF-16 units, so a character above U+FFFF is still one. An empty
  // value or a sequence of several characters gives nothing.
  const QList<uint> cps = s.toUcs4();
  if (cps.size() == 1) return static_cast<char32_t>(cps.front());
  return std::nullopt;
}

// A font that is not found still gets its entry, with empty paths: the constructor then reads no
// names for it and outline() returns an empty path.
std::vector<IconFonts::Font> installedFonts() {
  const std::string usr = "/usr";
  IconFonts::Font mdi;
  mdi.prefix = "mdi";
  mdi.family = "Material Design Icons";
  mdi.fontFile = firstExisting({usr + "/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf",
                                usr + "/share/fonts-materialdesignicons-webfont/fonts/materialdesignicons-webfont.ttf"});
  mdi.namesFile = firstExisting({usr + "/share/fonts/svg/materialdesignicons-webfont/materialdesignicons-webfont.svg",
                                 usr + "/share/fonts-materialdesignicons-webfont/fonts/materialdesignicons-webfont.svg"});
  IconFonts::Font mi;
  mi.prefix = "mi";
  mi.family = "Material Icons";
  mi.fontFile = firstExisting({usr + "/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"});
  mi.namesFile = firstExisting({usr + "/share/fonts-material-design-icons-iconfont/scss/_variables.scss"});
  return {mdi, mi};
}

}  // namespace

// What outline() has made so far, filled from a const method through the pointer. The mutex guards
// both maps: one opened font per prefix, and finished outlines by prefix and code point.
struct IconFonts::Outlines {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<QRawFont>> raw;
  std::map<std::pair<std::string, char32_t>, QPainterPath> paths;
};

IconFonts::IconFonts(std::vector<Font> fonts) : fonts_(std::move(fonts)), outlines_(std::make_unique<Outlines>()) {
  for (Font& f : fonts_) {
    // Glyphs handed in by the caller are kept as they are, and their names file is not read.
    if (!f.glyphs.empty() || f.namesFile.empty()) continue;
    // The length test also keeps the subtraction from wrapping on short names. The match is case
    // sensitive: every other ending is read as a style sheet.
    const bool svg = f.namesFile.size() > 4 && f.namesFile.compare(f.namesFile.size() - 4, 4, ".svg") == 0;
    f.glyphs = svg ? readSvgGlyphNames(f.namesFile) : readStyleSheetCodepoints(f.namesFile);
  }
}

// Defined here, where Outlines is a complete type, as the unique pointer needs that to delete it.
IconFonts::~IconFonts() = default;

IconFonts& IconFonts::shared() {
  // Built on the first call, while other threads calling at that moment wait. The object is never
  // deleted, so it can still be used while other statics are destroyed at exit.
  static auto* fonts = [] {
    platform::launch_times::Phase phase("fonts");
    return new IconFonts(installedFonts());
  }();
  return *fonts;
}

// The pointer leads into fonts_, which does not change after construction, so it holds as long as
// this object does.
const IconFonts::Font* IconFonts::font(const std::string& prefix) const {
  for (const Font& f : fonts_)
    if (f.prefix == prefix) return &f;
  return nullptr;
}

std::optional<char32_t> IconFonts::codepoint(const std::string& prefix, const std::string& glyph) const {
  const Font* f = font(prefix);
  if (!f) return std::nullopt;
  auto it = f->glyphs.find(glyph);
  if (it == f->glyphs.end()) return std::nullopt;
  return it->second;
}

QPainterPath IconFonts::outline(const std::string& prefix, char32_t cp) const {
  const Font* f = font(prefix);
  if (!f || f->fontFile.empty()) return {};
  // Held to the end, so that two threads neither build the same glyph twice nor use one raw font
  // at once.
  std::lock_guard<std::mutex> lock(outlines_->mutex);
  const auto key = std::make_pair(prefix, cp);
  if (auto it = outlines_->paths.find(key); it != outlines_->paths.end()) return it->second;
  auto& raw = outlines_->raw[prefix];
  // The size of 100 is only a working size, as the outline is scaled to a unit box below. A file
  // that does not load leaves an invalid font here, and it is not opened again.
  if (!raw) raw = std::make_unique<QRawFont>(QString::fromStdString(f->fontFile), 100);
  QPainterPath unit;
  if (raw->isValid()) {
    const char32_t one[1] = {cp};
    const QList<quint32> indexes = raw->glyphIndexesForString(QString::fromUcs4(one, 1));
    // Glyph index 0 is the font's missing-glyph shape, so it counts as nothing to draw.
    if (indexes.size() == 1 && indexes.front() != 0) {
      const QPainterPath path = raw->pathForGlyph(indexes.front());
      const QList<QPointF> advances = raw->advancesForGlyphIndexes(indexes);
      const double advance = advances.isEmpty() ? raw->pixelSize() : advances.front().x();
      const double height = raw->ascent() + raw->descent();
      // The longer of advance and line height becomes the side of a square, so one factor scales
      // both directions and the glyph keeps its proportions.
      const double side = std::max(advance, height);
      if (side > 0 && !path.isEmpty()) {
        QTransform t;
        // The call made last acts on the points first: the path is moved, then scaled. With
        // advance 80, ascent 90 and descent 10 the side is 100 and the move (10, 90), so the point
        // (0, -90) lands on (0.1, 0).
        t.scale(1 / side, 1 / side);
        t.translate((side - advance) / 2, raw->ascent() + (side - height) / 2);
        unit = t.map(path);
      }
    }
  }
  // Failures are stored too, as empty paths, so a glyph that cannot be drawn is looked up in the
  // font only once.
  outlines_->paths[key] = unit;
  return unit;
}

std::map<std::string, char32_t> IconFonts::readSvgGlyphNames(const std::string& file) {
  std::map<std::string, char32_t> out;
  // The file is mostly outlines: it is mapped, not copied, and each glyph
  // element is read only as far as the end of its opening tag.
  const platform::MappedFile mapped(file);
  // This view and the pieces cut from it point into the mapping and hold only while `mapped`
  // lives, so names are copied into strings before they are stored.
  const std::string_view text = mapped.text();
  constexpr std::string_view kGlyph = "<glyph";
  constexpr std::string_view kName = "glyph-name=\"";
  constexpr std::string_view kUnicode = "unicode=\"";
  // The value of `attribute` within [from, end), or nothing.
  const auto value = [&](std::string_view attribute, size_t from, size_t end) -> std::optional<std::string_view> {
    const std::string_view tag = text.substr(from, end - from);
    for (size_t at = tag.find(attribute); at != std::string_view::npos; at = tag.find(attribute, at + 1)) {
      // "unicode=" is also the end of another attribute's name.
      const char before = at == 0 ? ' ' : tag[at - 1];
      if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
      const size_t start = at + attribute.size();
      const size_t close = tag.find('"', start);
      if (close == std::string_view::npos) return std::nullopt;
      return tag.substr(start, close - start);
    }
    return std::nullopt;
  };
  size_t at = text.find(kGlyph);
  while (at != std::string_view::npos) {
    size_t end = text.find('>', at);
    // An unclosed tag runs to the end of the text; the next search then finds nothing and the loop
    // ends.
    if (end == std::string_view::npos) end = text.size();
    const auto name = value(kName, at, end);
    const auto unicode = value(kUnicode, at, end);
    // A glyph without a name, or whose value is not one code point, is passed over. For a name
    // seen twice, emplace keeps the first code point.
    if (name && unicode && !name->empty())
      if (auto cp = decodeUnicode(std::string(*unicode))) out.emplace(std::string(*name), *cp);
    at = text.find(kGlyph, end);
  }
  return out;
}

std::map<std::string, char32_t> IconFonts::readStyleSheetCodepoints(const std::string& file) {
  std::map<std::string, char32_t> out;
  std::istringstream in(readAll(file));
  std::string line;
  while (std::getline(in, line)) {
    // "ac_unit": eb3b,
    const size_t open = line.find('"');
    if (open == std::string::npos) continue;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    // Only blanks may stand between the closing quote and the colon, which drops other quoted
    // lines such as an import ending in a semicolon.
    size_t colon = line.find_first_not_of(" \t", close + 1);
    if (colon == std::string::npos || line[colon] != ':') continue;
    const size_t hex = line.find_first_not_of(" \t", colon + 1);
    if (hex == std::string::npos) continue;
    char* end = nullptr;
    const unsigned long cp = std::strtoul(line.c_str() + hex, &end, 16);
    if (end == line.c_str() + hex || cp == 0 || cp > 0x10FFFF) continue;
    // The number must end at one of these characters: in "e1x" the reading stops at the x, so the
    // line is skipped.
    if (*end != ',' && *end != '\0' && *end != ' ' && *end != '\r' && *end != ')') continue;
    out.emplace(line.substr(open + 1, close - open - 1), static_cast<char32_t>(cp));
  }
  return out;
}

}  // namespace ui
