// SPDX-License-Identifier: GPL-3.0-or-later
// CommonTools: expression texts, character checks, image signatures, phone
// and e-mail checks, duration texts, phone cleaning and Base64.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CommonTools.h"

namespace {

using app::CommonTools;

// Checks the static helpers of CommonTools, mostly by tables whose rows pair an input with its
// expected answer and are named when they fail. The converter class below records each text it is
// given and returns it in brackets, so a test can see both what CommonTools passed in and that the
// converted text came back. The expected expression texts are built from code points, not typed as
// raw bytes. The converter is state shared by the whole program, so the test that installs one has
// to take it out again.
class RecordingConverter final : public app::EmojiConverter {
 public:
  std::string convertEmojiSoftbankToUnicode(const std::string& text) override {
    seen.push_back(text);
    return "[" + text + "]";
  }
  std::vector<std::string> seen;
};

// Writes the three-byte UTF-8 form, which is right only for U+0800 to U+FFFF. 0xE415 gives 0xEE,
// 0x90, 0x95: the top four bits, then two groups of six.
std::string codePoint(char32_t c) {
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

TEST(CommonTools, ExpressionTable) {
  struct Row {
    int64_t id;
    char32_t expected;
  };
  // Ids on both sides of 0 to 170 must still give a text: -1 and 171 get the same one as 1 and 50.
  const std::vector<Row> rows{{0, 0xE415}, {170, 0xE537}, {1, 0xE056}, {50, 0xE056},
                              {171, 0xE056}, {-1, 0xE056}, {99, 0xE032}};
  for (const auto& row : rows) EXPECT_EQ(CommonTools::getExpressionById(row.id), codePoint(row.expected)) << row.id;
}

TEST(CommonTools, ExpressionGoesThroughTheConverter) {
  EXPECT_EQ(CommonTools::getExpressionStrById(0), codePoint(0xE415));  // pass-through
  auto converter = std::make_shared<RecordingConverter>();
  CommonTools::setEmojiConverter(converter);
  EXPECT_EQ(CommonTools::getExpressionStrById(170), "[" + codePoint(0xE537) + "]");
  // The brackets prove that the converter's result is returned; this proves that it was asked
  // once, with the unconverted text.
  EXPECT_EQ(converter->seen, std::vector<std::string>{codePoint(0xE537)});
  CommonTools::setEmojiConverter(nullptr);
  EXPECT_EQ(CommonTools::getExpressionStrById(170), codePoint(0xE537));
}

TEST(CommonTools, CharacterChecks) {
  struct Row {
    const char* text;
    bool numberCharacter, character, number, sms, illegal;
  };
  // Empty text passes the four positive checks, having no character to refuse. In the last column
  // "@#" is illegal but "a@" is not, so one such character beside a letter is not enough.
  const std::vector<Row> rows{
      {"", true, true, true, true, false},
      {"abc123", true, false, false, false, false},
      {"abcXYZ", true, true, false, false, false},
      {"+8613", false, false, false, true, false},
      {"@#", false, false, false, false, true},
      {"a@", false, false, false, false, false},
      {"\xEF\xBC\x81\xE3\x80\x8A", false, false, false, false, true},  // full-width ! and 《
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CommonTools::isNumberCharaterString(row.text), row.numberCharacter) << row.text;
    EXPECT_EQ(CommonTools::isCharaterString(row.text), row.character) << row.text;
    EXPECT_EQ(CommonTools::isNumberString(row.text), row.number) << row.text;
    EXPECT_EQ(CommonTools::isValidSmsString(row.text), row.sms) << row.text;
    EXPECT_EQ(CommonTools::hasillegalString(row.text), row.illegal) << row.text;
  }
}

TEST(CommonTools, ImageTypeBySignature) {
  struct Row {
    const char* name;
    Bytes data;
    int type;
  };
  // Bytes after a signature are ignored, as in "gif87". The short rows hold the start of a real
  // signature and must give Unknown without a read past their end.
  const std::vector<Row> rows{
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, CommonTools::Jpeg},
      {"gif87", {'G', 'I', 'F', '8', '7', 'a', 1}, CommonTools::Gif},
      {"gif89", {'G', 'I', 'F', '8', '9', 'a'}, CommonTools::Gif},
      {"bmp", {'B', 'M', 0}, CommonTools::Bmp},
      {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, CommonTools::Png},
      {"short png", {0x89, 'P', 'N', 'G'}, CommonTools::Unknown},
      {"short gif", {'G', 'I', 'F', '8', '9'}, CommonTools::Unknown},
      {"one byte", {0xFF}, CommonTools::Unknown},
      {"empty", {}, CommonTools::Unknown},
  };
  for (const auto& row : rows) EXPECT_EQ(CommonTools::getImageTypeByData(row.data), row.type) << row.name;
}

TEST(CommonTools, AddressAndPhoneChecks) {
  EXPECT_TRUE(CommonTools::verifyEmail("A.B@EXAMPLE.COM"));
  EXPECT_FALSE(CommonTools::verifyEmail("a@b"));
  EXPECT_FALSE(CommonTools::verifyEmail("a b@c.d"));
  // Other text before the number is accepted here, whereas the mobile check below wants eleven
  // digits beginning with 1.
  EXPECT_TRUE(CommonTools::verifyPhone("tel 123"));
  EXPECT_FALSE(CommonTools::verifyPhone("12-34"));
  EXPECT_TRUE(CommonTools::verifyMobilePhone("13800138000"));
  EXPECT_FALSE(CommonTools::verifyMobilePhone("23800138000"));
  EXPECT_FALSE(CommonTools::verifyMobilePhone("138001380001"));
}

TEST(CommonTools, TimeStrings) {
  struct Row {
    int64_t seconds;
    const char* text;
  };
  // 3725 is 1 * 3600 + 2 * 60 + 5. Each part has two digits, and minutes or hours appear only once
  // they are reached, while seconds stay even at zero.
  const std::vector<Row> rows{{59, "59秒"}, {5, "05秒"}, {60, "01分00秒"}, {3725, "01小时02分05秒"}};
  for (const auto& row : rows) EXPECT_EQ(CommonTools::getTimeString(row.seconds), row.text) << row.seconds;
}

TEST(CommonTools, CleanPhoneAndBase64) {
  EXPECT_EQ(CommonTools::cleanPhone("+8613800138000"), "13800138000");
  EXPECT_EQ(CommonTools::cleanPhone("008613800138000"), "13800138000");
  // Only "+86" and "0086" are cut off; a bare "86" stays.
  EXPECT_EQ(CommonTools::cleanPhone("8613800138000"), "8613800138000");
  EXPECT_EQ(CommonTools::base64forData(Bytes{'M', 'a'}), "TWE=");
  EXPECT_EQ(CommonTools::base64forData(Bytes{}), "");
}

}  // namespace
