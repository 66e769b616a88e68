// SPDX-License-Identifier: GPL-3.0-or-later
// One SQLite connection: opening and closing, one-call queries, transactions,
// SQL text utilities, table descriptions and inserting records by their fields.
//
// Create it as a std::shared_ptr (MVSQLiteDatabase::create() or make_shared):
// prepared statements hold their database strongly until they are closed, and
// releasing the last reference closes the connection.
//
// The database object is its own recursive lock for opening, closing,
// isClosed, prepare, the plain execute, the last error and the table-info
// cache. A statement may take the database's lock while holding its own; the
// database never takes a statement's lock.
//
// Nothing here throws. Failures give false, nothing, 0, or the rows read so
// far, and keep SQLite's result code and the message
//   "<sql> \nerror: <code>, detail: <SQLite's message>"
// in lastErrorCode / lastErrorMsg (the path being opened in place of the SQL
// for an open failure, "close" for a close failure). The last error is only
// replaced by the next failure, never cleared.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "store/MVSQLiteRow.h"
#include "store/MVSQLiteStatement.h"

struct sqlite3;
class MVModel;
class ModelClass;
class MVSQLiteTableInfo;

// Reading a result value as another kind:
//   text   -> number: its leading decimal number (after white space), text:
//             itself, bytes: its UTF-8 bytes;
//   number -> itself, its decimal text, no bytes (booleans count as 1 / 0);
//   bytes  -> number 0, text: the bytes as UTF-8 (nothing when invalid),
//             itself;
//   null   -> 0, nothing, nothing.
// Lists and objects read as 0 and as nothing.
struct MVDatabaseExt {
  static int32_t intValue(const Json& value);
  static int64_t longLongValue(const Json& value);
  static double doubleValue(const Json& value);
  static std::optional<std::string> stringValue(const Json& value);
  static std::optional<Bytes> blobValue(const Json& value);
};

class MVSQLiteDatabase : public std::enable_shared_from_this<MVSQLiteDatabase> {
 public:
  MVSQLiteDatabase();
  ~MVSQLiteDatabase();
  MVSQLiteDatabase(const MVSQLiteDatabase&) = delete;
  MVSQLiteDatabase& operator=(const MVSQLiteDatabase&) = delete;

  static std::shared_ptr<MVSQLiteDatabase> create();

  // ---- opening and closing
  // Opens `path` with SQLite's default open (read-write, created when
  // missing). When a connection is open on the same path it is kept (true);
  // on another path it is closed first. An empty path gives false and stores
  // nothing.
  bool open(const std::string& path);
  // The same through sqlite3_open_v2 with these flags (SQLITE_OPEN_*). Without
  // SQLITE_OPEN_CREATE a missing file stays missing and the open fails.
  bool open(const std::string& path, int flags);
  // Opens (creating it when missing) the file of that name in Documents.
  bool openDatabase(const std::string& name);
  // Finalises every statement still prepared on the connection and closes it.
  // True when there was nothing to close.
  bool close();
  bool isClosed() const;
  // True while a transaction is open on the connection; false when closed.
  bool isInTransaction() const;
  // The file of the last successful open; kept after close.
  std::string path() const;
  // Changes every time a connection is opened; a statement belongs to the
  // connection of the generation it was prepared under.
  uint64_t connectionGeneration() const;

  // ---- errors
  void storeLastError(int code, const std::string& query);
  int lastErrorCode() const;
  std::string lastErrorMsg() const;
  // The operating system's error number behind the last failure (0 when
  // SQLite had none: a constraint, a busy file ...).
  int lastSystemErrno() const;
  // Counts the failures stored so far: a caller compares it before and after
  // its work to tell a failure of SQLite from a refusal of its own.
  uint64_t errorSerial() const;
  // A failure of this connection as the calling thread met it: another
  // thread's work on the same connection never replaces it, so a thread
  // tells whether its own work failed, and why, where it failed.
  struct Failure {
    uint64_t serial = 0;  // new with every failure (of any connection, any thread); 0 for none
    int code = 0;         // SQLite's result code
    int systemErrno = 0;  // the operating system's error number behind it (0 when none)
  };
  Failure lastFailureOnThisThread() const;

  // ---- pragmas and facts
  int userVersion();
  bool setUserVersion(int version);
  int schemaVersion();
  int64_t lastInsertRowId() const;
  bool beginTransaction();
  bool commit();
  bool rollback();
  static std::string sqliteLibVersion();

  // ---- statements
  // The first statement of `sql`, or nothing when the database is closed (no
  // error stored), the text is empty or SQLite refuses it (error stored).
  std::shared_ptr<MVSQLiteStatement> prepare(const std::string& sql);

