// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MVSQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "net/MVNetUtil.h"
#include "platform/Json.h"
#include "platform/MVStringUtil.h"
#include "store/MVSQLiteDatabase.h"

namespace {

}  // namespace

// Runs one prepared SQLite statement: parameters are bound, step() advances it, and the fetch
// methods turn the current row into JSON values. The statement shares ownership of its database
// and remembers the connection generation it was prepared under; once that generation is no longer
// open, it counts as closed and its handle must not be touched. Binding starts at position 1,
// while result columns start at 0. To run it again with new values, reset it first, because SQLite
// refuses to bind to a statement that has been stepped and not reset. SQLite failures in stepping
// and binding are stored on the database along with the SQL text.
MVSQLiteStatement::MVSQLiteStatement(sqlite3_stmt* stmt, std::shared_ptr<MVSQLiteDatabase> db,
                                     uint64_t generation)
    : stmt_(stmt), db_(std::move(db)), generation_(generation) {
  if (stmt_) {
    paramCount_ = sqlite3_bind_parameter_count(stmt_);
    columnCount_ = sqlite3_column_count(stmt_);
    // SQLite owns this text and frees it with the statement, so a copy is kept for error messages
    // and description().
    if (const char* sql = sqlite3_sql(stmt_)) query_ = sql;
  }
}

MVSQLiteStatement::~MVSQLiteStatement() { close(); }

// Hands out a strong reference, so the database stays alive for the caller even if close() drops
// this statement's own.
std::shared_ptr<MVSQLiteDatabase> MVSQLiteStatement::database() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return db_;
}

// May be called repeatedly: the first call clears stmt_ and db_, and later ones, such as the
// destructor's, find nothing to finalise.
bool MVSQLiteStatement::close() {
  std::shared_ptr<MVSQLiteDatabase> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stmt_ && db_) {
      // The generation check and the finalise share one hold of the database's lock; otherwise the
      // connection could close between them and the handle would be finalised twice.
      std::lock_guard<std::recursive_mutex> dbLock(db_->mutex_);
      // When the database was closed (or reopened) since, its close already
      // finalised this handle.
      if (db_->isOpenGeneration(generation_)) sqlite3_finalize(stmt_);
    } else if (stmt_) {
      sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    released = std::move(db_);
    db_.reset();
  }
  // The last reference to the database may go here, outside our lock.
  released.reset();
  return true;
}

bool MVSQLiteStatement::isClosed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stmt_ || !db_) return true;
  std::lock_guard<std::recursive_mutex> dbLock(db_->mutex_);
  return !db_->isOpenGeneration(generation_);
}

// Names are read from SQLite on the first call while open and cached, so they remain available
// after closing. If the statement is already closed at the first call, the list is empty.
const std::vector<std::string>& MVSQLiteStatement::columns() {
  if (!columnsRead_ && !isClosed()) {
    columns_ = fetchRowField(stmt_, columnCount_);
    columnsRead_ = true;
  }
  return columns_;
}

// Returns false in every case so that callers can return its result directly.
bool MVSQLiteStatement::storeError(int code) {
  if (auto db = database()) db->storeLastError(code, query_);
  return false;
}

// Advances by one row and returns SQLite's code. The lock covers both the step and the storing of
// its error, so no other thread's call on this connection can replace SQLite's message in between.
// With no database left it gives SQLITE_MISUSE and stores nothing.
int MVSQLiteStatement::step() {
  auto db = database();
  if (!db) return SQLITE_MISUSE;
  std::lock_guard<std::recursive_mutex> lock(db->mutex_);
  const int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) db->storeLastError(rc, query_);
  return rc;
}

bool MVSQLiteStatement::bindResult(int code) {
  if (code == SQLITE_OK) return true;
  return storeError(code);
}

// ---------------------------------------------------------------- running

bool MVSQLiteStatement::execute() {
  // Rows are discarded; the loop runs on to SQLITE_DONE, so a statement that returns rows is still
  // carried out completely. The closed check is repeated before each step because the database may
  // be closed between two rows.
  for (;;) {
    if (isClosed()) return false;
    int rc = step();
    if (rc == SQLITE_ROW) continue;
    return rc == SQLITE_DONE;
  }
}

