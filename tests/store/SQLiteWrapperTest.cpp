// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite wrapper: connection, statements, bindings, rows, transactions
// and SQL text utilities.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "model/MVModel.h"
#include "store/MVSQLiteDatabase.h"
#include "store/MVSQLiteStatement.h"
#include "support/TempDir.h"

using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

// FetchAllModelReadsTheClassTable reads rows into this model. The fields _name and _count are
// filled from the columns name and count, and _id, which is not declared here, from the column id.
class FxItem : public MVStringIdModel {
 public:
  // Optional, so that a NULL column stays apart from an empty text.
  std::optional<std::string> _name;
  int32_t _count = 0;
  MV_MODEL(FxItem, MVStringIdModel)
};
// fetchAllModel<FxItem>() is called without a table name, so the name given here must match the
// CREATE TABLE of the model test.
MV_MODEL_FIELDS(FxItem, "tb_item", MV_FIELD(_name), MV_FIELD(_count))


std::string errorText(const std::string& sql, int code, const std::string& detail) {
  // The exact shape expected of lastErrorMsg(), down to the space before the line break. For the
  // text SELEC 1 it gives "SELEC 1 ", then on a new line "error: 1, detail: near ...". When
  // opening fails, the path takes the place of the SQL text.
  return sql + " \nerror: " + std::to_string(code) + ", detail: " + detail;
}

// An in-memory database belongs to its connection and googletest builds a new fixture for each
// test, so no table or stored error passes from one test to the next.
class MemoryDb : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on an open
  // connection.
  void SetUp() override { ASSERT_TRUE(db->open(":memory:")); }

  int64_t count(const std::string& table) { return db->getRowCount(table); }

  // Shared ownership matters here: a statement can hold the database open after this pointer has
  // been reset.
  std::shared_ptr<MVSQLiteDatabase> db = MVSQLiteDatabase::create();
};

// Opens nothing by itself, because the tests choose the path and the open flags and look at the
// state before and after.
class FileDb : public ::testing::Test {
 protected:
  // Files of the tests' own names, beside the data folder: in it a writer
  // takes only the names of the list of kept files.
  std::string file(const std::string& name) const { return (files / name).string(); }

  TempDir dir;
  TempDir files;
  // Declared after dir, whose path it reads, and before db, so that the variable is set when the
  // database object is created. Destruction runs the other way round and releases db before the
  // folders go.
  ScopedEnv home{"MORVEK_HOME", dir.str().c_str()};
  std::shared_ptr<MVSQLiteDatabase> db = MVSQLiteDatabase::create();
};

// Pins the local time zone for date texts.
class PinnedZone {
 public:
  // Members are initialised before this body runs, so TZ already holds UTC0 when tzset() reads it.
  PinnedZone() { tzset(); }
  ~PinnedZone() {
    // Ended by hand, because members are otherwise destroyed after the destructor body, and
    // tzset() would then still read UTC0.
    env_.reset();
    tzset();
  }

 private:
  // Held by pointer so that the destructor can end the override before its call to tzset().
  std::unique_ptr<ScopedEnv> env_ = std::make_unique<ScopedEnv>("TZ", "UTC0");
};

// ---------------------------------------------------------------- plain execute

TEST_F(MemoryDb, EmptyTextIsTrueEvenOnAClosedDatabase) {
  EXPECT_TRUE(db->execute(""));
  db->close();
  // There is no connection left to run on, so the empty text has to be answered before the check
  // for a closed database.
  EXPECT_TRUE(db->execute(""));
  EXPECT_EQ(db->lastErrorCode(), 0);
  EXPECT_EQ(db->lastErrorMsg(), "");
}

TEST_F(MemoryDb, ClosedDatabaseRefusesEverythingAndKeepsTheLastError) {
  const std::string bad = "SELEC 1";
  // Leaves a known error behind before the close, so that the checks at the end can tell a kept
  // error from a cleared or replaced one.
  EXPECT_FALSE(db->execute(bad));
  int code = db->lastErrorCode();
  std::string message = db->lastErrorMsg();
  EXPECT_EQ(code, SQLITE_ERROR);
  EXPECT_EQ(message, errorText(bad, 1, "near \"SELEC\": syntax error"));

  ASSERT_TRUE(db->close());
  EXPECT_TRUE(db->isClosed());
  EXPECT_FALSE(db->execute("SELECT 1"));
  EXPECT_FALSE(db->execute("SELECT ?", {1}));
  EXPECT_EQ(db->prepare("SELECT 1"), nullptr);
  EXPECT_FALSE(db->fetchScalar("SELECT 1"));
  EXPECT_TRUE(db->fetchAll("SELECT 1").empty());
  // An open database would answer 7, so the 0 shows that the query did not run.
  EXPECT_EQ(db->getInt("SELECT 7"), 0);
  EXPECT_EQ(db->userVersion(), 0);
  EXPECT_EQ(db->lastInsertRowId(), 0);
  EXPECT_FALSE(db->isInTransaction());
  // None of the refused calls above may overwrite the error stored before the close.
  EXPECT_EQ(db->lastErrorCode(), code);
  EXPECT_EQ(db->lastErrorMsg(), message);
}

