// SPDX-License-Identifier: GPL-3.0-or-later
// Filling records from dictionaries and rows, and reading fields by name.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/ModelFixtures.h"

namespace {

// Fills records from dictionaries and rows and checks what ends up in the fields, both in the
// typed members and in the dynamic values read back by name. Tables of mismatched inputs pin the
// conversion rules for each field kind, and later tests cover ids, lists, rows and overridden
// hooks. Values travel in through setObject or the forms that take a whole dictionary or row, and
// out through objectForKey, operator[] and toDictionary. The tests share a fixture that fixes the
// time zone, since dates cross as local time text.
Json bin(std::initializer_list<uint8_t> bytes) { return Json::binary(Bytes(bytes)); }

class ModelFillTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the zone is set before the body runs
  // and restored after it.
  PinnedTimeZone tz_{"UTC0"};
};

TEST_F(ModelFillTest, KnownKeysFillFieldsAndUnknownKeysChangeNothing) {
  auto filled = FxAll::objectWithDictionary({{"id", "A1"}, {"name", "TV"}, {"zz", 1}});
  auto plain = std::make_shared<FxAll>();
  plain->_id = "A1";
  plain->_name = "TV";

  EXPECT_EQ(filled->_id, "A1");
  EXPECT_EQ(filled->_name, "TV");
  // Comparing whole dictionaries shows that the unknown key left no trace in any other field
  // either.
  EXPECT_EQ(filled->toDictionary(), plain->toDictionary());
  EXPECT_TRUE(filled->objectForKey("zz").is_null());
}

TEST_F(ModelFillTest, NullLeavesNumberFieldsAndClearsObjectFields) {
  // The fields get values other than their defaults, so that a number reset by null would show up
  // as a difference.
  auto record = FxAll::objectWithDictionary({{"id", "A1"},
                                             {"count", 7},
                                             {"big", 8},
                                             {"mask", 9},
                                             {"letter", 65},
                                             {"flag", true},
                                             {"ratio", 0.5},
                                             {"weight", 1.5},
                                             {"name", "TV"},
                                             {"data", bin({1})},
                                             {"when", "2024-01-02 03:04:05"},
                                             {"extra", {1, 2}},
                                             {"child", {{"id", "c"}}},
                                             {"children", Json::array({{{"id", "d"}}})}});
  const Json before = record->toDictionary();
  // Absent fields are left out of the dictionary, so equal sizes prove that no field was forgotten
  // above. The loop relies on this when it looks up before[name].
  ASSERT_EQ(before.size(), record->fetchFieldName().size());

  for (const auto& name : record->fetchFieldName()) {
    SCOPED_TRACE(name);
    // Numbers have no null state, so null must leave them untouched, whereas object fields become
    // absent.
    record->setObject(nullptr, name);
    // A name without an entry in the field list counts as no number, which also keeps the kind
    // from being read through a null pointer.
    const bool isNumber = record->fieldList().find(name) != nullptr &&
                          isNumberKind(record->fieldList().find(name)->kind);
    if (isNumber) {
      EXPECT_EQ(record->objectForKey(name), before[name]);
    } else {
      EXPECT_TRUE(record->objectForKey(name).is_null());
    }
  }
}

