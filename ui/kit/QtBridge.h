// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the kit's value types and Qt's, for the kit's own
// sources.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/Font.h"
#include "ui/kit/Geometry.h"
#include "ui/kit/Image.h"

namespace ui::qt {

inline QString str(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string str(const QString& s) { return s.toStdString(); }
inline QColor color(const Color& c) {
  auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(clamp(c.red)), static_cast<float>(clamp(c.green)),
                          static_cast<float>(clamp(c.blue)), static_cast<float>(clamp(c.alpha)));
}
inline Color color(const QColor& c) { return {c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }
inline QRectF rect(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }
inline QPointF point(const Point& p) { return QPointF(p.x, p.y); }
inline Point point(const QPointF& p) { return {p.x(), p.y()}; }
// The fixed family at `font`'s size in points (one point = one logical pixel).
QFont font(const Font& font);
// ui::wrapLines on Qt's text and font (the line breaking the kit's labels,
// buttons and text layouts share).
std::vector<LineSpan> wrapLines(const QString& paragraph, const QFont& font, double width);
// Emoji come from the colour emoji font even where the text font has a
// glyph of its own (a black-and-white one): the ranges (UTF-16 start and
// length, ascending, apart) of the clusters of `text` that show as emoji.
// A cluster does when its character is drawn as an emoji by default (😀,
// flags, skin tones), or when it asks for it (U+FE0F, a keycap, a skin tone
// or a joined sequence after an emoji character) and U+FE0E does not ask
// for text.
struct EmojiRange {
  int start = 0;
  int length = 0;
  bool operator==(const EmojiRange&) const = default;
};
std::vector<EmojiRange> emojiRanges(const QString& text);
// `font` with the colour emoji font first (at its size, not bold: the
// emoji are pictures).
QFont emojiFont(const QFont& font);
// The width of `text` in `font`, its emoji ranges in emojiFont(font): as
// the kit draws it.
double advance(const QString& text, const QFont& font);
// The formats that draw the emoji ranges of `text` from emojiFont(font), for
// a QTextLayout of the text in `font`.
QList<QTextLayout::FormatRange> emojiFormats(const QString& text, const QFont& font);

// Carries a picture's stored pixels, laid from the origin, onto the upright
// `width` × `height` rectangle from the origin (the size as it shows):
// down and down-mirrored translate by (width, height) and turn half a
// round; left and left-mirrored translate by (0, height) and turn a
// quarter anticlockwise; right and right-mirrored translate by (width, 0)
// and turn a quarter clockwise; then up- and down-mirrored translate by
// (width, 0) and mirror horizontally, left- and right-mirrored translate
// by (height, 0) and mirror horizontally (y grows downwards here).
QTransform orientationTransform(ImageOrientation orientation, double width, double height);
// The picture's pixels turned upright, at its scale (the stored pixels
// themselves when it is up).
QImage uprightImage(const Image& image);

}  // namespace ui::qt
