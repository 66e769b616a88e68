// SPDX-License-Identifier: GPL-3.0-or-later
// Turns encoded picture bytes (PNG, JPEG, ...) into a picture the logic can
// keep: the encoded bytes with their pixel size. Screens make a ui::Image of
// it with Image::fromData. The application installs a Qt adapter; without
// one, only the PNG header is read.
#pragma once

#include <memory>
#include <optional>

#include "platform/Types.h"

namespace platform {

struct Picture {
  Bytes data;  // the encoded bytes as given
  int width = 0;
  int height = 0;

  bool operator==(const Picture&) const = default;
};

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // The picture, or nothing when the bytes are not a picture the decoder knows.
  virtual std::optional<Picture> decode(const Bytes& data) const = 0;
};

// Accepts bytes that start with the PNG signature and an IHDR chunk, and
// takes the size from that header; decodes no pixel.
class PngHeaderDecoder final : public ImageDecoder {
 public:
  std::optional<Picture> decode(const Bytes& data) const override;
};

// The installed decoder; with none set, a PngHeaderDecoder.
std::shared_ptr<ImageDecoder> imageDecoder();
void setImageDecoder(std::shared_ptr<ImageDecoder> decoder);

}  // namespace platform