TEST_F(MemoryDb, PlainExecuteRunsAWholeMultiStatementText) {
  ASSERT_TRUE(db->execute(
      "CREATE TABLE t(x INTEGER);\n"
      "INSERT INTO t VALUES (1);\n"
      "INSERT INTO t VALUES (2);\n"
      "UPDATE t SET x = x * 10;"));
  // The values 1 and 2 come back as 10 and 20, which needs the UPDATE at the end of the text to
  // have run as well.
  EXPECT_EQ(db->fetchArray("SELECT x FROM t ORDER BY x"), (std::vector<Json>{10, 20}));

  // A failure part-way keeps what ran before it and names the whole text.
  const std::string script = "INSERT INTO t VALUES (3); INSERT INTO nowhere VALUES (4); INSERT INTO t VALUES (5);";
  EXPECT_FALSE(db->execute(script));
  EXPECT_EQ(db->lastErrorMsg(), errorText(script, 1, "no such table: nowhere"));
  // Two rows from the first text plus the 3. Without a transaction that row stays, and the INSERT
  // of 5 behind the failing statement is not reached.
  EXPECT_EQ(count("t"), 3);
}

TEST_F(MemoryDb, ArgumentFormsPrepareOnlyTheFirstStatement) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x)"));
  // SQLite compiles one statement at a time, and the forms with arguments stop after the first.
  // The row 99 is left out without an error, and the call still returns true.
  EXPECT_TRUE(db->execute("INSERT INTO t VALUES (?); INSERT INTO t VALUES (99);", {1}));
  // The key is written without the @ that the parameter carries in the SQL text.
  EXPECT_TRUE(db->executeWithDict("INSERT INTO t VALUES (@x)", {{"x", 2}}));
  EXPECT_EQ(db->fetchArray("SELECT x FROM t ORDER BY x"), (std::vector<Json>{1, 2}));
}

// ---------------------------------------------------------------- fetching

TEST_F(MemoryDb, FetchAllFailingHalfwayKeepsTheRowsBeforeTheFailure) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x); INSERT INTO t VALUES (1),(2),(3),(4);"));
  // The smallest 64-bit integer has no positive counterpart, so abs() raises an error at run time,
  // when the row with x=3 is computed. By then 1 and 2 have been delivered, and 4 is not reached.
  const std::string sql = "SELECT CASE WHEN x=3 THEN abs(-9223372036854775808) ELSE x END FROM t";

  auto rows = db->fetchAll(sql);
  // Fatal, because the next lines index into the rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].objectAtIndex(0), 1);
  EXPECT_EQ(rows[1].objectAtIndex(0), 2);
  EXPECT_EQ(db->lastErrorCode(), SQLITE_ERROR);
  EXPECT_EQ(db->lastErrorMsg(), errorText(sql, 1, "integer overflow"));

  EXPECT_EQ(db->fetchArray(sql), (std::vector<Json>{1, 2}));
}

TEST_F(MemoryDb, NoRowIsNothingWithoutAnError) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x)"));
  // Running out of rows is a normal end, not a failure. The optional results show that nothing was
  // found, whereas the numeric getters give 0, which a caller cannot tell from a stored 0.
  EXPECT_FALSE(db->fetchScalar("SELECT x FROM t"));
  EXPECT_FALSE(db->fetchOne("SELECT x FROM t"));
  EXPECT_EQ(db->getInt("SELECT x FROM t"), 0);
  EXPECT_EQ(db->getLong("SELECT x FROM t"), 0);
  EXPECT_EQ(db->getDouble("SELECT x FROM t"), 0.0);
  EXPECT_FALSE(db->getString("SELECT x FROM t"));
  // A row holding NULL looks the same to this getter as no row at all.
  EXPECT_FALSE(db->getString("SELECT NULL"));
  EXPECT_FALSE(db->getBlob("SELECT NULL"));
  EXPECT_EQ(db->lastErrorCode(), 0);
}

TEST_F(MemoryDb, RowValuesFollowTheStorageClass) {
  struct Case {
    const char* expr;
    Json expected;
  };
  // Text that is not valid UTF-8 reads as null rather than as a shortened or repaired text: the
  // byte FF cannot occur in UTF-8, and ED A0 80 would encode U+D800. An empty blob must stay an
  // empty blob, although SQLite hands out a null pointer for its bytes, so the column type has to
  // decide and not the pointer.
  const std::vector<Case> cases = {
      {"42", 42},
      {"-9223372036854775808", Json(std::numeric_limits<int64_t>::min())},
      {"1.5", 1.5},
      {"'h\xc3\xa9llo'", "h\xc3\xa9llo"},
      {"''", ""},
      {"CAST(x'41FF42' AS TEXT)", nullptr},   // not UTF-8
      {"CAST(x'EDA080' AS TEXT)", nullptr},   // an encoded surrogate
      {"x'0102'", Json::binary(Bytes{1, 2})},
      {"x''", Json::binary(Bytes{})},
      {"NULL", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    auto row = db->fetchOne(std::string("SELECT ") + c.expr + " AS v");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->columns(), std::vector<std::string>{"v"});
    EXPECT_EQ(row->valueForKey("v"), c.expected);
    // Numbers of different kinds can compare equal, so the kind is checked separately from the
    // value.
    EXPECT_EQ(row->valueForKey("v").type(), c.expected.type());
  }
}