bool MVSQLiteStatement::executeInTransaction() {
  auto db = database();
  if (!db || isClosed()) return false;
  // The whole transaction is this thread's: no other thread's statement
  // runs inside it, nor ends it.
  std::lock_guard<std::recursive_mutex> lock(db->mutex_);
  // A failed begin returns before the rollback below, so a transaction that was already open is
  // left alone.
  if (!db->beginTransaction()) return false;
  // A failed commit is handled like a failed run and falls through to the rollback.
  if (execute() && db->commit()) return true;
  // SQLite ends a transaction itself on some failures (a full disk, an I/O
  // error): a ROLLBACK then would only replace the failure, which the
  // screen that asked says, with "no transaction is active".
  if (db->isInTransaction()) db->rollback();
  return false;
}

// Steps once and takes the first column. No row gives nothing, whereas a row holding SQL NULL
// gives a JSON null inside the optional, so the two can be told apart.
std::optional<Json> MVSQLiteStatement::fetchScalar() {
  if (isClosed()) return std::nullopt;
  int rc = step();
  if (rc == SQLITE_ROW) return fetchRowValueAt(stmt_, 0);
  return std::nullopt;
}

// Steps once without resetting, so repeated calls walk through the result row by row.
std::optional<MVSQLiteRow> MVSQLiteStatement::fetchOne() {
  if (isClosed()) return std::nullopt;
  columns();
  int rc = step();
  if (rc == SQLITE_ROW) return MVSQLiteRow(columns_, fetchRowValueColumnCount(stmt_, columnCount_));
  return std::nullopt;
}

// Collects from the statement's current position. An error ends the loop just as the last row
// does, and the rows read before it are returned; step() has then stored the error.
std::vector<MVSQLiteRow> MVSQLiteStatement::fetchAll() {
  std::vector<MVSQLiteRow> rows;
  if (isClosed()) return rows;
  columns();
  for (;;) {
    if (isClosed()) return rows;
    int rc = step();
    if (rc == SQLITE_ROW) {
      rows.emplace_back(columns_, fetchRowValueColumnCount(stmt_, columnCount_));
      continue;
    }
    return rows;
  }
}

// Like fetchAll, but keeps only the first column of each row.
std::vector<Json> MVSQLiteStatement::fetchArray() {
  std::vector<Json> values;
  if (isClosed()) return values;
  columns();
  for (;;) {
    if (isClosed()) return values;
    int rc = step();
    if (rc == SQLITE_ROW) {
      values.push_back(fetchRowValueAt(stmt_, 0));
      continue;
    }
    return values;
  }
}

// ---------------------------------------------------------------- state

bool MVSQLiteStatement::reset() {
  if (isClosed()) return false;
  return sqlite3_reset(stmt_) == SQLITE_OK;
}

// Sets every parameter back to NULL, which reset() does not do.
bool MVSQLiteStatement::clearBindings() {
  if (isClosed()) return false;
  return sqlite3_clear_bindings(stmt_) == SQLITE_OK;
}

// Prepares the statement for a fresh set of values, so that none from the previous run carries
// over into a parameter left unbound.
bool MVSQLiteStatement::fullReset() {
  if (isClosed()) return false;
  // The reset repeats the last step's error code, which is of no interest here.
  sqlite3_reset(stmt_);
  return sqlite3_clear_bindings(stmt_) == SQLITE_OK;
}

// ---------------------------------------------------------------- parameters

int MVSQLiteStatement::paramIndex(const std::string& name) const {
  if (isClosed()) return 0;
  return sqlite3_bind_parameter_index(stmt_, name.c_str());
}

// Positions start at 1. A plain "?" has no name and gives nothing.
std::optional<std::string> MVSQLiteStatement::paramName(int index) const {
  if (isClosed()) return std::nullopt;
  const char* name = sqlite3_bind_parameter_name(stmt_, index);
  if (!name) return std::nullopt;
  return std::string(name);
}

// Has no closed check of its own, so callers make it first. An unknown name gives 0, which the
// single-value binders pass on to SQLite; it rejects that position as out of range and the error
// is stored.
int MVSQLiteStatement::indexFor(const std::string& name) const {
  return sqlite3_bind_parameter_index(stmt_, name.c_str());
}

// ---------------------------------------------------------------- binding

