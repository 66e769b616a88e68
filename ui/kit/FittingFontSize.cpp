// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/FittingFontSize.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ui/kit/Font.h"

namespace ui {

double fittingFontSize(const std::string& text, bool bold, double width, double start, double step, double floor) {
  if (!(step > 0)) return start;
  // The series is start - step * k; the first k at or below the floor ends it.
  const auto sizeAt = [&](long k) { return start - step * static_cast<double>(k); };
  long last = 0;
  while (sizeAt(last) > floor) ++last;
  std::map<long, double> widthByPixels;
  const auto widthAt = [&](long k) {
    const long pixels = std::max(1L, std::lround(sizeAt(k)));
    auto it = widthByPixels.find(pixels);
    if (it == widthByPixels.end()) it = widthByPixels.emplace(pixels, textWidth(text, Font{sizeAt(k), bold})).first;
    return it->second;
  };
  const auto ends = [&](long k) { return k >= last || widthAt(k) <= width; };

  if (ends(0)) return sizeAt(0);
  // Where the width at the first size says the text fits, then the first
  // size of the series that ends it, walking from there.
  const double first = widthAt(0);
  long k = last;
  if (first > 0 && width > 0) {
    const double guess = sizeAt(0) * width / first;
    k = std::clamp(static_cast<long>(std::ceil((sizeAt(0) - guess) / step)), 1L, last);
  }
  if (ends(k)) {
    while (k > 1 && ends(k - 1)) --k;
  } else {
    while (!ends(k)) ++k;
  }
  return sizeAt(k);
}

}  // namespace ui
