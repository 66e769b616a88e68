// SPDX-License-Identifier: GPL-3.0-or-later
// Table descriptions, column defaults and storing records by their fields.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>

#include "model/MVModel.h"
#include "store/MVSQLiteDatabase.h"
#include "store/MVSQLiteStatement.h"
#include "store/MVSQLiteTableInfo.h"
#include "support/TempDir.h"

using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

// A record with a text id and a few plain fields.
class FxNote : public MVStringIdModel {
 public:
  std::optional<std::string> _name;
  int32_t _count = 0;
  std::optional<std::string> _extra;
  MV_MODEL(FxNote, MVStringIdModel)
};
// The table named here serves the calls that are given none, such as replaceAll(notes). Column
// names are the field names without the leading underscore: _count is stored in count.
MV_MODEL_FIELDS(FxNote, "tb_note", MV_FIELD(_name), MV_FIELD(_count), MV_FIELD(_extra))


// One field of any value, for the default rules.
class FxValue : public MVStringIdModel {
 public:
  // Left out of the dictionary, the value counts as absent, and that is what makes an insert turn
  // to the column's default.
  std::optional<Json> _v;
  MV_MODEL(FxValue, MVStringIdModel)
};
MV_MODEL_FIELDS(FxValue, "tb_value", MV_FIELD(_v))


// A number id that SQLite may assign.
class FxRow : public MVLongIdModel {
 public:
  std::optional<std::string> _name;
  MV_MODEL(FxRow, MVLongIdModel)
};
// The table name is given in brackets, so inserts of this type also cover the unquoting of a
// model's own table name.
MV_MODEL_FIELDS(FxRow, "[tb_row]", MV_FIELD(_name))


// One field of every kind a table column holds.
class FxKinds : public MVCaseStringIdModel {
 public:
  std::optional<std::string> _text;
  int32_t _small = 0;
  int64_t _big = 0;
  bool _flag = false;
  double _ratio = 0;
  std::optional<Bytes> _data;
  std::optional<Date> _when;
  std::optional<Json> _list;
  MV_MODEL(FxKinds, MVCaseStringIdModel)
};
MV_MODEL_FIELDS(FxKinds, "tb_kinds", MV_FIELD(_text), MV_FIELD(_small), MV_FIELD(_big), MV_FIELD(_flag),
                MV_FIELD(_ratio), MV_FIELD(_data), MV_FIELD(_when), MV_FIELD(_list))


// Pins the local time zone for date texts, restoring it afterwards.
class PinnedZone {
 public:
  // Members are initialized before the constructor body runs, so TZ is already set when tzset
  // reads it.
  PinnedZone() { tzset(); }
  ~PinnedZone() {
    // The variable must be restored before tzset runs. Left to the member's own destruction, which
    // follows this body, tzset would read the pinned zone once more and keep it.
    env_.reset();
    tzset();
  }

 private:
  std::unique_ptr<ScopedEnv> env_ = std::make_unique<ScopedEnv>("TZ", "UTC0");
};

// "yyyy-MM-dd HH:mm:ss"
bool isTimestamp(const std::string& text) {
  const std::string shape = "dddd-dd-dd dd:dd:dd";
  // Equal lengths keep text[i] in range in the loop. Only the shape is tested, not the ranges:
  // "2016-99-99 99:99:99" would pass.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool ok = shape[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

template <class T>
std::shared_ptr<T> make(const Json& dict) {
  return T::objectWithDictionary(dict);
}

class TableDb : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, so each one starts with its own empty database
  // in memory.
  void SetUp() override { ASSERT_TRUE(db->open(":memory:")); }

  // The text may hold several statements separated by semicolons. A failed ASSERT_TRUE leaves only
  // this helper; the calling test is marked as failed but runs on.
  void exec(const std::string& sql) { ASSERT_TRUE(db->execute(sql)) << db->lastErrorMsg(); }

  // The stored value of `v` for the row of that id, with its SQLite type.
  std::pair<Json, std::string> stored(const std::string& id) {
    auto row = db->fetchOne("SELECT v, typeof(v) AS type FROM tb_value WHERE id=?", {id});
    // The marker keeps a missing row apart from a row whose value is null.
    if (!row) return {Json("<no row>"), ""};
    return {row->valueForKey("v"), row->valueForKey("type").get<std::string>()};
  }

  // Declared before db, and so destroyed after it: the connection is released before the directory
  // that may hold its file.
  TempDir dir;
  std::shared_ptr<MVSQLiteDatabase> db = MVSQLiteDatabase::create();
};