TEST_F(ModelFillTest, IntFieldReadsOtherKindsAsNumbers) {
  struct Case {
    Json given;
    int32_t expected;
  };
  // Text gives its leading integer, or 0 if there is none, and clamps at the 32-bit limits.
  // Floating values drop the fraction toward zero and clamp too, with NaN giving 0. Wider integers
  // wrap instead: 4294967301 is 2^32 + 5 and becomes 5. Bytes, arrays and maps give 0, even when
  // the bytes would spell digits.
  const std::vector<Case> cases = {
      {"38000", 38000},
      {"  42x", 42},
      {"abc", 0},
      {bin({0x33, 0x38}), 0},
      {true, 1},
      {false, 0},
      {"-12", -12},
      {"+7", 7},
      {"4.9", 4},
      {3.9, 3},
      {-2.5, -2},
      {Json::array({5}), 0},
      {Json::object({{"k", 5}}), 0},
      {"99999999999", std::numeric_limits<int32_t>::max()},
      {"-99999999999", std::numeric_limits<int32_t>::min()},
      {1e20, std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {int64_t{4294967301}, 5},  // wider integers keep their low 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.dump());
    FxAll record;
    // Starting from -1 shows that an unreadable value really writes 0 and does not just leave the
    // default in place.
    record._count = -1;
    record.initWithDictionary({{"count", c.given}});
    EXPECT_EQ(record._count, c.expected);
  }
}

TEST_F(ModelFillTest, EveryKindConvertsValuesOfOtherKinds) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string key;
    Json given;
    Json expected;  // objectForKey after the fill
  };
  // Out of range input depends on its source: digits in text clamp, so 9223372036854775808 ends at
  // the signed maximum, while integers wrap, so 300 in the 8-bit letter leaves 300 - 256 = 44 and
  // -1 in mask gives the unsigned maximum. Object kinds turn unusable input into null, such as the
  // byte FF for text, which is not valid UTF-8, or month 13 for a date. In nested records b
  // appears as 0 because numbers are always exported, while an absent a is left out.
  const std::vector<Case> cases = {
      // long long
      {"big", "9223372036854775808", std::numeric_limits<int64_t>::max()},
      {"big", " -42abc", -42},
      {"big", 2.9, 2},
      {"big", bin({1}), 0},
      // unsigned 64-bit
      {"mask", "18446744073709551615", std::numeric_limits<uint64_t>::max()},
      {"mask", "99999999999999999999999", std::numeric_limits<uint64_t>::max()},
      {"mask", -1, std::numeric_limits<uint64_t>::max()},
      {"mask", true, 1u},
      // char
      {"letter", "66", 66},
      {"letter", 300, 44},
      // bool: numbers, and text as the platform reads it
      {"flag", 2, true},
      {"flag", 0.0, false},
      {"flag", "YES", true},
      {"flag", "true", true},
      {"flag", "  -0001", true},
      {"flag", "007", true},
      {"flag", "0", false},
      {"flag", "no", false},
      {"flag", "", false},
      {"flag", bin({1}), false},
      {"flag", Json::array({1}), false},
      // float and double: the leading decimal number
      {"ratio", "0.1", 0.1},
      {"ratio", "1e3x", 1000.0},
      {"ratio", true, 1.0},
      {"ratio", 1e300, kInf},
      {"weight", "  2.5e1abc", 25.0},
      {"weight", "-.5", -0.5},
      {"weight", "abc", 0.0},
      {"weight", "1e999", kInf},
      {"weight", "1e-999", 0.0},
      {"weight", int64_t{-3}, -3.0},
      // text
      {"name", 42, "42"},
      {"name", true, "1"},
      {"name", 2.5, "2.5"},
      {"name", 3.0, "3"},
      {"name", bin({0x68, 0xC3, 0xA9}), "h\xC3\xA9"},
      {"name", bin({0xFF}), nullptr},
      {"name", Json::array({1}), nullptr},
      {"name", Json::object(), nullptr},
      // bytes
      {"data", "ab", bin({0x61, 0x62})},
      {"data", bin({0, 1}), bin({0, 1})},
      {"data", 5, nullptr},
      {"data", Json::array(), nullptr},
      // date: the date text only
      {"when", "2024-02-29 13:45:07", "2024-02-29 13:45:07"},
      {"when", "2024-13-01 00:00:00", nullptr},
      {"when", 1700000000, nullptr},
      // JSON: as given
      {"extra", Json::array({1, "x"}), Json::array({1, "x"})},
      {"extra", Json::object({{"k", 1}}), Json::object({{"k", 1}})},
      {"extra", 5, 5},
      // record: a map fills a new record of the field's class
      {"child", {{"id", "c1"}, {"a", "x"}}, {{"id", "c1"}, {"b", 0}, {"a", "x"}}},
      {"child", "c1", nullptr},
      {"child", Json::array({{{"id", "c1"}}}), nullptr},
      // list of records: maps become records, other elements are skipped
      {"children",
       Json::array({{{"id", "c1"}}, 5, "x", {{"id", "c2"}, {"b", 2}}}),
       Json::array({{{"id", "c1"}, {"b", 0}}, {{"id", "c2"}, {"b", 2}}})},
      {"children", Json::object({{"id", "c1"}}), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " <- " + c.given.dump());
    FxAll record;
    // The old values make a null result meaningful: name and data must be cleared by input they
    // cannot convert, not merely left alone.
    record._name = "old";
    record._data = Bytes{9};
    record.setObject(c.given, c.key);
    // The result is read back as a dynamic value, so a single table can cover fields of different
    // C++ types.
    EXPECT_EQ(record.objectForKey(c.key), c.expected);
  }
}

