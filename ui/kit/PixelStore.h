// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel memory for pictures that are kept for long (the drawn art of the
// image catalog): each canvas is carved in turn from a large block that the
// system may back with huge pages, so that drawing a new picture does not
// bring its memory in page by page. A block is given back once the last
// picture carved from it is gone.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "ui/kit/Geometry.h"
#include "ui/kit/Image.h"

class QImage;

namespace ui {

class Painter;

class PixelStore {
 public:
  static constexpr size_t kBlockBytes = size_t{32} << 20;

  PixelStore() = default;
  PixelStore(const PixelStore&) = delete;
  PixelStore& operator=(const PixelStore&) = delete;
  ~PixelStore();

  // A transparent canvas of w x h pixels (premultiplied ARGB, every pixel
  // zero); null when the memory cannot be had.
  QImage canvas(int width, int height);

  struct Block;

  // The store of the pictures the process keeps (the image catalogs').
  static PixelStore& kept();

 private:
  std::mutex mutex_;
  std::shared_ptr<Block> current_;
};

// Image::render for a picture that is kept for long: a transparent one
// takes its pixels from `store`.
Image renderKept(PixelStore& store, Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw);

}  // namespace ui
