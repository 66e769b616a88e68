// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CommonToolsImages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ui/kit/Painter.h"

namespace CommonToolsImages {

ui::Image createImageWithColor(const ui::Color& color) {
  return ui::Image::render(ui::Size{1, 1}, 1, false, [&](ui::Painter& p) { p.fillRect(ui::Rect(0, 0, 1, 1), color); });
}

namespace {

// Writes `data` beside `path` first, then renames it over `path`.
[[nodiscard]] bool writeAtomically(const Bytes& data, const std::string& path) {
  if (data.empty() || path.empty()) return false;
  try {
    namespace fs = std::filesystem;
    const std::string temporary = path + ".tmp-write";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) return false;
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      out.flush();
      if (!out) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
      }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
      fs::remove(temporary, error);
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool writeImage(const ui::Image& image, const std::string& path) {
  if (image.isNull() || path.empty()) return false;
  const bool png = std::filesystem::path(path).extension().string() == ".png";
  return writeAtomically(png ? image.pngData() : image.jpegData(0.7), path);
}

bool writeJpeg(const ui::Image& image, const std::string& path, double quality) {
  if (image.isNull() || path.empty()) return false;
  return writeAtomically(image.jpegData(quality), path);
}

ui::Image compressImage(const ui::Image& image, ui::Size size) {
  if (image.isNull() || !(size.width > 0) || !(size.height > 0)) return {};
  const double w = image.size().width;
  const double h = image.size().height;
  if (!(w > 0) || !(h > 0)) return {};
  ui::Rect target;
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
