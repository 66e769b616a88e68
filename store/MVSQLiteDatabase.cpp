// SPDX-License-Identifier: GPL-3.0-or-later
// The connection, one-call queries, transactions and SQL text utilities.
// Table descriptions and inserts by fields are in MVSQLiteTableInfo.cpp.
#include "store/MVSQLiteDatabase.h"

#include <cerrno>
#include <execinfo.h>
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>

#include "net/MVNetUtil.h"
#include "platform/DataFolderDoor.h"
#include "platform/Json.h"
#include "platform/MVStringUtil.h"

namespace {

// Gives the index of the first character that is not white space, or the size of the text when
// there is none. The cast to unsigned char is needed because isspace is undefined for negative
// values, which bytes above 127 have where char is signed.
size_t skipWhiteSpace(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The leading decimal integer after white space, saturated to [lo, hi]; 0
// when the text does not begin with one.
int64_t leadingInteger(const std::string& text, int64_t lo, int64_t hi) {
  // One sign is accepted, directly before the digits. Whatever follows the digits is ignored, so "
  // 12abc" gives 12 and "abc" gives 0.
  size_t i = skipWhiteSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate towards the sign so that the lowest value fits.
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    if (negative) {
      // Tests before multiplying, because overflow of a signed integer is undefined when the
      // limits are those of int64. With the limits of int32, "-2147483648" reaches -214748364 with
      // digit 8; (lo + 8) / 10 is also -214748364, so the digit is taken and the result is exactly
      // lo.
      if (value < (lo + digit) / 10) return lo;
      value = value * 10 - digit;
      if (value < lo) return lo;
    } else {
      // The same test upwards: for "2147483648" the value is 214748364 with digit 8, and (hi - 8)
      // / 10 is 214748363, so hi is returned.
      if (value > (hi - digit) / 10) return hi;
      value = value * 10 + digit;
      if (value > hi) return hi;
    }
  }
  return value;
}

// Reads the number at the start of the text and ignores the rest, so "2.5kg" gives 2.5. White
// space and a plus sign are stepped over first because from_chars accepts neither.
double leadingDouble(const std::string& text) {
  size_t i = skipWhiteSpace(text);
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  const char* first = text.data() + i;
  auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; follow strtod.
    bool negative = first < text.data() + text.size() && *first == '-';
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  if (ec != std::errc()) return 0.0;
  return value;
}

// Converts towards zero within the range of I, so 3.9 gives 3 and NaN gives 0. Casting a double
// outside the range would be undefined. The upper test uses >= because the largest int64 rounds up
// to 2^63 as a double, a value that no longer fits.
template <class I>
I clampDouble(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (d >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(d);
}

// Whole numbers below 1e15 are written as integers, so 3.0 gives "3" instead of a form with an
// exponent. Other values get the shortest text that reads back as the same double, such as "0.1".
std::string doubleText(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
    return std::to_string(static_cast<int64_t>(d));
  }
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  if (ec != std::errc()) return "0";
  return std::string(buffer, ptr);
}

// Lists up to 64 frames of the calling thread, one per line, for the log.
std::string stackTrace() {
  void* frames[64];
  int n = backtrace(frames, 64);
  if (n <= 0) return "unavailable";
  char** symbols = backtrace_symbols(frames, n);
  if (!symbols) return "unavailable";
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "\n  ";
    out += symbols[i];
  }
  // The strings lie in the same allocation as the array, so one free releases them together;
  // freeing them one by one would corrupt the heap.
  std::free(symbols);
  return out;
}

// Puts the separator between the parts only, and before and after around each part: {"a", "b"}
// with "," and "@" gives "@a,@b". An empty list gives an empty text.
std::string join(const std::vector<std::string>& parts, const std::string& separator,
                 const std::string& before = "", const std::string& after = "") {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += before;
    out += parts[i];
    out += after;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- value reading

int32_t MVDatabaseExt::intValue(const Json& value) {
  // Doubles and text saturate at the int32 limits, while integers keep their low 32 bits, so
  // 4294967297 reads as 1. Use longLongValue for ids and counts that may outgrow 32 bits. Null,
  // arrays, objects and binary data read as 0.
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return static_cast<int32_t>(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<int32_t>(value.get<uint64_t>());
    case Json::value_t::number_float:
      return clampDouble<int32_t>(value.get<double>());
    case Json::value_t::string:
      return static_cast<int32_t>(leadingInteger(value.get_ref<const std::string&>(),
                                                 std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
    default:
      return 0;
  }
}

int64_t MVDatabaseExt::longLongValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return value.get<int64_t>();
    case Json::value_t::number_unsigned:
      return static_cast<int64_t>(value.get<uint64_t>());
    case Json::value_t::number_float:
      return clampDouble<int64_t>(value.get<double>());
    case Json::value_t::string:
      return leadingInteger(value.get_ref<const std::string&>(), std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max());
    default:
      return 0;
  }
}

double MVDatabaseExt::doubleValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
      return static_cast<double>(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get<uint64_t>());
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return leadingDouble(value.get_ref<const std::string&>());
    default:
      return 0.0;
  }
}

