// SPDX-License-Identifier: GPL-3.0-or-later
// Images: size in points and a scale, made from the asset catalog, files,
// data or drawing. Copies share their pixels (images are immutable).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Types.h"
#include "ui/kit/Color.h"
#include "ui/kit/Geometry.h"

class QImage;

namespace ui {

class Painter;

class Image {
 public:
  Image() = default;  // the null image

  // The asset catalog's image of that name, or a null image.
  static Image named(const std::string& name);
  // The picture `name`.`ext` of the resource bundle `bundle`: a file
  // <resources>/images/<bundle>/<name>.<ext> or the catalog's entry of that
  // path.
  static Image fromBundle(const std::string& bundle, const std::string& name, const std::string& ext);
  // Decodes a PNG or JPEG file or data; a name ending "@2x"/"@3x" sets the scale.
  static Image fromFile(const std::string& path, double scale = 0);
  static Image fromData(const Bytes& data, double scale = 1);
  // Draws into a new image of `size` points at `scale` (the profile's scale
  // when 0); not opaque starts transparent, opaque starts white.
  static Image render(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw);

  bool isNull() const;
  Size size() const;  // in points
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  Color pixel(int x, int y) const;  // clear outside the image
  Bytes pngData() const;
  Bytes jpegData(double quality) const;  // quality 0-1

  // The colour-controls filter, per pixel on un-premultiplied channels in
  // 0-1: grey = 0.2125 R + 0.7154 G + 0.0721 B; each channel c becomes
  // clamp((grey + (c - grey) * saturation + brightness - 0.5) * contrast + 0.5, 0, 1);
  // alpha is kept. The result has this image's size and scale.
  Image colorControls(double brightness, double contrast, double saturation) const;
  // A new image of this size and scale in which every pixel takes `color`
  // with this image's alpha multiplied by the colour's alpha: the image is
  // used as a mask, its own colours are not. Transparent pixels stay
  // transparent; the picture stays upright.
  Image filledWith(const Color& color) const;

  const QImage* qimage() const { return image_.get(); }
  static Image fromQImage(const QImage& image, double scale);
  // Whether both refer to the same pixels.
  bool sameAs(const Image& other) const { return image_ == other.image_; }

 private:
  std::shared_ptr<const QImage> image_;
  double scale_ = 1;
};

}  // namespace ui
