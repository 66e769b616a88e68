// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <numbers>

#include "ui/kit/Image.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// The three spans of one side of a stretchable picture: from the start to
// the cap, the one column (or row) that stretches, and the rest; in the
// picture's points and in the room's, the caps shrunk alike when the room
// is smaller than they are.
struct Spans {
  // Four edges bound three spans: span i runs from edge i to edge i + 1.
  double from[4];  // the picture's
  double to[4];    // the room's
};
// A side of 21 with a cap of 10 in a room of 100 gives {0, 10, 11, 21} and {0, 10, 90, 100}: the
// middle point stretches to 80. In a room of 10 the caps halve and meet at 5, which leaves the
// middle span empty.
Spans stretchSpans(double size, double cap, double room) {
  // Without a cap the whole side stretches.
  const double first = cap > 0 ? std::min(cap, size) : 0;
  // The 1 taken off is the stretching column; a cap as long as the side leaves no far span rather
  // than a negative one.
  const double last = cap > 0 ? std::max(0.0, size - first - 1) : 0;
  const double shrink = first + last > room && first + last > 0 ? room / (first + last) : 1;
  // Shrunk edges meet on a whole point: no seam drawn between them.
  const double head = shrink < 1 ? std::round(first * shrink) : first;
  return {{0, first, size - last, size}, {0, head, shrink < 1 ? head : room - last, room}};
}

void drawStretched(QPainter& p, const Image& image, const Rect& r) {
  const Size size = image.size();
  const double scale = image.scale();
  const Spans x = stretchSpans(size.width, image.leftCap(), r.width());
  const Spans y = stretchSpans(size.height, image.topCap(), r.height());
  // Pairs each horizontal span with each vertical one: corners keep their size, edges stretch one
  // way and the centre both ways.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const QRectF to(r.x() + x.to[i], r.y() + y.to[j], x.to[i + 1] - x.to[i], y.to[j + 1] - y.to[j]);
      // Spans are in points, while the source rectangle counts the picture's pixels, hence the
      // scale.
      const QRectF from(x.from[i] * scale, y.from[j] * scale, (x.from[i + 1] - x.from[i]) * scale,
                        (y.from[j + 1] - y.from[j]) * scale);
      // Spans without area are skipped, such as the outer ones when there is no cap or the middle
      // one between shrunk caps.
      if (to.width() > 0 && to.height() > 0 && from.width() > 0 && from.height() > 0)
        p.drawImage(to, *image.qimage(), from);
    }
}

// Replays the elements in order; only arcs need converting, from radians and a direction to Qt's
// degrees and signed sweep.
QPainterPath toQPath(const Path& path) {
  QPainterPath q;
  for (const auto& e : path.elements()) {
    switch (e.kind) {
      case Path::Element::Move:
        q.moveTo(qt::point(e.point));
        break;
      case Path::Element::Line:
        q.lineTo(qt::point(e.point));
        break;
      case Path::Element::Close:
        q.closeSubpath();
        break;
      case Path::Element::Arc: {
        // Screen angles grow clockwise (y down); Qt's grow counter-clockwise.
        const QRectF box(e.center.x - e.radius, e.center.y - e.radius, 2 * e.radius, 2 * e.radius);
        double sweep = e.end - e.start;
        // Whole turns are added until the sweep has the sign of its direction: clockwise from 1.5π
        // to 0 starts as -1.5π and becomes 0.5π.
        if (e.clockwise) {
          while (sweep < 0) sweep += 2 * std::numbers::pi;
        } else {
          while (sweep > 0) sweep -= 2 * std::numbers::pi;
        }
        const double startDeg = -e.start * 180 / std::numbers::pi;
        const double sweepDeg = -sweep * 180 / std::numbers::pi;
        const QPointF first(e.center.x + e.radius * std::cos(e.start), e.center.y + e.radius * std::sin(e.start));
        // An arc that opens the path starts it at the arc's first point; a later one is joined to
        // what came before by a straight line. roundedRect relies on this for its sides.
        if (q.elementCount() == 0)
          q.moveTo(first);
        else
          q.lineTo(first);
        q.arcTo(box, startDeg, sweepDeg);
        break;
      }
    }
  }
  return q;
}

Qt::PenCapStyle cap(LineCap c) {
  switch (c) {
    case LineCap::Round:
      return Qt::RoundCap;
    case LineCap::Square:
      return Qt::SquareCap;
    default:
      return Qt::FlatCap;
  }
}

Qt::PenJoinStyle join(LineJoin j) {
  switch (j) {
    case LineJoin::Round:
      return Qt::RoundJoin;
    case LineJoin::Bevel:
      return Qt::BevelJoin;
    default:
      return Qt::MiterJoin;
  }
}

}  // namespace