// Unlike the number readers, this one can say that there is no value: null, arrays and objects
// give nullopt, which differs from an empty text. Booleans become "1" and "0", matching the number
// readers.
std::optional<std::string> MVDatabaseExt::stringValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::boolean:
      return std::string(value.get<bool>() ? "1" : "0");
    case Json::value_t::number_integer:
      return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float:
      return doubleText(value.get<double>());
    case Json::value_t::binary: {
      const auto& data = value.get_binary();
      std::string text(data.begin(), data.end());
      // Binary data counts as text only when it is valid UTF-8; otherwise the caller gets nullopt
      // and can still read the bytes with blobValue.
      if (!mvstring::isValidUtf8(text)) return std::nullopt;
      return text;
    }
    default:
      return std::nullopt;
  }
}

// Text gives its bytes unchanged. Numbers and booleans have no byte form here and give nullopt, as
// null does.
std::optional<Bytes> MVDatabaseExt::blobValue(const Json& value) {
  if (value.is_binary()) {
    const auto& data = value.get_binary();
    return Bytes(data.begin(), data.end());
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return Bytes(text.begin(), text.end());
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- lifecycle

MVSQLiteDatabase::MVSQLiteDatabase() = default;

MVSQLiteDatabase::~MVSQLiteDatabase() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  closeDb();
}

// Use this rather than a plain object: prepare needs a shared_ptr to the database to hand to its
// statements, and returns null without one.
std::shared_ptr<MVSQLiteDatabase> MVSQLiteDatabase::create() { return std::make_shared<MVSQLiteDatabase>(); }

// Without flags the database goes through sqlite3_open, which opens for reading and writing and
// creates a missing file. The overload with flags passes them to sqlite3_open_v2 as they are, so
// the caller must name the access mode and, if wanted, creation.
bool MVSQLiteDatabase::open(const std::string& path) { return openDb(path, 0, false); }

bool MVSQLiteDatabase::open(const std::string& path, int flags) { return openDb(path, flags, true); }

bool MVSQLiteDatabase::openDatabase(const std::string& name) {
  std::string folder = MVNetUtil::documentDirectory();
  // Adds a slash only where one is missing; with an empty folder the name stands alone, as a path
  // relative to the working directory.
  std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
  return openDb(path, 0, false);
}

bool MVSQLiteDatabase::openDb(const std::string& path, int flags, bool useV2) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (db_) {
    // Opening the path that is already open keeps the connection and its statements, and the flags
    // of this call are not applied. A different path closes the old connection first, and so does
    // an empty one, which then fails below.
    if (!path.empty() && path == path_) return true;
    closeDb();
  }
  if (path.empty()) return false;
  // A database opened for writing in the data folder passes its door.
  const bool readOnly = useV2 && (flags & SQLITE_OPEN_READONLY) != 0;
  if (!readOnly && path != ":memory:" && !path.starts_with("file:") && !platform::admitWrite(path, platform::WriteWay::database)) {
    lastErrorCode_ = SQLITE_CANTOPEN;
    // Read errno at once, before the string building below can change it.
    lastSystemErrno_ = errno;
    ++errorSerial_;
    noteFailureOnThisThread();
    lastErrorMsg_ = path + " \nerror: " + std::to_string(SQLITE_CANTOPEN) + ", detail: not a file the application keeps";
    return false;
  }
  sqlite3* handle = nullptr;
  // SQLite usually gives back a handle even when opening fails. It carries the error text and must
  // still be closed, which the failure branch below does.
  int rc = useV2 ? sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) : sqlite3_open(path.c_str(), &handle);
  if (rc == SQLITE_OK && handle) {
    // Table descriptions stay valid across a reopen of the same file (the
    // schema version tells when they are stale), not for another database.
    if (path != path_ || path == ":memory:") tableInfoCache_.clear();
    db_ = handle;
    // Set only on success and kept by closeDb, so the comparison above also recognises the file
    // after a close. path() therefore still names the last opened database when none is open.
    path_ = path;
    // Each new connection gets a new number, even for the same file, so statements and thread
    // failures of the previous one can be told apart from the current ones.
    ++generation_;
    return true;
  }
  // Success without a handle is still a failure to open; give it an error code so that the
  // recorded failure does not read as OK.
  if (rc == SQLITE_OK) rc = SQLITE_CANTOPEN;
  std::string detail = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
  lastErrorCode_ = rc;
  lastSystemErrno_ = handle ? sqlite3_system_errno(handle) : 0;
  ++errorSerial_;
  noteFailureOnThisThread();
  lastErrorMsg_ = path + " \nerror: " + std::to_string(rc) + ", detail: " + detail;
  // Must come after the message and the system error are read, since both belong to the handle.
  if (handle) sqlite3_close(handle);
  return false;
}

