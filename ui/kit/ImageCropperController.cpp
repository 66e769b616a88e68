// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ImageCropperController.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// Keeps a picture under a fixed frame and cuts out what lies inside it. Two fields must agree:
// scale_ holds view points per picture point, and frame_ holds where the picture lies at that
// scale. Drags come in through panBy, wheel and pinch through zoomBy and setScale, and these paths
// end in clampFrame, which keeps the frame covered and repaints. On Done, croppedImage turns the
// frame back into stored pixels; done and cancel share answered_, so one answer is given.
constexpr double kBarHeight = 50;
// One wheel notch (30 points as the dispatcher counts it) zooms by 10 %.
constexpr double kWheelNotch = 30;
constexpr double kWheelNotchFactor = 1.1;

}  // namespace

void ImageCropperDelegate::imageCropperDidFinish(ImageCropperController& cropper, const Image&) {
  cropper.dismissViewController(true);
}

void ImageCropperDelegate::imageCropperDidCancel(ImageCropperController& cropper) {
  cropper.dismissViewController(true);
}

// The picture, the dimmed surroundings of the frame and the frame's edge;
// drags move the picture, the wheel and pinches zoom it.
class ImageCropperController::CropView : public View {
 public:
  explicit CropView(ImageCropperController& owner) : owner_(owner) {}

  // The handler is attached here because weak_from_this gives nothing in a constructor, where no
  // shared_ptr owns the view yet.
  void didMake() override {
    View::didMake();
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::weak_ptr<View> weak = weak_from_this();
    pan->addTarget([weak](GestureRecognizer& g) {
      auto self = std::static_pointer_cast<CropView>(weak.lock());
      if (!self) return;
      auto& recognizer = static_cast<PanGestureRecognizer&>(g);
      const auto state = g.state();
      if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed ||
          state == GestureRecognizer::State::Ended) {
        self->owner_.panBy(recognizer.translationInView(self.get()));
        // panBy adds what it is given to the present position, so the translation is zeroed after
        // each event; a step left in it would be added again by the next one.
        recognizer.setTranslation({0, 0}, self.get());
      }
    });
    addGestureRecognizer(pan);
  }

  bool handleWheel(double, double dy) override {
    if (dy == 0) return false;
    // The power makes turns multiply: dy 30 gives 1.1, 60 gives 1.21 and -30 gives 1/1.1, so a
    // notch back undoes a notch forward unless a zoom limit cut it short.
    owner_.zoomBy(std::pow(kWheelNotchFactor, dy / kWheelNotch));
    return true;
  }
  bool handlePinch(double factor) override {
    owner_.zoomBy(factor);
    return true;
  }

  void draw(Painter& painter, const Rect&) override {
    const Rect b = bounds();
    painter.fillRect(b, Color::blackColor());
    painter.save();
    painter.clipRect(b);
    painter.drawImage(owner_.image_, owner_.frame_);
    const Rect c = owner_.cropFrame_;
    const Color dim = Color::fromWhite(0, 0.5);
    // The four bands must not overlap, or the half-transparent black would darken the shared parts
    // twice. The upper and lower ones span the whole width, the side ones only the frame's height.
    painter.fillRect(Rect(0, 0, b.width(), c.y()), dim);
    painter.fillRect(Rect(0, c.maxY(), b.width(), std::max(0.0, b.height() - c.maxY())), dim);
    painter.fillRect(Rect(0, c.y(), c.x(), c.height()), dim);
    painter.fillRect(Rect(c.maxX(), c.y(), std::max(0.0, b.width() - c.maxX()), c.height()), dim);
    // The path is inset by half the line width so that the line stays inside the frame: for x 10
    // and width 100 it runs from 10.5 to 109.5 and paints 10 to 110.
    painter.strokeRect(Rect(c.x() + 0.5, c.y() + 0.5, c.width() - 1, c.height() - 1), Color::whiteColor(), 1);
    painter.restore();
  }

 private:
  ImageCropperController& owner_;
};