  // ---- one-call queries: prepare, bind, run, close. Nothing (or 0 / false)
  // when the preparation or a binding fails.
  std::optional<Json> fetchScalar(const std::string& sql);
  std::optional<Json> fetchScalar(const std::string& sql, const std::vector<Json>& args);
  std::optional<Json> fetchScalarWithDict(const std::string& sql, const Json& dict);
  std::optional<MVSQLiteRow> fetchOne(const std::string& sql);
  std::optional<MVSQLiteRow> fetchOne(const std::string& sql, const std::vector<Json>& args);
  std::optional<MVSQLiteRow> fetchOneWithDict(const std::string& sql, const Json& dict);
  std::vector<MVSQLiteRow> fetchAll(const std::string& sql);
  std::vector<MVSQLiteRow> fetchAll(const std::string& sql, const std::vector<Json>& args);
  std::vector<MVSQLiteRow> fetchAllWithDict(const std::string& sql, const Json& dict);
  std::vector<Json> fetchArray(const std::string& sql);
  std::vector<Json> fetchArray(const std::string& sql, const std::vector<Json>& args);
  std::vector<Json> fetchArrayWithDict(const std::string& sql, const Json& dict);
  int32_t getInt(const std::string& sql);
  int32_t getInt(const std::string& sql, const std::vector<Json>& args);
  int32_t getIntWithDict(const std::string& sql, const Json& dict);
  int64_t getLong(const std::string& sql);
  int64_t getLong(const std::string& sql, const std::vector<Json>& args);
  int64_t getLongWithDict(const std::string& sql, const Json& dict);
  double getDouble(const std::string& sql);
  double getDouble(const std::string& sql, const std::vector<Json>& args);
  double getDoubleWithDict(const std::string& sql, const Json& dict);
  std::optional<std::string> getString(const std::string& sql);
  std::optional<std::string> getString(const std::string& sql, const std::vector<Json>& args);
  std::optional<std::string> getStringWithDict(const std::string& sql, const Json& dict);
  std::optional<Bytes> getBlob(const std::string& sql);
  std::optional<Bytes> getBlob(const std::string& sql, const std::vector<Json>& args);
  std::optional<Bytes> getBlobWithDict(const std::string& sql, const Json& dict);
  // The plain form runs the whole text, which may hold several statements,
  // through SQLite's one-shot execution; an empty text is true without
  // touching the connection, a closed database is false without an error.
  // The forms with arguments prepare one statement.
  [[nodiscard]] bool execute(const std::string& sql);
  [[nodiscard]] bool execute(const std::string& sql, const std::vector<Json>& args);
  [[nodiscard]] bool executeWithDict(const std::string& sql, const Json& dict);
  // The same between BEGIN TRANSACTION and COMMIT, rolled back on failure.
  [[nodiscard]] bool executeInTransaction(const std::string& sql);
  [[nodiscard]] bool executeInTransaction(const std::string& sql, const std::vector<Json>& args);
  [[nodiscard]] bool executeInTransactionWithDict(const std::string& sql, const Json& dict);

  // Runs `block` inside a transaction: commits when it returns true, rolls
  // back when it returns false or throws (an exception is reported on stderr
  // and caught). No block: true.
  [[nodiscard]] bool executeBlockInTransaction(const std::function<bool(MVSQLiteDatabase&)>& block);

  // All rows of the record class's table as records of that class.
  template <class T>
  std::vector<std::shared_ptr<T>> fetchAllModel() {
    auto table = T::getTableName();
    std::string name;
    if constexpr (requires { table.has_value(); }) {
      if (!table) return {};
      name = *table;
    } else {
      name = table;
    }
    return T::objectsWithSQLiteRowArray(fetchAll("SELECT * FROM `" + unquote(name) + "`"));
  }

  // ---- SQL text utilities
  // Every single quote doubled.
  static std::string escape(const std::string& text);
  // For LIKE ... ESCAPE '\': backslashes doubled, then % and _ escaped.
  static std::string escapeLike(const std::string& text);
  // When the text holds a backquote, double quote, [ or ], all of them removed.
  static std::string unquote(const std::string& text);
  // SQLite's own formatted printing (%q, %Q, %w ...). Pass C strings, not
  // std::string. Nothing on failure, the connection's error stored.
  std::optional<std::string> mprintf(const char* format, ...);
  // "<command> INTO `t` (`a`,`b`) VALUES (@a,@b);"
  static std::string buildInsert(const std::string& command, const std::string& table,
                                 const std::vector<std::string>& columns);
  // "<command> `t` SET `a`=@a,`b`=@b" (no end, no condition)
  static std::string buildUpdate(const std::string& command, const std::string& table,
                                 const std::vector<std::string>& columns);

  // ---- utilities (table names are unquoted first)
  int64_t getRowCount(const std::string& table);
  bool vacuum();
  bool setForeignKeyCheck(bool on);
  bool dropTable(const std::string& name);
  bool dropView(const std::string& name);
  bool dropIndex(const std::string& name);
  bool dropTrigger(const std::string& name);
  // Deletes every row, then (only when that worked) resets the table's
  // AUTOINCREMENT sequence. The result of the delete.
  bool truncateTable(const std::string& table);
  bool hasTable(const std::string& table);
  bool didTable(const std::string& table, const std::string& column);
  bool addColumn(const std::string& columnDefinition, const std::string& table);
  static void sleep(int milliseconds);