TEST_F(MemoryDb, TwoColumnsOfOneNameKeepTheLastValue) {
  auto row = db->fetchOne("SELECT 1 AS a, 2 AS b, 3 AS a");
  ASSERT_TRUE(row);
  // The column list keeps the repeated name and count() counts all three columns, while a lookup
  // by name finds just the later value, 3 instead of 1.
  EXPECT_EQ(row->columns(), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(row->valueForKey("a"), 3);
  EXPECT_EQ(row->count(), 3u);
}

TEST_F(MemoryDb, RowDescriptionListsColumnsAndValues) {
  auto row = db->fetchOne("SELECT 'TV' AS name, 3 AS n, x'0a0b' AS data, NULL AS none");
  ASSERT_TRUE(row);
  std::string text = row->description();
  // rfind with position 0 is a prefix test. The text between this prefix and the closing "> {" is
  // not pinned, so the description is checked in two pieces.
  EXPECT_EQ(text.rfind("<MVSQLiteRow: ", 0), 0u);
  EXPECT_NE(text.find("> {\n  name: TV,\n  n: 3,\n  data: <0a0b>,\n  none: (null)\n}"), std::string::npos) << text;
}

TEST_F(MemoryDb, TypedGettersReadValuesAsOtherKinds) {
  // Leading spaces are skipped and reading stops at the first character that is not part of the
  // number, so '  42x' gives 42 and 'abc' gives 0.
  EXPECT_EQ(db->getInt("SELECT '  42x'"), 42);
  EXPECT_EQ(db->getInt("SELECT 'abc'"), 0);
  // These bytes spell the text 42, yet a blob is not parsed as a number.
  EXPECT_EQ(db->getInt("SELECT x'3432'"), 0);  // bytes read as 0
  // The fraction is cut off, not rounded.
  EXPECT_EQ(db->getInt("SELECT 2.9"), 2);
  // The value lies outside the 32-bit range, which is why it is read with getLong.
  EXPECT_EQ(db->getLong("SELECT '-9000000000'"), -9000000000LL);
  // The exponent belongs to the number: 1.5e2 is 150, and the letters after it are dropped.
  EXPECT_DOUBLE_EQ(db->getDouble("SELECT ' 1.5e2abc'"), 150.0);
  EXPECT_EQ(db->getString("SELECT 5"), "5");
  EXPECT_EQ(db->getString("SELECT 2.5"), "2.5");
  EXPECT_EQ(db->getString("SELECT x'6869'"), "hi");
  // Blob bytes become text if they are valid UTF-8, as 68 69 gives "hi"; a lone FF is not, so
  // there is no result.
  EXPECT_FALSE(db->getString("SELECT x'FF'"));
  EXPECT_EQ(db->getBlob("SELECT 'ab'"), (Bytes{'a', 'b'}));
  // Text can be read as its bytes, but a number has no blob form here.
  EXPECT_FALSE(db->getBlob("SELECT 5"));
}

TEST_F(MemoryDb, OneCallQueriesTakePositionalAndNamedArguments) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(id INTEGER, name TEXT); INSERT INTO t VALUES (1,'a'),(2,'b'),(3,'c');"));
  EXPECT_EQ(db->getString("SELECT name FROM t WHERE id=?", {2}), "b");
  EXPECT_EQ(db->getStringWithDict("SELECT name FROM t WHERE id=@id", {{"id", 3}}), "c");
  EXPECT_EQ(db->fetchAll("SELECT * FROM t WHERE id>?", {1}).size(), 2u);
  // The comparison is strict, so id<3 leaves the rows 1 and 2.
  EXPECT_EQ(db->fetchAllWithDict("SELECT * FROM t WHERE id<@id", {{"id", 3}}).size(), 2u);
  auto row = db->fetchOneWithDict("SELECT * FROM t WHERE name=@name", {{"name", "a"}});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->valueForKey("id"), 1);
  EXPECT_EQ(db->fetchArray("SELECT name FROM t WHERE id>=? ORDER BY id", {2}), (std::vector<Json>{"b", "c"}));
  EXPECT_EQ(db->getIntWithDict("SELECT count(*) FROM t WHERE id>@id", {{"id", 0}}), 3);

  // A refused statement gives nothing and stores the error with its text.
  EXPECT_FALSE(db->fetchOne("SELECT * FROM nowhere WHERE id=?", {1}));
  // The message carries the SQL as it was passed, with its placeholder and not the bound value.
  EXPECT_EQ(db->lastErrorMsg(), errorText("SELECT * FROM nowhere WHERE id=?", 1, "no such table: nowhere"));
}

// ---------------------------------------------------------------- binding

