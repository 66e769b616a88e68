// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/Bundle.h"
#include "platform/DeviceProfile.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Painter.h"
#include "ui/kit/PixelStore.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// A picture of w x h pixels to draw on: white, or transparent. The
// transparent one starts from memory the system hands out cleared, so
// that no pass over its pixels is needed before drawing (a large picture
// is otherwise filled by several threads of Qt's pool).
QImage blankCanvas(int w, int h, bool opaque) {
  if (!opaque) {
    const size_t line = static_cast<size_t>(w) * 4;
    // Zero bytes are transparent pixels in this format. The image frees the memory through the
    // given function once its last copy is gone. If the allocation fails, the code below lets Qt
    // allocate and clear instead.
    if (void* pixels = std::calloc(static_cast<size_t>(h), line))
      return QImage(static_cast<uchar*>(pixels), w, h, static_cast<qsizetype>(line),
                    QImage::Format_ARGB32_Premultiplied, [](void* p) { std::free(p); }, pixels);
  }
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(opaque ? Qt::white : Qt::transparent);
  return image;
}

double scaleFromName(const std::string& path) {
  const std::string stem = std::filesystem::path(path).stem().string();
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
  return 1;
}

// The orientation a reader found (its transformation: mirror or flip
// first, then a quarter turn clockwise).
ImageOrientation orientationOf(QImageIOHandler::Transformations t) {
  const bool mirror = t.testFlag(QImageIOHandler::TransformationMirror);
  const bool flip = t.testFlag(QImageIOHandler::TransformationFlip);
  const bool quarter = t.testFlag(QImageIOHandler::TransformationRotate90);
  if (!quarter) {
    if (mirror && flip) return ImageOrientation::Down;
    if (mirror) return ImageOrientation::UpMirrored;
    // A flip is a mirror followed by half a turn, hence DownMirrored here; a further quarter
    // clockwise makes it LeftMirrored below.
    if (flip) return ImageOrientation::DownMirrored;
    return ImageOrientation::Up;
  }
  if (mirror && flip) return ImageOrientation::Left;  // half a turn and a quarter
  if (mirror) return ImageOrientation::RightMirrored;
  if (flip) return ImageOrientation::LeftMirrored;
  return ImageOrientation::Right;
}

Image read(QImageReader& reader, double scale) {
  // The pixels must stay as stored because the orientation travels beside them as a flag. Were the
  // reader to turn them as well, the picture would be turned twice when shown.
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image)) return {};
  return Image::fromQImage(image, scale, orientationOf(reader.transformation()));
}

Bytes encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding gives empty data, the same answer the callers give for a null image.
  if (!image.save(&buffer, format, quality)) return {};
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

Image Image::named(const std::string& name) {
  if (name.empty()) return {};
  // An exception from the catalog counts as a missing picture, so callers need only check
  // isNull().
  try {
    return AssetCatalog::shared().image(name);
  } catch (...) {
    return {};
  }
}

Image Image::fromBundle(const std::string& bundle, const std::string& name, const std::string& ext) {
  const std::string relative = bundle + "/" + name + (ext.empty() ? "" : "." + ext);
  return named(relative);
}

Image Image::fromFile(const std::string& path, double scale) {
  QImageReader reader(qt::str(path));
  // Any scale of 0 or less means the one the file name tells.
  return read(reader, scale > 0 ? scale : scaleFromName(path));
}

Image Image::fromData(const Bytes& data, double scale) {
  if (data.empty()) return {};
  // The buffer reads from `bytes` and the reader from the buffer, so they are declared in this
  // order and destroyed in reverse.
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  return read(reader, scale);
}

Image Image::fromQImage(const QImage& image, double scale, ImageOrientation orientation) {
  if (image.isNull()) return {};
  Image out;
  // Pixels enter an Image here, so a stored picture is in premultiplied ARGB, whatever format it
  // came in.
  QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  copy.setDevicePixelRatio(scale > 0 ? scale : 1);
  out.image_ = std::make_shared<const QImage>(std::move(copy));
  // A scale of 0 or less becomes 1, which also keeps size() from dividing by zero.
  out.scale_ = scale > 0 ? scale : 1;
  out.orientation_ = orientation;
  return out;
}