bool MVSQLiteDatabase::close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return closeDb();
}

// Takes no lock itself; its callers hold mutex_. Closing a closed database succeeds, so close and
// the destructor may follow each other.
bool MVSQLiteDatabase::closeDb() {
  if (!db_) return true;
  sqlite3* handle = db_;
  db_ = nullptr;
  // The wrappers of these statements read as closed from now on: their
  // generation is no longer the open one.
  while (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr)) sqlite3_finalize(stmt);
  // SQLite refuses to close while something such as a backup or an open blob still uses the
  // connection. The statements were finalized above, so they cannot be the cause.
  int rc = sqlite3_close(handle);
  if (rc != SQLITE_OK) {
    lastErrorCode_ = rc;
    // The code and message have to be read before sqlite3_close_v2, after which the handle may
    // already be freed.
    lastSystemErrno_ = sqlite3_system_errno(handle);
    ++errorSerial_;
    noteFailureOnThisThread();
    lastErrorMsg_ = std::string("close \nerror: ") + std::to_string(rc) + ", detail: " + sqlite3_errmsg(handle);
    // Let SQLite free the connection once whatever holds it is done.
    sqlite3_close_v2(handle);
    return false;
  }
  return true;
}

bool MVSQLiteDatabase::isClosed() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return db_ == nullptr;
}

bool MVSQLiteDatabase::isInTransaction() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, also when it
  // rolls back by itself after an error. Asking the connection therefore stays right where a flag
  // kept here would not.
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

std::string MVSQLiteDatabase::path() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return path_;
}

uint64_t MVSQLiteDatabase::connectionGeneration() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return generation_;
}

// Tells a statement whether its connection is still the open one. After a close and a reopen of
// the same file this is false for the old number, so a finalized handle is not mistaken for a live
// one.
bool MVSQLiteDatabase::isOpenGeneration(uint64_t generation) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return db_ != nullptr && generation == generation_;
}

// ---------------------------------------------------------------- errors

void MVSQLiteDatabase::storeLastError(int code, const std::string& query) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The connection describes its most recent call, so call this straight after the failing one;
  // another SQLite call in between can replace the message.
  const char* detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  lastErrorCode_ = code;
  lastSystemErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
  ++errorSerial_;
  noteFailureOnThisThread();
  lastErrorMsg_ = query + " \nerror: " + std::to_string(code) + ", detail: " + (detail ? detail : "");
}

// The last failure on the connection from whichever thread it came. A successful open, prepare or
// execute leaves it standing, so the code means something only after a call has failed. For the
// failure of the calling thread use lastFailureOnThisThread.
int MVSQLiteDatabase::lastErrorCode() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lastErrorCode_;
}

std::string MVSQLiteDatabase::lastErrorMsg() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lastErrorMsg_;
}

int MVSQLiteDatabase::lastSystemErrno() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lastSystemErrno_;
}