TEST_F(MemoryDb, ValuesBindByTheirKind) {
  struct Case {
    const char* name;
    Json value;
    const char* type;
    const char* quoted;
  };
  // The largest unsigned value has all 64 bits set, and SQLite's integers are signed, so the same
  // bits read back as -1. Booleans become 1 and 0, and lists and maps are stored as their JSON
  // text. The text with a zero byte is given its length of 5, as a plain literal would end at that
  // byte before reaching the wrapper.
  const std::vector<Case> cases = {
      {"null", nullptr, "null", "NULL"},
      {"true", true, "integer", "1"},
      {"false", false, "integer", "0"},
      {"integer", -5, "integer", "-5"},
      {"unsigned above the signed range", Json(std::numeric_limits<uint64_t>::max()), "integer", "-1"},
      {"float", 1.5, "real", "1.5"},
      {"text", "abc", "text", "'abc'"},
      {"text with a zero byte", std::string("ab\0cd", 5), "text", "'ab'"},
      {"bytes", Json::binary(Bytes{0x0A, 0x0B}), "blob", "X'0A0B'"},
      {"empty bytes", Json::binary(Bytes{}), "blob", "X''"},
      {"list", Json::array({1, "a"}), "text", "'[1,\"a\"]'"},
      {"map", Json{{"k", 1}}, "text", "'{\"k\":1}'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ?1 stands twice for the same parameter, so one bound value answers both columns: typeof()
    // shows the storage class and quote() the value as an SQL literal.
    auto row = db->fetchOne("SELECT typeof(?1) AS type, quote(?1) AS quoted", {c.value});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueForKey("type"), c.type);
    EXPECT_EQ(row->valueForKey("quoted"), c.quoted);
  }
}

TEST_F(MemoryDb, TextIsStoredUpToItsZeroByte) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x TEXT)"));
  ASSERT_TRUE(db->execute("INSERT INTO t VALUES (?)", {std::string("ab\0cd", 5)}));
  EXPECT_EQ(db->getString("SELECT x FROM t"), "ab");
  // quote(), and length() on a text, stop at a zero byte even if more is stored. The cast to BLOB
  // makes length() count every stored byte, so 2 shows that the tail "cd" was cut off when
  // binding.
  EXPECT_EQ(db->getInt("SELECT length(CAST(x AS BLOB)) FROM t"), 2);
}

TEST_F(MemoryDb, DatesBindAsLocalText) {
  // Must be in place before the date is bound, because the text is made in local time.
  PinnedZone zone;
  auto stmt = db->prepare("SELECT ?");
  ASSERT_TRUE(stmt);
  // 86400 seconds are one day and 3661 are one hour, one minute and one second, which gives
  // 01:01:01 on 2 January. Parameter positions count from 1.
  ASSERT_TRUE(stmt->bindValue(Date{} + std::chrono::seconds(86400 + 3661), 1));
  EXPECT_EQ(stmt->fetchScalar(), "1970-01-02 01:01:01");
}

TEST_F(MemoryDb, BindValuesBindsAsManyAsBothSidesHave) {
  struct Case {
    const char* name;
    std::vector<Json> values;
    Json a, b;
  };
  const std::vector<Case> cases = {
      {"more values than parameters", {1, 2, 3}, 1, 2},
      {"as many", {1, 2}, 1, 2},
      {"fewer values", {1}, 1, nullptr},
      {"none", {}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Prepared anew for each case, so that no binding of the previous one can fill a parameter
    // left unbound here.
    auto stmt = db->prepare("SELECT ? AS a, ? AS b");
    ASSERT_TRUE(stmt);
    EXPECT_EQ(stmt->paramCount(), 2);
    // Spare values are dropped and missing ones leave their parameters NULL. Neither counts as a
    // failure, so the result cannot tell a caller that the counts differ.
    EXPECT_TRUE(stmt->bindValues(c.values));
    auto row = stmt->fetchOne();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueForKey("a"), c.a);
    EXPECT_EQ(row->valueForKey("b"), c.b);
  }
}

TEST_F(MemoryDb, BindDictSkipsKeysWithoutAParameter) {
  auto stmt = db->prepare("SELECT @a AS a, @b AS b");
  ASSERT_TRUE(stmt);
  // Looking up an index takes the name with its @, unlike the keys of bindDict. The result 0 means
  // that there is no such parameter, as real positions start at 1.
  EXPECT_EQ(stmt->paramIndex("@b"), 2);
  EXPECT_EQ(stmt->paramIndex("@zz"), 0);
  EXPECT_EQ(stmt->paramName(1), "@a");
  EXPECT_FALSE(stmt->paramName(3));
  // The key zz is passed over and @b, which has no key, stays NULL. The call still succeeds and
  // stores no error.
  EXPECT_TRUE(stmt->bindDict(Json{{"zz", 9}, {"a", "x"}}));
  auto row = stmt->fetchOne();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->valueForKey("a"), "x");
  EXPECT_EQ(row->valueForKey("b"), nullptr);
  EXPECT_EQ(db->lastErrorCode(), 0);
}