bool MVSQLiteStatement::bindInt(int32_t value, int index) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_int(stmt_, index, value));
}

bool MVSQLiteStatement::bindLong(int64_t value, int index) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_int64(stmt_, index, value));
}

bool MVSQLiteStatement::bindDouble(double value, int index) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_double(stmt_, index, value));
}

bool MVSQLiteStatement::bindNull(int index) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_null(stmt_, index));
}

bool MVSQLiteStatement::bindZeroBlob(int length, int index) {
  if (isClosed()) return false;
  // A negative length binds an empty blob.
  return bindResult(sqlite3_bind_zeroblob(stmt_, index, length < 0 ? 0 : length));
}

bool MVSQLiteStatement::bindValue(const Json& value, int index) { return bindValue(value, index, false); }

bool MVSQLiteStatement::bindValue(const Json& value, int index, bool staticBind) {
  if (isClosed()) return false;
  return bindResult(bindValue(value, stmt_, index, staticBind));
}

// Dates are stored as formatted text, so SQL compares them as strings.
bool MVSQLiteStatement::bindValue(Date value, int index) {
  return bindValue(Json(MVNetUtil::formatDateTime(value)), index, false);
}

bool MVSQLiteStatement::bindInt(int32_t value, const std::string& name) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_int(stmt_, indexFor(name), value));
}

bool MVSQLiteStatement::bindLong(int64_t value, const std::string& name) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_int64(stmt_, indexFor(name), value));
}

bool MVSQLiteStatement::bindDouble(double value, const std::string& name) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_double(stmt_, indexFor(name), value));
}

bool MVSQLiteStatement::bindNull(const std::string& name) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_null(stmt_, indexFor(name)));
}

bool MVSQLiteStatement::bindZeroBlob(int length, const std::string& name) {
  if (isClosed()) return false;
  return bindResult(sqlite3_bind_zeroblob(stmt_, indexFor(name), length < 0 ? 0 : length));
}

bool MVSQLiteStatement::bindValue(const Json& value, const std::string& name) {
  return bindValue(value, name, false);
}

bool MVSQLiteStatement::bindValue(const Json& value, const std::string& name, bool staticBind) {
  if (isClosed()) return false;
  return bindResult(bindValue(value, stmt_, indexFor(name), staticBind));
}

bool MVSQLiteStatement::bindValues(const std::vector<Json>& values) { return bindValues(values, false); }

bool MVSQLiteStatement::bindValues(const std::vector<Json>& values, bool staticBind) {
  if (isClosed()) return false;
  // Surplus values are ignored, and parameters without a value keep what they had: three
  // parameters with two values set positions 1 and 2 only.
  size_t n = std::min(static_cast<size_t>(paramCount_), values.size());
  for (size_t i = 0; i < n; ++i) {
    if (!bindResult(bindValue(values[i], stmt_, static_cast<int>(i + 1), staticBind))) return false;
  }
  return true;
}

bool MVSQLiteStatement::bindDict(const Json& dict) { return bindDict(dict, false); }

// Binds each key to the parameter named "@" plus the key, matching the names buildInsert and
// buildUpdate write. With VALUES (@a,@b) and {"a":1,"x":2}, @a gets 1, x is skipped and @b keeps
// its earlier binding, or NULL if it had none. Anything but an object binds nothing and still
// gives true.
bool MVSQLiteStatement::bindDict(const Json& dict, bool staticBind) {
  if (isClosed()) return false;
  if (!dict.is_object()) return true;
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    int index = indexFor("@" + it.key());
    // Position 0 would make SQLite report a range error, so keys the SQL does not mention are
    // passed over here.
    if (index == 0) continue;
    if (!bindResult(bindValue(it.value(), stmt_, index, staticBind))) return false;
  }
  return true;
}

// bindDict with a table description lives with the table descriptions
// (MVSQLiteTableInfo.cpp).

// ---------------------------------------------------------------- workers

std::vector<std::string> MVSQLiteStatement::fetchRowField(sqlite3_stmt* stmt, int columnCount) {
  std::vector<std::string> names;
  if (!stmt) return names;
  names.reserve(static_cast<size_t>(std::max(columnCount, 0)));
  for (int i = 0; i < columnCount; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    // SQLite gives no name when it runs out of memory; an empty one keeps later names aligned with
    // their values.
    names.emplace_back(name ? name : "");
  }
  return names;
}

