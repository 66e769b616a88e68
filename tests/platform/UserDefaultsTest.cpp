// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hub/MVManager.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class UserDefaultsTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir / "UserDefaults.json"; }
  fs::path corrupt() const { return dir / "UserDefaults.json.corrupt"; }

  TempDir dir;
};

// ---------------------------------------------------------------- persistence

TEST_F(UserDefaultsTest, EveryKindOfValueSurvivesAReload) {
  const Bytes bytes = {0x00, 0xff, 0x10, 0x80, 0x7f};
  const Date date = dateFromMilliseconds(1451703845123LL);
  const Json nested = {{"list", {1, "two", {{"three", 3}}, Json::array()}},
                       {"bytes", UserDefaults::dataValue(bytes)},
                       {"dates", {UserDefaults::dateValue(date)}},
                       {"empty", Json::object()}};
  {
    UserDefaults defaults(dir.str());
    EXPECT_TRUE(defaults.setObject("nested", nested));
    EXPECT_TRUE(defaults.setString("text", "海尔 air-con"));
    EXPECT_TRUE(defaults.setString("emptyText", ""));
    EXPECT_TRUE(defaults.setInteger("big", std::numeric_limits<int64_t>::min()));
    EXPECT_TRUE(defaults.setInteger("zero", 0));
    EXPECT_TRUE(defaults.setDouble("ratio", 0.1));
    EXPECT_TRUE(defaults.setBool("off", false));
    EXPECT_TRUE(defaults.setBool("on", true));
    EXPECT_TRUE(defaults.setData("bytes", bytes));
    EXPECT_TRUE(defaults.setData("noBytes", Bytes()));
    EXPECT_TRUE(defaults.setDate("date", date));
    EXPECT_TRUE(defaults.setArray("emptyList", Json::array()));
    EXPECT_TRUE(defaults.setDictionary("emptyMap", Json::object()));
    ASSERT_TRUE(defaults.synchronize());
  }

  UserDefaults reloaded(dir.str());
  EXPECT_EQ(reloaded.objectForKey("nested"), nested);
  EXPECT_EQ(reloaded.stringForKey("text"), "海尔 air-con");
  EXPECT_EQ(reloaded.stringForKey("emptyText"), "");
  EXPECT_EQ(reloaded.integerForKey("big"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(reloaded.objectForKey("zero"), Json(0));
  EXPECT_EQ(reloaded.doubleForKey("ratio"), 0.1);
  EXPECT_EQ(reloaded.objectForKey("off"), Json(false));
  EXPECT_TRUE(reloaded.boolForKey("on"));
  EXPECT_EQ(reloaded.dataForKey("bytes"), bytes);
  EXPECT_EQ(reloaded.dataForKey("noBytes"), Bytes());
  EXPECT_EQ(reloaded.dateForKey("date"), date);
  EXPECT_EQ(reloaded.arrayForKey("emptyList"), Json::array());
  EXPECT_EQ(reloaded.dictionaryForKey("emptyMap"), Json::object());

  // Nested bytes and dates read back through the same stored forms.
  const Json back = *reloaded.dictionaryForKey("nested");
  EXPECT_EQ(UserDefaults::bytesFromValue(back["bytes"]), bytes);
  EXPECT_EQ(UserDefaults::dateFromValue(back["dates"][0]), date);
  EXPECT_EQ(reloaded.dictionaryRepresentation().size(), 13u);
}

TEST_F(UserDefaultsTest, DatesKeepMillisecondsAndReadBackInTheFileFormat) {
  UserDefaults defaults(dir.str());
  EXPECT_TRUE(defaults.setDate("d", dateFromMilliseconds(1000) + std::chrono::microseconds(999)));
  EXPECT_TRUE(defaults.setData("b", Bytes{'f', 'o', 'o'}));
  EXPECT_EQ(defaults.objectForKey("d"), (Json{{"$date", 1000}}));
  EXPECT_EQ(defaults.objectForKey("b"), (Json{{"$data", "Zm9v"}}));
}

TEST_F(UserDefaultsTest, RemovedKeyIsAbsentAfterAReload) {
  {
    UserDefaults defaults(dir.str());
    EXPECT_TRUE(defaults.setInteger("gone", 5));
    EXPECT_TRUE(defaults.setInteger("kept", 6));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(defaults.removeObjectForKey("gone"));
    EXPECT_TRUE(defaults.setObject("alsoGone", Json(1)));
    EXPECT_TRUE(defaults.setObject("alsoGone", Json()));  // null removes
    ASSERT_TRUE(defaults.synchronize());
  }
  UserDefaults reloaded(dir.str());
  EXPECT_EQ(reloaded.objectForKey("gone"), std::nullopt);
  EXPECT_EQ(reloaded.objectForKey("alsoGone"), std::nullopt);
  EXPECT_EQ(reloaded.integerForKey("gone"), 0);
  EXPECT_EQ(reloaded.integerForKey("kept"), 6);
}

// Every setter writes its change before it returns: the file, read by a
// store of the next process, holds what memory holds after each one, and
// nothing is left for a later synchronize().
TEST_F(UserDefaultsTest, EveryChangeIsInTheFileWhenItsSetterReturns) {
  using Change = std::function<bool(UserDefaults&)>;
  struct Row {
    const char* name;
    Change change;
  };
  const std::vector<Row> rows = {
      {"an object", [](UserDefaults& d) { return d.setObject("object", Json{{"a", {1, 2}}}); }},
      {"a text", [](UserDefaults& d) { return d.setString("text", "Wohnzimmer"); }},
      {"a number", [](UserDefaults& d) { return d.setInteger("integer", -7); }},
      {"a fraction", [](UserDefaults& d) { return d.setDouble("double", 0.25); }},
      {"a switch", [](UserDefaults& d) { return d.setBool("bool", true); }},
      {"bytes", [](UserDefaults& d) { return d.setData("data", Bytes{0, 1, 255}); }},
      {"a date", [](UserDefaults& d) { return d.setDate("date", dateFromMilliseconds(1451703845123LL)); }},
      {"a list", [](UserDefaults& d) { return d.setArray("array", Json::array({"x"})); }},
      {"an object by its setter", [](UserDefaults& d) { return d.setDictionary("dictionary", Json{{"k", "v"}}); }},
      {"a removal", [](UserDefaults& d) { return d.removeObjectForKey("text"); }},
      {"a null", [](UserDefaults& d) { return d.setObject("integer", Json()); }},
      {"several at once", [](UserDefaults& d) { return d.setValues({{"one", 1}, {"two", 2}, {"bool", Json()}}); }},
  };
  UserDefaults defaults(dir.str());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint64_t before = defaults.filesWritten();
    EXPECT_TRUE(row.change(defaults)) << "kept";
    EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), defaults.dictionaryRepresentation());
    EXPECT_TRUE(defaults.unsavedKeys().empty());
    // One write for the change, several keys at once too; the same change
    // again finds the file holding it and writes nothing.
    EXPECT_EQ(defaults.filesWritten() - before, 1u);
    EXPECT_TRUE(row.change(defaults));
    EXPECT_EQ(defaults.filesWritten() - before, 1u) << "made again";
  }
  EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(),
            Json({{"object", {{"a", {1, 2}}}},
                  {"double", 0.25},
                  {"data", UserDefaults::dataValue(Bytes{0, 1, 255})},
                  {"date", UserDefaults::dateValue(dateFromMilliseconds(1451703845123LL))},
                  {"array", {"x"}},
                  {"dictionary", {{"k", "v"}}},
                  {"one", 1},
                  {"two", 2}}));
}