TEST_F(MemoryDb, NamedAndTypedBindersAndResets) {
  auto stmt = db->prepare("SELECT @i AS i, @l AS l, @d AS d, @z AS z, @n AS n");
  ASSERT_TRUE(stmt);
  EXPECT_TRUE(stmt->bindInt(7, "@i"));
  // 2 to the power of 40 does not fit in 32 bits, so a cut to int would show in the value read
  // back.
  EXPECT_TRUE(stmt->bindLong(1LL << 40, "@l"));
  EXPECT_TRUE(stmt->bindDouble(0.25, "@d"));
  EXPECT_TRUE(stmt->bindZeroBlob(3, "@z"));
  EXPECT_TRUE(stmt->bindValue("v", "@n"));
  auto row = stmt->fetchOne();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->valueForKey("i"), 7);
  EXPECT_EQ(row->valueForKey("l"), 1LL << 40);
  EXPECT_EQ(row->valueForKey("d"), 0.25);
  EXPECT_EQ(row->valueForKey("z"), Json::binary(Bytes{0, 0, 0}));
  EXPECT_EQ(row->valueForKey("n"), "v");

  // reset keeps the bindings, fullReset clears them.
  EXPECT_TRUE(stmt->reset());
  EXPECT_EQ(stmt->fetchOne()->valueForKey("i"), 7);
  EXPECT_TRUE(stmt->fullReset());
  // The query has no FROM and so gives one row whatever is bound, which makes the dereference
  // valid. The cleared parameter reads as NULL.
  EXPECT_EQ(stmt->fetchOne()->valueForKey("i"), nullptr);

  // An unknown name fails and stores the error.
  stmt->fullReset();
  // A single named bind reports an unknown name, where bindDict passes over it. SQLite also
  // refuses to bind to a statement that was stepped and not reset, so the fullReset before this
  // line leaves the name as the one cause of the error.
  EXPECT_FALSE(stmt->bindInt(1, "@missing"));
  EXPECT_EQ(db->lastErrorCode(), SQLITE_RANGE);
  EXPECT_EQ(db->lastErrorMsg(), errorText(stmt->query(), SQLITE_RANGE, "column index out of range"));
}

// ---------------------------------------------------------------- statements

TEST_F(MemoryDb, PrepareRefusesEmptyAndBadText) {
  EXPECT_EQ(db->prepare(""), nullptr);
  // An empty text gives no statement but is not an error, in contrast to the unknown table below.
  EXPECT_EQ(db->lastErrorCode(), 0);
  EXPECT_EQ(db->prepare("SELECT * FROM nowhere"), nullptr);
  EXPECT_EQ(db->lastErrorMsg(), errorText("SELECT * FROM nowhere", 1, "no such table: nowhere"));

  auto stmt = db->prepare("SELECT 1 AS one, 2 AS two WHERE ? > 0");
  ASSERT_TRUE(stmt);
  EXPECT_EQ(stmt->query(), "SELECT 1 AS one, 2 AS two WHERE ? > 0");
  EXPECT_EQ(stmt->paramCount(), 1);
  // Column count and names are known once the text is compiled: the statement has not been run and
  // its parameter is unbound.
  EXPECT_EQ(stmt->columnCount(), 2);
  EXPECT_EQ(stmt->columns(), (std::vector<std::string>{"one", "two"}));
  EXPECT_NE(stmt->description().find("  query: SELECT 1 AS one"), std::string::npos);
}

TEST_F(MemoryDb, AStatementKeepsItsDatabaseAliveUntilClosed) {
  std::weak_ptr<MVSQLiteDatabase> weak = db;
  auto stmt = db->prepare("SELECT 41 + 1");
  // From here on the statement is the one owner left; weak watches the database without keeping it
  // alive.
  db.reset();
  ASSERT_FALSE(weak.expired());
  EXPECT_FALSE(stmt->isClosed());
  EXPECT_EQ(stmt->fetchScalar(), 42);
  EXPECT_TRUE(stmt->close());
  EXPECT_TRUE(stmt->isClosed());
  // Closing the statement must release its hold on the database at once, although stmt itself
  // still exists.
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(stmt->close());  // harmless twice
  EXPECT_FALSE(stmt->execute());
}

TEST_F(FileDb, AStatementStaysClosedAfterItsDatabaseIsReopened) {
  const std::string path = file("a.db");
  ASSERT_TRUE(db->open(path));
  ASSERT_TRUE(db->execute("CREATE TABLE t(x); INSERT INTO t VALUES (1),(2);"));
  auto stmt = db->prepare("SELECT x FROM t WHERE x > ?");
  ASSERT_TRUE(stmt);

  ASSERT_TRUE(db->close());
  // Closing the database succeeds with a statement open and closes that statement too.
  EXPECT_TRUE(stmt->isClosed());
  ASSERT_TRUE(db->open(path));
  // Reopening the same path makes a new connection, and the old statement must not come back to
  // life on it. Every later use of it fails quietly, with no error stored on the database.
  EXPECT_TRUE(stmt->isClosed());
  EXPECT_FALSE(stmt->bindInt(0, 1));
  EXPECT_FALSE(stmt->execute());
  EXPECT_FALSE(stmt->fetchScalar());
  EXPECT_TRUE(stmt->fetchAll().empty());
  EXPECT_FALSE(stmt->reset());
  EXPECT_TRUE(stmt->close());
  EXPECT_EQ(db->lastErrorCode(), 0);

  // The reopened connection itself works.
  EXPECT_EQ(db->getInt("SELECT count(*) FROM t"), 2);
}

