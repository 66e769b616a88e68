// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/AssetArt.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/Strings.h"
#include "ui/kit/FittingFontSize.h"
#include "ui/kit/Font.h"
#include "ui/kit/IconFonts.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// Turns the drawing words of a manifest line into an AssetArt and paints it into a box measured in
// points. parse splits the words, resolves colours, shapes, glyphs and settings, and gives up at
// the first word it cannot use, leaving the reason in the error string. What it returns is plain
// data, with glyph names already turned into code points, so draw needs only the outlines from the
// fonts. draw paints the shape first, then the level's bar, then the glyphs and texts; that order
// matters, because cut symbols erase from what is already painted. Both steps take their default
// colours from the same palette.
Color hex(unsigned rgb) { return Color::fromRGB255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The palette the manifest names; "key" is the body of the key family.
const std::map<std::string, Color>& palette() {
  // Built on the first call and kept. parse and draw fetch "key", "keylight", "accent", "dark" and
  // "lightgrey" with at(), which throws when a name is absent, so these entries must stay.
  static const std::map<std::string, Color> colours{
      {"white", Color::whiteColor()}, {"black", Color::blackColor()}, {"clear", Color::clearColor()},
      {"key", hex(0x37474F)},         {"keylight", hex(0x607D8B)},     {"accent", hex(0x2871FF)},
      {"grey", hex(0x9E9E9E)},        {"lightgrey", hex(0xECEFF1)},   {"dark", hex(0x263238)},
      {"red", hex(0xE53935)},         {"green", hex(0x43A047)},       {"orange", hex(0xFB8C00)},
      {"blue", hex(0x1E88E5)},        {"yellow", hex(0xFDD835)}};
  return colours;
}

std::optional<Color> parseColour(const std::string& text) {
  if (auto it = palette().find(text); it != palette().end()) return it->second;
  if (text.size() < 2 || text[0] != '#') return std::nullopt;
  std::string digits = text.substr(1);
  // Checked before the conversion because strtoul would accept a sign and stop quietly at the
  // first character that is no digit.
  if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  // The short form doubles each digit: #28f becomes 2288ff.
  if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  const unsigned long v = std::strtoul(digits.c_str(), nullptr, 16);
  if (digits.size() == 6) return hex(static_cast<unsigned>(v));
  // With eight digits the last two are the alpha: #2871ff80 gives the colour 2871ff and alpha
  // 128/255, about 0.5.
  return hex(static_cast<unsigned>(v >> 8)).withAlpha(((v & 0xFF) / 255.0));
}

// Words split at spaces; a word in double quotes keeps its spaces (quotes
// dropped, marked by a leading '"').
std::vector<std::string> splitWords(const std::string& text, std::string& error) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    // A quote opens a text only at the start of a word; inside a word it is an ordinary character.
    // What follows the closing quote directly begins a new word.
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) {
        error = "a text without its closing quote";
        // The empty list alone does not tell a failure from an empty drawing; parse looks at the
        // error string for that.
        return {};
      }
      // The kept leading quote lets parse tell the text "label" from the word label. An empty pair
      // of quotes becomes a lone quote, which parse refuses.
      out.push_back("\"" + text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
    out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// The words key and keyrect are not in this table, since they set the body colour and the cut as
// well; parse tests for them before it looks here.
const std::map<std::string, AssetArt::Shape>& shapes() {
  using S = AssetArt::Shape;
  static const std::map<std::string, S> names{{"round", S::Round}, {"rounded", S::Rounded}, {"pill", S::Pill},
                                              {"rect", S::Rect},   {"ring", S::Ring},       {"gradient", S::Gradient},
                                              {"card", S::Card},   {"mask", S::Mask}};
  return names;
}

// Tells whether symbols lie on a solid body, which makes white their default colour. draw excepts
// the card again, whose body is white by default.
bool filled(AssetArt::Shape s) {
  using S = AssetArt::Shape;
  return s == S::Round || s == S::Rounded || s == S::Pill || s == S::Rect || s == S::Gradient || s == S::Card;
}

// An alpha sweep round the centre, so that a turning mask shows.
void drawSweep(Painter& p, const Rect& all) {
  // The gradient starts at twelve o'clock, fully opaque, and fades to nothing over one
  // counter-clockwise turn, so a hard edge stands at the top. In a box that is not square the
  // ellipse fills the box.
  QPainter& q = p.qpainter();
  QConicalGradient sweep(QPointF(all.midX(), all.midY()), 90);
  sweep.setColorAt(0, QColor(0, 0, 0, 255));
  sweep.setColorAt(1, QColor(0, 0, 0, 0));
  q.setPen(Qt::NoPen);
  q.setBrush(sweep);
  q.drawEllipse(qt::rect(all));
}

Rect centred(const Rect& in, double w, double h) {
  return Rect(in.midX() - w / 2, in.midY() - h / 2, w, h);
}


}  // namespace