// ---------------------------------------------------------------- parsing declared defaults

TEST(ColumnDefaults, DeclaredDefaultsParse) {
  struct Case {
    std::string text;
    Json value;
    bool isExpr;
  };
  // Only complete literals are decoded: quotes are stripped and each doubled quote becomes one, so
  // 'a''''b' gives a''b. Everything else, even -1 or a lone quote, is returned as it stands and
  // flagged as an expression. Evaluating it is left to the reading of the table.
  const std::vector<Case> cases = {
      {"''", "", false},
      {"NULL", nullptr, false},
      {"null", nullptr, false},
      {"NuLl", nullptr, false},
      {"'it''s'", "it's", false},
      {"'a''''b'", "a''b", false},
      {"'plain'", "plain", false},
      {"x'0A0B'", Json::binary(Bytes{0x0A, 0x0B}), false},
      {"X'ff'", Json::binary(Bytes{0xFF}), false},
      {"x'ZZ'", Json::binary(Bytes{0x00}), false},  // what the hex rule yields
      {"x''", Json::binary(Bytes{}), false},
      {"1+1", "1+1", true},
      {"-1", "-1", true},
      {"CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP", true},
      {"'", "'", true},
      {"x'", "x'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected answer, so a parse that forgets to set the flag fails
    // the check.
    bool isExpr = !c.isExpr;
    Json value = MVSQLiteColumnInfo::parseDefaultValue(c.text, isExpr);
    EXPECT_EQ(value, c.value);
    // The type is compared separately because Json takes numbers such as 0 and 0.0 as equal.
    EXPECT_EQ(value.type(), c.value.type());
    EXPECT_EQ(isExpr, c.isExpr);
  }
}

TEST(ColumnDefaults, BaseTypesAndTheirEmptyValues) {
  struct Case {
    std::optional<std::string> declared;
    std::string base;
    Json empty;
  };
  // The base type is the declared one without its length, trimmed and in upper case: "CHAR (8)"
  // gives CHAR, while the space inside DOUBLE PRECISION stays. Texts start empty, REAL, FLOAT and
  // DOUBLE PRECISION give 0.0, DECIMAL and NUMERIC an integer 0. A column without a type gets an
  // empty blob, in line with SQLite's BLOB affinity for such columns.
  const std::vector<Case> cases = {
      {"VARCHAR(32)", "VARCHAR", ""},
      {"CHAR (8)", "CHAR", ""},
      {"nvarchar(10)", "NVARCHAR", ""},
      {"TEXT", "TEXT", ""},
      {"CLOB", "CLOB", ""},
      {"INTEGER", "INTEGER", 0},
      {"BIGINT", "BIGINT", 0},
      {"BLOB", "BLOB", Json::binary(Bytes{})},
      {"REAL", "REAL", 0.0},
      {"FLOAT", "FLOAT", 0.0},
      {"DOUBLE PRECISION", "DOUBLE PRECISION", 0.0},
      {"DECIMAL(10,5)", "DECIMAL", 0},
      {"  numeric  ", "NUMERIC", 0},
      {"", "", Json::binary(Bytes{})},
      {std::nullopt, "", Json::binary(Bytes{})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared.value_or("(none)"));
    // baseType needs a string, so the case without a declared type goes through
    // getDefaultValueForType alone.
    if (c.declared) {
      EXPECT_EQ(MVSQLiteColumnInfo::baseType(*c.declared), c.base);
    }
    Json empty = MVSQLiteColumnInfo::getDefaultValueForType(c.declared);
    EXPECT_EQ(empty, c.empty);
    EXPECT_EQ(empty.type(), c.empty.type());
  }
  // Entries are keyed by base type, so VARCHAR(32) is found under VARCHAR. A missing key would
  // make at() throw and fail the test.
  auto cache = MVSQLiteColumnInfo::typeValueCahce();
  EXPECT_EQ(cache.at("VARCHAR"), "");
  EXPECT_EQ(cache.at("INTEGER"), 0);
}

TEST(ColumnDefaults, ColumnRecordUnquotesItsNameAndParsesItsDefault) {
  auto column = MVSQLiteColumnInfo::objectWithDictionary(
      {{"cid", 3}, {"name", "[my col]"}, {"type", "TEXT"}, {"notnull", 1}, {"dflt_value", "'it''s'"}, {"pk", 0}});
  EXPECT_EQ(column->_cid, 3);
  EXPECT_EQ(column->_name, "my col");
  EXPECT_TRUE(column->_notnull);
  EXPECT_FALSE(column->_pk);
  EXPECT_EQ(column->_dflt_value, "'it''s'");
  EXPECT_EQ(column->_defaultValue, Json("it's"));
  EXPECT_FALSE(column->_defaultIsExpr);
  EXPECT_EQ(column->objectForKey("name"), "my col");
}

// ---------------------------------------------------------------- table descriptions

TEST_F(TableDb, DescriptionOfATable) {
  exec("CREATE TABLE `tb_value`(id TEXT PRIMARY KEY, v INTEGER NOT NULL DEFAULT 5, [w] TEXT)");
  // Table and column names may be passed quoted; they are unquoted before the lookup and in the
  // description itself.
  auto info = db->getTableInfo("[tb_value]");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->_name, "tb_value");
  EXPECT_EQ(info->_columnName, Json::array({"id", "v", "w"}));
  EXPECT_EQ(info->_schemaVersion, db->schemaVersion());
  auto v = info->getColumnInfo("`v`");
  ASSERT_TRUE(v);
  // Column numbers count from zero, so v, the second column, has 1.
  EXPECT_EQ(v->_cid, 1);
  EXPECT_EQ(v->_type, "INTEGER");
  EXPECT_TRUE(v->_notnull);
  EXPECT_EQ(v->_defaultValue, Json(5));  // a number default is evaluated once
  EXPECT_FALSE(v->_defaultIsExpr);
  EXPECT_TRUE(info->getColumnInfo("id")->_pk);
  EXPECT_FALSE(info->getColumnInfo("zz"));
  EXPECT_EQ(db->fetchTableInfo("tb_value")->_columnName, info->_columnName);
}