// ---------------------------------------------------------------- opening

TEST_F(FileDb, OpeningTheSamePathKeepsTheConnectionAnotherPathClosesIt) {
  const std::string first = file("first.db");
  ASSERT_TRUE(db->open(first));
  // A temporary table lives only as long as its connection.
  ASSERT_TRUE(db->execute("CREATE TEMP TABLE marker(x)"));
  // A second witness besides the temporary table: an open statement shows whether its connection
  // was kept or replaced.
  auto stmt = db->prepare("SELECT 1");

  EXPECT_TRUE(db->open(first));
  EXPECT_TRUE(db->hasTable("marker"));
  EXPECT_FALSE(stmt->isClosed());

  const std::string second = file("second.db");
  EXPECT_TRUE(db->open(second));
  EXPECT_EQ(db->path(), second);
  EXPECT_TRUE(stmt->isClosed());
  EXPECT_FALSE(db->hasTable("marker"));
  EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(FileDb, ReadWriteWithoutCreateLeavesAMissingFileMissing) {
  const std::string path = file("missing.db");
  // These flags lack SQLITE_OPEN_CREATE, so opening must fail and leave no empty file behind.
  EXPECT_FALSE(db->open(path, SQLITE_OPEN_READWRITE));
  EXPECT_TRUE(db->isClosed());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(db->lastErrorCode(), SQLITE_CANTOPEN);

  EXPECT_TRUE(db->open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(FileDb, OpeningInAMissingFolderNamesThePath) {
  const std::string path = file("no/such/folder/a.db");
  EXPECT_FALSE(db->open(path));
  EXPECT_TRUE(db->isClosed());
  EXPECT_EQ(db->lastErrorCode(), 14);
  EXPECT_EQ(db->lastErrorMsg(), errorText(path, 14, "unable to open database file"));
  EXPECT_EQ(db->path(), "");  // only a successful open records the path
}

TEST_F(FileDb, EmptyPathIsRefusedWithoutAnError) {
  // SQLite itself takes an empty name as a request for a private temporary database, so the
  // wrapper has to refuse it before calling SQLite.
  EXPECT_FALSE(db->open(""));
  EXPECT_EQ(db->lastErrorCode(), 0);
}

TEST_F(FileDb, OpenDatabaseUsesTheDocumentsFolder) {
  ASSERT_TRUE(db->openDatabase("tv.db"));
  EXPECT_TRUE(std::filesystem::exists(dir / "tv.db"));
  // Compared as paths and not as strings, so that repeated separators make no difference.
  EXPECT_EQ(std::filesystem::path(db->path()), dir.path() / "tv.db");
  // A name the list of kept files does not hold is not made there.
  auto other = MVSQLiteDatabase::create();
  EXPECT_FALSE(other->openDatabase("named.db"));
  EXPECT_FALSE(std::filesystem::exists(dir / "named.db"));
}

TEST_F(FileDb, PathSurvivesCloseAndDataSurvivesReopen) {
  const std::string path = file("keep.db");
  ASSERT_TRUE(db->open(path));
  ASSERT_TRUE(db->execute("CREATE TABLE t(x); INSERT INTO t VALUES ('kept');"));
  ASSERT_TRUE(db->close());
  // Closing a closed database counts as success.
  EXPECT_TRUE(db->close());
  EXPECT_EQ(db->path(), path);
  // Reads through a second object, so the row must come from the file and not from anything the
  // first one still holds.
  auto other = MVSQLiteDatabase::create();
  ASSERT_TRUE(other->open(path));
  EXPECT_EQ(other->getString("SELECT x FROM t"), "kept");
}

// ---------------------------------------------------------------- transactions

TEST_F(MemoryDb, AFailedOrThrowingCallbackLeavesNothingBehind) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x)"));
  struct Case {
    const char* name;
    std::function<bool()> ending;
    const char* report;  // the first stderr line, or nullptr for none
  };
  const std::vector<Case> cases = {
      {"returns false", [] { return false; }, nullptr},
      {"throws a std::exception", []() -> bool { throw std::runtime_error("boom"); },
       "executeBlockInTransaction Exception:boom\n"},
      {"throws something else", []() -> bool { throw 42; },
       "executeBlockInTransaction Exception:unknown exception\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Captured for each case on its own, so that the report of one cannot be taken for that of the
    // next.
    testing::internal::CaptureStderr();
    bool result = db->executeBlockInTransaction([&](MVSQLiteDatabase& d) {
      EXPECT_TRUE(d.execute("INSERT INTO t VALUES (1)"));
      EXPECT_TRUE(d.execute("INSERT INTO t VALUES (2)"));
      return c.ending();
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result);
    // Both inserts succeeded before the callback ended, so 0 shows a rollback. It also leaves the
    // table empty for the next case.
    EXPECT_EQ(count("t"), 0);
    EXPECT_FALSE(db->isInTransaction());
    if (c.report) {
      EXPECT_EQ(err.rfind(c.report, 0), 0u) << err;
      EXPECT_NE(err.find("\nStackTrace: "), std::string::npos) << err;
    } else {
      // Returning false is an ordinary way to ask for a rollback and is not reported.
      EXPECT_EQ(err, "");
    }
  }
}

TEST_F(MemoryDb, AFailedStatementInsideASucceedingCallbackCommitsTheRest) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x)"));
  bool inside = false;
  EXPECT_TRUE(db->executeBlockInTransaction([&](MVSQLiteDatabase& d) {
    inside = d.isInTransaction();
    EXPECT_TRUE(d.execute("INSERT INTO t VALUES (1)"));
    // A failed statement does not end the transaction. The callback's return value decides, so the
    // rows 1 and 3 are committed.
    EXPECT_FALSE(d.execute("INSERT INTO nowhere VALUES (2)"));
    EXPECT_TRUE(d.execute("INSERT INTO t VALUES (3)"));
    return true;
  }));
  EXPECT_TRUE(inside);
  EXPECT_FALSE(db->isInTransaction());
  EXPECT_EQ(count("t"), 2);
  // The error of the failed INSERT is still readable after the successful commit.
  EXPECT_EQ(db->lastErrorCode(), SQLITE_ERROR);
  // A null callback has nothing to run and counts as success.
  EXPECT_TRUE(db->executeBlockInTransaction(nullptr));
}

TEST_F(MemoryDb, TransactionsOfOneCallQueries) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x UNIQUE)"));
  EXPECT_TRUE(db->executeInTransaction("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
  // The row 3 goes in before the repeated 1 breaks the UNIQUE rule, so the unchanged count below
  // needs the rollback to take 3 out again.
  EXPECT_FALSE(db->executeInTransaction("INSERT INTO t VALUES (3); INSERT INTO t VALUES (1);"));
  EXPECT_EQ(count("t"), 2);  // the failed text was rolled back whole
  EXPECT_TRUE(db->executeInTransaction("INSERT INTO t VALUES (?)", {4}));
  EXPECT_FALSE(db->executeInTransactionWithDict("INSERT INTO t VALUES (@x)", {{"x", 4}}));
  EXPECT_FALSE(db->isInTransaction());
  // The rows are 1, 2 and 4; the second attempt to insert 4 added nothing.
  EXPECT_EQ(count("t"), 3);

  EXPECT_TRUE(db->beginTransaction());
  EXPECT_TRUE(db->isInTransaction());
  EXPECT_TRUE(db->rollback());
  EXPECT_FALSE(db->isInTransaction());
}

// ---------------------------------------------------------------- SQL texts

TEST(SQLiteText, EscapeLikeAndUnquote) {
  struct Case {
    std::string in, out;
  };
  // The backslash is escaped along with % and _, since it is the escape character itself and would
  // otherwise change the meaning of whatever follows it.
  const std::vector<Case> like = {
      {"a%b_c\\", "a\\%b\\_c\\\\"},
      {"plain", "plain"},
      {"", ""},
      {"100%", "100\\%"},
  };
  for (const auto& c : like) EXPECT_EQ(MVSQLiteDatabase::escapeLike(c.in), c.out) << c.in;

  // The last case shows that quote characters are removed wherever they stand, not just as an
  // outer pair.
  const std::vector<Case> unquote = {
      {"[tb_key]", "tb_key"},
      {"`tb_key`", "tb_key"},
      {"\"tb_key\"", "tb_key"},
      {"tb_key", "tb_key"},
      {"[a`b\"c]", "abc"},
  };
  for (const auto& c : unquote) EXPECT_EQ(MVSQLiteDatabase::unquote(c.in), c.out) << c.in;

  EXPECT_EQ(MVSQLiteDatabase::escape("it's 'x'"), "it''s ''x''");
}

TEST(SQLiteText, BuildInsertAndUpdate) {
  // The table name is stripped of its own quotes and then put in backticks, so [tb_key] is not
  // quoted twice. The parameters are named after the columns, which lets a dictionary keyed by
  // column name fill them.
  EXPECT_EQ(MVSQLiteDatabase::buildInsert("REPLACE", "[tb_key]", {"id", "name"}),
            "REPLACE INTO `tb_key` (`id`,`name`) VALUES (@id,@name);");
  EXPECT_EQ(MVSQLiteDatabase::buildInsert("INSERT OR IGNORE", "t", {"a"}),
            "INSERT OR IGNORE INTO `t` (`a`) VALUES (@a);");
  // The result has neither a WHERE nor a semicolon. Run as it stands it would change every row, so
  // a caller has to append the condition.
  EXPECT_EQ(MVSQLiteDatabase::buildUpdate("UPDATE", "`tb_key`", {"id", "name"}),
            "UPDATE `tb_key` SET `id`=@id,`name`=@name");
}

TEST_F(MemoryDb, MprintfUsesSQLiteFormatting) {
  // %Q adds the surrounding quotes and doubles those inside; %q just doubles them.
  EXPECT_EQ(db->mprintf("SELECT %Q, %d, %q", "it's", 5, "a'b"), "SELECT 'it''s', 5, a''b");
  EXPECT_EQ(db->mprintf("%Q", static_cast<const char*>(nullptr)), "NULL");
}

// ---------------------------------------------------------------- facts and utilities

TEST_F(MemoryDb, VersionsRowIdsAndCounts) {
  EXPECT_EQ(db->userVersion(), 0);
  EXPECT_TRUE(db->setUserVersion(7));
  EXPECT_EQ(db->userVersion(), 7);

  // SQLite raises this number itself when the schema changes, so the test compares it with an
  // earlier reading and not with a fixed value.
  int before = db->schemaVersion();
  ASSERT_TRUE(db->execute("CREATE TABLE t(id INTEGER PRIMARY KEY, x)"));
  EXPECT_GT(db->schemaVersion(), before);
  ASSERT_TRUE(db->execute("INSERT INTO t(x) VALUES ('a'),('b'),('c')"));
  // One INSERT with three rows reports the id of its last row.
  EXPECT_EQ(db->lastInsertRowId(), 3);
  EXPECT_EQ(db->getRowCount("t"), 3);
  EXPECT_EQ(db->getRowCount("[t]"), 3);
  // A missing table gives the same 0 as an empty one.
  EXPECT_EQ(db->getRowCount("nowhere"), 0);

  EXPECT_EQ(MVSQLiteDatabase::sqliteLibVersion(), sqlite3_libversion());
  EXPECT_EQ(MVSQLiteDatabase::classDescription(), std::string("MVSQLiteDatabase for SQLite3 ") + sqlite3_libversion());
  std::string text = db->description();
  EXPECT_NE(text.find("{\nsqlite_version: "), std::string::npos);
  EXPECT_NE(text.find("user_version: 7,\nclosed: 0\n}"), std::string::npos);
}

TEST_F(MemoryDb, TruncateTableResetsTheAutoincrementSequence) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, x);"
                          "INSERT INTO t(x) VALUES (1),(2),(3);"));
  EXPECT_TRUE(db->truncateTable("t"));
  EXPECT_EQ(db->getRowCount("t"), 0);
  ASSERT_TRUE(db->execute("INSERT INTO t(x) VALUES (4)"));
  // With AUTOINCREMENT, deleting the rows alone would let numbering go on at 4. The id 1 shows
  // that the stored sequence was cleared too.
  EXPECT_EQ(db->getInt("SELECT id FROM t"), 1);

  EXPECT_FALSE(db->truncateTable("nowhere"));
}

