// SPDX-License-Identifier: GPL-3.0-or-later
// An image view that shows a progress as a partly coloured picture: the part
// standing for the progress keeps its colours, the rest is grey or left out.
#pragma once

#include "ui/kit/ImageView.h"

namespace ui {

class CHYPorgressImageView : public ImageView {
 public:
  explicit CHYPorgressImageView(Rect frame = {});
  explicit CHYPorgressImageView(const Image& image);

  // Shows `image`; it becomes the picture the progress works from and is
  // redrawn at the current progress at once.
  void setImage(const Image& image);
  Image originalImage() const { return original_; }

  float progress() const { return progress_; }
  // Clamped to 0-1; a value that is not a number counts as 0.
  void setProgress(float progress);
  bool hasGrayscaleBackground() const { return grayRest_; }
  void setHasGrayscaleBackground(bool grey);
  bool isVerticalProgress() const { return vertical_; }
  void setVerticalProgress(bool vertical);

 private:
  void redraw();

  Image original_;
  float progress_ = 0;
  bool grayRest_ = true;
  bool vertical_ = true;
};

}  // namespace ui