Json MVSQLiteStatement::fetchRowValueAt(sqlite3_stmt* stmt, int index) {
  if (!stmt) return Json();
  // This is the type of the value in this row, not the declared column type, so one column may
  // yield different kinds. It is asked before any read, since a converting read can make it
  // meaningless.
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
      return Json(static_cast<int64_t>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
      return Json(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_column_text(stmt, index);
      // The length is asked after the text, so it counts the bytes of the UTF-8 form just fetched.
      // Using it also keeps text after an embedded zero byte.
      int n = sqlite3_column_bytes(stmt, index);
      if (!text || n < 0) return Json(std::string());
      // Text that is not valid UTF-8 reads as null.
      if (!mvstring::isValidUtf8(text, static_cast<size_t>(n))) return Json();
      return Json(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, index));
      int n = sqlite3_column_bytes(stmt, index);
      // SQLite gives a null pointer for a zero-length blob; returning empty bytes keeps it
      // distinct from SQL NULL.
      if (!data || n <= 0) return Json::binary(Bytes());
      return Json::binary(Bytes(data, data + n));
    }
    default:
      return Json();
  }
}

std::vector<Json> MVSQLiteStatement::fetchRowValueColumnCount(sqlite3_stmt* stmt, int columnCount) {
  std::vector<Json> values;
  if (!stmt) return values;
  values.reserve(static_cast<size_t>(std::max(columnCount, 0)));
  for (int i = 0; i < columnCount; ++i) values.push_back(fetchRowValueAt(stmt, i));
  return values;
}

// Chooses the SQLite type from the JSON type and returns SQLite's code, leaving the storing of
// errors to the callers' bindResult.
int MVSQLiteStatement::bindValue(const Json& value, sqlite3_stmt* stmt, int index, bool /*staticBind*/) {
  if (!stmt) return SQLITE_MISUSE;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return sqlite3_bind_null(stmt, index);
    case Json::value_t::boolean:
      return sqlite3_bind_int(stmt, index, value.get_ref<const Json::boolean_t&>() ? 1 : 0);
    case Json::value_t::number_integer:
      return sqlite3_bind_int64(stmt, index, value.get_ref<const Json::number_integer_t&>());
    case Json::value_t::number_unsigned:
      // The 64 bits are kept as they are, so a value above the signed maximum turns negative:
      // 18446744073709551615 binds as -1.
      return sqlite3_bind_int64(
          stmt, index, static_cast<sqlite3_int64>(value.get_ref<const Json::number_unsigned_t&>()));
    case Json::value_t::number_float:
      return sqlite3_bind_double(stmt, index, value.get_ref<const Json::number_float_t&>());
    case Json::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      // Text is bound up to its first zero byte, so "ab\0c" is stored as "ab".
      size_t n = text.find('\0');
      if (n == std::string::npos) n = text.size();
      // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the JSON value need not
      // outlive the call.
      return sqlite3_bind_text64(stmt, index, text.data(), n, SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case Json::value_t::binary: {
      const auto& data = value.get_binary();
      // An empty container may have a null data pointer, which sqlite3_bind_blob64 would store as
      // NULL; the zero-length blob reads back as empty bytes.
      if (data.empty()) return sqlite3_bind_zeroblob(stmt, index, 0);
      return sqlite3_bind_blob64(stmt, index, data.data(), data.size(), SQLITE_TRANSIENT);
    }
    case Json::value_t::array:
    case Json::value_t::object: {
      // Lists and objects are stored as JSON text and therefore read back as a string. The local
      // text may go out of scope because SQLite copies it.
      std::string text = platform::dumpJson(value);
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return sqlite3_bind_null(stmt, index);
}

// Works after closing too, since the query and both counts were copied at construction.
std::string MVSQLiteStatement::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  std::string out = "<MVSQLiteStatement: ";
  out += address;
  out += "> {\n";
  out += "  query: " + query_ + ",\n";
  out += "  paramCount: " + std::to_string(paramCount_) + ",\n";
  out += "  columnCount: " + std::to_string(columnCount_) + ",\n";
  out += "closed: " + std::to_string(isClosed() ? 1 : 0) + "\n";
  out += "}";
  return out;
}