  // ---- table descriptions
  // The table's description, cached until the schema version changes; nothing
  // when the table does not exist. Costs one schema-version query per call.
  std::shared_ptr<MVSQLiteTableInfo> getTableInfo(const std::string& table);
  // Reads the description from SQLite, uncached.
  std::shared_ptr<MVSQLiteTableInfo> fetchTableInfo(const std::string& name);

  // ---- inserting by fields
  // The names that are columns of the table, in the order given; empty for an
  // unknown table.
  std::vector<std::string> filterColumnName(const std::vector<std::string>& fieldNames,
                                            const std::string& table);
  // Prepares "<command> INTO table (columns) VALUES (@columns)" once and binds
  // and runs it per item, column defaults standing in for absent values. A
  // null item is skipped and counted; a failing item is not counted and does
  // not stop the others. The number counted as inserted.
  int insertMany(const std::vector<Json>& items, const std::string& table,
                 const std::vector<std::string>& columns, const std::string& command);
  int insertMany(const std::vector<std::shared_ptr<MVModel>>& items, const std::string& table,
                 const std::vector<std::string>& columns, const std::string& command);
  // One JSON object whose keys are the columns; true when one row was counted.
  bool insert(const Json& item, const std::string& table, const std::string& command);
  bool insert(const Json& item, const std::string& table, const std::vector<std::string>& columns,
              const std::string& command);
  bool insert(const std::shared_ptr<MVModel>& item, const std::string& table,
              const std::vector<std::string>& columns, const std::string& command);
  // Columns: the fields of the record class `model` that its table has
  // (without "id" for the WithoutId forms, so SQLite assigns the row id).
  // 0 for no records.
  int insertMany(const std::vector<std::shared_ptr<MVModel>>& records, const std::string& command,
                 const ModelClass& model);
  int insertManyWithoutId(const std::vector<std::shared_ptr<MVModel>>& records,
                          const std::string& command, const ModelClass& model);
  // Each in one transaction that commits whatever rows succeeded; the
  // transaction's result (true unless the transaction itself failed).
  bool replaceAll(const std::vector<std::shared_ptr<MVModel>>& records, const ModelClass& model);
  bool ignoreAll(const std::vector<std::shared_ptr<MVModel>>& records, const ModelClass& model);
  bool replaceAllWithoutId(const std::vector<std::shared_ptr<MVModel>>& records, const ModelClass& model);
  bool ignoreAllWithoutId(const std::vector<std::shared_ptr<MVModel>>& records, const ModelClass& model);

  // The same for a list of records of class T, T being the record class.
  template <class T>
  int insertMany(const std::vector<std::shared_ptr<T>>& records, const std::string& command) {
    return insertMany(upcast(records), command, T::modelClass());
  }
  template <class T>
  int insertManyWithoutId(const std::vector<std::shared_ptr<T>>& records, const std::string& command) {
    return insertManyWithoutId(upcast(records), command, T::modelClass());
  }
  template <class T>
  bool replaceAll(const std::vector<std::shared_ptr<T>>& records) {
    return replaceAll(upcast(records), T::modelClass());
  }
  template <class T>
  bool ignoreAll(const std::vector<std::shared_ptr<T>>& records) {
    return ignoreAll(upcast(records), T::modelClass());
  }
  template <class T>
  bool replaceAllWithoutId(const std::vector<std::shared_ptr<T>>& records) {
    return replaceAllWithoutId(upcast(records), T::modelClass());
  }
  template <class T>
  bool ignoreAllWithoutId(const std::vector<std::shared_ptr<T>>& records) {
    return ignoreAllWithoutId(upcast(records), T::modelClass());
  }

  std::string description();
  static std::string classDescription();

 private:
  friend class MVSQLiteStatement;

  template <class T>
  static std::vector<std::shared_ptr<MVModel>> upcast(const std::vector<std::shared_ptr<T>>& records) {
    return std::vector<std::shared_ptr<MVModel>>(records.begin(), records.end());
  }
  int insertModels(const std::vector<std::shared_ptr<MVModel>>& records, const std::string& command,
                   const ModelClass& model, bool withoutId);
  bool insertModelsInTransaction(const std::vector<std::shared_ptr<MVModel>>& records,
                                 const std::string& command, const ModelClass& model, bool withoutId);

  bool openDb(const std::string& path, int flags, bool useV2);
  bool closeDb();
  // True while `generation` is the open connection (under the lock).
  bool isOpenGeneration(uint64_t generation) const;
  sqlite3* handle() const { return db_; }

  mutable std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  uint64_t generation_ = 0;
  std::string path_;
  int lastErrorCode_ = 0;
  int lastSystemErrno_ = 0;
  uint64_t errorSerial_ = 0;
  // Keeps the failure just stored (lastErrorCode_, lastSystemErrno_) as
  // this thread's (under the lock).
  void noteFailureOnThisThread();
  std::string lastErrorMsg_;
  std::map<std::string, std::shared_ptr<MVSQLiteTableInfo>> tableInfoCache_;
};