// A change the folder does not take (read-only, full, the file unreadable)
// is answered as not kept, passes the refusal observer with the folder and
// its key, and is taken back at once: memory holds what the next process
// reads, so no later write carries it, in this process or the next. While
// the file cannot be read, a change is kept when the held changes' file
// takes it, as it is made.
TEST_F(UserDefaultsTest, AChangeTheFolderRefusesIsAnsweredAndSaidAsItIsMade) {
  struct Row {
    const char* name;
    std::function<void()> spoil;   // makes the folder refuse
    std::function<void()> mend;    // the folder as it was
    bool held;                     // the settings unread, the change held
  };
  std::unique_ptr<testing_support::ScopedPermissionsHold> permissions;
  std::unique_ptr<testing_support::ScopedFileSizeLimit> limit;
  const fs::path away = dir / "away";
  const std::vector<Row> rows = {
      {"a read-only folder",
       [&] {
         permissions = std::make_unique<testing_support::ScopedPermissionsHold>();
         fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] {
         fs::permissions(dir.path(), fs::perms::owner_all);
         permissions.reset();
       },
       false},
      {"a full disk", [&] { limit = std::make_unique<testing_support::ScopedFileSizeLimit>(8); }, [&] { limit.reset(); },
       false},
      {"the file unreadable, the folder takes the held changes",
       [&] {
         fs::rename(file(), away);
         fs::create_directory(file());
       },
       [&] {
         fs::remove_all(file());
         fs::rename(away, file());
       },
       true},
      {"the file unreadable, the folder read-only",
       [&] {
         fs::rename(file(), away);
         fs::create_directory(file());
         permissions = std::make_unique<testing_support::ScopedPermissionsHold>();
         fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] {
         fs::permissions(dir.path(), fs::perms::owner_all);
         permissions.reset();
         fs::remove_all(file());
         fs::rename(away, file());
       },
       false},
  };
  std::vector<UserDefaults::Refusal> refusals;
  UserDefaults::setRefusalObserver([&refusals](const UserDefaults::Refusal& r) { refusals.push_back(r); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refusals.clear();
    fs::remove_all(file());
    fs::remove(dir / "UserDefaults.held.json");
    {
      UserDefaults before(dir.str());
      ASSERT_TRUE(before.setInteger("Volume", 40));
    }
    row.spoil();
    auto defaults = std::make_unique<UserDefaults>(dir.str());
    const bool unread = defaults->isUnread();
    const bool kept = defaults->setInteger("Volume", 55);
    EXPECT_EQ(kept, row.held);
    const int64_t volume = row.held ? 55 : 40;
    // Unread and refused: memory holds nothing of the file, as before.
    EXPECT_EQ(defaults->integerForKey("Volume"), unread && !row.held ? 0 : volume) << "what the next start reads";
    EXPECT_TRUE(defaults->unsavedKeys().empty());
    if (row.held) {
      EXPECT_TRUE(refusals.empty());
    } else {
      ASSERT_EQ(refusals.size(), 1u);
      EXPECT_EQ(refusals[0].folder, dir.str());
      EXPECT_EQ(refusals[0].keys, std::vector<std::string>{"Volume"});
      EXPECT_NE(refusals[0].error, 0);
    }
    // The folder takes changes again; another one is written: the refused
    // change is neither in memory nor in the file.
    row.mend();
    EXPECT_TRUE(defaults->setInteger("Interval", 800));
    EXPECT_EQ(defaults->integerForKey("Volume"), volume);
    EXPECT_EQ(UserDefaults(dir.str()).integerForKey("Volume"), volume) << "after a restart";
    EXPECT_EQ(UserDefaults(dir.str()).integerForKey("Interval"), 800);
    EXPECT_TRUE(defaults->unsavedKeys().empty());
  }
  UserDefaults::setRefusalObserver({});
}

TEST_F(UserDefaultsTest, FirstWriteCreatesAMissingFolder) {
  const fs::path nested = dir / "not" / "yet";
  UserDefaults defaults(nested.string());
  EXPECT_TRUE(defaults.setBool("flag", true));
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_TRUE(UserDefaults(nested.string()).boolForKey("flag"));
}

// ---------------------------------------------------------------- readers

TEST_F(UserDefaultsTest, ReadersConvertLikeThePhonePlatform) {
  struct Row {
    Json stored;
    int64_t integer;
    double number;
    bool flag;
    std::optional<std::string> text;
  };
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const std::vector<Row> rows = {
      {Json(42), 42, 42.0, true, "42"},
      {Json(-7), -7, -7.0, true, "-7"},
      {Json(0), 0, 0.0, false, "0"},
      {Json(3.75), 3, 3.75, true, "3.75"},
      {Json(-2.5), -2, -2.5, true, "-2.5"},
      {Json(0.5), 0, 0.5, true, "0.5"},
      {Json(1e300), kMax, 1e300, true, "1e+300"},
      {Json(std::numeric_limits<uint64_t>::max()), kMax, 18446744073709551615.0, true, "18446744073709551615"},
      {Json(true), 1, 1.0, true, std::nullopt},
      {Json(false), 0, 0.0, false, std::nullopt},
      {Json("12abc"), 12, 12.0, false, "12abc"},
      {Json("  -3.5e2x"), -3, -350.0, false, "  -3.5e2x"},
      {Json("+.5"), 0, 0.5, false, "+.5"},
      {Json("7e"), 7, 7.0, false, "7e"},
      {Json("99999999999999999999"), kMax, 1e20, false, "99999999999999999999"},
      {Json("-99999999999999999999"), kMin, -1e20, false, "-99999999999999999999"},
      {Json("1e999"), 1, std::numeric_limits<double>::infinity(), false, "1e999"},
      {Json("YES"), 0, 0.0, true, "YES"},
      {Json("yes"), 0, 0.0, true, "yes"},
      {Json("True"), 0, 0.0, true, "True"},
      {Json("1"), 1, 1.0, true, "1"},
      {Json("2"), 2, 2.0, false, "2"},
      {Json("0"), 0, 0.0, false, "0"},
      {Json("no"), 0, 0.0, false, "no"},
      {Json(" true"), 0, 0.0, false, " true"},
      {Json("abc"), 0, 0.0, false, "abc"},
      {Json(""), 0, 0.0, false, ""},
      {Json::array({1}), 0, 0.0, false, std::nullopt},
      {Json::object({{"a", 1}}), 0, 0.0, false, std::nullopt},
  };
  UserDefaults defaults(dir.str());
  for (const Row& row : rows) {
    SCOPED_TRACE(dumpJson(row.stored));
    EXPECT_TRUE(defaults.setObject("k", row.stored));
    EXPECT_EQ(defaults.integerForKey("k"), row.integer);
    EXPECT_EQ(defaults.doubleForKey("k"), row.number);
    EXPECT_EQ(defaults.boolForKey("k"), row.flag);
    EXPECT_EQ(defaults.stringForKey("k"), row.text);
  }

  // A missing key reads as the empty value of each kind.
  EXPECT_EQ(defaults.integerForKey("missing"), 0);
  EXPECT_EQ(defaults.doubleForKey("missing"), 0.0);
  EXPECT_FALSE(defaults.boolForKey("missing"));
  EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, StructuredReadersAnswerOnlyForTheirKind) {
  struct Row {
    const char* what;
    Json stored;
    bool list, map, bytes, date;
  };
  const std::vector<Row> rows = {
      {"list", Json::array({1, 2}), true, false, false, false},
      {"map", Json{{"a", 1}}, false, true, false, false},
      {"bytes", UserDefaults::dataValue(Bytes{1, 2}), false, false, true, false},
      {"date", UserDefaults::dateValue(dateFromMilliseconds(5)), false, false, false, true},
      {"bad base64", Json{{"$data", "Q Q"}}, false, false, false, false},
      {"date out of range", Json{{"$date", 1e300}}, false, false, false, false},
      {"tag beside other keys", Json{{"$data", "AQI="}, {"x", 1}}, false, true, false, false},
      {"text", Json("AQI="), false, false, false, false},
      {"number", Json(5), false, false, false, false},
  };
  UserDefaults defaults(dir.str());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(defaults.setObject("k", row.stored));
    EXPECT_EQ(defaults.arrayForKey("k").has_value(), row.list);
    EXPECT_EQ(defaults.dictionaryForKey("k").has_value(), row.map);
    EXPECT_EQ(defaults.dataForKey("k").has_value(), row.bytes);
    EXPECT_EQ(defaults.dateForKey("k").has_value(), row.date);
  }
}

