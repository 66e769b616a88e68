// SPDX-License-Identifier: GPL-3.0-or-later
// Reading codes from grey pictures: QR texts in any script, share codes,
// small and turned codes, product barcodes, the scan crop, and payloads that
// are not text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/MVNetUtil.h"
#include "platform/QrDecoder.h"
#include "support/QrPictures.h"

namespace qr_decoder_test {
namespace {

using platform::GreyImage;
using platform::QrDecoder;
using platform::ScanCrop;
using namespace testing_support;

// The decoder must hand back this base64 text as it stands in the code; the JSON inside it is not
// unpacked by these tests. Several tests share it as their longest payload, so its picture also
// serves the scaled, turned and camera-frame checks.
const std::string kShareCode = MVNetUtil::base64EncodeString(
    R"({"device_token":"t-1","code":"c-2","remote_id":"r-3","wifi_name":"Home"})");

// The raw bytes are expected for every symbol, while `text` is empty when those bytes are not
// valid UTF-8.
struct Expected {
  std::string type;
  Bytes data;
  std::optional<std::string> text;
};

// For a payload that is valid text, the bytes and the text must carry the same content.
Expected textSymbol(const std::string& type, const std::string& text) {
  return {type, Bytes(text.begin(), text.end()), text};
}

TEST(QrDecoderTest, PicturesDecodeToTheirSymbols) {
  // 0xFF and 0xFE never occur in UTF-8, and the closing 0xC3 lacks its continuation byte.
  const Bytes notUtf8{0xFF, 0xFE, 0x80, 'a', 0xC3};
  // A code in the middle of a camera-sized frame.
  const GreyImage code = placed(qrPicture("morvek"), 640, 480, 220, 140);
  // No crop means that the whole picture is read; an empty `symbols` means that nothing may be
  // found.
  struct Case {
    const char* name;
    GreyImage picture;
    std::optional<ScanCrop> crop;
    std::vector<Expected> symbols;
  };
  // Crops are fractions of the picture. On the 640 by 480 frame {0.25, 0.25, 0.5, 0.5} covers x
  // 160 to 480 and y 120 to 360, around the code placed at 220, 140. The crop of width 0.3 ends at
  // x 192, short of the code.
  const std::vector<Case> cases = {
      {"ASCII text", qrPicture("Hello, world 42"), std::nullopt, {textSymbol("QR-Code", "Hello, world 42")}},
      {"Chinese UTF-8 text", qrPicture("将二维码放入框内"), std::nullopt, {textSymbol("QR-Code", "将二维码放入框内")}},
      {"socket share code", qrPicture(kShareCode), std::nullopt, {textSymbol("QR-Code", kShareCode)}},
      {"share code scaled down", scaled(qrPicture(kShareCode, 6), 0.5), std::nullopt,
       {textSymbol("QR-Code", kShareCode)}},
      {"share code turned by 90 degrees", turned(qrPicture(kShareCode)), std::nullopt,
       {textSymbol("QR-Code", kShareCode)}},
      {"EAN-13 product barcode", ean13Picture("4006381333931"), std::nullopt,
       {textSymbol("EAN-13", "4006381333931")}},
      {"crop around the code", code, ScanCrop{0.25, 0.25, 0.5, 0.5}, {textSymbol("QR-Code", "morvek")}},
      {"crop beside the code", code, ScanCrop{0, 0, 0.3, 1}, {}},
      {"crop of no pixel", code, ScanCrop{0.5, 0.5, 0, 0.5}, {}},
      {"blank picture", blankPicture(640, 480), std::nullopt, {}},
      {"bytes that are not UTF-8", qrPicture(notUtf8), std::nullopt, {{"QR-Code", notUtf8, std::nullopt}}},
      {"invalid picture", GreyImage{}, std::nullopt, {}},
  };
  // One decoder reads all the pictures in turn, so a symbol left over from an earlier picture
  // would show up as a wrong count in a later case.
  QrDecoder decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A helper that failed to draw its picture would make the cases expecting no symbol pass for
    // the wrong reason.
    ASSERT_TRUE(c.picture.isValid() || std::string(c.name) == "invalid picture");
    const auto found = decoder.decode(c.picture, c.crop);
    // The count has to stop the test on a mismatch, because the loop below indexes `c.symbols` by
    // the positions in `found`.
    ASSERT_EQ(found.size(), c.symbols.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].type, c.symbols[i].type);
      EXPECT_EQ(found[i].data, c.symbols[i].data);
      EXPECT_EQ(found[i].text, c.symbols[i].text);
    }
  }
}

TEST(QrDecoderTest, TheGreyOfACameraFrameKeepsItsCode) {
  const GreyImage picture = placed(qrPicture(kShareCode), 320, 320, 20, 20);
  // Equal red, green and blue must come back as exactly that grey, so the round trip through RGBA
  // may not shift a single pixel.
  const GreyImage grey = platform::greyFromRgba(picture.width, picture.height, rgbaOf(picture));
  ASSERT_TRUE(grey.isValid());
  EXPECT_EQ(grey.pixels, picture.pixels);
  QrDecoder decoder;
  const auto found = decoder.decode(grey);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, kShareCode);
  // Pure colours take their luminance weights; a buffer of the wrong size is refused.
  const GreyImage colours = platform::greyFromRgba(3, 1, Bytes{255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 9});
  // Red gives 0.299 * 255 = 76.2, green 0.587 * 255 = 149.7 and blue 0.114 * 255 = 29.1, each
  // rounded to the nearest whole number. The alpha bytes 255, 0 and 9 have no influence.
  EXPECT_EQ(colours.pixels, (Bytes{76, 150, 29}));
  // Two by two pixels need 16 bytes, so 15 is one short.
  EXPECT_FALSE(platform::greyFromRgba(2, 2, Bytes(15, 0)).isValid());
}

}  // namespace
}  // namespace qr_decoder_test
