// SPDX-License-Identifier: GPL-3.0-or-later
// The picture cropper: the picture starts just covering the square frame,
// moves under the mouse without uncovering it, zooms by wheel and pinch up
// to its limit, and "Done" hands over the pixels inside the frame (with the
// picture's orientation flag); "Cancel" and a cropper with nothing to crop
// report a cancel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/qt/TestPictures.h"
#include "ui/kit/ImageCropperController.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/PictureOrientation.h"

namespace image_cropper_test {

using testing_support::Quadrant;
// Long enough for a modal screen to come or go.
constexpr double kTransition = 0.4;

class Recorder : public ui::ImageCropperDelegate {
 public:
  void imageCropperDidFinish(ui::ImageCropperController& cropper, const ui::Image& image) override {
    cropped.push_back(image);
    cropper.dismissViewController(true);
  }
  void imageCropperDidCancel(ui::ImageCropperController& cropper) override {
    ++cancels;
    cropper.dismissViewController(true);
  }
  std::vector<ui::Image> cropped;
  int cancels = 0;
};

class ImageCropperTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    root_ = ui::make<ui::ViewController>();
    setRoot(root_);
    width_ = window().bounds().width();
  }
  // A cropper on `image` with the frame at (0, 100) as wide as the window,
  // zooming up to 3 times.
  std::shared_ptr<ui::ImageCropperController> present(const ui::Image& image) {
    auto cropper = ui::make<ui::ImageCropperController>(image, ui::Rect(0, 100, width_, width_), 3);
    cropper->setDelegate(recorder_);
    root_->presentViewController(cropper, true);
    advance(kTransition);
    return cropper;
  }
  ui::Point frameCentre() const { return {width_ / 2, 100 + width_ / 2}; }
  static void expectQuadrants(const ui::Image& image, const std::vector<Quadrant>& want) {
    const Quadrant where[] = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight};
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(testing_support::storedQuadrantAt(image, where[i]), want[i]) << "quadrant " << i;
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  double width_ = 0;
};

const std::vector<Quadrant> kUpright = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft,
                                        Quadrant::BottomRight};

TEST_F(ImageCropperTest, ThePictureStartsCoveringTheFrameAndDoneGivesTheMiddleSquare) {
  auto cropper = present(testing_support::quadrantPicture(960, 640));
  saveSnapshot("image-cropper.png");
  EXPECT_DOUBLE_EQ(cropper->zoom(), 1);
  // 640 pixels high fill the frame's height; the width overflows equally.
  const ui::Rect frame = cropper->imageFrame();
  EXPECT_DOUBLE_EQ(frame.height(), width_);
  EXPECT_DOUBLE_EQ(frame.width(), width_ * 1.5);
  EXPECT_DOUBLE_EQ(frame.x(), -width_ / 4);
  EXPECT_DOUBLE_EQ(frame.y(), 100);
  ASSERT_TRUE(tap(*cropper->doneButton()));
  advance(kTransition);
  ASSERT_EQ(recorder_->cropped.size(), 1u);
  const ui::Image square = recorder_->cropped.front();
  EXPECT_EQ(square.pixelWidth(), 640);
  EXPECT_EQ(square.pixelHeight(), 640);
  expectQuadrants(square, kUpright);
  EXPECT_EQ(topViewController(), root_);
}

