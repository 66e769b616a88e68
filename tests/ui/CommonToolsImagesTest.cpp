// SPDX-License-Identifier: GPL-3.0-or-later
// Image operations of the common tools: writing files and fitting pictures.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "platform/Types.h"
#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"
#include "platform/Clock.h"
#include "support/TempDir.h"
#include "ui/widgets/CommonToolsImages.h"
#include "ui/widgets/DocumentPictures.h"

namespace {

namespace fs = std::filesystem;
using ui::Color;
using ui::Rect;
using ui::Size;

class CommonToolsImagesTest : public ui::test::AppHarness {};

// Reads the file as raw bytes. A file that cannot be opened gives an empty result, because the
// stream iterator is then at its end from the start.
Bytes readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CommonToolsImagesTest, WriteImageTable) {
  const ui::Image image = CommonToolsImages::createImageWithColor(Color::redColor());
  ASSERT_FALSE(image.isNull());
  struct Row {
    const char* name;
    std::string path;
    ui::Image image;
    bool written;
    int type;
  };
  // The format follows the file's extension, compared with case: "a.png" becomes a PNG while
  // "b.PNG" falls through to JPEG. The type -1 is never compared, since the file is read back only
  // in rows that expect a write.
  const std::vector<Row> rows{
      {"png", (folder() / "a.png").string(), image, true, app::CommonTools::Png},
      {"PNG upper case is JPEG", (folder() / "b.PNG").string(), image, true, app::CommonTools::Jpeg},
      {"jpg", (folder() / "c.jpg").string(), image, true, app::CommonTools::Jpeg},
      {"empty path", "", image, false, -1},
      {"missing image", (folder() / "d.png").string(), ui::Image(), false, -1},
      {"unwritable path", (folder() / "no" / "such" / "e.png").string(), image, false, -1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CommonToolsImages::writeImage(row.image, row.path), row.written) << row.name;
    if (row.written) {
      // The type is judged from the bytes in the file, so a wrong format under the right name
      // would be caught.
      EXPECT_EQ(app::CommonTools::getImageTypeByData(readAll(row.path)), row.type) << row.name;
    }
  }
}

TEST_F(CommonToolsImagesTest, JpegFilesAtAGivenQualityNamedByTheMillisecond) {
  // A noisy picture, so that the quality shows in the size.
  const ui::Image noisy = ui::Image::render(Size{64, 64}, 1, true, [](ui::Painter& p) {
    // Each pixel gets its colour from its position, so neighbours differ strongly: (0, 0) is black
    // and (0, 1) has red 91 and blue 71. A plain picture would compress to nearly the same size at
    // both qualities.
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j < 64; ++j)
        p.fillRect(Rect(i, j, 1, 1), Color::fromRGB255((i * 37 + j * 91) % 256, (i * 13) % 256, (j * 71) % 256));
  });
  const fs::path low = folder() / "low.jpg", high = folder() / "high.jpg";
  ASSERT_TRUE(CommonToolsImages::writeJpeg(noisy, low.string(), 0.1));
  ASSERT_TRUE(CommonToolsImages::writeJpeg(noisy, high.string(), 0.9));
  EXPECT_EQ(app::CommonTools::getImageTypeByData(readAll(low)), app::CommonTools::Jpeg);
  EXPECT_LT(fs::file_size(low), fs::file_size(high));
  EXPECT_FALSE(CommonToolsImages::writeJpeg(ui::Image(), (folder() / "none.jpg").string(), 0.5));
  EXPECT_FALSE(CommonToolsImages::writeJpeg(noisy, (folder() / "no" / "dir.jpg").string(), 0.5));

  {
    // 2016-01-01 00:00:00.007 UTC, read in UTC.
    testing_support::ScopedEnv zone("TZ", "UTC");
    // The C library keeps the time zone it read earlier, so it must be told to read TZ again after
    // the change, and once more when the scope has put the old value back.
    tzset();
    // The stamp is fourteen digits of date and time followed by three of milliseconds, padded with
    // zeros: 7 ms becomes 007.
    EXPECT_EQ(ui::pictureTimeStamp(platform::dateFromMilliseconds(1451606400007)), "20160101000000007");
    EXPECT_EQ(ui::pictureTimeStamp(platform::dateFromMilliseconds(1451606399999)), "20151231235959999");
  }
  tzset();
  const std::string path = ui::newDocumentPicturePath();
  EXPECT_EQ(fs::path(path).parent_path(), documents());
  // Seventeen digits of time stamp and four characters of extension make 21.
  EXPECT_EQ(fs::path(path).filename().string().size(), 21u);
  // A kept picture (or only its thumbnail) of the same name is never the next
  // one's: the name of a later millisecond is.
  std::ofstream(path) << "kept";
  // The first path now exists on disk, so even a call within the same millisecond has to move on
  // to another name.
  const std::string second = ui::newDocumentPicturePath();
  EXPECT_NE(second, path);
  EXPECT_EQ(fs::path(second).filename().string().size(), 21u);
  // Only the thumbnail is written here, without its picture. That alone must be enough to make the
  // name count as taken.
  std::ofstream(second + ".jpg_thum") << "kept";
  const std::string third = ui::newDocumentPicturePath();
  EXPECT_NE(third, path);
  EXPECT_NE(third, second);
  // Asking for a path only picks a free name and does not create the file.
  EXPECT_FALSE(fs::exists(third));
}

TEST_F(CommonToolsImagesTest, CompressKeepsTheMiddleOfAWidePicture) {
  // 200 × 100: left quarter blue, middle half green, right quarter red.
  const ui::Image wide = ui::Image::render(Size{200, 100}, 1, true, [](ui::Painter& p) {
    p.fillRect(Rect(0, 0, 50, 100), Color::blueColor());
    p.fillRect(Rect(50, 0, 100, 100), Color::greenColor());
    p.fillRect(Rect(150, 0, 50, 100), Color::redColor());
  });
  // To cover 100 × 100, the 200 × 100 picture keeps its scale and loses 50 points on each side.
  // What remains is x 50 to 150, exactly the green part.
  const ui::Image square = CommonToolsImages::compressImage(wide, Size{100, 100});
  ASSERT_EQ(square.pixelWidth(), 100);
  ASSERT_EQ(square.pixelHeight(), 100);
  // Sampled one pixel in from each edge, clear of any blending at the border. Had the picture been
  // squeezed instead of cropped, these would be blue and red.
  EXPECT_EQ(square.pixel(1, 50), Color::greenColor());
  EXPECT_EQ(square.pixel(98, 50), Color::greenColor());
  EXPECT_TRUE(CommonToolsImages::compressImage(ui::Image(), Size{10, 10}).isNull());
  EXPECT_TRUE(CommonToolsImages::compressImage(wide, Size{0, 10}).isNull());
}

}  // namespace
