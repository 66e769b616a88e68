// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures keep a JPEG file's EXIF orientation as a flag over the stored
// pixels: they show turned upright, encode upright, and fixOrientation
// redraws them upright for good. Qt's own reading with its automatic turn
// is the reference for every orientation.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <string>

#include "support/qt/TestPictures.h"
#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/PictureOrientation.h"

namespace picture_orientation_test {

using testing_support::Quadrant;

const Quadrant kQuadrants[] = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight};

class PictureOrientationTest : public ui::test::AppHarness {
 protected:
  // A 80 × 40 four-colour JPEG file tagged with `orientation`.
  std::string taggedFile(int orientation) {
    return testing_support::writeBytes(
        folder() / ("tagged-" + std::to_string(orientation) + ".jpg"),
        testing_support::jpegWithExifOrientation(testing_support::quadrantPicture(80, 40), orientation));
  }
  // The file as Qt shows it, turned by its EXIF orientation.
  static ui::Image qtUpright(const std::string& path) {
    QImageReader reader(ui::qt::str(path));
    reader.setAutoTransform(true);
    return ui::Image::fromQImage(reader.read(), 1);
  }
};

TEST_F(PictureOrientationTest, OrientationSixIsAFlagOverTheStoredPixelsAndShowsTurnedAQuarterClockwise) {
  const ui::Image image = ui::Image::fromFile(taggedFile(6));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.orientation(), ui::ImageOrientation::Right);
  // Stored as written, 80 × 40; it shows 40 × 80.
  EXPECT_EQ(image.pixelWidth(), 80);
  EXPECT_EQ(image.pixelHeight(), 40);
  EXPECT_EQ(image.size().width, 40);
  EXPECT_EQ(image.size().height, 80);
  for (Quadrant q : kQuadrants) EXPECT_EQ(testing_support::storedQuadrantAt(image, q), q);
  // A quarter clockwise: the stored bottom-left corner shows at the top left.
  EXPECT_EQ(testing_support::shownQuadrantAt(image, Quadrant::TopLeft), Quadrant::BottomLeft);
  EXPECT_EQ(testing_support::shownQuadrantAt(image, Quadrant::TopRight), Quadrant::TopLeft);
  EXPECT_EQ(testing_support::shownQuadrantAt(image, Quadrant::BottomLeft), Quadrant::BottomRight);
  EXPECT_EQ(testing_support::shownQuadrantAt(image, Quadrant::BottomRight), Quadrant::TopRight);

  const ui::Image upright = ui::fixOrientation(image);
  EXPECT_EQ(upright.orientation(), ui::ImageOrientation::Up);
  EXPECT_EQ(upright.pixelWidth(), 40);
  EXPECT_EQ(upright.pixelHeight(), 80);
  EXPECT_EQ(testing_support::storedQuadrantAt(upright, Quadrant::TopLeft), Quadrant::BottomLeft);
  EXPECT_EQ(testing_support::storedQuadrantAt(upright, Quadrant::BottomRight), Quadrant::TopRight);
}

TEST_F(PictureOrientationTest, EveryOrientationShowsEncodesAndIsFixedAsQtTurnsIt) {
  const ui::ImageOrientation expected[] = {
      ui::ImageOrientation::Up,           ui::ImageOrientation::UpMirrored,   ui::ImageOrientation::Down,
      ui::ImageOrientation::DownMirrored, ui::ImageOrientation::LeftMirrored, ui::ImageOrientation::Right,
      ui::ImageOrientation::RightMirrored, ui::ImageOrientation::Left};
  for (int exif = 1; exif <= 8; ++exif) {
    SCOPED_TRACE("EXIF orientation " + std::to_string(exif));
    const std::string path = taggedFile(exif);
    const ui::Image image = ui::Image::fromFile(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.orientation(), expected[exif - 1]);
    EXPECT_EQ(ui::orientationFromExif(exif), expected[exif - 1]);
    const ui::Image reference = qtUpright(path);
    ASSERT_EQ(image.size().width, reference.size().width);
    ASSERT_EQ(image.size().height, reference.size().height);

    const ui::Image fixed = ui::fixOrientation(image);
    EXPECT_EQ(fixed.orientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(fixed.pixelWidth(), reference.pixelWidth());
    EXPECT_EQ(fixed.pixelHeight(), reference.pixelHeight());
    // Read back from data, the encoders' output stands upright (no flag).
    const ui::Image fromJpeg = ui::Image::fromData(image.jpegData(0.9));
    const ui::Image fromPng = ui::Image::fromData(image.pngData());
    EXPECT_EQ(fromJpeg.orientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(fromPng.pixelWidth(), reference.pixelWidth());
    for (Quadrant q : kQuadrants) {
      const Quadrant want = testing_support::storedQuadrantAt(reference, q);
      EXPECT_EQ(testing_support::shownQuadrantAt(image, q), want);
      EXPECT_EQ(testing_support::storedQuadrantAt(fixed, q), want);
      EXPECT_EQ(testing_support::storedQuadrantAt(fromJpeg, q), want);
      EXPECT_EQ(testing_support::storedQuadrantAt(fromPng, q), want);
    }
  }
}

TEST_F(PictureOrientationTest, UprightAndNullPicturesAreReturnedUnchanged) {
  const ui::Image plain = testing_support::quadrantPicture(20, 10);
  EXPECT_TRUE(ui::fixOrientation(plain).sameAs(plain));
  EXPECT_TRUE(ui::fixOrientation(ui::Image()).isNull());
  // A flag set by hand is honoured like one read from a file, and kept by
  // the colour filters.
  const ui::Image turned = plain.withOrientation(ui::ImageOrientation::Left);
  EXPECT_EQ(turned.size().width, 10);
  EXPECT_EQ(turned.colorControls(0, 1, 1).orientation(), ui::ImageOrientation::Left);
  // A quarter anticlockwise: the stored top-right corner shows at the top left.
  EXPECT_EQ(testing_support::shownQuadrantAt(turned, Quadrant::TopLeft), Quadrant::TopRight);
  EXPECT_EQ(testing_support::storedQuadrantAt(ui::fixOrientation(turned), Quadrant::TopLeft), Quadrant::TopRight);
}

}  // namespace picture_orientation_test