namespace {

// The calling thread's last failure, of the connection it names.
struct ThreadFailure {
  const MVSQLiteDatabase* database = nullptr;
  uint64_t generation = 0;
  MVSQLiteDatabase::Failure failure;
};
// One slot per thread, shared by all databases the thread uses: a failure on a second database
// replaces that of the first, which then reports none.
thread_local ThreadFailure threadFailure;
// Atomic because databases have separate mutexes and may fail at the same moment on different
// threads. The numbers start at 1 and grow across all databases.
std::atomic<uint64_t> failuresSoFar{0};

}  // namespace

// Copies the code and the system error from the members, so both must be set before this is
// called. The message is not copied and may be set afterwards.
void MVSQLiteDatabase::noteFailureOnThisThread() {
  threadFailure = ThreadFailure{this, generation_, Failure{++failuresSoFar, lastErrorCode_, lastSystemErrno_}};
}

MVSQLiteDatabase::Failure MVSQLiteDatabase::lastFailureOnThisThread() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const ThreadFailure& mine = threadFailure;
  // An empty Failure means that this thread's latest failure belongs to another database or an
  // earlier connection, or that it has had none.
  if (mine.database != this || mine.generation != generation_) return {};
  return mine.failure;
}

// Grows by one with each recorded failure. Comparing it before and after a call tells a failed
// query from one that found nothing, provided that other threads are not using the connection
// meanwhile.
uint64_t MVSQLiteDatabase::errorSerial() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return errorSerial_;
}

// ---------------------------------------------------------------- pragmas and facts

int MVSQLiteDatabase::userVersion() { return getInt("PRAGMA user_version;"); }

bool MVSQLiteDatabase::setUserVersion(int version) {
  // Storing the version the file already has would still rewrite its header
  // in a write transaction synced to the disk.
  const auto current = fetchScalar("PRAGMA user_version;");
  // If the version cannot be read, the write below is still tried and its result decides.
  if (current && current->is_number_integer() && current->get<int64_t>() == version) return true;
  return execute("PRAGMA user_version=" + std::to_string(version) + ";");
}

int MVSQLiteDatabase::schemaVersion() { return getInt("PRAGMA schema_version;"); }

int64_t MVSQLiteDatabase::lastInsertRowId() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

// Transactions do not nest: BEGIN inside an open transaction fails. SQLite takes its file locks
// only at the first read or write, so a busy database may show up at a later statement or at the
// commit.
bool MVSQLiteDatabase::beginTransaction() { return execute("BEGIN TRANSACTION;"); }
bool MVSQLiteDatabase::commit() { return execute("COMMIT;"); }
bool MVSQLiteDatabase::rollback() { return execute("ROLLBACK;"); }

std::string MVSQLiteDatabase::sqliteLibVersion() {
  const char* version = sqlite3_libversion();
  return version ? version : "";
}

// ---------------------------------------------------------------- statements

std::shared_ptr<MVSQLiteStatement> MVSQLiteDatabase::prepare(const std::string& sql) {
  // Declared before the lock so that it is destroyed after it: if the other owners let go
  // meanwhile, the mutex is unlocked before the database that contains it goes away.
  std::shared_ptr<MVSQLiteDatabase> self = weak_from_this().lock();
  if (!self) return nullptr;  // not owned by a shared_ptr: statements could not hold it
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_ || sql.empty()) return nullptr;
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of the text is compiled and the rest is ignored, as no tail pointer
  // is passed. Use execute(sql) for a script of several statements.
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    storeLastError(rc, sql);
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  if (!stmt) return nullptr;  // only white space or comments
  // Until the wrapper exists nothing owns the compiled statement, so if creating the wrapper
  // throws it has to be finalized here.
  try {
    return std::make_shared<MVSQLiteStatement>(stmt, std::move(self), generation_);
  } catch (...) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
}

// ---------------------------------------------------------------- one-call queries

