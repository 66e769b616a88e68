// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CipherTestUtil.h"
#include "IrFrameTestUtil.h"

using namespace ir;
using irtest::bitText;
using irtest::entriesOf;
using irtest::expansionOf;
using irtest::rawText;

namespace {

// Checks how symbol frames become signed timings, travel through blobs, and are toggled, compared
// and copied. The blob tests encode with ir_frame_to_blob and read back through decoded() using
// the same cipher, while the expansion tests look at the timing array directly, before
// neighbouring timings are merged. Marks are positive and spaces negative throughout. Tests that
// need special templates put their own rows in force through a ScopedIrTemplateTables; the others
// rely on the ids of the production table.
class IrFrameBlobTest : public ::testing::Test {
 protected:
  CodeCipher cipher{irtest::kTestKey, irtest::kTestReadings};

  // The timings a blob decodes to (the reader closes them with a long space).
  std::vector<int32_t> decoded(const IrBlobBuffer& blob, int len) {
    IrTimingArray a;
    // The result is dereferenced unchecked, so callers first assert that the encoder returned a
    // positive length.
    const Bytes bytes = *ir_blob_data(blob, len);
    EXPECT_GT(ir_blob_to_timings(bytes, a, cipher), 0);
    return entriesOf(a);
  }
};

// Two lead entries, a mark and a space per bit, and the stop mark: 32 bits give 2 + 64 + 1 = 67
// entries. A bit's value lies only in its space, 1680 for "1" and 560 for "0".
std::vector<int32_t> necExpansion(const std::string& bits) {
  std::vector<int32_t> v = {9000, -4500};
  for (char c : bits) {
    v.push_back(560);
    v.push_back(c == '1' ? -1680 : -560);
  }
  v.push_back(560);
  return v;
}

}  // namespace

TEST_F(IrFrameBlobTest, Template2ExpandsToLeadBitsAndStopMark) {
  const std::string bits = bitText({0x00, 0xFF, 0x10, 0xEF});
  const IrFrame frame(2, bits);
  const std::vector<int32_t> expected = necExpansion(bits);
  ASSERT_EQ(expected.size(), 67u);
  EXPECT_EQ(expansionOf(frame), expected);

  IrBlobBuffer blob;
  const int len = ir_frame_to_blob(&frame, blob, cipher);
  ASSERT_GT(len, 0);
  EXPECT_EQ(len % 16, 0);
  // One signal: the 67 timings (to the nearest 16 us) and the closing space.
  const std::vector<int32_t> back = decoded(blob, len);
  ASSERT_EQ(back.size(), 68u);
  // Rounding to 16 us units moves a timing by at most 8: 9000 is 562.5 units and comes back 8 off,
  // while 560 is exactly 35 units. The loop runs over the expected entries, so the closing space
  // is left to the next check.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_LE(std::abs(back[i] - expected[i]), 8) << i;
  EXPECT_LE(back.back(), kIrClosingSpace);
}