TEST_F(TableDb, DescriptionsAreCachedUntilTheSchemaChanges) {
  const std::string path = (dir / "store.db").string();
  // A file is needed instead of the database in memory, which would be lost at the close further
  // down.
  ASSERT_TRUE(db->open(path));
  exec("CREATE TABLE tb_value(id TEXT PRIMARY KEY, v)");
  auto first = db->getTableInfo("tb_value");
  ASSERT_TRUE(first);
  // Equal pointers mean that the very same description was handed out and the table was not read
  // again.
  EXPECT_EQ(db->getTableInfo("tb_value"), first);

  // Any change of the schema makes the descriptions stale, even one that concerns another table:
  // tb_value is unchanged, yet it gets a new object.
  exec("CREATE TABLE other(x)");
  auto second = db->getTableInfo("tb_value");
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(db->getTableInfo("tb_value"), second);

  // Kept across a close and reopen of the same file.
  ASSERT_TRUE(db->close());
  ASSERT_TRUE(db->open(path));
  EXPECT_EQ(db->getTableInfo("tb_value"), second);

  exec("DROP TABLE tb_value");
  // The cached description must not hide the drop; hasTable would otherwise go on answering yes.
  EXPECT_FALSE(db->getTableInfo("tb_value"));
  EXPECT_FALSE(db->hasTable("tb_value"));
}

