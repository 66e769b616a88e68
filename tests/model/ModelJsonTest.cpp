// SPDX-License-Identifier: GPL-3.0-or-later
// JSON export, JSON text and dictionary export of records.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/ModelFixtures.h"

namespace {

// Sets the members directly, so no dictionary import runs before the export under test. The two
// texts can be absent by passing nullopt, while the number has a value in every record built here.
std::shared_ptr<FxBase> base(std::optional<std::string> id, std::optional<std::string> a, int32_t b) {
  auto r = std::make_shared<FxBase>();
  r->_id = std::move(id);
  r->_a = std::move(a);
  r->_b = b;
  return r;
}

class ModelJsonTest : public ::testing::Test {
 protected:
  // Exported date text is in local time, so the zone is pinned for the whole test body; without it
  // the expected hours would depend on the machine.
  PinnedTimeZone tz_{"UTC0"};
};

TEST_F(ModelJsonTest, JsonEncodeWritesBareScalarsListsAndObjects) {
  struct Case {
    std::string what;
    // Optional like the result of jsonEncode, so a missing text fails the comparison instead of
    // being dereferenced.
    std::optional<std::string> text;
    std::optional<std::string> expected;
  };
  // The calls run while the table is built, before the loop sets a trace. A null record alone
  // encodes as null, but inside a list it is dropped: the last row passes two entries and expects
  // one. The byte 0xFF gives "/w==", its eight bits filling one full Base64 digit and part of a
  // second, with padding for the rest.
  const std::vector<Case> cases = {
      {"null", MVModel::jsonEncode(Json()), "null"},
      {"no record", MVModel::jsonEncode(std::shared_ptr<FxBase>()), "null"},
      {"number", MVModel::jsonEncode(5), "5"},
      {"negative float", MVModel::jsonEncode(-2.5), "-2.5"},
      {"boolean", MVModel::jsonEncode(true), "true"},
      {"empty list", MVModel::jsonEncode(Json::array()), "[]"},
      {"empty map", MVModel::jsonEncode(Json::object()), "{}"},
      {"text", MVModel::jsonEncode("a"), "\"a\""},
      {"text with quotes", MVModel::jsonEncode("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\""},
      {"nested", MVModel::jsonEncode(Json({{"k", {1, 2}}})), "{\"k\":[1,2]}"},
      {"bytes as Base64", MVModel::jsonEncode(Json::binary({1, 2, 3})), "\"AQID\""},
      {"bytes inside a list", MVModel::jsonEncode(Json::array({Json::binary({0xFF})})), "[\"/w==\"]"},
      {"record", MVModel::jsonEncode(base("A1", "x", 2)), "{\"id\":\"A1\",\"b\":2,\"a\":\"x\"}"},
      {"record by reference", MVModel::jsonEncode(*base("A1", std::nullopt, 0)), "{\"id\":\"A1\",\"b\":0}"},
      {"list of records", MVModel::jsonEncode(std::vector<std::shared_ptr<FxBase>>{base("1", {}, 0), nullptr}),
       "[{\"id\":\"1\",\"b\":0}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST_F(ModelJsonTest, AbsentObjectFieldsAreLeftOutOrNullWithOption2) {
  auto record = base("A1", std::nullopt, 0);
  // Zero is a value, not an absence: the number stays in the export while the unset text is left
  // out.
  EXPECT_EQ(record->toJsonObject(), Json({{"id", "A1"}, {"b", 0}}));
  EXPECT_EQ(record->toJsonObject(MVJsonNullForAbsent), Json({{"id", "A1"}, {"b", 0}, {"a", nullptr}}));

  auto noId = base(std::nullopt, std::nullopt, 0);
  EXPECT_EQ(noId->toJsonObject(), Json({{"b", 0}}));
  // With the flag each field appears, so both unset texts become null, the id among them.
  EXPECT_EQ(MVModel::jsonEncode(noId, MVJsonNullForAbsent), "{\"id\":null,\"b\":0,\"a\":null}");
}

TEST_F(ModelJsonTest, Option1PrettyPrints) {
  auto record = base("A1", "x", 2);
  const auto pretty = MVModel::jsonEncode(record, MVJsonPretty);
  const auto compact = MVModel::jsonEncode(record);
  // Stops the test here, because the following checks dereference the text.
  ASSERT_TRUE(pretty.has_value());
  EXPECT_NE(pretty->find('\n'), std::string::npos);
  EXPECT_EQ(pretty->front(), '{');
  EXPECT_EQ(pretty->back(), '}');
  // Decoding both texts shows that pretty printing changes the layout and not the content,
  // whatever indentation is used.
  EXPECT_EQ(MVModel::jsonDecode(*pretty), MVModel::jsonDecode(*compact));
  EXPECT_EQ(MVModel::jsonEncode(5, MVJsonPretty), "5");
}

TEST_F(ModelJsonTest, Option4WritesCharFieldsAsText) {
  struct Case {
    int8_t letter;
    Json plain;
    Json asText;
  };
  // The text of a control character is its escape sequence: for 10 it is a backslash followed by
  // the letter n, not a line break. A negative value stays signed as a number but is read as an
  // unsigned byte for the text, so -1 becomes 255, written as 00ff.
  const std::vector<Case> cases = {
      {'A', 65, "A"},
      {'\n', 10, "\\n"},
      {0, 0, "\\u0000"},
      {-1, -1, "\\u00ff"},
  };
  for (const auto& c : cases) {
    // An int8_t would stream as a raw character, so it is widened to make the trace readable, also
    // for 0 and -1.
    SCOPED_TRACE(static_cast<int>(c.letter));
    FxAll record;
    record._letter = c.letter;
    EXPECT_EQ(record.toJsonObject()["letter"], c.plain);
    EXPECT_EQ(record.toJsonObject(MVJsonCharAsString)["letter"], c.asText);
    // Other numbers stay numbers.
    EXPECT_EQ(record.toJsonObject(MVJsonCharAsString)["count"], 0);
  }
}

TEST_F(ModelJsonTest, CharToJsonStringEscapesAsJsonDoes) {
  struct Case {
    int code;
    std::string expected;
  };
  // Eight codes have short escapes, the slash (47) among them. Other codes from 32 to 126 stand
  // for themselves, and the rest take four lower-case hex digits: 31 gives 001f and 200 gives
  // 00c8. Code 127 is escaped as well.
  const std::vector<Case> cases = {
      {8, "\\b"},       {9, "\\t"},       {10, "\\n"},      {12, "\\f"},      {13, "\\r"},
      {34, "\\\""},     {47, "\\/"},      {92, "\\\\"},     {65, "A"},        {32, " "},
      {126, "~"},       {127, "\\u007f"}, {0, "\\u0000"},   {31, "\\u001f"},  {200, "\\u00c8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MVModel::charToJsonString(c.code), c.expected);
  }
}

TEST_F(ModelJsonTest, BytesAreBase64InJsonAndBinaryInDictionaries) {
  FxAll record;
  record._data = Bytes{0x00, 0x01, 0x02, 0xFF};
  // The first three bytes fill the group "AAEC"; the single byte left over becomes "/w==" with two
  // padding signs.
  EXPECT_EQ(record.toJsonObject()["data"], "AAEC/w==");
  const Json dict = record.toDictionary();
  // Must hold before get_binary is called, which throws for a value of another kind.
  ASSERT_TRUE(dict["data"].is_binary());
  EXPECT_EQ(Bytes(dict["data"].get_binary()), (Bytes{0x00, 0x01, 0x02, 0xFF}));
}

TEST_F(ModelJsonTest, DatesAreLocalTimeText) {
  FxAll record;
  record._when = std::chrono::system_clock::from_time_t(1709214307);  // 2024-02-29 13:45:07 UTC
  EXPECT_EQ(record.toJsonObject()["when"], "2024-02-29 13:45:07");
  EXPECT_EQ(record.toDictionary()["when"], "2024-02-29 13:45:07");
  {
    // In POSIX notation a negative offset lies east of UTC, so this zone is one hour ahead and
    // 13:45 becomes 14:45. The record is unchanged, which shows that the zone is applied at export
    // and not when the date is set.
    PinnedTimeZone east("CET-1");
    EXPECT_EQ(record.toJsonObject()["when"], "2024-02-29 14:45:07");
  }
}

TEST_F(ModelJsonTest, FloatsExportAsTheirShortestDecimal) {
  FxAll record;
  record._ratio = 0.1f;
  record._weight = 0.1;
  // Widening 0.1f directly gives about 0.100000001490116, which is not equal to the double 0.1.
  // The comparison holds only if the float goes through its shortest decimal text.
  EXPECT_EQ(record.toJsonObject()["ratio"].get<double>(), 0.1);
  const auto text = MVModel::jsonEncode(record);
  ASSERT_TRUE(text.has_value());
  // The comma after the number matters: without it a longer text such as 0.10000000149 would match
  // too.
  EXPECT_NE(text->find("\"ratio\":0.1,"), std::string::npos) << *text;
  EXPECT_NE(text->find("\"weight\":0.1,"), std::string::npos) << *text;
}

TEST_F(ModelJsonTest, EveryKindExportsItsJsonForm) {
  // The values reach past narrower types: 9000000000 does not fit 32 bits, and
  // 18446744073709551615 is the largest unsigned 64-bit number, which a signed type or a double
  // would spoil.
  auto record = FxAll::objectWithDictionary({{"id", "X"},
                                             {"count", 1},
                                             {"big", 9000000000},
                                             {"mask", 18446744073709551615u},
                                             {"flag", true},
                                             {"name", "n"},
                                             {"data", Json::binary({0x61})},
                                             {"when", "2024-02-29 13:45:07"},
                                             {"extra", {{"raw", Json::binary({0x62})}, {"list", {1, nullptr}}}},
                                             {"child", {{"id", "c"}}},
                                             {"children", Json::array({{{"id", "d"}, {"a", "z"}}})}});
  // Letter, ratio and weight are not in the input and still come out as zero. The nested records
  // gain their number in the same way, but the child without a text gets no entry for it. Bytes
  // become Base64 at depth as well: 0x62 inside the extra map gives "Yg==".
  const Json expected = {
      {"id", "X"},
      {"children", Json::array({{{"id", "d"}, {"b", 0}, {"a", "z"}}})},
      {"child", {{"id", "c"}, {"b", 0}}},
      {"extra", {{"raw", "Yg=="}, {"list", {1, nullptr}}}},
      {"when", "2024-02-29 13:45:07"},
      {"data", "YQ=="},
      {"name", "n"},
      {"weight", 0.0},
      {"ratio", 0.0},
      {"flag", true},
      {"letter", 0},
      {"mask", 18446744073709551615u},
      {"big", 9000000000},
      {"count", 1},
  };
  EXPECT_EQ(record->toJsonObject(), expected);
  // The trip through text loses nothing, because the bytes are already Base64 strings before the
  // text is written.
  EXPECT_EQ(MVModel::jsonDecode(*MVModel::jsonEncode(record)), expected);
}

TEST_F(ModelJsonTest, NestedRecordsUseTheirOwnExport) {
  auto parent = FxHooks::objectWithDictionary(
      {{"id", "p"}, {"title", "Top"}, {"kids", Json::array({{{"id", "k"}, {"title", "Kid"}}})}});
  // The child's entry must also say title and not label, which happens only if the parent calls
  // the child's own export instead of copying its fields.
  EXPECT_EQ(parent->toJsonObject(),
            Json({{"id", "p"}, {"kids", Json::array({{{"id", "k"}, {"title", "Kid"}}})}, {"title", "Top"}}));
  // The plain dictionary keeps the field names.
  EXPECT_EQ(parent->toDictionary()["kids"][0]["label"], "Kid");
}

TEST_F(ModelJsonTest, NamedFieldExportTreatsUnknownNamesAsAbsent) {
  auto record = base("A1", "x", 2);
  // A name that is no field of the record raises no error: it is skipped, or written as null when
  // the flag asks for absent fields.
  EXPECT_EQ(MVModel::objectToJsonObject(*record, {"a", "nope"}), Json({{"a", "x"}}));
  EXPECT_EQ(MVModel::objectToJsonObject(*record, {"a", "nope"}, MVJsonNullForAbsent),
            Json({{"a", "x"}, {"nope", nullptr}}));
  EXPECT_EQ(MVModel::objectToDictionary(*record, {"b", "nope"}), Json({{"b", 2}}));
}

TEST_F(ModelJsonTest, ValueAndKeyConversions) {
  // A null already inside a value is kept; leaving out applies to absent fields, not to stored
  // nulls.
  EXPECT_EQ(MVModel::toJsonValue(Json({{"b", Json::binary({1})}, {"n", nullptr}})),
            Json({{"b", "AQ=="}, {"n", nullptr}}));
  // The result holds the keys that are both requested and present: "a" is not requested and "c" is
  // not there.
  EXPECT_EQ(MVModel::dictToJsonObject({{"a", 1}, {"b", 2}}, {"b", "c"}), Json({{"b", 2}}));
  EXPECT_EQ(MVModel::objectToJsonArray(Json::array({Json::binary({1}), 2})), Json::array({"AQ==", 2}));
  // Anything but a list gives an empty list, not null and not a list of one.
  EXPECT_EQ(MVModel::objectToJsonArray(Json(5)), Json::array());

  struct KeyCase {
    Json key;
    std::optional<std::string> expected;
  };
  // Scalars, null included, have a key text. Lists, maps and bytes have none, which is reported as
  // nullopt and not as an empty key.
  const std::vector<KeyCase> keys = {
      {"k", "k"},         {true, "true"},           {false, "false"}, {12, "12"},
      {2.5, "2.5"},       {nullptr, "null"},        {Json::array(), std::nullopt},
      {Json::object(), std::nullopt}, {Json::binary({1}), std::nullopt},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key.dump());
    EXPECT_EQ(MVModel::toJsonKey(k.key), k.expected);
  }
}

TEST_F(ModelJsonTest, DictionaryHelpersKeepValues) {
  // Column names and values are parallel lists joined by position. The bytes stay binary here,
  // where the JSON conversion would turn them into Base64.
  const MVSQLiteRow row({"id", "blob"}, {"r", Json::binary({7})});
  EXPECT_EQ(MVModel::toDictValue(row), Json({{"id", "r"}, {"blob", Json::binary({7})}}));
  // The null under "b" counts as present and is kept, while "c" has no entry and is skipped.
  EXPECT_EQ(MVModel::dictToDictionary({{"a", 1}, {"b", nullptr}}, {"b", "c"}), Json({{"b", nullptr}}));
  EXPECT_EQ(MVModel::objectToDictArray(Json::array({1, "x"})), Json::array({1, "x"}));
  EXPECT_EQ(MVModel::objectToDictArray(Json("x")), Json::array());
}

TEST_F(ModelJsonTest, JsonDecodeGivesNothingForBadText) {
  // Deep nesting is refused, not followed: 600 open brackets fail and 500 pass. The exact limit
  // lies between the two and is not fixed by this test.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  const std::string fine = std::string(500, '[') + std::string(500, ']');
  struct Case {
    std::string what;
    std::string text;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"not JSON", "not json", false},
      {"empty", "", false},
      {"truncated", "{\"a\":", false},
      {"trailing garbage", "[1] x", false},
      {"invalid UTF-8", "\"\xFF\"", false},
      {"too deep", deep, false},
      {"deep but allowed", fine, true},
      {"scalar", "5", true},
      {"object", " {\"a\": [1, 2]} ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MVModel::jsonDecode(c.text).has_value(), c.parses);
    // The byte form must accept and refuse the same inputs as the text form, invalid UTF-8 and
    // empty input included.
    EXPECT_EQ(MVModel::jsonDecodeData(Bytes(c.text.begin(), c.text.end())).has_value(), c.parses);
  }

  // The decoded value is an ordinary tree the caller may change, both by growing a nested list and
  // by adding a key.
  auto parsed = MVModel::jsonDecode("{\"a\": [1, 2]}");
  ASSERT_TRUE(parsed.has_value());
  (*parsed)["a"].push_back(3);
  (*parsed)["b"] = "added";
  EXPECT_EQ(*parsed, Json({{"a", {1, 2, 3}}, {"b", "added"}}));
}

}  // namespace
