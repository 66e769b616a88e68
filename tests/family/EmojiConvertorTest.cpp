// SPDX-License-Identifier: GPL-3.0-or-later
// The emoji converter over the table generated from the Unicode data files.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommonTools.h"
#include "family/EmojiConvertor.h"

namespace emoji_convertor_test {

// UTF-8 of a list of code points.
std::string u8(std::initializer_list<char32_t> cps) {
  std::string out;
  for (char32_t cp : cps) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // The top four bits go into the first byte and six into each of the next two: U+E04A becomes
      // EE 81 8A.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Above U+FFFF four bytes are needed: U+1F604 becomes F0 9F 98 84.
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

const EmojiConvertor& convertor() { return EmojiConvertor::sharedInstance(); }

TEST(EmojiConvertorTable, PairsAndTellingRows) {
  const auto unicode = convertor().getEmojisOfUnicode();
  const auto softbank = convertor().getEmojisOfSoftbank();
  // These stop the test on a wrong size, since the rows below index both lists up to 455.
  ASSERT_EQ(unicode.size(), 456u);
  ASSERT_EQ(softbank.size(), 456u);
  const auto map = convertor().emojiMap();
  // The map and the two lists must agree position by position, as each list is read by the index
  // of the other.
  for (size_t i = 0; i < map.size(); ++i) {
    ASSERT_EQ(map[i][0], unicode[i]);
    ASSERT_EQ(map[i][1], softbank[i]);
  }
  struct Row {
    size_t index;
    std::string unicode;
    std::string carrier;
  };
  // The position is checked as well as the pair, so a table with the right pairs in another order
  // fails. The flags are two code points on the Unicode side and a single one on the carrier side.
  const Row rows[] = {
      {0, u8({0x2196}), u8({0xE237})},          {8, u8({0x2600}), u8({0xE04A})},
      {14, u8({0x263A}), u8({0xE414})},         {58, u8({0x2764}), u8({0xE022})},
      {81, u8({0x1F1E8, 0x1F1F3}), u8({0xE513})},
      {87, u8({0x1F1EF, 0x1F1F5}), u8({0xE50B})}, {275, u8({0x1F466}), u8({0xE001})},
      {329, u8({0x1F4A9}), u8({0xE05A})},       {392, u8({0x1F603}), u8({0xE057})},
      {393, u8({0x1F604}), u8({0xE415})},       {455, u8({0x1F6C0}), u8({0xE13F})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(unicode[row.index], row.unicode);
    EXPECT_EQ(softbank[row.index], row.carrier);
  }
  // The pair the data file lacks sits between the heart and the first flag.
  const auto loop = std::find(unicode.begin(), unicode.end(), u8({0x27BF}));
  // Without this stop a missing entry would give index 456, and the carrier list would be read
  // past its end.
  ASSERT_NE(loop, unicode.end());
  const auto index = static_cast<size_t>(loop - unicode.begin());
  EXPECT_GT(index, 58u);
  EXPECT_LT(index, 81u);
  EXPECT_EQ(softbank[index], u8({0xE211}));
}

TEST(EmojiConvertorTable, ConversionsBothWays) {
  struct Case {
    const char* name;
    std::string softbank;
    std::string unicode;
  };
  // Each case is run in both directions, so a row fits here only if its conversion can be undone
  // exactly. U+FE0F after the sun is no part of the pair and stays where it was.
  const Case cases[] = {
      {"two suns", u8({0xE04A, 0xE04A}), u8({0x2600, 0x2600})},
      {"variation selector kept", u8({0xE04A, 0xFE0F}), u8({0x2600, 0xFE0F})},
      {"flag", u8({0xE50B}), u8({0x1F1EF, 0x1F1F5})},
      {"in a sentence", "好" + u8({0xE415}) + "!", "好" + u8({0x1F604}) + "!"},
      {"plain text", "晚上好, no emoji", "晚上好, no emoji"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convertor().convertEmojiSoftbankToUnicode(c.softbank), c.unicode);
    EXPECT_EQ(convertor().convertEmojiUnicodeToSoftbank(c.unicode), c.softbank);
  }
  // Half a flag is no match: the first of its two code points followed by another letter has to
  // come through unchanged.
  EXPECT_EQ(convertor().convertEmojiUnicodeToSoftbank(u8({0x1F1EF, 'a'})), u8({0x1F1EF, 'a'}));
  // This checks that the optional is empty; an empty string inside it would fail.
  EXPECT_FALSE(convertor().convertEmojiSoftbankToUnicode(std::nullopt));
  EXPECT_FALSE(convertor().convertEmojiUnicodeToSoftbank(std::nullopt));
  // The literal is split because \xFFb would be read as one longer hex escape. The broken byte
  // turns into U+FFFD and the text on either side of it survives.
  EXPECT_EQ(convertor().convertEmojiSoftbankToUnicode(std::string("a\xFF") + "b"), "a" + u8({0xFFFD}) + "b");
}

TEST(EmojiConvertorTable, ExcludedCarrierCodesPassThrough) {
  std::vector<char32_t> excluded = {0xE210, 0xE24E, 0xE24F, 0xE50A, 0xE537};
  // U+E21C to U+E225 are ten codes, which with the five above make the fifteen asserted next.
  for (char32_t cp = 0xE21C; cp <= 0xE225; ++cp) excluded.push_back(cp);
  ASSERT_EQ(excluded.size(), 15u);
  for (char32_t cp : excluded) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(cp));
    // The letters on both sides show that the neighbours of an excluded code are left alone too.
    const std::string text = "x" + u8({cp}) + "y";
    EXPECT_EQ(convertor().convertEmojiSoftbankToUnicode(text), text);
    EXPECT_EQ(convertor().convertEmojiUnicodeToSoftbank(text), text);
  }
}

TEST(EmojiConvertorTable, ExpressionPanelAnswersUnicode) {
  app::CommonTools::setEmojiConverter(std::make_shared<EmojiConvertorAdapter>());
  const std::string carrier = app::CommonTools::getExpressionById(1);
  const std::string shown = app::CommonTools::getExpressionStrById(1);
  // The converter is shared by the whole process, so it is taken out before the first assertion; a
  // failing ASSERT returns at once and would leave it in place for later tests.
  app::CommonTools::setEmojiConverter(nullptr);
  ASSERT_FALSE(carrier.empty());
  // If both were equal, the next two checks would hold for a converter that changes nothing.
  EXPECT_NE(shown, carrier);
  EXPECT_EQ(shown, *convertor().convertEmojiSoftbankToUnicode(carrier));
  EXPECT_EQ(convertor().convertEmojiUnicodeToSoftbank(shown), carrier);
}

}  // namespace emoji_convertor_test