TEST_F(TableDb, HasTableAndDidTableHaveColumn) {
  exec("CREATE TABLE tb_value(id TEXT PRIMARY KEY, v)");
  struct Case {
    std::string table;
    std::string column;
    bool hasTable;
    bool hasColumn;
  };
  // Brackets, backticks and double quotes are all accepted around a name. For an unknown table the
  // question about a column is answered with no, not with an error.
  const std::vector<Case> cases = {
      {"tb_value", "v", true, true},
      {"[tb_value]", "[v]", true, true},
      {"`tb_value`", "\"id\"", true, true},
      {"tb_value", "zz", true, false},
      {"nowhere", "v", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    EXPECT_EQ(db->hasTable(c.table), c.hasTable);
    EXPECT_EQ(db->didTable(c.table, c.column), c.hasColumn);
  }
}

TEST_F(TableDb, UnknownTableGivesNoColumnsAndNoInserts) {
  EXPECT_FALSE(db->getTableInfo("nowhere"));
  // For an unknown table the names are not passed through but dropped, which leaves no column to
  // insert into; the calls below then report 0 or false.
  EXPECT_TRUE(db->filterColumnName({"id", "name"}, "nowhere").empty());
  EXPECT_EQ(db->insertMany(std::vector<Json>{{{"id", "a"}}}, "nowhere", {"id"}, "REPLACE"), 0);
  auto notes = std::vector<std::shared_ptr<FxNote>>{make<FxNote>({{"id", "a"}})};
  EXPECT_EQ(db->insertMany(notes, "REPLACE"), 0);
  EXPECT_TRUE(db->replaceAll(notes));  // the transaction itself succeeds
  EXPECT_FALSE(db->insert(Json{{"id", "a"}}, "nowhere", "REPLACE"));
}

// ---------------------------------------------------------------- defaults at insert

TEST_F(TableDb, DeclaredDefaultsFillAbsentValues) {
  struct Case {
    std::string declared;
    Json value;
    std::string type;
  };
  // The column v has no declared type, so SQLite converts nothing on storing and typeof shows the
  // kind of value that was bound. DEFAULT (1+1) must arrive as the integer 2, not as the text
  // "1+1".
  const std::vector<Case> cases = {
      {"DEFAULT ''", "", "text"},
      {"DEFAULT NULL", nullptr, "null"},
      {"DEFAULT null", nullptr, "null"},
      {"DEFAULT 'it''s'", "it's", "text"},
      {"DEFAULT x'0A0B'", Json::binary(Bytes{0x0A, 0x0B}), "blob"},
      {"DEFAULT (1+1)", 2, "integer"},
      {"DEFAULT -1", -1, "integer"},
      {"DEFAULT 1.5", 1.5, "real"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    // The table is made anew for each case. This changes the schema, so the description from the
    // case before is not used again.
    exec("DROP TABLE IF EXISTS tb_value; CREATE TABLE tb_value(id TEXT PRIMARY KEY, v " + c.declared + ")");
    // The record has an id but no value, so whatever ends up in v comes from the declared default.
    ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxValue>>{make<FxValue>({{"id", "r"}})}));
    auto [value, type] = stored("r");
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(TableDb, ConstantExpressionIsEvaluatedOnceWhenTheTableIsRead) {
  exec("CREATE TABLE tb_value(id TEXT PRIMARY KEY, v DEFAULT (1+1))");
  auto column = db->getTableInfo("tb_value")->getColumnInfo("v");
  // Parsing alone leaves "1+1" flagged as an expression. Reading the table evaluates it, puts 2 in
  // its place and clears the flag, so inserts can bind the value directly; the original text stays
  // in _dflt_value.
  EXPECT_EQ(column->_dflt_value, "1+1");
  EXPECT_EQ(column->_defaultValue, Json(2));
  EXPECT_FALSE(column->_defaultIsExpr);
}

TEST_F(TableDb, CurrentTimeDefaultsAreEvaluatedAtEachInsert) {
  exec("CREATE TABLE tb_value(id TEXT PRIMARY KEY, v DEFAULT CURRENT_TIMESTAMP)");
  auto column = db->getTableInfo("tb_value")->getColumnInfo("v");
  // Evaluating this default once would give all later rows the time at which the table was read.
  // It therefore keeps its text and the flag, and is worked out at insert.
  EXPECT_TRUE(column->_defaultIsExpr);
  EXPECT_EQ(column->_defaultValue, Json("CURRENT_TIMESTAMP"));
  ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxValue>>{make<FxValue>({{"id", "r"}})}));
  auto [value, type] = stored("r");
  EXPECT_EQ(type, "text");
  EXPECT_TRUE(isTimestamp(value.get<std::string>())) << value;

  // An expression that changes at every evaluation shows one evaluation per record.
  exec("DROP TABLE tb_value; CREATE TABLE tb_value(id TEXT PRIMARY KEY, v DEFAULT (CURRENT_DATE || '#' || random()))");
  ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxValue>>{make<FxValue>({{"id", "a"}}),
                                                                   make<FxValue>({{"id", "b"}})}));
  auto a = stored("a").first.get<std::string>();
  auto b = stored("b").first.get<std::string>();
  EXPECT_NE(a, b);
  // The first 11 characters are the date and the '#', for example "2016-01-01#", so the difference
  // lies in the random part alone.
  EXPECT_EQ(a.substr(0, 11), b.substr(0, 11));
}

