// SPDX-License-Identifier: GPL-3.0-or-later
// Images: size in points and a scale, made from the asset catalog, files,
// data or drawing. Copies share their pixels (images are immutable).
//
// A picture keeps its pixels as stored together with an orientation flag
// (from a JPEG file's EXIF orientation): size() is the size as it shows,
// drawing turns the stored pixels upright, pixelWidth(), pixelHeight() and
// pixel() read them as stored, and the encoders write upright pixels.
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

// How the stored pixels turn to show upright: Right (EXIF 6) shows them
// turned a quarter clockwise, Left (EXIF 8) a quarter anticlockwise, Down
// (EXIF 3) half a turn; the mirrored ones mirror them horizontally first
// (UpMirrored 2, DownMirrored 4, LeftMirrored 5, RightMirrored 7).
enum class ImageOrientation {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  UpMirrored = 4,
  DownMirrored = 5,
  LeftMirrored = 6,
  RightMirrored = 7
};

// The orientation of an EXIF orientation value (1 to 8; anything else is Up).
ImageOrientation orientationFromExif(int value);
// Whether the orientation turns the picture a quarter (width and height swap).
bool isQuarterTurn(ImageOrientation orientation);

class Image {
 public:
  Image() = default;  // the null image

  // The asset catalog's image of that name, or a null image.
  static Image named(const std::string& name);
  // The picture `name`.`ext` of the resource bundle `bundle`: a file
  // <resources>/images/<bundle>/<name>.<ext> or the catalog's entry of that
  // path.
  static Image fromBundle(const std::string& bundle, const std::string& name, const std::string& ext);
  // Decodes a PNG, JPEG or GIF file or data (the first frame), keeping an
  // EXIF orientation as the flag; a name ending "@2x"/"@3x" sets the scale.
  static Image fromFile(const std::string& path, double scale = 0);
  static Image fromData(const Bytes& data, double scale = 1);
  // Draws into a new image of `size` points at `scale` (the profile's scale
  // when 0); not opaque starts transparent, opaque starts white.
  static Image render(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw);

  bool isNull() const;
  Size size() const;  // in points, as the picture shows (turned by its orientation)
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  // The same pixels under another orientation flag.
  Image withOrientation(ImageOrientation orientation) const;
  int pixelWidth() const;   // as stored
  int pixelHeight() const;  // as stored
  Color pixel(int x, int y) const;  // as stored; clear outside the image
  // Encoded upright (the orientation applied to the pixels).
  Bytes pngData() const;
  Bytes jpegData(double quality) const;  // quality 0-1

  // The colour-controls filter, per pixel on un-premultiplied channels in
  // 0-1: grey = 0.2125 R + 0.7154 G + 0.0721 B; each channel c becomes
  // clamp((grey + (c - grey) * saturation + brightness - 0.5) * contrast + 0.5, 0, 1);
  // alpha is kept. The result has this image's size, scale and orientation.
  Image colorControls(double brightness, double contrast, double saturation) const;
  // A new image of this size and scale in which every pixel takes `color`
  // with this image's alpha multiplied by the colour's alpha: the image is
  // used as a mask, its own colours are not. Transparent pixels stay
  // transparent; the result keeps this image's orientation.
  Image filledWith(const Color& color) const;

  // The same picture stretched as a bubble is: drawn larger or smaller than
  // it is, only its column `leftCap` points from the left and its row
  // `topCap` points from the top grow or shrink; the corners and edges
  // around them keep their size (shrunk alike when the room is smaller than
  // they are). A cap of 0 stretches the whole width (or height).
  Image stretchable(double leftCap, double topCap) const;
  double leftCap() const { return leftCap_; }
  double topCap() const { return topCap_; }

  // The stored pixels.
  const QImage* qimage() const { return image_.get(); }
  static Image fromQImage(const QImage& image, double scale,
                          ImageOrientation orientation = ImageOrientation::Up);
  // Whether both refer to the same pixels.
  bool sameAs(const Image& other) const { return image_ == other.image_; }

 private:
  std::shared_ptr<const QImage> image_;
  double scale_ = 1;
  ImageOrientation orientation_ = ImageOrientation::Up;
  double leftCap_ = 0;
  double topCap_ = 0;
};

}  // namespace ui