TEST_F(UserDefaultsTest, TypedCollectionSettersRefuseOtherKinds) {
  UserDefaults defaults(dir.str());
  EXPECT_TRUE(defaults.setArray("list", Json{{"not", "a list"}}));
  EXPECT_TRUE(defaults.setDictionary("map", Json::array()));
  EXPECT_EQ(defaults.objectForKey("list"), std::nullopt);
  EXPECT_EQ(defaults.objectForKey("map"), std::nullopt);
  EXPECT_TRUE(defaults.setArray("list", Json()));
  EXPECT_TRUE(defaults.setDictionary("map", Json()));
  EXPECT_EQ(defaults.arrayForKey("list"), Json::array());
  EXPECT_EQ(defaults.dictionaryForKey("map"), Json::object());
}

// ---------------------------------------------------------------- damaged files and failed writes

TEST_F(UserDefaultsTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* what;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"truncated", R"({"a": 1, "b": [1, 2)"},
      {"a list instead of an object", "[1, 2, 3]"},
      {"a bare text", R"("text")"},
      {"not JSON", "key = value"},
      {"empty", ""},
      {"invalid UTF-8", "{\"a\": \"\xff\xfe\"}"},
      {"very deep", std::string(100000, '[')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(corrupt());
    writeFile(file(), c.content);

    UserDefaults defaults(dir.str());
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    EXPECT_FALSE(fs::exists(file()));
    ASSERT_TRUE(fs::exists(corrupt()));
    EXPECT_EQ(readFile(corrupt()), c.content);
    EXPECT_EQ(defaults.setAsideAs(), corrupt().string()) << "where it went, for the window to say";
    EXPECT_EQ(UserDefaults(dir.str()).setAsideAs(), "") << "nothing set aside at the next read";

    EXPECT_TRUE(defaults.setInteger("fresh", 1));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(readFile(corrupt()), c.content) << "the damaged copy is kept";
    fs::remove(file());
  }
}