TEST_F(TableDb, NotNullColumnsWithoutDefaultGetTheEmptyValueOfTheirType) {
  struct Case {
    std::string declared;
    Json value;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"TEXT NOT NULL", "", "text"},
      {"VARCHAR(32) NOT NULL", "", "text"},
      {"CHAR (8) NOT NULL", "", "text"},
      {"INTEGER NOT NULL", 0, "integer"},
      {"DOUBLE NOT NULL", 0.0, "real"},
      {"BLOB NOT NULL", Json::binary(Bytes{}), "blob"},
      {"NOT NULL", Json::binary(Bytes{}), "blob"},
      {"TEXT", nullptr, "null"},
      {"TEXT NOT NULL DEFAULT (abs(-9223372036854775808))", "", "text"},  // fails to evaluate
      {"TEXT DEFAULT (abs(-9223372036854775808))", nullptr, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    exec("DROP TABLE IF EXISTS tb_value; CREATE TABLE tb_value(id TEXT PRIMARY KEY, v " + c.declared + ")");
    ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxValue>>{make<FxValue>({{"id", "r"}})}));
    auto [value, type] = stored("r");
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(TableDb, BindDictUsesDefaultsOnlyWithATableDescription) {
  exec("CREATE TABLE tb_value(id TEXT PRIMARY KEY, v TEXT NOT NULL DEFAULT 'd')");
  auto info = db->getTableInfo("tb_value");
  auto stmt = db->prepare("SELECT @v AS v, @zz AS zz");
  ASSERT_TRUE(stmt);
  // A null is replaced only where the description has a column of the parameter's name: v becomes
  // 'd', while zz stays null.
  ASSERT_TRUE(stmt->bindDict(Json{{"v", nullptr}, {"zz", nullptr}}, info));
  auto row = stmt->fetchOne();
  EXPECT_EQ(row->valueForKey("v"), "d");
  EXPECT_EQ(row->valueForKey("zz"), nullptr);  // no such column

  // SQLite refuses new bindings on a statement that is still being stepped, so it is reset before
  // each further bindDict.
  stmt->fullReset();
  // Without a description there are no defaults to look up, and the null is bound as it is.
  ASSERT_TRUE(stmt->bindDict(Json{{"v", nullptr}}, nullptr));
  EXPECT_EQ(stmt->fetchOne()->valueForKey("v"), nullptr);

  stmt->fullReset();
  ASSERT_TRUE(stmt->bindDict(Json{{"v", "given"}}, info));
  EXPECT_EQ(stmt->fetchOne()->valueForKey("v"), "given");
}

// ---------------------------------------------------------------- storing records

TEST_F(TableDb, FieldsTheTableLacksAreSkippedAndColumnsTheRecordLacksGetTheirDefault) {
  exec("CREATE TABLE tb_note(id TEXT PRIMARY KEY, name TEXT, note TEXT DEFAULT 'n/a', stamp INTEGER DEFAULT 7)");
  // The result keeps the order of the given names, and count and extra drop out because the table
  // has no such columns.
  EXPECT_EQ(db->filterColumnName(FxNote::getFieldName(), "tb_note"), (std::vector<std::string>{"id", "name"}));
  auto note = make<FxNote>({{"id", "a"}, {"name", "TV"}, {"count", 3}, {"extra", "x"}});
  ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxNote>>{note}));
  auto row = db->fetchOne("SELECT * FROM tb_note");
  ASSERT_TRUE(row);
  // note and stamp are unknown to the record and take their declared defaults, while the record's
  // count and extra are lost without an error.
  EXPECT_EQ(row->values(), (Json{{"id", "a"}, {"name", "TV"}, {"note", "n/a"}, {"stamp", 7}}));
}

TEST_F(TableDb, AfterAddColumnTheNextInsertSeesTheNewColumn) {
  exec("CREATE TABLE tb_note(id TEXT PRIMARY KEY, name TEXT)");
  ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxNote>>{make<FxNote>({{"id", "a"}, {"extra", "x1"}})}));
  ASSERT_TRUE(db->addColumn("extra TEXT", "tb_note"));
  ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxNote>>{make<FxNote>({{"id", "b"}, {"extra", "x2"}})}));
  // Row a was stored before the column existed, so its x1 was skipped and it reads null. Row b has
  // x2 only if the insert noticed the changed schema instead of using the old column list.
  EXPECT_EQ(db->fetchArray("SELECT extra FROM tb_note ORDER BY id"), (std::vector<Json>{nullptr, "x2"}));
}

