// SPDX-License-Identifier: GPL-3.0-or-later
// QR symbols drawn for the screens read back with a camera's decoder: texts
// of several lengths and letter cases, the quiet zone, and what draws nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "support/qt/TestPictures.h"
#include "support/qt/QrSymbols.h"
#include "ui/kit/CameraQrReaderView.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/QRCodeGenerator.h"

namespace {

class QRCodeGeneratorTest : public ui::test::AppHarness {};

TEST_F(QRCodeGeneratorTest, DrawnTextsReadBackUnchanged) {
  const std::vector<std::string> texts{
      "MorVek",
      "eyJkZXZpY2VfdG9rZW4iOiJhYmMiLCJjb2RlIjoiMTIzIn0=",
      std::string(300, 'x') + "Mixed Case Tail",
      "12345678",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const auto image = QRCodeGenerator::qrImageForString(text, 225);
    ASSERT_FALSE(image.isNull());
    EXPECT_DOUBLE_EQ(image.size().width, 225);
    EXPECT_DOUBLE_EQ(image.size().height, 225);
    EXPECT_EQ(testing_support::readQrSymbols(image), std::vector<std::string>{text});
  }
}

// Every text the application draws, short ones (the smallest symbol) too,
// comes back from the picture file through the scan screen's own reader, at
// the sides the screens and qr-picture draw.
TEST_F(QRCodeGeneratorTest, PictureFilesOfDrawnTextsReadBackThroughTheReader) {
  std::string mixed;
  for (int i = 0; i < 50; ++i) mixed += "Morvek-" + std::to_string(i % 10) + "家";
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"one digit", "1"},
      {"an invitation code", "907738"},
      {"six ones", "111111"},
      {"a short word", "hello"},
      {"17 letters, the most of the smallest symbol", std::string(17, 'a')},
      {"18 letters", std::string(18, 'a')},
      {"Chinese", "将二维码放入框内"},
      {"100 digits", std::string(100, '7')},
      {"500 bytes of letters, digits and Chinese", mixed.substr(0, 500)},
  };
  ASSERT_EQ(cases.back().text.size(), 500u);
  int n = 0;
  for (const auto& c : cases) {
    for (const double side : {300.0, 225.0, 173.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
      const auto image = QRCodeGenerator::qrImageForString(c.text, side);
      ASSERT_FALSE(image.isNull());
      const auto path = folder() / ("code" + std::to_string(n++) + ".png");
      testing_support::writeBytes(path, image.pngData());
      const auto symbols = ui::CameraQrReaderView::symbolsInPicture(ui::Image::fromFile(path.string(), 1));
      ASSERT_EQ(symbols.size(), 1u);
      EXPECT_EQ(symbols[0].type, "QR-Code");
      EXPECT_EQ(std::string(symbols[0].data.begin(), symbols[0].data.end()), c.text);
    }
  }
}

TEST_F(QRCodeGeneratorTest, BlackModulesInsideAWhiteQuietZone) {
  // "A" fits version 1: 21 modules plus 3 on each side, 27 modules of 10 pixels.
  const auto image = QRCodeGenerator::qrImageForString("A", 270 / platform::deviceProfile().scale);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.pixelWidth(), 270);
  // The quiet zone is white; the first finder pattern's corner module is black.
  EXPECT_EQ(image.pixel(5, 5), ui::Color::whiteColor());
  EXPECT_EQ(image.pixel(25, 25), ui::Color::whiteColor());
  EXPECT_EQ(image.pixel(35, 35), ui::Color::blackColor());
  EXPECT_EQ(image.pixel(264, 264), ui::Color::whiteColor());
}

TEST_F(QRCodeGeneratorTest, NothingToDraw) {
  EXPECT_TRUE(QRCodeGenerator::qrImageForString("", 200).isNull());
  EXPECT_TRUE(QRCodeGenerator::qrImageForString("text", 0).isNull());
  // More bytes than the largest symbol holds at level L (2953).
  EXPECT_TRUE(QRCodeGenerator::qrImageForString(std::string(3000, 'z'), 200).isNull());
}

}  // namespace
