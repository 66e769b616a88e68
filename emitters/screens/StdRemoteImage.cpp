// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/StdRemoteImage.h"

#include "emitters/StdRemoteImageNames.h"

// Turns a type number into a name, loads that named image and sends it through the same tinting
// used for other images.
ui::Image StdRemoteImage::imageWithType(int64_t type) {
  const auto name = stdRemoteImageName(type);
  if (!name) return {};
  return imageWithColor(ui::Image::named(*name), ui::Color::whiteColor());
}

ui::Image StdRemoteImage::imageWithColor(const ui::Image& image, const ui::Color& color) {
  return image.filledWith(color);
}