Path Path::rect(const Rect& r) {
  Path p;
  p.moveTo(r.origin);
  p.lineTo({r.maxX(), r.minY()});
  p.lineTo({r.maxX(), r.maxY()});
  p.lineTo({r.minX(), r.maxY()});
  p.close();
  return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
  // The radius is held to half the shorter side, so 30 on a 100 by 20 rectangle becomes 10; a
  // negative one becomes 0 and gives plain corners.
  const double rad = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
  if (rad <= 0) return rect(r);
  const double pi = std::numbers::pi;
  Path p;
  // Quarter turns clockwise from the top left corner; the joining lines make the top, right and
  // bottom sides, and close() makes the left one.
  p.addArc({r.minX() + rad, r.minY() + rad}, rad, pi, 1.5 * pi, true);
  p.addArc({r.maxX() - rad, r.minY() + rad}, rad, 1.5 * pi, 2 * pi, true);
  p.addArc({r.maxX() - rad, r.maxY() - rad}, rad, 0, 0.5 * pi, true);
  p.addArc({r.minX() + rad, r.maxY() - rad}, rad, 0.5 * pi, pi, true);
  p.close();
  return p;
}

Path Path::ellipse(const Rect& r) {
  // A circle through arcs; ellipses use a scaled painter when needed.
  Path p;
  // The radius is half the shorter side: a 60 by 40 rectangle gets a circle of radius 20 at its
  // centre.
  p.addArc(r.center(), std::min(r.width(), r.height()) / 2, 0, 2 * std::numbers::pi - 1e-9, true);
  p.close();
  return p;
}

void Painter::save() { p_.save(); }
void Painter::restore() { p_.restore(); }
void Painter::translate(double dx, double dy) { p_.translate(dx, dy); }
// Qt turns by degrees, and with y down a positive angle turns clockwise, as in Path.
void Painter::rotate(double radians) { p_.rotate(radians * 180 / std::numbers::pi); }
void Painter::scale(double sx, double sy) { p_.scale(sx, sy); }
// Nested opacities combine: 0.5 inside 0.5 draws at 0.25, until restore() brings the outer value
// back.
void Painter::setOpacity(double opacity) { p_.setOpacity(p_.opacity() * std::clamp(opacity, 0.0, 1.0)); }
// Clips intersect, so a new one can only narrow the area; widening it again takes a restore().
void Painter::clipRect(const Rect& r) { p_.setClipRect(qt::rect(r), Qt::IntersectClip); }
void Painter::clipPath(const Path& path) { p_.setClipPath(toQPath(path), Qt::IntersectClip); }

void Painter::fillRect(const Rect& r, const Color& c) {
  if (c.alpha <= 0) return;
  p_.fillRect(qt::rect(r), qt::color(c));
}

void Painter::clearRect(const Rect& r) {
  p_.save();
  // The mode belongs to the saved state, so the restore below is what lets later drawing paint
  // again instead of erasing.
  p_.setCompositionMode(QPainter::CompositionMode_Clear);
  p_.fillRect(qt::rect(r), Qt::transparent);
  p_.restore();
}

void Painter::strokeRect(const Rect& r, const Color& c, double width) {
  p_.save();
  p_.setPen(QPen(qt::color(c), width));
  p_.setBrush(Qt::NoBrush);
  // Qt centres the pen on the outline. Moving it in by half the width keeps the whole stroke
  // inside `r`: a width of 2 insets by 1.
  p_.drawRect(qt::rect(r.inset(width / 2, width / 2)));
  p_.restore();
}

void Painter::fillRoundedRect(const Rect& r, double radius, const Color& c) {
  if (c.alpha <= 0) return;
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(Qt::NoPen);
  p_.setBrush(qt::color(c));
  p_.drawRoundedRect(qt::rect(r), radius, radius);
  p_.restore();
}

void Painter::strokeRoundedRect(const Rect& r, double radius, const Color& c, double width) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(QPen(qt::color(c), width));
  p_.setBrush(Qt::NoBrush);
  // The radius is that of the stroke's middle line, since it is used unchanged on the inset
  // rectangle.
  p_.drawRoundedRect(qt::rect(r.inset(width / 2, width / 2)), radius, radius);
  p_.restore();
}

void Painter::fillEllipse(const Rect& r, const Color& c) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(Qt::NoPen);
  p_.setBrush(qt::color(c));
  p_.drawEllipse(qt::rect(r));
  p_.restore();
}

void Painter::strokeEllipse(const Rect& r, const Color& c, double width) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(QPen(qt::color(c), width));
  p_.setBrush(Qt::NoBrush);
  p_.drawEllipse(qt::rect(r.inset(width / 2, width / 2)));
  p_.restore();
}

// The line is centred on a to b, half its width on either side.
void Painter::drawLine(Point a, Point b, const Color& c, double width) {
  p_.save();
  p_.setPen(QPen(qt::color(c), width));
  p_.drawLine(qt::point(a), qt::point(b));
  p_.restore();
}

void Painter::fillPath(const Path& path, const Color& c) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  // Qt's default odd-even rule applies, so a shape inside another in the same path leaves a hole.
  p_.fillPath(toQPath(path), qt::color(c));
  p_.restore();
}

// Unlike the rectangle strokes there is no inset: half the width falls on each side of the path.
void Painter::strokePath(const Path& path, const Color& c, double width, LineCap lineCap, LineJoin lineJoin) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  QPen pen(qt::color(c), width);
  pen.setCapStyle(cap(lineCap));
  pen.setJoinStyle(join(lineJoin));
  p_.setPen(pen);
  p_.setBrush(Qt::NoBrush);
  p_.drawPath(toQPath(path));
  p_.restore();
}