TEST_F(IrFrameBlobTest, ExpansionByTemplate) {
  struct Case {
    const char* what;
    uint16_t id;
    std::string text;
    // An unset value skips the comparison, whereas an empty vector demands that the frame expand
    // to nothing, as for the unknown id.
    std::optional<std::vector<int32_t>> expansion;  // before the writer merges
    bool blob;
  };
  // In the raw rows bit 7 of a byte selects a mark and the low seven bits count units: 0x83 is 3 *
  // 1600 = 4800 in one template and 3 * 16 = 48 in the other, and 0x05 is a space of 5 * 16 = 80.
  // The raw-mode row also shows its lead, 1600, -1600, 1600, followed by a 4800 mark that stays a
  // separate entry.
  const Case cases[] = {
      {"unknown id", 73, bitText({0x12}), std::vector<int32_t>{}, false},
      {"air conditioner, 67 symbols", 501, std::string(35, '1') + std::string(32, '0'), std::nullopt, true},
      {"raw mode, 1600 us units", 63, rawText({0x83, 0x03, 0x83, 0x03, 0x83}),
       std::vector<int32_t>{1600, -1600, 1600, 4800, -4800, 4800, -4800, 4800}, true},
      {"raw bytes, 16 us units", 254, rawText({0x83, 0x05, 0x81}), std::vector<int32_t>{48, -80, 16}, true},
      {"characters outside the alphabet are skipped", 2, "1x0",
       std::vector<int32_t>{9000, -4500, 560, -1680, 560, -560, 560}, true},
      {"RC5 '1' starts with a space", 5, "10", std::vector<int32_t>{-880, 880, 880, -880}, true},
      {"gap and repeat sequence", 86, std::string(40, '0'), std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IrFrame frame(c.id, c.text);
    if (c.expansion) {
      EXPECT_EQ(expansionOf(frame), *c.expansion);
    }
    IrBlobBuffer blob;
    const int len = ir_frame_to_blob(&frame, blob, cipher);
    EXPECT_EQ(len > 0, c.blob) << len;
  }
}

TEST_F(IrFrameBlobTest, Template86EndsWithGapThenRepeatSequence) {
  const std::vector<int32_t> v = expansionOf(IrFrame(86, std::string(40, '1')));
  // Lead, 40 bits, stop mark, gap, repeat sequence.
  ASSERT_EQ(v.size(), 2u + 80u + 1u + 1u + 3u);
  // The size assertion keeps end() - 5 inside the vector. The five entries are the stop mark, the
  // gap and the three timings of the repeat sequence.
  EXPECT_EQ(std::vector<int32_t>(v.end() - 5, v.end()), (std::vector<int32_t>{380, -51817, 3000, -3000, 380}));
}

// A change of symbol puts two half-bits of the same sign side by side: "10" is -880, 880, 880,
// -880 and is written as -880, 1760, -880. Exact comparison works because 880 and 1760 are whole
// multiples of 16.
TEST_F(IrFrameBlobTest, Rc5BlobHoldsOnlySingleAndDoubleHalfBits) {
  const IrFrame frame(5, "11010011001010");
  IrBlobBuffer blob;
  const int len = ir_frame_to_blob(&frame, blob, cipher);
  ASSERT_GT(len, 0);
  std::vector<int32_t> runs = decoded(blob, len);
  runs.pop_back();  // the closing space
  bool sawDouble = false;
  for (int32_t r : runs) {
    EXPECT_TRUE(std::abs(r) == 880 || std::abs(r) == 1760) << r;
    sawDouble = sawDouble || std::abs(r) == 1760;
  }
  EXPECT_TRUE(sawDouble);
}

TEST(IrFrameExpand, GapKindsRepeatWholeAndNextFrames) {
  // Sequence numbers count from 1, and 0 in a part means no lead. The trailer's high digit names
  // the stop mark sequence and its low digit the repeat sequence, so 0x20 has no repeat and 0x21
  // repeats with sequence 1.
  auto row = [](uint16_t id) {
    IrTemplate t;
    t.id = id;
    t.sequences = {{1000, -1000}, {500}};
    t.symbols = {{'a', 1}};
    t.parts[0] = {0, 2};
    t.trailer = 0x20;
    t.weight = 2;
    return t;
  };
  IrTemplate gap1 = row(10);
  gap1.gapKind = 1;
  gap1.gapValue = -7000;  // sign ignored
  IrTemplate gap2 = row(11);
  gap2.gapKind = 2;
  gap2.gapValue = 10000;
  IrTemplate gap2Short = row(12);
  gap2Short.gapKind = 2;
  gap2Short.gapValue = 2000;
  IrTemplate whole = row(13);
  whole.repeatWhole = 1;
  whole.trailer = 0x21;  // the repeat-whole copy wins over the repeat sequence
  IrTemplate repeat = row(14);
  repeat.trailer = 0x21;
  const IrTemplateRows tables({gap1, gap2, gap2Short, whole, repeat}, {});
  // Declared after the tables, so it is destroyed before them.
  ScopedIrTemplateTables scope(tables);

  const std::vector<int32_t> body = {1000, -1000, 1000, -1000, 500};
  auto with = [&](std::vector<int32_t> tail) {
    std::vector<int32_t> v = body;
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  EXPECT_EQ(expansionOf(IrFrame(10, "aa")), with({-7000}));
  // Gap kind 2 measures from the start of the frame: the body lasts 4 * 1000 + 500 = 4500, leaving
  // 5500 of the 10000.
  EXPECT_EQ(expansionOf(IrFrame(11, "aa")), with({-(10000 - 4500)}));
  // The body already outlasts the 2000 period, so no gap entry is added.
  EXPECT_EQ(expansionOf(IrFrame(12, "aa")), body);
  EXPECT_EQ(expansionOf(IrFrame(13, "aa")), with(body));
  EXPECT_EQ(expansionOf(IrFrame(14, "aa")), with({1000, -1000}));

  // A next frame is expanded after the first; only the top frame repeats.
  IrFrame chain(14, "a");
  chain.next = std::make_unique<IrFrame>(14, "a");
  // The top frame's repeat sequence comes after the next frame's timings, not straight after its
  // own body. One symbol where the part allows two still gets its stop mark.
  EXPECT_EQ(expansionOf(chain), (std::vector<int32_t>{1000, -1000, 500, 1000, -1000, 500, 1000, -1000}));
}

TEST(IrFrameExpand, RefusesWhatWouldNotFitAndLeavesTheArrayAsItWas) {
  // 300 symbols of four timings each need 1200 entries.
  IrTemplate big;
  big.id = 20;
  big.sequences = {{100, -100, 100, -100}};
  big.symbols = {{'0', 1}};
  big.parts[0] = {0, 300};
  big.weight = 2;
  IrTemplate whole = big;
  whole.id = 21;
  whole.parts[0] = {0, 128};  // 512 entries: too many to be repeated
  whole.repeatWhole = 1;
  const IrTemplateRows tables({big, whole}, {});
  ScopedIrTemplateTables scope(tables);

  IrTimingArray a = irtest::arrayOf({7, -8, 9});
  const IrFrame tooLong(20, std::string(300, '0'));
  EXPECT_EQ(ir_frame_expand(&tooLong, true, a), 0);
  // Refusal is all or nothing: no part of the long frame is left behind the earlier entries.
  EXPECT_EQ(entriesOf(a), (std::vector<int32_t>{7, -8, 9}));
  IrBlobBuffer blob;
  EXPECT_EQ(ir_frame_to_blob(&tooLong, blob), 0);

  // Without room for the repeat the frame is sent once.
  EXPECT_EQ(expansionOf(IrFrame(21, std::string(128, '0'))).size(), 512u);

  // An array already holding entries refuses a frame that no longer fits.
  {
    // Id 2 is absent from this test's own rows, so the production table is put in force for this
    // block.
    ScopedIrTemplateTables production(productionIrTemplateTables());
    IrTimingArray nearlyFull;
    for (int i = 0; i < 1000; ++i) nearlyFull.push(i % 2 == 0 ? 100 : -100);
    const IrFrame nec(2, bitText({1, 2, 3, 4}));
    EXPECT_EQ(ir_frame_expand(&nec, true, nearlyFull), 0);
    EXPECT_EQ(nearlyFull.count, 1000);
    // 957 + 67 fills the array exactly. The return value is the array's total count, not the
    // number of entries added.
    nearlyFull.count = 1024 - 67;
    EXPECT_EQ(ir_frame_expand(&nec, true, nearlyFull), 1024);
  }
}

TEST(IrFrameExpand, FrameTextHoldsAtMost308Characters) {
  IrTimingArray a;
  // Each character of this template gives one timing, so the count returned equals the text
  // length.
  const IrFrame longest(254, std::string(308, '\x81'));
  EXPECT_EQ(ir_frame_expand(&longest, true, a), 308);
  // Expansion appends, so the array must be emptied for the final count to show that nothing was
  // added.
  a.clear();
  const IrFrame tooLong(254, std::string(309, '\x81'));
  EXPECT_EQ(ir_frame_expand(&tooLong, true, a), 0);
  EXPECT_EQ(a.count, 0);
  IrBlobBuffer blob;
  EXPECT_EQ(ir_frame_to_blob(&tooLong, blob), 0);
  EXPECT_EQ(ir_frame_to_blob(nullptr, blob), 0);
  EXPECT_EQ(ir_frame_expand(nullptr, true, a), 0);
}

TEST(IrFrameToggle, ByIdSwapsThePairs) {
  struct Case {
    uint16_t id;
    uint16_t partner;
    // 1 when the frame has the lower id of its pair, 0 when it has the higher. Without a partner
    // it is 1, and a copy is still returned.
    int first;
  };
  const Case cases[] = {{45, 46, 1}, {46, 45, 0}, {84, 85, 1}, {85, 84, 0},
                        {125, 126, 1}, {126, 125, 0}, {2, kIrNoTemplate, 1}, {22, kIrNoTemplate, 1}};
  for (const Case& c : cases) {
    IrFrame frame(c.id, "0101");
    frame.next = std::make_unique<IrFrame>(2, "11");
    int first = -1;
    const auto copy = ir_frame_toggle_by_id(&frame, first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->templateId, c.partner) << c.id;
    EXPECT_EQ(first, c.first) << c.id;
    EXPECT_EQ(copy->symbols, "0101");
    ASSERT_NE(copy->next, nullptr);
    EXPECT_NE(copy->next.get(), frame.next.get());
    EXPECT_TRUE(ir_frame_equal(copy->next.get(), frame.next.get()));
  }
}

TEST(IrFrameToggle, BitsFlipTheToggleSymbolAndBack) {
  IrFrame frame(5, "11100110011001");
  frame.next = std::make_unique<IrFrame>(5, "10000000000000");
  int first = -1;
  const auto once = ir_frame_toggle_bits(&frame, first);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->symbols, "11000110011001");
  // The value reported is the toggle symbol's new state: 0 after index 2 went from "1" to "0", and
  // 1 once the second call sets it back.
  EXPECT_EQ(first, 0);
  // Only the top frame is flipped; the next frame is copied as it is.
  ASSERT_NE(once->next, nullptr);
  EXPECT_EQ(once->next->symbols, "10000000000000");
  EXPECT_NE(once->next.get(), frame.next.get());

  const auto twice = ir_frame_toggle_bits(once.get(), first);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(ir_frame_equal(twice.get(), &frame));

  // A template without a toggle symbol gives an unchanged copy.
  const IrFrame nec(2, "1111");
  const auto same = ir_frame_toggle_bits(&nec, first);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(ir_frame_equal(same.get(), &nec));
}

TEST(IrFrameEqual, ToggleSymbolsAreIgnoredOnlyWhenAsked) {
  // Template 22: 4 + 16 symbols, then the toggle symbol opens part 2.
  const std::string base = std::string(20, '1') + "0" + std::string(15, '1');
  std::string toggled = base;
  // Index 20 is the toggle symbol, after the 4 + 16 symbols before it; index 21, changed below, is
  // an ordinary bit.
  toggled[20] = '1';
  std::string otherBit = base;
  otherBit[21] = '0';
  struct Case {
    std::string a, b;
    bool equal, equalIgnoringToggles;
  };
  const Case cases[] = {
      {base, base, true, true},
      {base, toggled, false, true},
      {base, otherBit, false, false},
  };
  for (const Case& c : cases) {
    const IrFrame a(22, c.a);
    const IrFrame b(22, c.b);
    EXPECT_EQ(ir_frame_equal(&a, &b), c.equal);
    EXPECT_EQ(ir_frame_equal_ignoring_toggles(&a, &b), c.equalIgnoringToggles);
  }
}

TEST(IrFrameEqual, ComparesIdsCountsTextsAndNextFrames) {
  IrFrame a(2, "0101");
  IrFrame b(2, "0101");
  EXPECT_TRUE(ir_frame_equal(nullptr, nullptr));
  EXPECT_FALSE(ir_frame_equal(&a, nullptr));
  EXPECT_TRUE(ir_frame_equal(&a, &b));
  b.templateId = 1;
  EXPECT_FALSE(ir_frame_equal(&a, &b));
  b.templateId = 2;
  // Only the first symbolCount characters count.
  b.symbols = "0101zz";
  EXPECT_TRUE(ir_frame_equal(&a, &b));
  b.symbolCount = 6;
  EXPECT_FALSE(ir_frame_equal(&a, &b));
  // Resets id, count and text together, so the next frame added to one side is the only
  // difference.
  b = a;
  a.next = std::make_unique<IrFrame>(2, "1");
  EXPECT_FALSE(ir_frame_equal(&a, &b));
  b.next = std::make_unique<IrFrame>(2, "1");
  EXPECT_TRUE(ir_frame_equal(&a, &b));
  b.next->symbols = "0";
  EXPECT_FALSE(ir_frame_equal(&a, &b));
  // Copies are deep.
  IrFrame c = a;
  c.next->symbols = "0";
  EXPECT_EQ(a.next->symbols, "1");
}