ImageCropperController::ImageCropperController(Image image, Rect cropFrame, double limitScaleRatio)
    : image_(std::move(image)), cropFrame_(cropFrame), limit_(std::max(1.0, limitScaleRatio)) {
  // frame_ is still empty here, so setScale takes its centring branch. Without a usable picture
  // scale_ stays 0, which panBy, zoomBy and croppedImage read as nothing to work on.
  scale_ = coverScale();
  setScale(scale_);
}

ImageCropperController::~ImageCropperController() = default;

ViewPtr ImageCropperController::cropView() const { return cropView_; }

double ImageCropperController::coverScale() const {
  const Size s = image_.size();
  if (image_.isNull() || !(s.width > 0) || !(s.height > 0)) return 0;
  // The larger ratio is the one that covers both sides: a 400 by 200 picture over a 100 by 100
  // frame gives 0.25 and 0.5, and only 0.5 (200 by 100) leaves no gap.
  return std::max(cropFrame_.width() / s.width, cropFrame_.height() / s.height);
}

double ImageCropperController::zoom() const {
  const double cover = coverScale();
  return cover > 0 ? scale_ / cover : 1;
}

void ImageCropperController::setScale(double scale) {
  const double cover = coverScale();
  if (!(cover > 0)) {
    frame_ = Rect{};
    return;
  }
  const double next = std::clamp(scale, cover, cover * limit_);
  const Size s = image_.size();
  if (frame_.width() > 0 && scale_ > 0) {
    // About the frame's centre: the point of the picture under it stays.
    const Point centre{cropFrame_.midX(), cropFrame_.midY()};
    // The ratio comes from the clamped scale, so zooming on at a limit gives 1 and shifts nothing.
    // With the centre at 200, the picture's left edge at 100 and a ratio of 1.5, the edge moves to
    // 200 - 100 * 1.5 = 50.
    const double ratio = next / scale_;
    frame_ = Rect(centre.x - (centre.x - frame_.x()) * ratio, centre.y - (centre.y - frame_.y()) * ratio,
                  s.width * next, s.height * next);
  } else {
    frame_ = Rect(cropFrame_.midX() - s.width * next / 2, cropFrame_.midY() - s.height * next / 2, s.width * next,
                  s.height * next);
  }
  scale_ = next;
  clampFrame();
}

void ImageCropperController::clampFrame() {
  double x = frame_.x(), y = frame_.y();
  // The picture's edges may not come inside the frame's: with a frame from 50 to 150 and a picture
  // 200 wide, x may run from -50 to 50.
  x = std::clamp(x, cropFrame_.maxX() - frame_.width(), cropFrame_.x());
  y = std::clamp(y, cropFrame_.maxY() - frame_.height(), cropFrame_.y());
  frame_ = Rect(x, y, frame_.width(), frame_.height());
  if (cropView_) cropView_->update();
}

void ImageCropperController::panBy(Point delta) {
  if (!(scale_ > 0)) return;
  frame_ = Rect(frame_.x() + delta.x, frame_.y() + delta.y, frame_.width(), frame_.height());
  clampFrame();
}

void ImageCropperController::zoomBy(double factor) {
  // Written as a negated comparison so that a NaN factor is refused along with zero and negative
  // ones.
  if (!(factor > 0) || !(scale_ > 0)) return;
  setScale(scale_ * factor);
}