void Painter::fillLinearGradient(const Rect& r, Point from, Point to, const std::vector<Color>& colors) {
  if (colors.empty()) return;
  QLinearGradient g(qt::point(from), qt::point(to));
  // Colours are spread evenly: three stop at 0, 0.5 and 1. A single colour is put at 0, as the
  // division would be 0 by 0.
  for (size_t i = 0; i < colors.size(); ++i)
    g.setColorAt(colors.size() == 1 ? 0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1),
                 qt::color(colors[i]));
  // Parts of `r` beyond `from` and `to` take the nearest end colour, Qt's default spread.
  p_.fillRect(qt::rect(r), g);
}

void Painter::drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                       TextAlignment alignment, int numberOfLines) {
  if (text.empty() || color.alpha <= 0) return;
  const double lineHeight = font.lineHeight();
  // The tiny addition keeps rounding from losing a line when the height is an exact multiple. At
  // least one line is drawn, even in a box lower than the line.
  int fit = lineHeight > 0 ? std::max(1, static_cast<int>(std::floor(r.height() / lineHeight + 1e-9))) : 1;
  if (numberOfLines > 0) fit = std::min(fit, numberOfLines);
  const auto lines = wrapText(text, font, r.width(), fit);
  const double total = lines.size() * lineHeight;
  // Centres the block of lines: two lines of 20 in a height of 60 start 10 down. A line taller
  // than the box starts above it.
  double y = r.minY() + (r.height() - total) / 2;
  p_.save();
  p_.setFont(qt::font(font));
  p_.setPen(qt::color(color));
  const int flags = (alignment == TextAlignment::Center  ? Qt::AlignHCenter
                     : alignment == TextAlignment::Right ? Qt::AlignRight
                                                         : Qt::AlignLeft) |
                    Qt::AlignVCenter | Qt::TextSingleLine;
  const QFont qfont = qt::font(font);
  for (const auto& line : lines) {
    const QString q = qt::str(line);
    const QList<QTextLayout::FormatRange> emoji = qt::emojiFormats(q, qfont);
    if (emoji.isEmpty()) {
      p_.drawText(QRectF(r.minX(), y, r.width(), lineHeight), flags, q);
    } else {
      // Its emoji from the colour emoji font: laid out with them, placed
      // as the line would be, its baseline where the text font's is.
      QTextLayout layout(q, qfont);
      layout.setFormats(emoji);
      layout.beginLayout();
      QTextLine l = layout.createLine();
      // Wide enough that the layout does not break the line again, as wrapText has already cut it;
      // alignment uses the natural width instead.
      l.setLineWidth(1e6);
      layout.endLayout();
      const double width = l.naturalTextWidth();
      const double x = alignment == TextAlignment::Center  ? r.minX() + (r.width() - width) / 2
                       : alignment == TextAlignment::Right ? r.maxX() - width
                                                           : r.minX();
      const QFontMetricsF m(qfont);
      // Centres the text font's height in the line, so lines with and without emoji sit at the
      // same level.
      const double baseline = y + (lineHeight - m.height()) / 2 + m.ascent();
      // Cut to the line's box, as a line drawn without emoji is.
      p_.save();
      p_.setClipRect(QRectF(r.minX(), y, r.width(), lineHeight), Qt::IntersectClip);
      // Qt places a layout by its top left corner. Taking off the line's own ascent, which an
      // emoji font can make larger, puts the baseline where it was worked out.
      layout.draw(&p_, QPointF(x - l.x(), baseline - l.ascent()));
      p_.restore();
    }
    y += lineHeight;
  }
  p_.restore();
}

void Painter::drawImage(const Image& image, const Rect& r) {
  if (image.isNull()) return;
  p_.save();
  p_.setRenderHint(QPainter::SmoothPixmapTransform);
  // Caps are used only for upright pictures; a turned one is stretched as a whole.
  if (image.orientation() == ImageOrientation::Up && (image.leftCap() > 0 || image.topCap() > 0)) {
    drawStretched(p_, image, r);
  } else if (image.orientation() == ImageOrientation::Up) {
    p_.drawImage(qt::rect(r), *image.qimage());
  } else {
    // The stored pixels laid out at their size in points, turned upright,
    // then stretched into `r`.
    const Size shown = image.size();
    // Guards the divisions below against a picture without size.
    if (shown.width > 0 && shown.height > 0) {
      // Qt applies the latest transform first, so the picture is turned, then scaled, then moved
      // to `r`. Reversing these calls would scale and move along the wrong axes.
      p_.translate(r.x(), r.y());
      p_.scale(r.width() / shown.width, r.height() / shown.height);
      p_.setTransform(qt::orientationTransform(image.orientation(), shown.width, shown.height), true);
      const double storedWidth = image.pixelWidth() / image.scale();
      const double storedHeight = image.pixelHeight() / image.scale();
      p_.drawImage(QRectF(0, 0, storedWidth, storedHeight), *image.qimage());
    }
  }
  p_.restore();
}

}  // namespace ui