namespace {

// Prepares, binds with `bind` and hands the statement to `run`; the statement
// is closed before returning. `fallback` when preparing or binding fails.
template <class R, class Bind, class Run>
R withStatement(MVSQLiteDatabase& db, const std::string& sql, R fallback, Bind bind, Run run) {
  // Null also for an empty text and for a closed database, cases in which prepare records no
  // error.
  auto stmt = db.prepare(sql);
  if (!stmt) return fallback;
  if (!bind(*stmt)) {
    stmt->close();
    return fallback;
  }
  // The result has to be complete before the statement closes. Closing at once matters because an
  // unfinished SELECT keeps its read lock on the file and can hold up writers.
  R result = run(*stmt);
  stmt->close();
  return result;
}

auto noArgs() {
  return [](MVSQLiteStatement&) { return true; };
}
// Keeps a reference to the arguments, not a copy, so the binder must be used within the call that
// made it, as the queries below do. The same holds for named.
auto positional(const std::vector<Json>& args) {
  return [&args](MVSQLiteStatement& s) { return s.bindValues(args, true); };
}
auto named(const Json& dict) {
  return [&dict](MVSQLiteStatement& s) { return s.bindDict(dict, true); };
}

const auto kScalar = [](MVSQLiteStatement& s) { return s.fetchScalar(); };
const auto kOne = [](MVSQLiteStatement& s) { return s.fetchOne(); };
const auto kAll = [](MVSQLiteStatement& s) { return s.fetchAll(); };
const auto kArray = [](MVSQLiteStatement& s) { return s.fetchArray(); };
const auto kExecute = [](MVSQLiteStatement& s) { return s.execute(); };
const auto kExecuteInTransaction = [](MVSQLiteStatement& s) { return s.executeInTransaction(); };

}  // namespace

// The result type is spelled out because std::nullopt alone does not tell the template what to
// return. The result is nullopt when preparing or binding fails.
std::optional<Json> MVSQLiteDatabase::fetchScalar(const std::string& sql) {
  return withStatement<std::optional<Json>>(*this, sql, std::nullopt, noArgs(), kScalar);
}
std::optional<Json> MVSQLiteDatabase::fetchScalar(const std::string& sql, const std::vector<Json>& args) {
  return withStatement<std::optional<Json>>(*this, sql, std::nullopt, positional(args), kScalar);
}
std::optional<Json> MVSQLiteDatabase::fetchScalarWithDict(const std::string& sql, const Json& dict) {
  return withStatement<std::optional<Json>>(*this, sql, std::nullopt, named(dict), kScalar);
}

std::optional<MVSQLiteRow> MVSQLiteDatabase::fetchOne(const std::string& sql) {
  return withStatement<std::optional<MVSQLiteRow>>(*this, sql, std::nullopt, noArgs(), kOne);
}
std::optional<MVSQLiteRow> MVSQLiteDatabase::fetchOne(const std::string& sql, const std::vector<Json>& args) {
  return withStatement<std::optional<MVSQLiteRow>>(*this, sql, std::nullopt, positional(args), kOne);
}
std::optional<MVSQLiteRow> MVSQLiteDatabase::fetchOneWithDict(const std::string& sql, const Json& dict) {
  return withStatement<std::optional<MVSQLiteRow>>(*this, sql, std::nullopt, named(dict), kOne);
}

// An empty list stands both for no rows and for a query that could not be prepared or bound;
// errorSerial tells the two apart when an error was recorded.
std::vector<MVSQLiteRow> MVSQLiteDatabase::fetchAll(const std::string& sql) {
  return withStatement<std::vector<MVSQLiteRow>>(*this, sql, {}, noArgs(), kAll);
}
std::vector<MVSQLiteRow> MVSQLiteDatabase::fetchAll(const std::string& sql, const std::vector<Json>& args) {
  return withStatement<std::vector<MVSQLiteRow>>(*this, sql, {}, positional(args), kAll);
}
std::vector<MVSQLiteRow> MVSQLiteDatabase::fetchAllWithDict(const std::string& sql, const Json& dict) {
  return withStatement<std::vector<MVSQLiteRow>>(*this, sql, {}, named(dict), kAll);
}

std::vector<Json> MVSQLiteDatabase::fetchArray(const std::string& sql) {
  return withStatement<std::vector<Json>>(*this, sql, {}, noArgs(), kArray);
}
std::vector<Json> MVSQLiteDatabase::fetchArray(const std::string& sql, const std::vector<Json>& args) {
  return withStatement<std::vector<Json>>(*this, sql, {}, positional(args), kArray);
}
std::vector<Json> MVSQLiteDatabase::fetchArrayWithDict(const std::string& sql, const Json& dict) {
  return withStatement<std::vector<Json>>(*this, sql, {}, named(dict), kArray);
}