// Words take effect from left to right: symbols add up in their order, while a repeated setting or
// shape replaces the earlier one. On failure nothing of the partly filled art is returned.
std::optional<AssetArt> AssetArt::parse(const std::string& words, const std::string& label, const IconFonts& fonts,
                                        std::string& error, std::string* missingFont) {
  AssetArt art;
  const std::vector<std::string> list = splitWords(words, error);
  // The error string doubles as the failure flag of splitWords, so the caller must pass it in
  // empty; an old message would refuse a good drawing.
  if (!error.empty()) return std::nullopt;
  for (const std::string& w : list) {
    if (w[0] == '"') {
      if (w.size() == 1) {
        error = "an empty text";
        return std::nullopt;
      }
      art.symbols.push_back({"", "", 0, w.substr(1)});
    } else if (w == "label") {
      if (label.empty()) {
        error = "\"label\" on a line without a label";
        return std::nullopt;
      }
      art.symbols.push_back({"", "", 0, label, true});
    } else if (w == "key" || w == "keyrect") {
      // These set the body colour at once, so order counts: "key bg=accent" ends with an accent
      // body, "bg=accent key" with the dark one.
      art.shape = w == "key" ? Shape::Round : Shape::Rounded;
      art.bg = palette().at("key");
      art.cut = true;
    } else if (auto s = shapes().find(w); s != shapes().end()) {
      art.shape = s->second;
    } else if (w == "cut") {
      art.cut = true;
    } else if (const size_t colon = w.find(':'); colon != std::string::npos) {
      // Split at the first colon. This branch comes before the one for settings, so a word holding
      // both ":" and "=" is read as a glyph.
      const std::string prefix = w.substr(0, colon), glyph = w.substr(colon + 1);
      const IconFonts::Font* font = fonts.font(prefix);
      if (!font) {
        error = "no icon font \"" + prefix + "\" (mdi or mi)";
        return std::nullopt;
      }
      // A known font without glyphs is kept apart from an unknown prefix: only here is missingFont
      // set, which lets the caller report the font once instead of for each line.
      if (font->glyphs.empty()) {
        error = font->family + " is not installed";
        if (missingFont) *missingFont = font->family;
        return std::nullopt;
      }
      const auto cp = fonts.codepoint(prefix, glyph);
      if (!cp) {
        error = "no glyph \"" + glyph + "\" in " + font->family;
        return std::nullopt;
      }
      art.symbols.push_back({prefix, glyph, *cp, ""});
    } else if (const size_t eq = w.find('='); eq != std::string::npos) {
      const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
      if (key == "fg" || key == "bg" || key == "bg2") {
        const auto c = parseColour(value);
        if (!c) {
          error = "no colour \"" + value + "\"";
          return std::nullopt;
        }
        (key == "fg" ? art.fg : key == "bg" ? art.bg : art.bg2) = *c;
      } else if (key == "size") {
        char* end = nullptr;
        art.share = std::strtod(value.c_str(), &end);
        // No number at all, or anything left after it, is refused. So is 0, because a share of 0
        // stands for the shape's own default.
        if (end == value.c_str() || *end || art.share <= 0 || art.share > 1) {
          error = "size must lie in 0-1, not \"" + value + "\"";
          return std::nullopt;
        }
      } else if (key == "turn") {
        char* end = nullptr;
        art.turn = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end) {
          error = "turn takes degrees, not \"" + value + "\"";
          return std::nullopt;
        }
      } else if (key == "pad") {
        char* end = nullptr;
        art.pad = std::strtod(value.c_str(), &end);
        // The limit of 0.3 on each side leaves at least 0.4 of the shorter side for the drawing.
        if (end == value.c_str() || *end || art.pad < 0 || art.pad > 0.3) {
          error = "pad must lie in 0-0.3, not \"" + value + "\"";
          return std::nullopt;
        }
      } else if (key == "step" || key == "approach") {
        const size_t slash = value.find('/');
        const int i = slash == std::string::npos ? 0 : std::atoi(value.substr(0, slash).c_str());
        const int n = slash == std::string::npos ? 0 : std::atoi(value.substr(slash + 1).c_str());
        // A value without a slash arrives here as 0/0 and fails on n. Refusing n = 0 also keeps
        // draw from dividing by zero; i = 0 is valid and means the first frame.
        if (n <= 0 || i < 0 || i > n) {
          error = key + " takes <i>/<n>, not \"" + value + "\"";
          return std::nullopt;
        }
        (key == "step" ? art.step : art.approach) = i;
        (key == "step" ? art.steps : art.approaches) = n;
      } else {
        error = "no setting \"" + key + "\"";
        return std::nullopt;
      }
    } else {
      error = "no word \"" + w + "\" in a drawing";
      return std::nullopt;
    }
  }
  // A level's bar is a picture of its own, so step alone is enough; colours, size, turn or
  // approach alone draw nothing and are refused.
  if (art.shape == Shape::None && art.symbols.empty() && art.steps == 0) {
    error = "a drawing with neither shape nor symbol";
    return std::nullopt;
  }
  return art;
}