Image ImageCropperController::croppedImage() const {
  if (!(scale_ > 0) || !(cropFrame_.width() > 0) || !(cropFrame_.height() > 0)) return {};
  // The frame in the picture as it shows, in pixels ...
  const double pixels = image_.scale() / scale_;
  const QRectF shown((cropFrame_.x() - frame_.x()) * pixels, (cropFrame_.y() - frame_.y()) * pixels,
                     cropFrame_.width() * pixels, cropFrame_.height() * pixels);
  // ... and where those pixels are stored.
  const bool quarter = isQuarterTurn(image_.orientation());
  // The sides as shown, which a quarter turn swaps: 300 by 200 stored pixels show as 200 by 300.
  const int w = quarter ? image_.pixelHeight() : image_.pixelWidth();
  const int h = quarter ? image_.pixelWidth() : image_.pixelHeight();
  const QRectF stored = qt::orientationTransform(image_.orientation(), w, h).inverted().mapRect(shown);
  // The edges are rounded, not the position and the size: 10.4 to 110.6 becomes 10 to 111, where a
  // rounded width of 100 would end at 110.
  const int left = static_cast<int>(std::lround(stored.left()));
  const int top = static_cast<int>(std::lround(stored.top()));
  const int right = static_cast<int>(std::lround(stored.right()));
  const int bottom = static_cast<int>(std::lround(stored.bottom()));
  // The intersection matters because QImage::copy fills whatever lies outside the picture with
  // blank pixels instead of failing.
  const QRect area =
      QRect(left, top, right - left, bottom - top) & QRect(0, 0, image_.pixelWidth(), image_.pixelHeight());
  if (area.isEmpty()) return {};
  QImage copy = image_.qimage()->copy(area);
  // The pixels were cut in their stored layout, so the copy needs the same orientation flag to
  // show upright.
  return Image::fromQImage(copy, image_.scale(), image_.orientation());
}

void ImageCropperController::done() {
  if (answered_) return;
  answered_ = true;
  // Holds the cropper until this method returns, since the delegate may drop the last other
  // reference to it.
  auto keep = weakSelf().lock();
  const Image cropped = croppedImage();
  auto d = delegate();
  if (cropped.isNull()) {
    if (d) d->imageCropperDidCancel(*this);
    else dismissViewController(true);
    return;
  }
  if (d) d->imageCropperDidFinish(*this, cropped);
  else dismissViewController(true);
}

void ImageCropperController::cancel() {
  if (answered_) return;
  answered_ = true;
  auto keep = weakSelf().lock();
  if (auto d = delegate()) d->imageCropperDidCancel(*this);
  else dismissViewController(true);
}

void ImageCropperController::loadView() {
  auto root = ui::screenView(Color::blackColor());
  root->setIdentifier("imageCropper");
  cropView_ = make<CropView>(*this);
  cropView_->setIdentifier("imageCropperPicture");
  root->addSubview(cropView_);

  // The cropper owns the buttons, so their handlers hold it weakly; a strong capture would form a
  // cycle.
  std::weak_ptr<ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<ImageCropperController>(weak.lock()); };
  auto button = [&](const std::string& title, const std::string& identifier) {
    auto b = make<Button>(Rect{}, Button::Type::Custom);
    b->setTitle(title);
    b->setTitleColor(Color::whiteColor());
    b->setIdentifier(identifier);
    root->addSubview(b);
    return b;
  };
  cancelButton_ = button(platform::localized("Cancel"), "imageCropperCancel");
  cancelButton_->addTarget(control_event::TouchUpInside, [self](Control&) {
    if (auto me = self()) me->cancel();
  });
  doneButton_ = button(platform::localized("Done"), "imageCropperDone");
  doneButton_->addTarget(control_event::TouchUpInside, [self](Control&) {
    if (auto me = self()) me->done();
  });
  setView(root);
  // Has to follow setView, as the layout reads the view's bounds.
  viewDidLayoutSubviews();
}

void ImageCropperController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  // The buttons are made in the same loadView as cropView_, so this one check covers them too.
  if (!cropView_) return;
  const Rect b = view()->bounds();
  cropView_->setFrame(b);
  cancelButton_->setFrame(Rect(0, b.height() - kBarHeight, 100, kBarHeight));
  doneButton_->setFrame(Rect(b.width() - 100, b.height() - kBarHeight, 100, kBarHeight));
}

}  // namespace ui
