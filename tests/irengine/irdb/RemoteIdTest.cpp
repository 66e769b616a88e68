// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "irengine/RemoteIdParts.h"
#include "support/IrDbFixture.h"

using namespace ir;

// Pins the text form of a remote id: sixteen hex digits in either case, with optional separators.
// parseRemoteIdValue works on the text alone, while parseRemoteId also takes the brand table,
// because a kind-7 text holds a brand id and not a brand row. formatRemoteId goes the other way,
// and both directions have to agree.
TEST(RemoteId, SeparatorsBetweenDigitsAreSkipped) {
  const auto bare = parseRemoteIdValue("7001006400100100");
  ASSERT_TRUE(bare);
  for (const char* text : {"7001-0064-0010-0100", "7001_0064_0010_0100", "7-0-0-1-0-0-6-4-0-0-1-0-0-1-0-0",
                           "70010064_0010-0100", "-7001006400100100"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseRemoteIdValue(text), bare);
  }
  EXPECT_EQ(parseRemoteIdValue("ABCDEF0123456789"), parseRemoteIdValue("abcdef0123456789"));
}

// The digit count must be exactly sixteen. A separator may lead but not end the text, and a value
// of zero counts as no id, however it is written.
TEST(RemoteId, MalformedTextsAreNoId) {
  for (const char* text : {"700100640010010", "70010064001001000", "7001006400100100-", "7001006400100100_",
                           "700100640010010g", "7001 006400100100", "", "0000000000000000", "0000-0000-0000-0000"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseRemoteIdValue(text));
  }
}

TEST(RemoteId, FormatAndParseRoundTrip) {
  const auto brands = irdbtest::fixtureTables().brands;
  struct Case {
    RemoteIdParts parts;
    const char* text;
  };
  // In "034052abcdef1fff" the slot 0x1234 sits as 34 after the kind, 2 after the type 05 and 1
  // before the brand index fff. In kind 7, brand id 300 is written as 012c.
  const Case cases[] = {
      // kind 7: type, brand id, sub id, slot (brand index looked up by id)
      {{7, 1, 100, 1, 0, 1}, "7001006400100000"},
      {{7, 11, 300, 0xFFF, 0xABC, 3}, "700b012cfffabc00"},
      // kind 0 / 1: slot spread over three places
      {{0, 1, 0, 1, 0, 1}, "0000100000010001"},
      {{0, 2, 0, 742, 0, 0}, "0000200002e60000"},
      {{0, 5, 0xABC, 0xDEF, 0x1234, 0xFFF}, "034052abcdef1fff"},
      {{1, 9, 0xFFF, 0xFFF, 0xFFFF, 0xFFF}, "1ff09fffffffffff"},
  };
  for (const auto& c : cases) {
    const std::string text = formatRemoteId(c.parts);
    SCOPED_TRACE(text);
    EXPECT_EQ(text, c.text);
    auto back = parseRemoteId(text, brands);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.parts);
  }
}

// Row 0 alone does not tell an unknown brand from the first one. The id from the text is kept in
// group, so 4321 can still be read there.
TEST(RemoteId, UnknownKind7BrandIdGivesBrandRowZero) {
  const auto brands = irdbtest::fixtureTables().brands;
  auto known = parseRemoteId(irdbtest::id7(1, irdbtest::kAcmeId, 1), brands);
  auto unknown = parseRemoteId(irdbtest::id7(1, 4321, 1), brands);
  ASSERT_TRUE(known && unknown);
  EXPECT_EQ(known->brandIndex, static_cast<uint32_t>(irdbtest::kAcme));
  EXPECT_EQ(unknown->brandIndex, 0u);
  EXPECT_EQ(unknown->group, 4321u);
}
