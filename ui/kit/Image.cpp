// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/Bundle.h"
#include "platform/DeviceProfile.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

double scaleFromName(const std::string& path) {
  const std::string stem = std::filesystem::path(path).stem().string();
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
  return 1;
}

Bytes encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format, quality)) return {};
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

Image Image::named(const std::string& name) {
  if (name.empty()) return {};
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
  QImage image;
  if (!image.load(qt::str(path))) return {};
  return fromQImage(image, scale > 0 ? scale : scaleFromName(path));
}

Image Image::fromData(const Bytes& data, double scale) {
  QImage image;
  if (data.empty() ||
      !image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size())))
    return {};
  return fromQImage(image, scale);
}

Image Image::fromQImage(const QImage& image, double scale) {
  if (image.isNull()) return {};
  Image out;
  QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  copy.setDevicePixelRatio(scale > 0 ? scale : 1);
  out.image_ = std::make_shared<const QImage>(std::move(copy));
  out.scale_ = scale > 0 ? scale : 1;
  return out;
}

Image Image::render(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw) {
  if (scale <= 0) scale = platform::deviceProfile().scale;
  const int w = static_cast<int>(std::ceil(size.width * scale));
  const int h = static_cast<int>(std::ceil(size.height * scale));
  if (w <= 0 || h <= 0) return {};
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(opaque ? Qt::white : Qt::transparent);
  image.setDevicePixelRatio(scale);
  {
    QPainter qp(&image);
    qp.setRenderHint(QPainter::Antialiasing);
    qp.setRenderHint(QPainter::TextAntialiasing);
    qp.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter painter(qp);
    if (draw) {
      try {
        draw(painter);
      } catch (...) {
      }
    }
  }
  return fromQImage(image, scale);
}

bool Image::isNull() const { return !image_ || image_->isNull(); }

Size Image::size() const {
  if (isNull()) return {};
  return {image_->width() / scale_, image_->height() / scale_};
}

int Image::pixelWidth() const { return isNull() ? 0 : image_->width(); }
int Image::pixelHeight() const { return isNull() ? 0 : image_->height(); }

Color Image::pixel(int x, int y) const {
  if (isNull() || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return Color::clearColor();
  return qt::color(image_->pixelColor(x, y));
}

Bytes Image::pngData() const {
  if (isNull()) return {};
  return encode(*image_, "PNG", -1);
}

Bytes Image::jpegData(double quality) const {
  if (isNull()) return {};
  const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  QImage flat(image_->size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    QImage src = *image_;
    src.setDevicePixelRatio(1);
    p.drawImage(0, 0, src);
  }
  return encode(flat, "JPEG", q);
}

Image Image::colorControls(double brightness, double contrast, double saturation) const {
  if (isNull()) return {};
  QImage plain = image_->convertToFormat(QImage::Format_ARGB32);
  const auto channel = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  for (int y = 0; y < plain.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(plain.scanLine(y));
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb px = line[x];
      const double r = qRed(px) / 255.0, g = qGreen(px) / 255.0, b = qBlue(px) / 255.0;
      const double grey = 0.2125 * r + 0.7154 * g + 0.0721 * b;
      const auto adjust = [&](double c) {
        return channel((grey + (c - grey) * saturation + brightness - 0.5) * contrast + 0.5);
      };
      line[x] = qRgba(adjust(r), adjust(g), adjust(b), qAlpha(px));
    }
  }
  return fromQImage(plain, scale_);
}

Image Image::filledWith(const Color& color) const {
  if (isNull()) return {};
  QImage plain = image_->convertToFormat(QImage::Format_ARGB32);
  const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  const int r = channel(color.red), g = channel(color.green), b = channel(color.blue);
  const double a = std::clamp(color.alpha, 0.0, 1.0);
  for (int y = 0; y < plain.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(plain.scanLine(y));
    for (int x = 0; x < plain.width(); ++x) {
      const int alpha = static_cast<int>(std::lround(qAlpha(line[x]) * a));
      line[x] = alpha == 0 ? qRgba(0, 0, 0, 0) : qRgba(r, g, b, alpha);
    }
  }
  return fromQImage(plain, scale_);
}

}  // namespace ui