// The null Json takes the place of a missing result and reads as 0. A stored 0, a NULL, no row and
// a failed query therefore look alike; use fetchScalar where the difference matters.
int32_t MVSQLiteDatabase::getInt(const std::string& sql) {
  return MVDatabaseExt::intValue(fetchScalar(sql).value_or(Json()));
}
int32_t MVSQLiteDatabase::getInt(const std::string& sql, const std::vector<Json>& args) {
  return MVDatabaseExt::intValue(fetchScalar(sql, args).value_or(Json()));
}
int32_t MVSQLiteDatabase::getIntWithDict(const std::string& sql, const Json& dict) {
  return MVDatabaseExt::intValue(fetchScalarWithDict(sql, dict).value_or(Json()));
}

int64_t MVSQLiteDatabase::getLong(const std::string& sql) {
  return MVDatabaseExt::longLongValue(fetchScalar(sql).value_or(Json()));
}
int64_t MVSQLiteDatabase::getLong(const std::string& sql, const std::vector<Json>& args) {
  return MVDatabaseExt::longLongValue(fetchScalar(sql, args).value_or(Json()));
}
int64_t MVSQLiteDatabase::getLongWithDict(const std::string& sql, const Json& dict) {
  return MVDatabaseExt::longLongValue(fetchScalarWithDict(sql, dict).value_or(Json()));
}

double MVSQLiteDatabase::getDouble(const std::string& sql) {
  return MVDatabaseExt::doubleValue(fetchScalar(sql).value_or(Json()));
}
double MVSQLiteDatabase::getDouble(const std::string& sql, const std::vector<Json>& args) {
  return MVDatabaseExt::doubleValue(fetchScalar(sql, args).value_or(Json()));
}
double MVSQLiteDatabase::getDoubleWithDict(const std::string& sql, const Json& dict) {
  return MVDatabaseExt::doubleValue(fetchScalarWithDict(sql, dict).value_or(Json()));
}

// Here a missing row, a NULL and a failure give nullopt, while a stored empty text comes back as
// an empty string.
std::optional<std::string> MVSQLiteDatabase::getString(const std::string& sql) {
  return MVDatabaseExt::stringValue(fetchScalar(sql).value_or(Json()));
}
std::optional<std::string> MVSQLiteDatabase::getString(const std::string& sql, const std::vector<Json>& args) {
  return MVDatabaseExt::stringValue(fetchScalar(sql, args).value_or(Json()));
}
std::optional<std::string> MVSQLiteDatabase::getStringWithDict(const std::string& sql, const Json& dict) {
  return MVDatabaseExt::stringValue(fetchScalarWithDict(sql, dict).value_or(Json()));
}

std::optional<Bytes> MVSQLiteDatabase::getBlob(const std::string& sql) {
  return MVDatabaseExt::blobValue(fetchScalar(sql).value_or(Json()));
}
std::optional<Bytes> MVSQLiteDatabase::getBlob(const std::string& sql, const std::vector<Json>& args) {
  return MVDatabaseExt::blobValue(fetchScalar(sql, args).value_or(Json()));
}
std::optional<Bytes> MVSQLiteDatabase::getBlobWithDict(const std::string& sql, const Json& dict) {
  return MVDatabaseExt::blobValue(fetchScalarWithDict(sql, dict).value_or(Json()));
}

// Runs each statement in the text in turn and drops any rows. It stops at the first failure, and
// what the earlier statements did stays unless a transaction surrounds them. An empty text
// succeeds even when closed; otherwise a closed database gives false without recording an error.
bool MVSQLiteDatabase::execute(const std::string& sql) {
  if (sql.empty()) return true;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!db_) return false;
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK || rc == SQLITE_DONE) {
    sqlite3_free(message);
    return true;
  }
  std::string detail;
  if (message) detail = message;
  else if (const char* connection = sqlite3_errmsg(db_)) detail = connection;
  else detail = sqlite3_errstr(rc);
  // The message was allocated by SQLite and needs its own free function. The detail was copied
  // above, so it outlives this; freeing null does nothing.
  sqlite3_free(message);
  lastErrorCode_ = rc;
  lastSystemErrno_ = sqlite3_system_errno(db_);
  ++errorSerial_;
  noteFailureOnThisThread();
  lastErrorMsg_ = sql + " \nerror: " + std::to_string(rc) + ", detail: " + detail;
  return false;
}
// Goes through prepare, so unlike execute(sql) it runs only the first statement, and an empty text
// gives false.
bool MVSQLiteDatabase::execute(const std::string& sql, const std::vector<Json>& args) {
  return withStatement<bool>(*this, sql, false, positional(args), kExecute);
}
bool MVSQLiteDatabase::executeWithDict(const std::string& sql, const Json& dict) {
  return withStatement<bool>(*this, sql, false, named(dict), kExecute);
}