TEST_F(ModelFillTest, FieldsKeepTheirKindsAfterAFill) {
  auto record = FxAll::objectWithDictionary({{"count", "12"},
                                             {"flag", "Y"},
                                             {"data", "hi"},
                                             {"when", "2024-02-29 13:45:07"},
                                             {"child", {{"id", "c1"}}},
                                             {"children", Json::array({{{"id", "c2"}}})}});
  // These checks look at the members themselves, since reading back by name could hide a wrongly
  // typed store.
  EXPECT_EQ(record->_count, 12);
  EXPECT_TRUE(record->_flag);
  EXPECT_EQ(record->_data, (Bytes{'h', 'i'}));
  ASSERT_TRUE(record->_when.has_value());
  // 1709214307 is 2024-02-29 13:45:07 in UTC, so this holds only with the zone pinned.
  EXPECT_EQ(std::chrono::system_clock::to_time_t(*record->_when), 1709214307);
  // A fatal check, because the next line dereferences the pointer.
  ASSERT_NE(record->_child, nullptr);
  EXPECT_EQ(record->_child->_id, "c1");
  ASSERT_TRUE(record->_children.has_value());
  ASSERT_EQ(record->_children->size(), 1u);
  EXPECT_EQ((*record->_children)[0]->_id, "c2");
}

TEST_F(ModelFillTest, DateTextGivesTheDateBackToTheSecond) {
  FxAll record;
  // The extra 750 ms have no place in the text form, so the copy lands on the whole second.
  record._when = std::chrono::system_clock::from_time_t(1709214307) + std::chrono::milliseconds(750);
  const Json text = record.objectForKey("when");
  EXPECT_EQ(text, "2024-02-29 13:45:07");

  FxAll copy;
  copy.setObject(text, "when");
  ASSERT_TRUE(copy._when.has_value());
  EXPECT_EQ(*copy._when, std::chrono::system_clock::from_time_t(1709214307));
}

TEST_F(ModelFillTest, IdKeyReachesTheIdOfEveryVariant) {
  EXPECT_EQ(FxBase::objectWithDictionary({{"id", "x"}})->_id, "x");
  EXPECT_EQ(FxCase::objectWithDictionary({{"id", "Y"}})->_id, "Y");
  // The id is given as text and exceeds 32 bits, so it must pass through a 64-bit parse to arrive
  // intact.
  EXPECT_EQ(FxLong::objectWithDictionary({{"id", "9000000000"}})->_id, 9000000000);
  EXPECT_EQ(FxInt::objectWithDictionary({{"id", 17}})->_id, 17);
  // An integer id follows the number rule: null leaves it at 0.
  EXPECT_EQ(FxLong::objectWithDictionary({{"id", nullptr}})->_id, 0);
}

TEST_F(ModelFillTest, NonObjectDictionariesChangeNothing) {
  // Anything but a map is ignored rather than treated as an empty record, and an empty map has
  // nothing to set, so a stays in each case.
  for (const Json& given : {Json(), Json(5), Json("x"), Json::array({1}), Json::object()}) {
    SCOPED_TRACE(given.dump());
    FxBase record;
    record._a = "keep";
    record.initWithDictionary(given);
    EXPECT_EQ(record._a, "keep");
  }
}