// A folder where the file should be cannot be read, whoever runs the test:
// it is left in its place, and nothing is written over it.
TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsNeitherMovedNorWrittenOver) {
  fs::create_directory(file());
  writeFile(file() / "inside", "kept");
  UserDefaults defaults(dir.str());
  EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
  EXPECT_FALSE(fs::exists(corrupt()));
  EXPECT_TRUE(defaults.setBool("x", true));
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_TRUE(defaults.boolForKey("x")) << "the value stays in memory";
  EXPECT_EQ(readFile(file() / "inside"), "kept");
}

// The changes made while the file could not be read are replayed over its
// values in their order once it can: a key set stands, a key removed stays
// removed, and what was not touched comes back from the file.
TEST_F(UserDefaultsTest, ChangesMadeWhileTheFileIsUnreadAreReplayedOverItInOrder) {
  using Change = std::function<void(UserDefaults&)>;
  struct Case {
    const char* name;
    std::vector<Change> changes;
    Json stored;  // the file afterwards
    std::optional<Json> volumeMeanwhile;  // "Volume" while the file is unread
  };
  const Json held = {{"Language", 6}, {"Volume", 40}, {"Interval", 800}, {"member_id", 7}, {"user_id", 9}};
  const auto set = [](const char* key, Json value) { return [=](UserDefaults& d) { EXPECT_TRUE(d.setObject(key, value)); }; };
  const auto remove = [](const char* key) { return [=](UserDefaults& d) { EXPECT_TRUE(d.removeObjectForKey(key)); }; };
  const std::vector<Case> cases = {
      {"nothing changed", {}, held, 100},
      {"a logout", {remove("member_id"), remove("user_id"), remove("absent")},
       {{"Language", 6}, {"Volume", 40}, {"Interval", 800}}, 100},
      {"a key set", {set("Volume", 55), set("DeviceType", 1)},
       {{"Language", 6}, {"Volume", 55}, {"Interval", 800}, {"member_id", 7}, {"user_id", 9}, {"DeviceType", 1}}, 55},
      {"set, then removed", {set("Volume", 55), remove("Volume")},
       {{"Language", 6}, {"Interval", 800}, {"member_id", 7}, {"user_id", 9}}, std::nullopt},
      {"removed, then set again", {remove("user_id"), set("member_id", Json()), set("user_id", 10)},
       {{"Language", 6}, {"Volume", 40}, {"Interval", 800}, {"user_id", 10}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file(), held.dump());
    const fs::path aside = dir / "away";
    fs::rename(file(), aside);
    fs::create_directory(file());  // cannot be read, whoever runs the test
    UserDefaults defaults(dir.str());
    EXPECT_TRUE(defaults.isUnread());
    // What a first launch would show stands in meanwhile: shown, never
    // written nor replayed; a key changed meanwhile shows its change.
    defaults.setValuesWhileUnread({{"Volume", 100}, {"Interval", 300}, {"Portrait", true}});
    for (const Change& change : c.changes) change(defaults);
    EXPECT_EQ(defaults.objectForKey("Volume"), c.volumeMeanwhile);
    EXPECT_EQ(defaults.integerForKey("Interval"), 300);
    EXPECT_TRUE(defaults.boolForKey("Portrait"));
    EXPECT_FALSE(defaults.dictionaryRepresentation().contains("Portrait"));
    EXPECT_FALSE(defaults.synchronize()) << "nothing is written while the file cannot be read";
    EXPECT_TRUE(defaults.isUnread());

    fs::remove(file());
    fs::rename(aside, file());
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(defaults.isUnread());
    EXPECT_EQ(defaults.dictionaryRepresentation(), c.stored);
    EXPECT_EQ(defaults.objectForKey("Portrait"), std::nullopt) << "read: the stand-ins are gone";
    EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), c.stored);
    // Read now: later changes are the store's own, not replayed again.
    EXPECT_TRUE(defaults.setInteger("later", 1));
    ASSERT_TRUE(defaults.synchronize());
    Json after = c.stored;
    after["later"] = 1;
    EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), after);
  }
}