bool MVSQLiteDatabase::executeInTransaction(const std::string& sql) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);  // the transaction is this thread's
  // Also fails when a transaction is already open, and returns before the rollback so that the
  // outer transaction is left alone.
  if (!beginTransaction()) return false;
  // The commit is tried only after the text has succeeded. A commit can itself fail, for instance
  // while another connection is reading the file, and leaves the transaction open for the rollback
  // below.
  if (execute(sql) && commit()) return true;
  // As below: a transaction SQLite ended itself is not rolled back again.
  if (isInTransaction()) rollback();
  return false;
}
bool MVSQLiteDatabase::executeInTransaction(const std::string& sql, const std::vector<Json>& args) {
  return withStatement<bool>(*this, sql, false, positional(args), kExecuteInTransaction);
}
bool MVSQLiteDatabase::executeInTransactionWithDict(const std::string& sql, const Json& dict) {
  return withStatement<bool>(*this, sql, false, named(dict), kExecuteInTransaction);
}

// Commits when the block returns true and undoes its changes when it returns false or throws;
// exceptions are logged and do not reach the caller. The block may call the database freely
// because the mutex is recursive, but a further BEGIN inside it fails. Without a block there is
// nothing to do, which counts as success.
bool MVSQLiteDatabase::executeBlockInTransaction(const std::function<bool(MVSQLiteDatabase&)>& block) {
  if (!block) return true;
  // The whole transaction is this thread's: another thread's statement on
  // the connection would otherwise run inside it, or end it, and its
  // failure would be told as this one's.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!beginTransaction()) return false;
  try {
    // A transaction SQLite ended itself meanwhile (a full disk) is not
    // committed: a COMMIT then would only replace the failure's cause.
    if (block(*this) && isInTransaction() && commit()) return true;
  } catch (const std::exception& e) {
    // The stack has already unwound to this function, so the trace shows who started the
    // transaction, not where the exception was thrown.
    std::cerr << "executeBlockInTransaction Exception:" << e.what() << "\n"
              << "StackTrace: " << stackTrace() << std::endl;
  } catch (...) {
    std::cerr << "executeBlockInTransaction Exception:unknown exception\n"
              << "StackTrace: " << stackTrace() << std::endl;
  }
  // SQLite ends a transaction itself on some failures (a full disk, an I/O
  // error): a ROLLBACK then would only replace the failure's message.
  if (isInTransaction()) rollback();
  return false;
}

// ---------------------------------------------------------------- SQL text utilities

std::string MVSQLiteDatabase::escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Doubles single quotes for use inside an SQL literal: O'Neil becomes O''Neil. The surrounding
    // quotes are left to the caller.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

// Makes the LIKE wildcards literal: 50%_a becomes 50\%\_a. SQLite has no default escape character,
// so the query must add ESCAPE '\'. Single quotes are not touched; bind the result or pass it
// through escape as well.
std::string MVSQLiteDatabase::escapeLike(const std::string& text) {
  if (text.find_first_of("%_\\") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

// Drops backticks, double quotes and square brackets wherever they stand, not just at the ends, so
// [my table] becomes my table. The callers here then put the name in backticks, which a backtick
// within the name would end early.
std::string MVSQLiteDatabase::unquote(const std::string& text) {
  if (text.find_first_of("`\"[]") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '`' && c != '"' && c != '[' && c != ']') out += c;
  }
  return out;
}

std::optional<std::string> MVSQLiteDatabase::mprintf(const char* format, ...) {
  if (!format) return std::nullopt;
  va_list args;
  va_start(args, format);
  // SQLite's own formatter, which adds %q, %Q and %w for quoting to the usual conversions. The
  // text comes from SQLite's allocator, hence sqlite3_free after the copy.
  char* text = sqlite3_vmprintf(format, args);
  va_end(args);
  if (!text) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    storeLastError(db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM, format);
    return std::nullopt;
  }
  std::string out(text);
  sqlite3_free(text);
  return out;
}

