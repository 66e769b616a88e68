// SPDX-License-Identifier: GPL-3.0-or-later
// One prepared SQLite statement: binding, stepping and reading rows.
//
// A statement is made by MVSQLiteDatabase::prepare and holds its database
// strongly until it is closed. It reads as closed once it was closed itself,
// once its database was closed, and for good after that: a later reopen of
// the same database object does not revive it (closing the database finalises
// the underlying handle).
//
// Closing and `isClosed` run under the statement's own lock, which then takes
// the database's lock (the only nesting). Binding and fetching are not
// locked: one thread uses a statement at a time. A step runs under the
// database's lock, and its failure is stored before the lock is let go: the
// connection's word on why it failed (the system's error number) is then the
// step's own, not that of another thread's work on the same connection.
//
// Nothing here throws. Failures give false, nothing, or the rows read so far;
// every SQLite failure except a plain "done" is stored on the database
// (lastErrorCode / lastErrorMsg) with the statement's SQL text. A closed
// statement gives false or nothing without storing anything.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "store/MVSQLiteRow.h"

struct sqlite3_stmt;
class MVSQLiteDatabase;
class MVSQLiteTableInfo;

class MVSQLiteStatement {
 public:
  // Wraps a statement prepared on `db`'s current connection. Normally called
  // by MVSQLiteDatabase::prepare; `generation` is the connection the handle
  // belongs to (MVSQLiteDatabase::connectionGeneration()).
  MVSQLiteStatement(sqlite3_stmt* stmt, std::shared_ptr<MVSQLiteDatabase> db, uint64_t generation);
  ~MVSQLiteStatement();
  MVSQLiteStatement(const MVSQLiteStatement&) = delete;
  MVSQLiteStatement& operator=(const MVSQLiteStatement&) = delete;

  int paramCount() const { return paramCount_; }
  int columnCount() const { return columnCount_; }
  // The SQL text as SQLite reports it.
  const std::string& query() const { return query_; }
  // The result column names, read once and kept; empty once closed before the
  // first read.
  const std::vector<std::string>& columns();
  // The owning database; empty once the statement is closed.
  std::shared_ptr<MVSQLiteDatabase> database() const;

  // ---- running
  // Steps until done, discarding rows. True on "done".
  bool execute();
  // execute inside BEGIN TRANSACTION / COMMIT; rolls back on failure.
  bool executeInTransaction();
  // The first column of the first row; nothing when there is no row (no error
  // stored) or on failure.
  std::optional<Json> fetchScalar();
  std::optional<MVSQLiteRow> fetchOne();
  // All rows; on a failure the rows read before it.
  std::vector<MVSQLiteRow> fetchAll();
  // The first column of every row; on a failure the values read before it.
  std::vector<Json> fetchArray();

  // ---- state
  bool reset();          // back to the start, bindings kept
  bool clearBindings();  // every parameter back to NULL
  bool fullReset();      // reset, then clearBindings
  // Finalises the statement (unless closing the database already did) and
  // drops the database reference. Harmless when already closed.
  bool close();
  bool isClosed() const;

  // ---- parameters
  // 1-based index of a parameter named with its prefix ("@id"); 0 when none.
  int paramIndex(const std::string& name) const;
  std::optional<std::string> paramName(int index) const;

  // ---- binding (each false on failure, the failure stored on the database)
  bool bindInt(int32_t value, int index);
  bool bindLong(int64_t value, int index);
  bool bindDouble(double value, int index);
  bool bindNull(int index);
  bool bindZeroBlob(int length, int index);
  bool bindValue(const Json& value, int index);
  bool bindValue(const Json& value, int index, bool staticBind);
  bool bindValue(Date value, int index);
  // The same by parameter name (with its prefix, "@id"); an unknown name fails
  // with SQLITE_RANGE.
  bool bindInt(int32_t value, const std::string& name);
  bool bindLong(int64_t value, const std::string& name);
  bool bindDouble(double value, const std::string& name);
  bool bindNull(const std::string& name);
  bool bindZeroBlob(int length, const std::string& name);
  bool bindValue(const Json& value, const std::string& name);
  bool bindValue(const Json& value, const std::string& name, bool staticBind);
  // The first min(paramCount, values) values to parameters 1, 2, ...; the rest
  // stay as they are (NULL after a full reset). Stops at the first failure.
  bool bindValues(const std::vector<Json>& values);
  bool bindValues(const std::vector<Json>& values, bool staticBind);
  // Each entry of a JSON object to the parameter "@" + key; keys without such
  // a parameter are skipped. Stops at the first failure. A value that is not
  // an object binds nothing and succeeds.
  bool bindDict(const Json& dict);
  bool bindDict(const Json& dict, bool staticBind);
  // As bindDict, but an absent or null value binds the column's default from
  // `tableInfo` (NULL when the key is no column); with no table info, NULL.
  bool bindDict(const Json& dict, const std::shared_ptr<MVSQLiteTableInfo>& tableInfo);

  // ---- workers over a raw handle
  static std::vector<std::string> fetchRowField(sqlite3_stmt* stmt, int columnCount);
  // One value of the current row by its storage class: integer -> 64-bit
  // number, float -> double, text -> string (null when not valid UTF-8),
  // blob -> binary, NULL -> null.
  static Json fetchRowValueAt(sqlite3_stmt* stmt, int index);
  static std::vector<Json> fetchRowValueColumnCount(sqlite3_stmt* stmt, int columnCount);
  // Binds one value and returns SQLite's result code:
  //   null -> NULL; boolean -> 32-bit int; integer -> 64-bit int (unsigned
  //   values above the signed range wrap); float -> double; string -> text up
  //   to its first zero byte; binary -> blob (empty -> zero-length blob);
  //   lists and objects -> their compact JSON text.
  // Text and blobs are always copied; `staticBind` is accepted for callers
  // that keep their values alive, but copying costs little and is always safe.
  static int bindValue(const Json& value, sqlite3_stmt* stmt, int index, bool staticBind);

  std::string description() const;

 private:
  bool storeError(int code);
  // sqlite3_step under the database's lock, a failure stored (with the
  // system's error behind it) before the lock is let go.
  int step();
  bool bindResult(int code);
  int indexFor(const std::string& name) const;

  mutable std::mutex mutex_;
  sqlite3_stmt* stmt_ = nullptr;
  std::shared_ptr<MVSQLiteDatabase> db_;
  uint64_t generation_ = 0;
  int paramCount_ = 0;
  int columnCount_ = 0;
  std::string query_;
  std::vector<std::string> columns_;
  bool columnsRead_ = false;
};