// While the file is unread, a key removed answers nothing, whatever stood
// in for it (an empty list or object too), in this process and the next.
TEST_F(UserDefaultsTest, AKeyRemovedWhileTheFileIsUnreadAnswersNothingWhateverItsStandIn) {
  writeFile(file(), Json{{"Volume", 40}}.dump());
  const fs::path away = dir / "away";
  fs::rename(file(), away);
  fs::create_directory(file());  // cannot be read, whoever runs the test
  for (const Json& standIn : {Json(100), Json("text"), Json::array(), Json::object(), Json::array({1}),
                              Json{{"a", 1}}}) {
    SCOPED_TRACE(standIn.dump());
    fs::remove(dir / "UserDefaults.held.json");
    UserDefaults defaults(dir.str());
    ASSERT_TRUE(defaults.isUnread());
    defaults.setValuesWhileUnread({{"k", standIn}});
    EXPECT_EQ(defaults.objectForKey("k"), standIn);
    EXPECT_TRUE(defaults.removeObjectForKey("k"));
    EXPECT_EQ(defaults.objectForKey("k"), std::nullopt);
    UserDefaults next(dir.str());
    next.setValuesWhileUnread({{"k", standIn}});
    EXPECT_EQ(next.objectForKey("k"), std::nullopt) << "the next process";
  }
  fs::remove(file());
  fs::rename(away, file());
  UserDefaults read(dir.str());
  EXPECT_EQ(read.dictionaryRepresentation(), (Json{{"Volume", 40}}));
}

// The changes made while the file cannot be read outlive the process: held
// in their own file beside it (whole, by the same rule), read back by the
// next store, laid over the file once it can be read, and gone once the
// file holds them. Where even that file cannot be written, the store names
// the keys that would be lost.
TEST_F(UserDefaultsTest, ChangesMadeWhileTheFileIsUnreadAreHeldAcrossProcesses) {
  const fs::path held = dir / "UserDefaults.held.json";
  writeFile(file(), Json{{"Volume", 40}, {"Interval", 800}, {"Language", 6}}.dump());
  const fs::path away = dir / "away";
  fs::rename(file(), away);
  fs::create_directory(file());  // cannot be read, whoever runs the test
  {
    UserDefaults first(dir.str());
    ASSERT_TRUE(first.isUnread());
    EXPECT_TRUE(first.setInteger("Volume", 55));
    EXPECT_TRUE(first.removeObjectForKey("Interval"));
    EXPECT_FALSE(first.synchronize()) << "the settings are not written";
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(first.unsavedKeys().empty()) << "everything changed is held";
  }
  {
    // The next process, the file still unread: the held changes show.
    UserDefaults second(dir.str());
    ASSERT_TRUE(second.isUnread());
    EXPECT_EQ(second.integerForKey("Volume"), 55);
    EXPECT_FALSE(second.objectForKey("Interval"));
    EXPECT_TRUE(second.setInteger("Vibrate", 1));
    EXPECT_FALSE(second.synchronize());
    {
      // A folder that takes no file: the change is refused and taken back,
      // the held changes staying as they were.
      testing_support::ScopedPermissionsHold permissions;
      fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
      EXPECT_FALSE(second.setInteger("Language", 3));
      EXPECT_FALSE(second.objectForKey("Language"));
      EXPECT_EQ(second.integerForKey("Volume"), 55);
      EXPECT_FALSE(second.synchronize());
      EXPECT_TRUE(second.unsavedKeys().empty());
      fs::permissions(dir.path(), fs::perms::owner_all);
    }
    EXPECT_TRUE(second.removeObjectForKey("Language"));
    EXPECT_FALSE(second.synchronize());
    EXPECT_TRUE(second.unsavedKeys().empty());
  }
  fs::remove(file());
  fs::rename(away, file());
  UserDefaults third(dir.str());
  EXPECT_FALSE(third.isUnread());
  const Json merged = {{"Volume", 55}, {"Vibrate", 1}};
  EXPECT_EQ(third.dictionaryRepresentation(), merged) << "laid over the file in their order";
  ASSERT_TRUE(third.synchronize());
  EXPECT_FALSE(fs::exists(held)) << "the file holds them now";
  EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), merged);
}

// A refused write is tried once: the old file stays whole, and the change
// is taken back, so nothing writes it later.
TEST_F(UserDefaultsTest, AFailedWriteKeepsTheOldFileAndIsTakenBackAfterOneTry) {
  UserDefaults defaults(dir.str());
  EXPECT_TRUE(defaults.setString("v", "old"));
  ASSERT_TRUE(defaults.synchronize());
  const std::string before = readFile(file());

  // A file size limit makes the write fail, even as root.
  {
    testing_support::ScopedFileSizeLimit full(8);
    const uint64_t written = defaults.filesWritten();
    EXPECT_FALSE(defaults.setString("v", "new"));
    EXPECT_EQ(defaults.filesWritten(), written + 1) << "one try";
    EXPECT_EQ(defaults.stringForKey("v"), "old");
    EXPECT_TRUE(defaults.synchronize()) << "memory is what the file holds";
    EXPECT_EQ(defaults.filesWritten(), written + 1);
  }
  EXPECT_EQ(readFile(file()), before);
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(dir.str()).stringForKey("v"), "old");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"UserDefaults.json"}) << "no temporary file is left behind";
}

