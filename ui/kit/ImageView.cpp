// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ImageView.h"

#include <algorithm>

#include "ui/kit/Animator.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Timer.h"

namespace ui {

// Shows a still picture or a timed sequence, placed in the view by its content mode. shownImage
// prefers the running sequence, then the highlighted picture, then the plain one, and draw asks it
// afresh each time, so setters only store their value and call update(). While a sequence runs, a
// timer counts ticks_ and derives frame_ from it.
Rect contentRect(ContentMode mode, Size image, const Rect& b) {
  if (image.width <= 0 || image.height <= 0) return b;
  switch (mode) {
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      const double sx = b.width() / image.width, sy = b.height() / image.height;
      // For a 200 by 100 image in a 100 by 100 box, fit takes 0.5 and gives 100 by 50 at y 25;
      // fill takes 1 and gives 200 by 100 at x -50.
      const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const double w = image.width * s, h = image.height * s;
      return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    case ContentMode::Center:
      return {b.midX() - image.width / 2, b.midY() - image.height / 2, image.width, image.height};
    default:
      return b;
  }
}

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Image& image) : View(Rect({0, 0}, image.size())), image_(image) {
  setUserInteractionEnabled(false);
}

ImageView::~ImageView() {
  if (timer_) timer_->invalidate();
}

void ImageView::setImage(const Image& image) {
  image_ = image;
  update();
}

void ImageView::setHighlightedImage(const Image& image) {
  highlightedImage_ = image;
  update();
}

void ImageView::setHighlighted(bool value) {
  highlighted_ = value;
  update();
}

void ImageView::setContentMode(ContentMode mode) {
  mode_ = mode;
  update();
}

void ImageView::setAnimationImages(std::vector<Image> images) {
  frames_ = std::move(images);
  frame_ = 0;
  // The timer divides by the number of frames, so it must not outlive an empty list.
  if (frames_.empty()) stopAnimating();
  update();
}

void ImageView::startAnimating() {
  if (frames_.empty() || animating_) return;
  animating_ = true;
  frame_ = 0;
  ticks_ = 0;
  update();
  // Without interpolation no timer starts: animating_ stays true and the first frame stays on
  // show.
  if (!Animator::interpolationEnabled()) return;
  // The duration is for the whole sequence: 2 seconds over 4 images gives each 0.5.
  const double per = duration_ > 0 ? duration_ / static_cast<double>(frames_.size()) : 1.0 / 30;
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = Timer::scheduled(per, true, [weak](Timer& t) {
    auto self = std::static_pointer_cast<ImageView>(weak.lock());
    if (!self) {
      t.invalidate();
      return;
    }
    ++self->ticks_;
    self->frame_ = static_cast<size_t>(self->ticks_) % self->frames_.size();
    // With 3 images and a repeat count of 2 this stops at tick 6, once the last image has had its
    // full time.
    if (self->repeatCount_ > 0 &&
        self->ticks_ >= self->repeatCount_ * static_cast<int>(self->frames_.size())) {
      self->stopAnimating();
      return;
    }
    self->update();
  });
}

void ImageView::stopAnimating() {
  animating_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  frame_ = 0;
  update();
}

Image ImageView::shownImage() const {
  if (animating_ && !frames_.empty()) return frames_[frame_ % frames_.size()];
  if (highlighted_ && !highlightedImage_.isNull()) return highlightedImage_;
  return image_;
}

Size ImageView::sizeThatFits(Size) const { return image_.isNull() ? frame().size : image_.size(); }

void ImageView::draw(Painter& painter, const Rect&) {
  const Image img = shownImage();
  if (img.isNull()) return;
  const Rect b = bounds();
  // These two modes can reach past the bounds, so they need the clip; the others stay inside.
  if (mode_ == ContentMode::ScaleAspectFill || mode_ == ContentMode::Center) {
    painter.save();
    painter.clipRect(b);
    painter.drawImage(img, contentRect(mode_, img.size(), b));
    painter.restore();
  } else {
    painter.drawImage(img, contentRect(mode_, img.size(), b));
  }
}

}  // namespace ui