TEST_F(TableDb, ReplaceAllCommitsTheRecordsThatSucceed) {
  exec("CREATE TABLE tb_note(id TEXT PRIMARY KEY, name TEXT, count INTEGER CHECK (count >= 0))");
  std::vector<std::shared_ptr<FxNote>> notes = {
      make<FxNote>({{"id", "a"}, {"count", 1}}),
      make<FxNote>({{"id", "b"}, {"count", -1}}),
      make<FxNote>({{"id", "c"}, {"count", 2}}),
  };
  // Row b breaks the CHECK with -1. This neither rolls back a nor stops c, so a true result means
  // that the transaction was committed, not that every record was stored.
  EXPECT_TRUE(db->replaceAll(notes));
  EXPECT_EQ(db->fetchArray("SELECT id FROM tb_note ORDER BY id"), (std::vector<Json>{"a", "c"}));
  // The failure of b stays readable although c was stored and the transaction committed after it.
  EXPECT_EQ(db->lastErrorCode(), SQLITE_CONSTRAINT);
  // Columns in field-list order: id, then FxNote's own fields last declared first.
  const std::string insert = "REPLACE INTO `tb_note` (`id`,`count`,`name`) VALUES (@id,@count,@name);";
  // rfind at position 0 tests for a prefix: the message holds the statement, the code and SQLite's
  // own text. What SQLite adds after "failed" is left open.
  EXPECT_EQ(db->lastErrorMsg().rfind(insert + " \nerror: 19, detail: CHECK constraint failed", 0), 0u)
      << db->lastErrorMsg();
  EXPECT_FALSE(db->isInTransaction());

  // insertMany tells how many went in, which replaceAll does not: 2 of the 3, as b fails again.
  EXPECT_EQ(db->insertMany(notes, "INSERT OR REPLACE"), 2);
}

TEST_F(TableDb, ReplaceOverwritesAndIgnoreKeepsExistingRows) {
  struct Case {
    const char* name;
    bool replace;
    const char* kept;
  };
  const std::vector<Case> cases = {{"replaceAll", true, "new"}, {"ignoreAll", false, "old"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DROP TABLE IF EXISTS tb_note; CREATE TABLE tb_note(id TEXT PRIMARY KEY, name TEXT);"
         "INSERT INTO tb_note VALUES ('a', 'old');");
    std::vector<std::shared_ptr<FxNote>> notes = {make<FxNote>({{"id", "a"}, {"name", "new"}}),
                                                  make<FxNote>({{"id", "b"}, {"name", "other"}})};
    // Record a meets an existing id and shows the difference between the two calls; b is new and
    // is added by both, which makes 2 rows either way.
    EXPECT_TRUE(c.replace ? db->replaceAll(notes) : db->ignoreAll(notes));
    EXPECT_EQ(db->getString("SELECT name FROM tb_note WHERE id='a'"), c.kept);
    EXPECT_EQ(db->getRowCount("tb_note"), 2);
  }
}

TEST_F(TableDb, WithoutIdLetsSQLiteAssignTheRowId) {
  exec("CREATE TABLE tb_row(id INTEGER PRIMARY KEY, name TEXT)");
  std::vector<std::shared_ptr<FxRow>> rows = {make<FxRow>({{"name", "a"}}), make<FxRow>({{"name", "b"}}),
                                              make<FxRow>({{"name", "c"}})};
  // Leaving the id column out of the insert lets SQLite number the rows 1, 2 and 3.
  EXPECT_EQ(db->insertManyWithoutId(rows, "INSERT"), 3);
  EXPECT_EQ(db->fetchArray("SELECT id FROM tb_row ORDER BY id"), (std::vector<Json>{1, 2, 3}));
  EXPECT_TRUE(db->replaceAllWithoutId(rows));
  EXPECT_TRUE(db->ignoreAllWithoutId(rows));
  // Without ids nothing can conflict, so replacing and ignoring both simply add three rows: 3 + 3
  // + 3 = 9.
  EXPECT_EQ(db->getRowCount("tb_row"), 9);

  // With the id, every record carries id 0: one row, the rest conflict.
  exec("DELETE FROM tb_row");
  EXPECT_EQ(db->insertMany(rows, "INSERT"), 1);
  EXPECT_EQ(db->insertMany(std::vector<std::shared_ptr<FxRow>>{}, "INSERT"), 0);
}