Image Image::stretchable(double leftCap, double topCap) const {
  // The copy shares the pixels, so sameAs() still holds between the two; only the caps differ.
  Image out = *this;
  out.leftCap_ = std::max(0.0, leftCap);
  out.topCap_ = std::max(0.0, topCap);
  return out;
}

Image Image::withOrientation(ImageOrientation orientation) const {
  Image out = *this;
  // A null image keeps its default orientation.
  if (!isNull()) out.orientation_ = orientation;
  return out;
}

ImageOrientation orientationFromExif(int value) {
  switch (value) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
  }
}

bool isQuarterTurn(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}

namespace qt {

// Maps stored pixels to upright ones; w and h are the size as shown, not as stored. For Right, a
// stored 40 x 30 picture has w 30 and h 40: the point (x, y) goes to (30 - y, x), so the stored
// top left corner lands at the top right.
QTransform orientationTransform(ImageOrientation orientation, double w, double h) {
  QTransform t;
  switch (orientation) {
    case ImageOrientation::Down:
    case ImageOrientation::DownMirrored:
      t.translate(w, h);
      t.rotate(180);
      break;
    case ImageOrientation::Left:
    case ImageOrientation::LeftMirrored:
      t.translate(0, h);
      t.rotate(-90);
      break;
    case ImageOrientation::Right:
    case ImageOrientation::RightMirrored:
      t.translate(w, 0);
      t.rotate(90);
      break;
    default:
      break;
  }
  // Set after the turn but applied to the points before it, as a later call on the transform acts
  // first. This gives the order the orientations are defined by: mirror, then turn.
  switch (orientation) {
    case ImageOrientation::UpMirrored:
    case ImageOrientation::DownMirrored:
      t.translate(w, 0);
      t.scale(-1, 1);
      break;
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
      // With a quarter turn the stored width is the shown height, so the mirror runs across h, not
      // w.
      t.translate(h, 0);
      t.scale(-1, 1);
      break;
    default:
      break;
  }
  return t;
}

QImage uprightImage(const Image& image) {
  if (image.isNull()) return {};
  if (image.orientation() == ImageOrientation::Up) return *image.qimage();
  QImage stored = *image.qimage();
  // At ratio 1 one stored pixel covers one pixel of the canvas; at ratio 2 the picture would be
  // drawn at half its size. Only this local copy is changed.
  stored.setDevicePixelRatio(1);
  const bool quarter = isQuarterTurn(image.orientation());
  const int w = quarter ? stored.height() : stored.width();
  const int h = quarter ? stored.width() : stored.height();
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new image's memory is not initialised, so it must be cleared before blending onto it.
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    p.setTransform(orientationTransform(image.orientation(), w, h));
    p.drawImage(QPointF(0, 0), stored);
  }
  out.setDevicePixelRatio(image.scale());
  return out;
}

}  // namespace qt

namespace {

// Draws on a canvas of `size` points at `scale` (the profile's scale when
// 0); `canvas` gives the pixels (w, h), a null image for plain memory.
Image renderOn(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw,
               const std::function<QImage(int, int)>& canvas) {
  if (scale <= 0) scale = platform::deviceProfile().scale;
  // Rounded up so that a part of a pixel is still covered: 10.25 points at scale 2 need 20.5
  // pixels and get 21, and the image then reports 10.5 points.
  const int w = static_cast<int>(std::ceil(size.width * scale));
  const int h = static_cast<int>(std::ceil(size.height * scale));
  if (w <= 0 || h <= 0) return {};
  // An opaque picture does not ask `canvas`, and a null answer from it falls back to plain memory.
  QImage image = canvas && !opaque ? canvas(w, h) : QImage();
  if (image.isNull()) image = blankCanvas(w, h, opaque);
  // With the ratio set, the draw function works in points whatever the scale.
  image.setDevicePixelRatio(scale);
  {
    QPainter qp(&image);
    qp.setRenderHint(QPainter::Antialiasing);
    qp.setRenderHint(QPainter::TextAntialiasing);
    qp.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter painter(qp);
    if (draw) {
      try {
        // An exception ends only the drawing: what was painted before it stays and the image is
        // still returned.
        draw(painter);
      } catch (...) {
      }
    }
  }
  return Image::fromQImage(image, scale);
}

}  // namespace