void AssetArt::draw(Painter& p, Size box, const IconFonts& fonts, std::vector<DrawnText>* drawnTexts) const {
  const Rect whole(0, 0, box.width, box.height);
  // The shape and its symbols, inside the room the drawing leaves around.
  const double margin = std::min(box.width, box.height) * pad;
  // A box of 100 by 60 with pad 0.1 has a margin of 6, which leaves 88 by 48 and a side of 48. The
  // sizes below scale with that side.
  const Rect all = whole.inset(margin, margin);
  const double side = std::min(all.width(), all.height());
  const Color keyColour = palette().at("key");
  const Color body = bg.value_or(shape == Shape::Card       ? Color::whiteColor()
                                 : shape == Shape::Gradient ? palette().at("keylight")
                                                            : keyColour);
  // Without fg, symbols are white on a solid shape, accent on a card, and in the key colour on a
  // ring, a mask or no shape.
  const Color ink = fg.value_or(filled(shape) && shape != Shape::Card ? Color::whiteColor()
                                : shape == Shape::Card               ? palette().at("accent")
                                                                     : keyColour);

  // The shape, and the box its symbols share.
  Rect inner = all;
  double part = share > 0 ? share : 1.0;
  const Rect circle = centred(all, side - 1, side - 1);
  switch (shape) {
    case Shape::None:
      break;
    case Shape::Round:
      p.fillEllipse(circle, body);
      inner = circle;
      part = share > 0 ? share : 0.5;
      break;
    case Shape::Ring:
      // The inset is half of the 6 % stroke: a side of 50 gives a 3 point line moved in by 1.5.
      // Below a side of 25 the line stays at 1.5 points.
      p.strokeEllipse(circle.inset(side * 0.03, side * 0.03), bg.value_or(ink), std::max(1.5, side * 0.06));
      inner = circle;
      part = share > 0 ? share : 0.56;
      break;
    case Shape::Rounded:
    case Shape::Pill:
    case Shape::Rect:
    case Shape::Card: {
      // A plain rect reaches the edges of its room; the others keep half a point clear. This box
      // hides the parameter of the same name until the case ends.
      const Rect box = shape == Shape::Rect ? all : all.inset(0.5, 0.5);
      const double radius = shape == Shape::Pill ? side / 2 : shape == Shape::Rect ? 0 : side * 0.2;
      p.fillRoundedRect(box, shape == Shape::Card ? side * 0.06 : radius, body);
      if (shape == Shape::Card) p.strokeRoundedRect(box.inset(0.5, 0.5), side * 0.06, hex(0xCFD8DC), 1);
      inner = box;
      part = share > 0 ? share : shape == Shape::Card ? 0.72 : 0.6;
      break;
    }
    case Shape::Gradient:
      p.fillLinearGradient(all, {all.midX(), 0}, {all.midX(), all.height()},
                           {body, bg2.value_or(palette().at("dark"))});
      part = share > 0 ? share : 0.6;
      break;
    case Shape::Mask:
      drawSweep(p, all);
      break;
  }

  // Frame i of n of a level (a microphone's, a speaker's): a track along the
  // foot, i/n of it filled. Never a ring: frames shown in turn would read as
  // a busy indicator. A demonstration moves its glyphs instead (below).
  if (steps > 0) {
    const double width = std::max(2.0, side * 0.04);
    // In the room below the shape where the drawing leaves one.
    const double y = margin > 0 ? whole.maxY() - margin / 2 : whole.maxY() - width;
    // The ends stay two line widths inside, which leaves room for the round caps.
    const double left = all.minX() + 2 * width, right = all.maxX() - 2 * width;
    Path track;
    track.moveTo({left, y});
    track.lineTo({right, y});
    p.strokePath(track, palette().at("lightgrey").withAlpha(0.8), width, LineCap::Round);
    if (step > 0) {
      Path done;
      done.moveTo({left, y});
      // The product is taken in floating point before the division, so no fraction is lost. In an
      // unpadded box of 100 by 100 the track runs from 8 to 92, and step 1/4 fills it up to 29.
      done.lineTo({left + (right - left) * step / steps, y});
      p.strokePath(done, fg.value_or(palette().at("accent")), width, LineCap::Round);
    }
    // Without a shape the symbols would fill the whole room and run into the bar, so their default
    // share drops from 1 to 0.62.
    if (shape == Shape::None) part = share > 0 ? share : 0.62;
  }

  inner = centred(inner, inner.width() * part, inner.height() * part);
  std::vector<const Symbol*> glyphs, texts;
  // An empty font name marks a text. The order within each group is kept, which decides the glyph
  // that moves in a demonstration: the last one.
  for (const Symbol& s : symbols) (s.font.empty() ? texts : glyphs).push_back(&s);
  Rect glyphArea = inner, textArea = inner;
  if (!glyphs.empty() && !texts.empty()) {
    glyphArea = Rect(inner.x(), inner.y(), inner.width(), inner.height() * 0.66);
    textArea = Rect(inner.x(), glyphArea.maxY(), inner.width(), inner.height() - glyphArea.height());
  }

  QPainter& q = p.qpainter();
  q.save();
  // This mode takes away what is already painted in proportion to the alpha drawn, so the colour
  // of a cut symbol, and with it fg, plays no part. The restore at the end undoes it together with
  // the turn.
  if (cut) q.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  // A cut keeps a trace of the shape (a tenth), so that the symbol still
  // counts as part of the picture where touches are told by its alpha.
  const Color drawn = cut ? Color::blackColor().withAlpha(0.9) : ink;
  // Turns about the middle of the room. The shape and the bar are already painted, so only glyphs
  // and texts turn.
  if (turn != 0) {
    q.translate(all.midX(), all.midY());
    q.rotate(turn);
    q.translate(-all.midX(), -all.midY());
  }
  if (!glyphs.empty()) {
    const double n = static_cast<double>(glyphs.size());
    // A demonstration's last glyph starts most of a glyph away from the
    // others and comes to them frame by frame.
    const double room = approaches > 0 && glyphs.size() > 1 ? 0.9 : 0.0;
    // The glyphs together stand in the middle, where the demonstration ends.
    const double g = std::min(glyphArea.height(), glyphArea.width() / (n + 2 * room));
    const double left = glyphArea.midX() - g * n / 2;
    // Two glyphs in an area of 100 by 50 get g = 100 / 3.8, about 26.3. The row starts at 23.7,
    // and at approach 0 the last glyph stands 23.7 further right, ending exactly at 100; at
    // approach n the distance is 0.
    const double away = room > 0 ? g * room * (1.0 - static_cast<double>(approach) / approaches) : 0.0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const QPainterPath unit = fonts.outline(glyphs[i]->font, glyphs[i]->codepoint);
      QTransform t;
      // Qt applies the later scale to the points first, so the outline grows to g and is then
      // moved to its place in the row.
      t.translate(left + g * static_cast<double>(i) + (i + 1 == glyphs.size() ? away : 0.0), glyphArea.midY() - g / 2);
      t.scale(g, g);
      q.setPen(Qt::NoPen);
      q.setBrush(qt::color(drawn));
      q.drawPath(t.map(unit));
    }
  }
  if (!texts.empty()) {
    const double line = textArea.height() / static_cast<double>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      const Rect row(textArea.x(), textArea.y() + line * static_cast<double>(i), textArea.width(), line);
      const std::string text = texts[i]->translated ? platform::localized(texts[i]->text) : texts[i]->text;
      // (The series ends at the first size at or below its floor: no smaller.)
      const double fontSize = std::max(
          kSmallestTextSize,
          fittingFontSize(text, true, row.width(), std::max(kSmallestTextSize, row.height() * 0.8), 0.5, kSmallestTextSize));
      const Font font = Font::boldSystem(fontSize);
      std::vector<std::string> lines{text};
      if (textWidth(text, font) <= row.width()) {
        p.drawText(text, row, font, drawn, TextAlignment::Center, 1);
      } else {
        // Still too wide at the smallest size: two lines where the row holds
        // them, else one cut at its tail; centred on the row either way.
        const double lineHeight = font.lineHeight();
        lines = 2 * lineHeight <= row.height() + 0.5 ? wrapText(text, font, row.width(), 2)
                                                     : std::vector<std::string>{truncateTail(text, font, row.width())};
        // Half the height of the lines above the middle: two lines of 11 points start 11 points
        // above it.
        double y = row.midY() - lineHeight * static_cast<double>(lines.size()) / 2;
        for (const std::string& shown : lines) {
          p.drawText(shown, Rect(row.x(), y, row.width(), lineHeight), font, drawn, TextAlignment::Center, 1);
          y += lineHeight;
        }
      }
      // Appended without clearing the caller's list, and holding the lines after wrapping or
      // cutting, not the text as given.
      if (drawnTexts) drawnTexts->push_back({lines, font});
    }
  }
  q.restore();
}

void AssetArt::drawSweepMask(Painter& p, Size size) { drawSweep(p, Rect(0, 0, size.width, size.height)); }

}  // namespace ui