TEST_F(ModelFillTest, ListFormsMakeOneRecordPerMap) {
  // The 7 and the null are skipped without leaving gaps, so the map with id 2 ends up at index 1.
  auto records = FxBase::objectsWithDictionaryArray(
      Json::array({{{"id", "1"}}, 7, {{"id", "2"}, {"b", 3}}, nullptr}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->_id, "1");
  EXPECT_EQ(records[1]->_b, 3);
  // A single map is not taken as a list of one.
  EXPECT_TRUE(FxBase::objectsWithDictionaryArray(Json::object({{"id", "1"}})).empty());
  EXPECT_TRUE(FxBase::objectsWithDictionaryArray(Json()).empty());
}

TEST_F(ModelFillTest, RowFillsARecordByColumnName) {
  // Names and values pair up by position. The column called unknown matches no field and is
  // dropped, and the null for flag leaves its default of false.
  const MVSQLiteRow row({"id", "name", "count", "data", "when", "unknown", "flag"},
                        {"R1", "Lamp", int64_t{38000}, bin({0xAB}), "2024-02-29 13:45:07", 5, nullptr});
  auto record = FxAll::objectWithSQLiteRow(row);
  EXPECT_EQ(record->_id, "R1");
  EXPECT_EQ(record->_name, "Lamp");
  EXPECT_EQ(record->_count, 38000);
  EXPECT_EQ(record->_data, Bytes{0xAB});
  EXPECT_EQ(record->objectForKey("when"), "2024-02-29 13:45:07");
  EXPECT_FALSE(record->_flag);

  FxAll same;
  same.initWithSQLiteRow(row);
  // Filling an existing record and creating one from a row must lead to the same contents.
  EXPECT_EQ(same.toDictionary(), record->toDictionary());

  // Rows in one list may have different columns, since each is matched by its own names.
  const MVSQLiteRow second({"id"}, {"R2"});
  auto records = FxAll::objectsWithSQLiteRowArray({row, second});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->_id, "R2");
  EXPECT_TRUE(FxAll::objectsWithSQLiteRowArray({}).empty());
}

TEST_F(ModelFillTest, HooksTakeOverKeysAndReadThroughTheGetter) {
  auto record = FxHooks::objectWithDictionary({{"id", "h"}, {"title", "Living room"}});
  // FxHooks overrides setObject to send title to label, so this passes only if a dictionary fill
  // goes through that override.
  EXPECT_EQ(record->_label, "Living room");

  // This must come before the first read by name, because that read goes through the getter, which
  // loads the owner. It also shows that the fill did not trigger a load.
  EXPECT_FALSE(record->ownerLoaded());
  EXPECT_EQ(record->objectForKey("owner"), Json({{"id", "loaded"}, {"b", 0}}));
  EXPECT_EQ(record->loads, 1);
  record->objectForKey("owner");
  // The getter keeps what it loaded, so a second read leaves the count at 1.
  EXPECT_EQ(record->loads, 1);

  // The map becomes a new FxBase that is stored through the registered setter, after which the
  // getter finds it and loads nothing.
  record->setObject({{"id", "given"}}, "owner");
  EXPECT_EQ(record->owner()->_id, "given");
}

TEST_F(ModelFillTest, ObjectForKeyGivesDynamicValues) {
  FxAll record;
  record._id = "A";
  record._count = -5;
  record._mask = std::numeric_limits<uint64_t>::max();
  record._flag = true;
  record._ratio = 0.1f;
  record._data = Bytes{1, 2};
  record._extra = Json::array({1});
  auto child = std::make_shared<FxBase>();
  child->_id = "c";
  record._child = child;

  EXPECT_EQ(record["id"], "A");
  EXPECT_EQ(record["count"], -5);
  EXPECT_EQ(record["mask"], std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(record["flag"], true);
  // Exact equality is intended. Simply widening 0.1f would give about 0.10000000149, so the value
  // has to go through its short decimal form.
  EXPECT_EQ(record["ratio"].get<double>(), 0.1);
  EXPECT_TRUE(record["data"].is_binary());
  EXPECT_EQ(record["extra"], Json::array({1}));
  EXPECT_EQ(record["child"], Json({{"id", "c"}, {"b", 0}}));
  // An unset object field and an unknown name both read as null, so a caller cannot tell them
  // apart this way.
  EXPECT_TRUE(record["name"].is_null());
  EXPECT_TRUE(record["children"].is_null());
  EXPECT_TRUE(record["nothing"].is_null());
  // Lookup uses the field name, and the member name with its underscore is unknown.
  EXPECT_TRUE(record["_id"].is_null());
}

}  // namespace