// For INSERT, table t and columns a and b this gives INSERT INTO `t` (`a`,`b`) VALUES (@a,@b);
// with parameters named after the columns. Pass at least one column, and names that also work as
// parameter names, since they are used unchanged.
std::string MVSQLiteDatabase::buildInsert(const std::string& command, const std::string& table,
                                          const std::vector<std::string>& columns) {
  return command + " INTO `" + unquote(table) + "` (`" + join(columns, "`,`") + "`) VALUES (" +
         join(columns, ",", "@") + ");";
}

// For UPDATE, table t and columns a and b this gives UPDATE `t` SET `a`=@a,`b`=@b. It has no
// closing semicolon so that the caller can append a WHERE clause; without one the statement
// changes every row.
std::string MVSQLiteDatabase::buildUpdate(const std::string& command, const std::string& table,
                                          const std::vector<std::string>& columns) {
  std::string out = command + " `" + unquote(table) + "` SET ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out += ",";
    out += "`" + columns[i] + "`=@" + columns[i];
  }
  return out;
}

// ---------------------------------------------------------------- utilities

int64_t MVSQLiteDatabase::getRowCount(const std::string& table) {
  // A missing table also gives 0, because the query then fails and getLong falls back to 0.
  return getLong("SELECT count(*) FROM `" + unquote(table) + "`;");
}

// SQLite refuses this inside a transaction, so it cannot be part of executeBlockInTransaction.
bool MVSQLiteDatabase::vacuum() { return execute("VACUUM;"); }

bool MVSQLiteDatabase::setForeignKeyCheck(bool on) {
  return execute(on ? "PRAGMA foreign_keys=ON;" : "PRAGMA foreign_keys=OFF;");
}

// IF EXISTS makes a missing table a success; the same goes for the view, index and trigger below.
bool MVSQLiteDatabase::dropTable(const std::string& name) {
  return execute("DROP TABLE IF EXISTS `" + unquote(name) + "`;");
}
bool MVSQLiteDatabase::dropView(const std::string& name) {
  return execute("DROP VIEW IF EXISTS `" + unquote(name) + "`;");
}
bool MVSQLiteDatabase::dropIndex(const std::string& name) {
  return execute("DROP INDEX IF EXISTS `" + unquote(name) + "`;");
}
bool MVSQLiteDatabase::dropTrigger(const std::string& name) {
  return execute("DROP TRIGGER IF EXISTS `" + unquote(name) + "`;");
}

bool MVSQLiteDatabase::truncateTable(const std::string& table) {
  const bool deleted = execute("DELETE FROM `" + unquote(table) + "`;");
  if (deleted && !execute("UPDATE OR IGNORE sqlite_sequence SET seq=0 WHERE name='" + table + "';")) {
    // Silence is right: a database without counted keys has no sequence
    // table; the rows are gone either way.
  }
  // Reports the deletion alone. When resetting the sequence failed, this is still true although
  // the last error and the serial now show that failure.
  return deleted;
}

// The definition goes into the statement as written, for example note TEXT DEFAULT ''. SQLite
// accepts a NOT NULL column here only with a default other than NULL.
bool MVSQLiteDatabase::addColumn(const std::string& columnDefinition, const std::string& table) {
  return execute("ALTER TABLE `" + unquote(table) + "` ADD COLUMN " + columnDefinition + ";");
}

// Blocks the calling thread without taking the mutex, so other threads can go on using the
// connection.
void MVSQLiteDatabase::sleep(int milliseconds) { sqlite3_sleep(milliseconds); }

// ---------------------------------------------------------------- descriptions

std::string MVSQLiteDatabase::description() {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  std::string out = "<MVSQLiteDatabase: ";
  out += address;
  out += ">";
  out += "{\n";
  out += "sqlite_version: " + sqliteLibVersion() + ",\n";
  out += "path: " + path() + ",\n";
  // Both versions are read by queries, so building this text uses the connection, and a closed
  // database shows 0 for each. The lock is taken anew for each fact, so another thread may change
  // the database between two lines.
  out += "schema_version: " + std::to_string(schemaVersion()) + ",\n";
  out += "user_version: " + std::to_string(userVersion()) + ",\n";
  out += "closed: " + std::to_string(isClosed() ? 1 : 0) + "\n";
  out += "}";
  return out;
}

std::string MVSQLiteDatabase::classDescription() { return "MVSQLiteDatabase for SQLite3 " + sqliteLibVersion(); }
