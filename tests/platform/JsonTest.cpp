// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Base64.h"

namespace platform {
namespace {

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonTest, ParsesValidTextAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<Json> expected;
  };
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
  const std::string deepInString = "[\"" + std::string(5000, '[') + "\"]";
  const std::string escapedQuote = R"(["\"[[[["])";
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
  const Json value = {{"z", 1}, {"a", {true, nullptr}}, {"s", "海"}};
  EXPECT_EQ(dumpJson(value), R"({"z":1,"a":[true,null],"s":"海"})");
  EXPECT_EQ(dumpJsonPretty(value),
            "{\n    \"z\": 1,\n    \"a\": [\n        true,\n        null\n    ],\n    \"s\": \"海\"\n}");
  EXPECT_EQ(parseJson(dumpJson(value)), value);
}

TEST(JsonTest, DumpReplacesInvalidUtf8InsteadOfThrowing) {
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
    EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(base64Decode(text), data) << "length " << length;
  }
}

}  // namespace
}  // namespace platform