TEST_F(TableDb, NullItemsAreSkippedAndCounted) {
  exec("CREATE TABLE tb_note(id TEXT PRIMARY KEY, name TEXT)");
  std::vector<std::shared_ptr<MVModel>> records = {make<FxNote>({{"id", "a"}}), nullptr, make<FxNote>({{"id", "b"}})};
  // A null item adds no row but is included in the result: 3 is returned for the two rows a and b.
  // The result therefore cannot be taken as a number of rows.
  EXPECT_EQ(db->insertMany(records, "tb_note", {"id", "name"}, "REPLACE"), 3);
  std::vector<Json> items = {Json{{"id", "c"}, {"name", "x"}}, nullptr, Json{{"id", "d"}}};
  EXPECT_EQ(db->insertMany(items, "[tb_note]", {"id", "name"}, "REPLACE"), 3);
  // Two rows came from each call: a and b, then c and d.
  EXPECT_EQ(db->getRowCount("tb_note"), 4);
  EXPECT_TRUE(db->insert(Json{{"id", "e"}, {"name", "y"}}, "tb_note", "INSERT"));
  EXPECT_FALSE(db->insert(Json{{"id", "e"}, {"name", "y"}}, "tb_note", "INSERT"));  // duplicate id
  EXPECT_TRUE(db->insert(make<FxNote>({{"id", "f"}}), "tb_note", {"id"}, "INSERT"));
  // e and f were added to the four rows; the second e was refused by the primary key.
  EXPECT_EQ(db->getRowCount("tb_note"), 6);
}

TEST_F(TableDb, EveryFieldKindIsStoredAndReadBack) {
  // The date goes from text to a Date and back to text, both in local time, so the zone is pinned
  // before the record is made.
  PinnedZone zone;
  // WHEN is an SQL keyword, so the column has to be quoted here, in the query below and in the
  // insert built from the field names.
  exec("CREATE TABLE tb_kinds(id TEXT PRIMARY KEY, text TEXT, small INTEGER, big INTEGER, flag INTEGER,"
       " ratio REAL, data BLOB, `when` TEXT, list TEXT)");
  // The values are picked to show losses: a two-byte UTF-8 character, a number beyond 32 bits (1
  // << 40), and bytes that begin with 0, where handling them as a C string would stop.
  auto kinds = make<FxKinds>({{"id", "K"},
                              {"text", "caf\xc3\xa9"},
                              {"small", -7},
                              {"big", 1LL << 40},
                              {"flag", true},
                              {"ratio", 0.5},
                              {"data", Json::binary(Bytes{0, 1, 2})},
                              {"when", "2016-03-04 05:06:07"},
                              {"list", Json::array({1, "a"})}});
  ASSERT_TRUE(db->replaceAll(std::vector<std::shared_ptr<FxKinds>>{kinds}));
  auto row = db->fetchOne("SELECT typeof(data) AS d, `when` AS w, list FROM tb_kinds");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->valueForKey("d"), "blob");
  EXPECT_EQ(row->valueForKey("w"), "2016-03-04 05:06:07");
  // A list has no column type of its own and is stored as its compact JSON text.
  EXPECT_EQ(row->valueForKey("list"), "[1,\"a\"]");

  // No table is named, so the rows come from the one given in MV_MODEL_FIELDS.
  auto back = db->fetchAllModel<FxKinds>();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0]->isEqual(kinds));
  EXPECT_EQ(back[0]->_text, kinds->_text);
  EXPECT_EQ(back[0]->_small, -7);
  EXPECT_EQ(back[0]->_big, 1LL << 40);
  EXPECT_TRUE(back[0]->_flag);
  EXPECT_EQ(back[0]->_ratio, 0.5);
  EXPECT_EQ(back[0]->_data, (Bytes{0, 1, 2}));
  EXPECT_EQ(back[0]->_when, kinds->_when);
}

}  // namespace