TEST_F(ImageCropperTest, ZoomStopsAtThreeTimesAndAtCoveringTheFrame) {
  auto cropper = present(testing_support::quadrantPicture(960, 640));
  struct Step {
    const char* name;
    std::function<void()> act;
    double zoom;
  };
  const ui::Point centre = frameCentre();
  const std::vector<Step> steps = {
      {"one wheel notch in", [&] { wheel(centre, 0, 30); }, 1.1},
      {"a pinch opening by half", [&] { pinch(centre, 1.5); }, 1.65},
      {"many wheel notches in", [&] { for (int i = 0; i < 20; ++i) wheel(centre, 0, 30); }, 3},
      {"a wide pinch at the limit", [&] { pinch(centre, 4); }, 3},
      {"a pinch closing far", [&] { pinch(centre, 0.05); }, 1},
      {"wheel notches out", [&] { for (int i = 0; i < 5; ++i) wheel(centre, 0, -30); }, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_NEAR(cropper->zoom(), step.zoom, 1e-9);
    // The picture always covers the frame.
    EXPECT_TRUE(cropper->imageFrame().contains(cropper->cropFrame()));
  }
}

TEST_F(ImageCropperTest, DraggingMovesThePictureAsFarAsItStillCoversTheFrame) {
  auto cropper = present(testing_support::quadrantPicture(960, 640));
  const double start = cropper->imageFrame().x();
  pan(frameCentre(), {{10, 0}, {30, 0}, {50, 5}});
  EXPECT_DOUBLE_EQ(cropper->imageFrame().x(), start + 50);
  EXPECT_DOUBLE_EQ(cropper->imageFrame().y(), 100) << "no room to move vertically at zoom 1";
  // Zoomed in three times and dragged to the top-left corner: the frame
  // holds the top-left ninth of the picture, all red.
  for (int i = 0; i < 20; ++i) wheel(frameCentre(), 0, 30);
  pan(frameCentre(), {{20, 20}, {400, 400}, {2000, 2000}});
  EXPECT_DOUBLE_EQ(cropper->imageFrame().x(), 0);
  EXPECT_DOUBLE_EQ(cropper->imageFrame().y(), 100);
  const ui::Image corner = cropper->croppedImage();
  EXPECT_NEAR(corner.pixelWidth(), 640 / 3.0, 1);
  expectQuadrants(corner, {Quadrant::TopLeft, Quadrant::TopLeft, Quadrant::TopLeft, Quadrant::TopLeft});
  // And to the bottom-right corner: all yellow.
  pan(frameCentre(), {{-20, -20}, {-2000, -2000}});
  expectQuadrants(cropper->croppedImage(),
                  {Quadrant::BottomRight, Quadrant::BottomRight, Quadrant::BottomRight, Quadrant::BottomRight});
}

TEST_F(ImageCropperTest, ATurnedPictureIsCroppedAsItShowsAndKeepsItsFlag) {
  // Stored a quarter anticlockwise, flagged to show a quarter clockwise:
  // it shows as the upright 960 × 640 picture.
  const ui::Image upright = testing_support::quadrantPicture(960, 640);
  const ui::Image stored = ui::fixOrientation(upright.withOrientation(ui::ImageOrientation::Left));
  const ui::Image turned = stored.withOrientation(ui::ImageOrientation::Right);
  ASSERT_EQ(turned.size().width, 960);
  auto cropper = present(turned);
  ASSERT_TRUE(tap(*cropper->doneButton()));
  advance(kTransition);
  ASSERT_EQ(recorder_->cropped.size(), 1u);
  const ui::Image square = recorder_->cropped.front();
  EXPECT_EQ(square.orientation(), ui::ImageOrientation::Right);
  EXPECT_EQ(square.size().width, 640);
  // Upright, it is the middle square of the picture as it showed.
  const ui::Image shown = ui::fixOrientation(square);
  EXPECT_EQ(shown.pixelWidth(), 640);
  EXPECT_EQ(shown.pixelHeight(), 640);
  expectQuadrants(shown, kUpright);
}

TEST_F(ImageCropperTest, CancelAndNothingToCropReportACancel) {
  struct Case {
    const char* name;
    ui::Image image;
    bool tapCancel;
  };
  const std::vector<Case> cases = {
      {"cancel", testing_support::quadrantPicture(100, 100), true},
      {"no picture", ui::Image(), false},
  };
  int cancels = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cropper = present(c.image);
    ASSERT_TRUE(tap(c.tapCancel ? *cropper->cancelButton() : *cropper->doneButton()));
    advance(kTransition);
    EXPECT_EQ(recorder_->cancels, ++cancels);
    EXPECT_TRUE(recorder_->cropped.empty());
    EXPECT_EQ(topViewController(), root_);
  }
}

}  // namespace image_cropper_test
