// SPDX-License-Identifier: GPL-3.0-or-later
// Image operations of the common tools: writing files and fitting pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommonTools.h"
#include "platform/Types.h"
#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/CommonToolsImages.h"

namespace {

namespace fs = std::filesystem;
using ui::Color;
using ui::Rect;
using ui::Size;

class CommonToolsImagesTest : public ui::test::AppHarness {};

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
      EXPECT_EQ(app::CommonTools::getImageTypeByData(readAll(row.path)), row.type) << row.name;
    }
  }
}

TEST_F(CommonToolsImagesTest, CompressKeepsTheMiddleOfAWidePicture) {
  // 200 × 100: left quarter blue, middle half green, right quarter red.
  const ui::Image wide = ui::Image::render(Size{200, 100}, 1, true, [](ui::Painter& p) {
    p.fillRect(Rect(0, 0, 50, 100), Color::blueColor());
    p.fillRect(Rect(50, 0, 100, 100), Color::greenColor());
    p.fillRect(Rect(150, 0, 50, 100), Color::redColor());
  });
  const ui::Image square = CommonToolsImages::compressImage(wide, Size{100, 100});
  ASSERT_EQ(square.pixelWidth(), 100);
  ASSERT_EQ(square.pixelHeight(), 100);
  EXPECT_EQ(square.pixel(1, 50), Color::greenColor());
  EXPECT_EQ(square.pixel(98, 50), Color::greenColor());
  EXPECT_TRUE(CommonToolsImages::compressImage(ui::Image(), Size{10, 10}).isNull());
  EXPECT_TRUE(CommonToolsImages::compressImage(wide, Size{0, 10}).isNull());
}

}  // namespace
