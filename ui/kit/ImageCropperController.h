// SPDX-License-Identifier: GPL-3.0-or-later
// The picture cropper, presented modally: the picture under a square frame
// that stays put while the picture moves (dragged with the mouse) and zooms
// (the wheel or a touchpad pinch) between covering the frame and a limit
// times that. "Done" hands the delegate the part of the picture inside the
// frame, "Cancel" reports a cancel; a cropper that has nothing to crop
// reports a cancel on "Done" too. The delegate dismisses the cropper;
// without a delegate it dismisses itself.
#pragma once

#include <memory>

#include "ui/kit/Image.h"
#include "ui/kit/ViewController.h"

namespace ui {

class Button;
class ImageCropperController;

class ImageCropperDelegate {
 public:
  virtual ~ImageCropperDelegate() = default;
  // Both dismiss the cropper, animated, unless overridden.
  virtual void imageCropperDidFinish(ImageCropperController& cropper, const Image& cropped);
  virtual void imageCropperDidCancel(ImageCropperController& cropper);
};

class ImageCropperController : public ViewController {
 public:
  // `cropFrame` is in the cropper's view (the window); `limitScaleRatio` is
  // how far the picture zooms in beyond just covering the frame (1 or more).
  ImageCropperController(Image image, Rect cropFrame, double limitScaleRatio);
  ~ImageCropperController() override;

  std::shared_ptr<ImageCropperDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ImageCropperDelegate>& delegate) { delegate_ = delegate; }

  const Image& image() const { return image_; }
  Rect cropFrame() const { return cropFrame_; }
  double limitScaleRatio() const { return limit_; }
  // Where the picture lies in the view (points).
  Rect imageFrame() const { return frame_; }
  // The zoom: 1 when the picture just covers the frame, at most the limit.
  double zoom() const;

  // Moves the picture by `delta` points, as far as it still covers the frame.
  void panBy(Point delta);
  // Zooms the picture by `factor` about the frame's centre, kept between
  // 1 and the limit and covering the frame.
  void zoomBy(double factor);
  // The picture inside the frame: its pixels at the picture's scale and
  // with its orientation flag; a null image when there is nothing to crop.
  Image croppedImage() const;

  // The buttons' actions.
  void done();
  void cancel();

  void loadView() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<Button> doneButton() const { return doneButton_; }
  std::shared_ptr<Button> cancelButton() const { return cancelButton_; }
  ViewPtr cropView() const;

 private:
  class CropView;
  // The scale (points of the view per point of the picture) that just
  // covers the frame.
  double coverScale() const;
  void setScale(double scale);
  void clampFrame();

  Image image_;
  Rect cropFrame_;
  double limit_ = 1;
  Rect frame_;
  double scale_ = 0;
  bool answered_ = false;
  std::weak_ptr<ImageCropperDelegate> delegate_;
  std::shared_ptr<CropView> cropView_;
  std::shared_ptr<Button> doneButton_;
  std::shared_ptr<Button> cancelButton_;
};

}  // namespace ui