TEST_F(MemoryDb, DropsForeignKeysVacuumAndColumns) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x); CREATE VIEW v AS SELECT x FROM t; CREATE INDEX i ON t(x);"
                          "CREATE TRIGGER g AFTER INSERT ON t BEGIN SELECT 1; END;"));
  EXPECT_TRUE(db->addColumn("y TEXT DEFAULT 'q'", "[t]"));
  EXPECT_TRUE(db->didTable("t", "y"));
  EXPECT_TRUE(db->dropTrigger("g"));
  EXPECT_TRUE(db->dropIndex("i"));
  EXPECT_TRUE(db->dropView("v"));
  EXPECT_TRUE(db->dropTable("`t`"));
  EXPECT_TRUE(db->dropTable("t"));  // IF EXISTS
  // sqlite_master lists tables, views, indexes and triggers alike, so 0 confirms all four drops.
  EXPECT_EQ(db->getInt("SELECT count(*) FROM sqlite_master"), 0);
  EXPECT_TRUE(db->setForeignKeyCheck(true));
  EXPECT_EQ(db->getInt("PRAGMA foreign_keys"), 1);
  EXPECT_TRUE(db->setForeignKeyCheck(false));
  EXPECT_EQ(db->getInt("PRAGMA foreign_keys"), 0);
  // SQLite refuses VACUUM inside a transaction, so none may be open at this point.
  EXPECT_TRUE(db->vacuum());
}

TEST_F(MemoryDb, FetchAllModelReadsTheClassTable) {
  ASSERT_TRUE(db->execute("CREATE TABLE tb_item(id TEXT PRIMARY KEY, name TEXT, count INTEGER, other TEXT);"
                          "INSERT INTO tb_item VALUES ('a','TV',3,'x'),('b',NULL,'7',NULL);"));
  // The column other has no field in the model and is ignored. The text '7' was already turned
  // into an integer on insertion, by the INTEGER type of its column.
  auto items = db->fetchAllModel<FxItem>();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->_id, "a");
  EXPECT_EQ(items[0]->_name, "TV");
  EXPECT_EQ(items[0]->_count, 3);
  EXPECT_EQ(items[1]->_id, "b");
  EXPECT_FALSE(items[1]->_name);
  EXPECT_EQ(items[1]->_count, 7);

  db->dropTable("tb_item");
  // A missing table gives an empty list, not an exception.
  EXPECT_TRUE(db->fetchAllModel<FxItem>().empty());
}

}  // namespace