// A list or an object changed while the file cannot be read is held as what
// was done to it and laid over the file's list or object: the file's items
// stay beside the session's, in this process and after a restart. Items that
// are records of one name (a socket's address, a hub's group) are the same
// item though a field changed.
TEST_F(UserDefaultsTest, ListsAndObjectsChangedWhileUnreadAreLaidOverTheFilesAsEdits) {
  // The records as the store keeps them.
  const auto socket = [](const char* mac, const char* name, int64_t created) {
    MVWiFiSocketOutlet s;
    s._mac = mac;
    s._name = name;
    s._createTime = created;
    return s.toJsonObject();
  };
  const auto hub = [](int64_t group, const char* name) {
    MVManager h;
    h._groupId = group;
    h._name = name;
    return h.toJsonObject();
  };
  const Json desk = socket("AA:01", "Desk", 1);
  const Json lamp = socket("AA:02", "Lamp", 2);
  const Json stored = {
      {"LocalBlueDeviceList", {"Bedroom", "Kitchen"}},
      {"kMorvekManagerList", Json::array({hub(1, "Home")})},
      {"LocalMVWiFiSocketOutletList", {{"user-token", {desk, lamp}}}},
      {"ScanDeviceName", {{"id1", "Bedroom"}, {"id2", "Kitchen"}}},
      {"NotAudioRemoteIdList", {"r1", "r2"}},
      {"Volume", 40},
  };
  // What the session does, each change computed from what it shows, as the
  // store's device lists do.
  const auto session = [&](UserDefaults& d) {
    const auto list = [&d](const char* key) { return d.arrayForKey(key).value_or(Json::array()); };
    const auto object = [&d](const char* key) { return d.dictionaryForKey(key).value_or(Json::object()); };
    Json names = list("LocalBlueDeviceList");
    names.push_back("Garage");  // an accessory connected
    EXPECT_TRUE(d.setObject("LocalBlueDeviceList", names));
    Json hubs = list("kMorvekManagerList");
    hubs.push_back(hub(2, "Office"));  // a hub added
    EXPECT_TRUE(d.setObject("kMorvekManagerList", hubs));
    // The account's sockets as the cloud gives them (stamped now), then one
    // renamed and one removed.
    Json sockets = object("LocalMVWiFiSocketOutletList");
    sockets["user-token"] = Json::array({socket("aa:01", "Desk", 99), socket("AA:02", "Lamp", 98)});
    EXPECT_TRUE(d.setDictionary("LocalMVWiFiSocketOutletList", sockets));
    sockets["user-token"] = Json::array({socket("AA:02", "Lamp 2", 98)});
    EXPECT_TRUE(d.setDictionary("LocalMVWiFiSocketOutletList", sockets));
    Json scans = object("ScanDeviceName");
    scans["id3"] = "Garage";
    EXPECT_TRUE(d.setObject("ScanDeviceName", scans));
    // A list the session saw nothing of, taken away whole.
    EXPECT_TRUE(d.removeObjectForKey("NotAudioRemoteIdList"));
    EXPECT_TRUE(d.setInteger("Volume", 55));
  };
  const Json expected = {
      {"LocalBlueDeviceList", {"Bedroom", "Kitchen", "Garage"}},
      {"kMorvekManagerList", Json::array({hub(1, "Home"), hub(2, "Office")})},
      {"LocalMVWiFiSocketOutletList", {{"user-token", Json::array({socket("AA:02", "Lamp 2", 98)})}}},
      {"ScanDeviceName", {{"id1", "Bedroom"}, {"id2", "Kitchen"}, {"id3", "Garage"}}},
      {"NotAudioRemoteIdList", {"r1", "r2"}},
      {"Volume", 55},
  };
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "read by the next process" : "read later in the session");
    fs::remove_all(file());
    fs::remove(dir / "UserDefaults.held.json");
    writeFile(file(), stored.dump());
    const fs::path away = dir / "away";
    fs::rename(file(), away);
    fs::create_directory(file());  // cannot be read, whoever runs the test
    auto defaults = std::make_unique<UserDefaults>(dir.str());
    ASSERT_TRUE(defaults->isUnread());
    session(*defaults);
    EXPECT_EQ(defaults->arrayForKey("LocalBlueDeviceList"), Json::array({"Garage"})) << "the session shows its own";
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_TRUE(defaults->unsavedKeys().empty()) << "held";
    if (restart) {
      defaults.reset();
      defaults = std::make_unique<UserDefaults>(dir.str());
      EXPECT_EQ(defaults->arrayForKey("LocalBlueDeviceList"), Json::array({"Garage"})) << "the held edits show";
    }
    fs::remove(file());
    fs::rename(away, file());
    if (restart) defaults = std::make_unique<UserDefaults>(dir.str());
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->dictionaryRepresentation(), expected);
    EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), expected) << "written so";
    EXPECT_FALSE(fs::exists(dir / "UserDefaults.held.json"));
  }
}

// The places of `value` that hold a null, as paths of member names and
// item numbers.
void nullPlaces(const Json& value, const std::string& path, std::vector<std::string>& out) {
  if (value.is_null()) out.push_back(path);
  if (value.is_object())
    for (auto it = value.begin(); it != value.end(); ++it) nullPlaces(it.value(), path + "/" + it.key(), out);
  if (value.is_array())
    for (size_t i = 0; i < value.size(); ++i) nullPlaces(value[i], path + "/" + std::to_string(i), out);
}

