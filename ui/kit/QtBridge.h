// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the kit's value types and Qt's, for the kit's own
// sources.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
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
