// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Base64.h"

namespace platform {
namespace {

// Checks the JSON and Base64 helpers mostly through tables of cases, where an empty optional
// stands for refused input. Text is parsed under a depth limit, dumped and parsed again, and
// numbers are narrowed to a target type only if they fit. The helper here builds arrays inside one
// another, so a depth of 2 gives "[[]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonTest, ParsesValidTextAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<Json> expected;
  };
  // The NUL case passes its length of 7, because a string built from the bare literal would stop
  // at the NUL and test only the truncated "[1,". The unicode case is a raw string, so the parser
  // itself has to decode the escapes.
  const std::vector<Case> cases = {
      {"object keeps key order", R"( {"b": 1, "a": [true, null, 2.5, "x"]} )",
       Json{{"b", 1}, {"a", {true, nullptr, 2.5, "x"}}}},
      {"bare number", "42", Json(42)},
      {"unicode escape", R"("\u6d77\u5c14")", Json("海尔")},
      {"empty text", "", std::nullopt},
      {"only blanks", "   ", std::nullopt},
      {"truncated", R"({"a": )", std::nullopt},
      {"trailing comma", "[1,]", std::nullopt},
      {"trailing garbage", "{} x", std::nullopt},
      {"two values", "1 2", std::nullopt},
      {"single quotes", "{'a': 1}", std::nullopt},
      {"invalid UTF-8 in a string", "\"\xff\xfe\"", std::nullopt},
      {"NUL byte", std::string("[1,\0 2]", 7), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parseJson(c.text), c.expected);
  }
}

TEST(JsonTest, NestingIsLimitedTo512Levels) {
  struct Case {
    std::string text;
    bool parses;
  };
  // Brackets inside a string are text and add no depth, also after an escaped quote, which does
  // not end the string.
  const std::string deepInString = "[\"" + std::string(5000, '[') + "\"]";
  const std::string escapedQuote = R"(["\"[[[["])";
  // 512 levels pass and 513 do not. The long runs of openers are never closed and so are invalid
  // anyway; they show that even a million levels end in a plain refusal.
  const std::vector<Case> cases = {
      {nested(512), true},
      {nested(513), false},
      {std::string(1000000, '['), false},
      {std::string(1000000, '{'), false},
      {"[" + std::string(600, '{'), false},
      {deepInString, true},
      {escapedQuote, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(parseJson(c.text).has_value(), c.parses);
  }
}

TEST(JsonTest, DumpsCompactAndPrettyInInsertionOrder) {
  // The keys are not in alphabetical order, so a dump that sorted them would differ.
  const Json value = {{"z", 1}, {"a", {true, nullptr}}, {"s", "海"}};
  EXPECT_EQ(dumpJson(value), R"({"z":1,"a":[true,null],"s":"海"})");
  EXPECT_EQ(dumpJsonPretty(value),
            "{\n    \"z\": 1,\n    \"a\": [\n        true,\n        null\n    ],\n    \"s\": \"海\"\n}");
  EXPECT_EQ(parseJson(dumpJson(value)), value);
}

TEST(JsonTest, DumpReplacesInvalidUtf8InsteadOfThrowing) {
  // The byte c3 opens a two-byte sequence that "(" cannot continue, so only c3 becomes U+FFFD (EF
  // BF BD) and "(" is kept. The same happens in a key.
  const Json value = {{"k\xff", "a\xc3(b"}};
  EXPECT_EQ(dumpJson(value), "{\"k\xEF\xBF\xBD\":\"a\xEF\xBF\xBD(b\"}");
  EXPECT_FALSE(dumpJsonPretty(value).empty());
  EXPECT_TRUE(parseJson(dumpJson(value)).has_value());
}

TEST(Base64Test, EncodingRoundTripsEveryLength) {
  std::mt19937 random(20160101);
  EXPECT_EQ(base64Encode(Bytes()), "");
  for (size_t length = 1; length <= 70; ++length) {
    Bytes data(length);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    const std::string text = base64Encode(data);
    // Each started group of 3 bytes gives 4 characters: length 1 gives 4, length 4 gives 8, length
    // 70 gives 96. The lengths cover full groups and both kinds of padding.
    EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(base64Decode(text), data) << "length " << length;
  }
}

}  // namespace
TEST(JsonTest, NumbersFromOutsideAreCheckedAgainstTheTargetsRange) {
  struct Case {
    const char* name;
    Json value;
    std::optional<int32_t> int32;
    std::optional<int64_t> int64;
    std::optional<uint16_t> uint16;
  };
  // 2^63 is exact as a double but one past the largest int64, while -2^63 is the smallest int64
  // and fits.
  const double two63 = 9223372036854775808.0;
  // Fractions are cut before the range counts: -0.5 becomes 0 and fits even uint16, while -2.9
  // becomes -2 and does not. Text and booleans are not converted.
  const std::vector<Case> cases = {
      {"int32 edges", Json(-2147483648LL), INT32_MIN, -2147483648LL, std::nullopt},
      {"past int32", Json(2147483648LL), std::nullopt, 2147483648LL, std::nullopt},
      {"uint16 end", Json(65535), 65535, 65535, 65535},
      {"past uint16", Json(65536), 65536, 65536, std::nullopt},
      {"past int64 (unsigned)", Json(uint64_t{9223372036854775808ULL}), std::nullopt, std::nullopt, std::nullopt},
      {"fraction toward zero", Json(-2.9), -2, -2, std::nullopt},
      {"small negative fraction", Json(-0.5), 0, 0, 0},
      {"2^63 as a float", Json(two63), std::nullopt, std::nullopt, std::nullopt},
      {"-2^63 as a float", Json(-two63), std::nullopt, INT64_MIN, std::nullopt},
      {"infinity", Json(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt, std::nullopt},
      {"not a number", Json(std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt, std::nullopt},
      {"text", Json("7"), std::nullopt, std::nullopt, std::nullopt},
      {"true", Json(true), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::jsonNumber<int32_t>(c.value), c.int32);
    EXPECT_EQ(platform::jsonNumber<int64_t>(c.value), c.int64);
    EXPECT_EQ(platform::jsonNumber<uint16_t>(c.value), c.uint16);
  }
  EXPECT_EQ(platform::jsonNumber<double>(Json(1e300)), 1e300);
  EXPECT_EQ(platform::jsonNumber<float>(Json(1e300)), std::nullopt);
  // The largest uint64 is past int64 and past what a double holds exactly, so its digits must come
  // from the unsigned value.
  EXPECT_EQ(platform::jsonIntegerText(Json(uint64_t{18446744073709551615ULL})), "18446744073709551615");
  EXPECT_EQ(platform::jsonIntegerText(Json(-7.9)), "-7");
  EXPECT_EQ(platform::jsonIntegerText(Json(1e300)), std::nullopt);
  EXPECT_EQ(platform::jsonIntegerText(Json::array()), std::nullopt);
}

}  // namespace platform