// Edits nested inside edits (a list inside an object, objects inside
// objects, down three levels), made while the file cannot be read or read
// from a held changes' file of any shape, are laid over the file's values
// without ever putting a null where neither the file nor the session had
// one: a nested edit of a shape the store does not write leaves the file's
// member as it is.
TEST_F(UserDefaultsTest, NestedEditsAreNeverLaidOverTheFileAsANull) {
  struct Row {
    const char* name;
    Json stored;                   // "M" in the file
    std::vector<Json> sessions;    // "M" as the session sets it, in order
    std::optional<Json> heldFile;  // else a held changes' file of this text
    Json expected;                 // "M" once laid
  };
  const std::vector<Row> rows = {
      {"a list inside an object", {{"names", {"a"}}, {"x", 1}}, {{{"names", {"b"}}}}, std::nullopt,
       {{"names", {"a", "b"}}, {"x", 1}}},
      {"a list inside an object the file lacks", {{"x", 1}}, {{{"names", {"b"}}}}, std::nullopt,
       {{"x", 1}, {"names", {"b"}}}},
      {"an item taken from a list inside an object", {{"names", {"a", "b"}}},
       {{{"names", {"a", "b"}}}, {{"names", {"a"}}}}, std::nullopt, {{"names", {"a"}}}},
      {"a list inside an object taken away", {{"names", {"a", "c"}}, {"x", 1}},
       {{{"names", {"a"}}, {"x", 1}}, {{"x", 1}}}, std::nullopt, {{"names", {"c"}}, {"x", 1}}},
      {"objects three deep", {{"a", {{"b", {{"d", 2}}}}}}, {{{"a", {{"b", {{"c", {1}}}}}}}}, std::nullopt,
       {{"a", {{"b", {{"d", 2}, {"c", {1}}}}}}}},
      {"a member of another kind", {{"names", "text"}}, {{{"names", {"b"}}}}, std::nullopt, {{"names", {"b"}}}},
      {"a null the session set", {{"names", {"a"}}}, {{{"names", Json()}}}, std::nullopt, {{"names", Json()}}},
      {"held: a nested edit that is a number", {{"x", 1}}, {},
       Json::array({Json::array({"M", {{"dict", Json::array({Json::array({"edit", "names", 5})})}}, "edit"})}),
       {{"x", 1}}},
      {"held: a nested edit of an unknown kind", {{"x", 1}}, {},
       Json::array({Json::array(
           {"M", {{"dict", Json::array({Json::array({"edit", "names", {{"set", Json::array()}}})})}}, "edit"})}),
       {{"x", 1}}},
      {"held: a nested list edit without its list", {{"x", 1}, {"names", {"a"}}}, {},
       Json::array({Json::array(
           {"M", {{"dict", Json::array({Json::array({"edit", "names", {{"list", "add"}}})})}}, "edit"})}),
       {{"x", 1}, {"names", {"a"}}}},
      {"held: a broken edit two deep", {{"x", 1}}, {},
       Json::array({Json::array(
           {"M",
            {{"dict", Json::array({Json::array(
                          {"edit", "a", {{"dict", Json::array({Json::array({"edit", "names", Json()})})}}})})}},
            "edit"})}),
       {{"x", 1}}},  // an edit that lays nothing makes nothing
  };
  const fs::path held = dir / "UserDefaults.held.json";
  const fs::path away = dir / "away";
  for (const Row& row : rows) {
    for (const bool restart : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (restart ? ", read by the next process" : ", read later in the session"));
      fs::remove_all(file());
      fs::remove(held);
      writeFile(file(), Json{{"M", row.stored}}.dump());
      fs::rename(file(), away);
      fs::create_directory(file());  // cannot be read, whoever runs the test
      if (row.heldFile) writeFile(held, row.heldFile->dump());
      auto defaults = std::make_unique<UserDefaults>(dir.str());
      ASSERT_TRUE(defaults->isUnread());
      for (const Json& value : row.sessions) EXPECT_TRUE(defaults->setObject("M", value)) << "held";
      if (restart) defaults.reset();
      fs::remove(file());
      fs::rename(away, file());
      if (restart) defaults = std::make_unique<UserDefaults>(dir.str());
      else EXPECT_TRUE(defaults->synchronize());
      const Json laid = defaults->objectForKey("M").value_or(Json());
      EXPECT_EQ(laid, row.expected);
      EXPECT_EQ(UserDefaults(dir.str()).objectForKey("M").value_or(Json()), laid) << "written so";
      // A null only where the file or the session put one.
      std::vector<std::string> nulls, allowed;
      nullPlaces(laid, "", nulls);
      nullPlaces(row.stored, "", allowed);
      for (const Json& value : row.sessions) nullPlaces(value, "", allowed);
      for (const std::string& place : nulls)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), place), allowed.end()) << "a null laid at " << place;
    }
  }
}