Image Image::render(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw) {
  return renderOn(size, scale, opaque, draw, nullptr);
}

Image renderKept(PixelStore& store, Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw) {
  // The store is captured by reference, which is enough because renderOn() calls the function
  // before it returns and does not keep it.
  return renderOn(size, scale, opaque, draw, [&store](int w, int h) { return store.canvas(w, h); });
}

bool Image::isNull() const { return !image_ || image_->isNull(); }

Size Image::size() const {
  if (isNull()) return {};
  // Stored pixels of 300 x 200 at scale 2 are 150 x 100 points; under a quarter turn the picture
  // shows as 100 x 150.
  const Size stored{image_->width() / scale_, image_->height() / scale_};
  return isQuarterTurn(orientation_) ? Size{stored.height, stored.width} : stored;
}

int Image::pixelWidth() const { return isNull() ? 0 : image_->width(); }
int Image::pixelHeight() const { return isNull() ? 0 : image_->height(); }

Color Image::pixel(int x, int y) const {
  // Checked against the stored size, so for a quarter turn the limits are not those of size().
  if (isNull() || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return Color::clearColor();
  return qt::color(image_->pixelColor(x, y));
}

Bytes Image::pngData() const {
  if (isNull()) return {};
  return encode(qt::uprightImage(*this), "PNG", -1);
}

Bytes Image::jpegData(double quality) const {
  if (isNull()) return {};
  // Rounded, not cut: 0.29 * 100 falls just below 29 in floating point and would otherwise become
  // 28.
  const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  QImage src = qt::uprightImage(*this);
  src.setDevicePixelRatio(1);
  // JPEG has no alpha channel, so the picture is laid over white and its transparent parts come
  // out white.
  QImage flat(src.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, src);
  }
  return encode(flat, "JPEG", q);
}

Image Image::colorControls(double brightness, double contrast, double saturation) const {
  if (isNull()) return {};
  // The filter needs the true colours: in the premultiplied form a half transparent red would read
  // as a dark one. The conversion makes separate pixels, so those shared with other copies are not
  // touched.
  QImage plain = image_->convertToFormat(QImage::Format_ARGB32);
  const auto channel = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  for (int y = 0; y < plain.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(plain.scanLine(y));
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb px = line[x];
      const double r = qRed(px) / 255.0, g = qGreen(px) / 255.0, b = qBlue(px) / 255.0;
      // The weights add up to 1, so a grey pixel equals its own grey value and saturation does not
      // alter it.
      const double grey = 0.2125 * r + 0.7154 * g + 0.0721 * b;
      const auto adjust = [&](double c) {
        // Saturation 0 gives the grey and 1 the channel itself; contrast spreads values around
        // 0.5. With brightness 0, saturation 1 and contrast 2, a channel of 0.6 becomes (0.6 -
        // 0.5) * 2 + 0.5 = 0.7.
        return channel((grey + (c - grey) * saturation + brightness - 0.5) * contrast + 0.5);
      };
      line[x] = qRgba(adjust(r), adjust(g), adjust(b), qAlpha(px));
    }
  }
  // The stretch caps are not passed on, so the result has caps of 0.
  return fromQImage(plain, scale_, orientation_);
}

Image Image::filledWith(const Color& color) const {
  if (isNull()) return {};
  // Without premultiplying, the colour can be written as it is beside each alpha; fromQImage()
  // multiplies it in afterwards.
  QImage plain = image_->convertToFormat(QImage::Format_ARGB32);
  const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  const int r = channel(color.red), g = channel(color.green), b = channel(color.blue);
  const double a = std::clamp(color.alpha, 0.0, 1.0);
  for (int y = 0; y < plain.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(plain.scanLine(y));
    for (int x = 0; x < plain.width(); ++x) {
      // The two alphas multiply: a mask pixel of 128 under a colour of alpha 0.5 gives 64.
      const int alpha = static_cast<int>(std::lround(qAlpha(line[x]) * a));
      line[x] = alpha == 0 ? qRgba(0, 0, 0, 0) : qRgba(r, g, b, alpha);
    }
  }
  return fromQImage(plain, scale_, orientation_);
}

}  // namespace ui
