// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CHYPorgressImageView.h"

#include <cmath>

#include "ui/widgets/Grayscale.h"

namespace ui {

// Keeps the full picture in original_ and shows a copy worked out from it. Each setter stores its
// value and calls redraw, which passes the original through Grayscale::partialImageWithPercentage
// and gives the result to the base class.
CHYPorgressImageView::CHYPorgressImageView(Rect frame) : ImageView(frame) {
  setContentMode(ContentMode::ScaleAspectFit);
}

CHYPorgressImageView::CHYPorgressImageView(const Image& image) : ImageView(image), original_(image) {
  setContentMode(ContentMode::ScaleAspectFit);
  redraw();
}

void CHYPorgressImageView::setImage(const Image& image) {
  original_ = image;
  redraw();
}

void CHYPorgressImageView::setProgress(float progress) {
  // NaN fails both comparisons, so it needs its own test.
  if (std::isnan(progress) || progress < 0) progress = 0;
  if (progress > 1) progress = 1;
  progress_ = progress;
  redraw();
}

void CHYPorgressImageView::setHasGrayscaleBackground(bool grey) {
  grayRest_ = grey;
  redraw();
}

void CHYPorgressImageView::setVerticalProgress(bool vertical) {
  vertical_ = vertical;
  redraw();
}

// Names the base class's setImage outright: this class's own calls redraw and would recurse
// without end.
void CHYPorgressImageView::redraw() {
  // A fresh drawing from the original each time; nothing is kept between.
  ImageView::setImage(original_.isNull() ? Image()
                                         : Grayscale::partialImageWithPercentage(original_, progress_, vertical_,
                                                                                 grayRest_));
}

}  // namespace ui