// A held changes' file that cannot be laid over the settings is kept aside
// whole and named with what it held: one damaged, and one the settings were
// written over (unread at a start that wrote them, or left by a replay that
// could not remove it). The settings keep their newer values.
TEST_F(UserDefaultsTest, HeldChangesThatCannotBeLaidAreKeptAsideAndNeverLaidOverNewerSettings) {
  struct Case {
    const char* name;
    std::string held;
    bool older;  // the settings were written while the held file was there
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"not JSON", "[[\"Volume\", 5", false, {}},
      {"a list of another shape", R"([["Volume", 5], ["Language", 3, "x"]])", false, {"Volume", "Language"}},
      {"written over by a start that could not read it",
       R"([["Volume", 55], ["LocalBlueDeviceList", {"list": [["add", "Garage"]]}, "edit"]])", true,
       {"Volume", "LocalBlueDeviceList"}},
  };
  const fs::path held = dir / "UserDefaults.held.json";
  const fs::path aside = dir / "UserDefaults.held.json.corrupt";
  const Json settings = {{"Volume", 40}, {"LocalBlueDeviceList", {"Bedroom"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(aside);
    writeFile(file(), settings.dump());
    writeFile(held, c.held);
    if (c.older) {
      // A start that cannot read the held file writes the settings.
      testing_support::ScopedPermissionsHold permissions;  // also for root
      fs::permissions(held, fs::perms::none);
      UserDefaults unread(dir.str());
      EXPECT_TRUE(unread.setInteger("Volume", 40));
      EXPECT_TRUE(unread.setInteger("Interval", 300));
      ASSERT_TRUE(unread.synchronize());
      fs::permissions(held, fs::perms::owner_read | fs::perms::owner_write);
    }
    UserDefaults defaults(dir.str());
    Json expected = settings;
    if (c.older) expected["Interval"] = 300;
    EXPECT_EQ(defaults.dictionaryRepresentation(), expected) << "nothing laid over the settings";
    const UserDefaults::HeldAside found = defaults.heldSetAside();
    EXPECT_EQ(found.asideAs, aside.string());
    EXPECT_EQ(found.keys, c.keys);
    EXPECT_EQ(found.older, c.older);
    EXPECT_EQ(readFile(aside), c.held) << "kept byte for byte";
    EXPECT_FALSE(fs::exists(held));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), expected);
    EXPECT_TRUE(UserDefaults(dir.str()).heldSetAside().asideAs.empty()) << "said once";
  }
  // Held changes are laid over settings that never saw them, whatever the
  // files' times: the settings put back by a copy (newer than the held file)
  // or older than it.
  for (const int seconds : {60, -60}) {
    SCOPED_TRACE(seconds);
    fs::remove(aside);
    writeFile(held, R"([["Volume", 55]])");
    writeFile(file(), settings.dump());
    fs::last_write_time(file(), fs::last_write_time(held) + std::chrono::seconds(seconds));
    UserDefaults defaults(dir.str());
    EXPECT_EQ(defaults.integerForKey("Volume"), 55);
    EXPECT_TRUE(defaults.heldSetAside().asideAs.empty());
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(fs::exists(held)) << "laid, and gone";
    EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), (Json{{"Volume", 55}, {"LocalBlueDeviceList", {"Bedroom"}}}))
        << "no bookkeeping among the settings";
  }
}

// Held changes laid over the settings whose file outlived the write (its
// removal failed, or the process ended between the write and the removal)
// are in effect: the next start neither lays them again over later changes
// nor says them as not applied, and the held file goes.
TEST_F(UserDefaultsTest, HeldChangesLaidOverTheSettingsAreRecognisedWhenTheirFileOutlivesTheWrite) {
  const fs::path held = dir / "UserDefaults.held.json";
  const fs::path link = dir / "held-link";
  writeFile(file(), Json{{"Volume", 40}, {"LocalBlueDeviceList", {"Bedroom"}}}.dump());
  writeFile(held, R"([["Volume", 55], ["LocalBlueDeviceList", {"list": [["add", "Garage"]]}, "edit"]])");
  // The very file, as it was: the removal by the write does not reach it.
  fs::create_hard_link(held, link);
  {
    UserDefaults laid(dir.str());
    EXPECT_EQ(laid.integerForKey("Volume"), 55);
    ASSERT_TRUE(laid.setInteger("Interval", 300));
  }
  ASSERT_FALSE(fs::exists(held));
  fs::create_hard_link(link, held);
  fs::remove(link);
  Json expected = {{"Volume", 55}, {"LocalBlueDeviceList", {"Bedroom", "Garage"}}, {"Interval", 300}};
  {
    UserDefaults next(dir.str());
    EXPECT_EQ(next.dictionaryRepresentation(), expected) << "in effect";
    EXPECT_TRUE(next.heldSetAside().asideAs.empty()) << "nothing said as not applied";
    EXPECT_FALSE(next.heldSetAside().older);
    EXPECT_TRUE(next.unsavedKeys().empty());
    EXPECT_FALSE(fs::exists(held)) << "gone at the start";
    EXPECT_FALSE(fs::exists(dir / "UserDefaults.held.json.corrupt"));
    ASSERT_TRUE(next.setInteger("Volume", 60));  // a later change of a key the held file held
  }
  expected["Volume"] = 60;
  EXPECT_EQ(UserDefaults(dir.str()).dictionaryRepresentation(), expected)
      << "not laid again, and no bookkeeping among the settings";
}

// ---------------------------------------------------------------- the shared store and threads

TEST_F(UserDefaultsTest, StandardReadsTheFolderGivenForTesting) {
  TempDir other;
  UserDefaults::resetForTesting(dir.str());
  UserDefaults& standard = UserDefaults::standard();
  EXPECT_EQ(standard.folder(), dir.str());
  EXPECT_TRUE(standard.setString("where", "first"));
  ASSERT_TRUE(standard.synchronize());

  UserDefaults::resetForTesting(other.str());
  EXPECT_EQ(&UserDefaults::standard(), &standard) << "references to standard() stay valid";
  EXPECT_EQ(standard.stringForKey("where"), std::nullopt);

  UserDefaults::resetForTesting(dir.str());
  EXPECT_EQ(standard.stringForKey("where"), "first");
}

TEST_F(UserDefaultsTest, ConcurrentWritersAllLand) {
  UserDefaults defaults(dir.str());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(defaults.setInteger("t" + std::to_string(t) + "-" + std::to_string(i), i));
        (void)defaults.integerForKey("t0-0");
        if (i % 50 == 0) { EXPECT_TRUE(defaults.synchronize()); }
      }
    });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(defaults.synchronize());
  UserDefaults reloaded(dir.str());
  EXPECT_EQ(reloaded.dictionaryRepresentation().size(), 800u);
  EXPECT_EQ(reloaded.integerForKey("t3-199"), 199);
}

}  // namespace
}  // namespace platform
