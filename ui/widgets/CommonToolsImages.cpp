// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CommonToolsImages.h"

#include <filesystem>
#include <string_view>

#include "platform/DataFiles.h"
#include "ui/kit/Painter.h"

namespace CommonToolsImages {

// Draws small images and writes images to files. writeImage and writeJpeg turn away null images
// and empty paths, encode, and pass the bytes to writeAtomically, whose answer they return.
ui::Image createImageWithColor(const ui::Color& color) {
  return ui::Image::render(ui::Size{1, 1}, 1, false, [&](ui::Painter& p) { p.fillRect(ui::Rect(0, 0, 1, 1), color); });
}

namespace {

// Writes `data` whole under `path` (platform::writeFileAtomically): a file
// of the data folder passes its door.
[[nodiscard]] bool writeAtomically(const Bytes& data, const std::string& path) {
  // Empty data means the encoding gave nothing; stopping here keeps a file already at `path` from
  // being replaced by an empty one.
  if (data.empty() || path.empty()) return false;
  return platform::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))
      .written;
}

}  // namespace

bool writeImage(const ui::Image& image, const std::string& path) {
  if (image.isNull() || path.empty()) return false;
  // extension() keeps the dot and the case, so "a.PNG" is written as JPEG.
  const bool png = std::filesystem::path(path).extension().string() == ".png";
  return writeAtomically(png ? image.pngData() : image.jpegData(0.7), path);
}

bool writeJpeg(const ui::Image& image, const std::string& path, double quality) {
  if (image.isNull() || path.empty()) return false;
  return writeAtomically(image.jpegData(quality), path);
}

ui::Image compressImage(const ui::Image& image, ui::Size size) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (image.isNull() || !(size.width > 0) || !(size.height > 0)) return {};
  const double w = image.size().width;
  const double h = image.size().height;
  if (!(w > 0) || !(h > 0)) return {};
  ui::Rect target;
  // Taller in proportion than the target: fit the width and let the height overflow. A 100 × 200
  // picture into 50 × 50 is drawn 50 × 100 at y = -25.
  if (h / w > size.height / size.width) {
    const double drawnHeight = size.width * h / w;
    target = ui::Rect(0, (size.height - drawnHeight) / 2, size.width, drawnHeight);
  } else {
    const double drawnWidth = size.height * w / h;
    target = ui::Rect((size.width - drawnWidth) / 2, 0, drawnWidth, size.height);
  }
  return ui::Image::render(size, 1, false, [&](ui::Painter& p) { p.drawImage(image, target); });
}

}  // namespace CommonToolsImages
