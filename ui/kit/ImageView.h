// SPDX-License-Identifier: GPL-3.0-or-later
// A view that shows an image, or a sequence of images.
#pragma once

#include <memory>
#include <vector>

#include "ui/kit/Image.h"
#include "ui/kit/View.h"

namespace ui {

class Timer;

enum class ContentMode { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Center = 4 };

// Where an image of `image` size goes in `bounds` under `mode`.
Rect contentRect(ContentMode mode, Size image, const Rect& bounds);

class ImageView : public View {
 public:
  explicit ImageView(Rect frame = {});
  explicit ImageView(const Image& image);
  ~ImageView() override;

  Image image() const { return image_; }
  void setImage(const Image& image);
  Image highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const Image& image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool value);
  ContentMode contentMode() const { return mode_; }
  void setContentMode(ContentMode mode);

  // An image sequence: shown in turn over `animationDuration` seconds
  // (0: 1/30 s per image), `animationRepeatCount` times (0: without end).
  const std::vector<Image>& animationImages() const { return frames_; }
  void setAnimationImages(std::vector<Image> images);
  double animationDuration() const { return duration_; }
  void setAnimationDuration(double seconds) { duration_ = seconds; }
  int animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(int count) { repeatCount_ = count; }
  // Frames tick only while the animator interpolates; the state is always kept.
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The image shown now (the current frame while animating).
  Image shownImage() const;

  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  Image image_;
  Image highlightedImage_;
  bool highlighted_ = false;
  ContentMode mode_ = ContentMode::ScaleToFill;
  std::vector<Image> frames_;
  double duration_ = 0;
  int repeatCount_ = 0;
  bool animating_ = false;
  size_t frame_ = 0;
  int ticks_ = 0;
  std::shared_ptr<Timer> timer_;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

}  // namespace ui
