// SPDX-License-Identifier: GPL-3.0-or-later
// Table descriptions, column defaults and inserting records by their fields.
#include "store/MVSQLiteTableInfo.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "net/MVNetUtil.h"
#include "platform/MVStringUtil.h"
#include "store/MVSQLiteDatabase.h"
#include "store/MVSQLiteStatement.h"

namespace {

// Takes its own copy to change in place. The cast to unsigned char is needed because toupper is
// undefined for the negative values a plain char can hold.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string trimAscii(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// The mutex guards `values`; getDefaultValueForType and typeValueCahce both take it before
// touching the map.
struct TypeValueCache {
  std::mutex mutex;
  std::map<std::string, Json> values;
};

TypeValueCache& typeValueCache() {
  // Never deleted, so code that runs while static objects are torn down at exit can still reach
  // the map and its mutex. The language makes this first initialisation thread-safe.
  static TypeValueCache* cache = new TypeValueCache();  // lives for the whole process
  return *cache;
}

}  // namespace

// ---------------------------------------------------------------- MVSQLiteColumnInfo

void MVSQLiteColumnInfo::setName(std::optional<std::string> name) {
  // fetchTableInfo uses this name as the map key and getColumnInfo unquotes its argument the same
  // way, so both sides must go through unquote to meet.
  if (name) name = MVSQLiteDatabase::unquote(*name);
  _name = std::move(name);
}

void MVSQLiteColumnInfo::setDflt_value(std::optional<std::string> text) {
  _dflt_value = std::move(text);
  // Returns before parsing, so on a newly made column `_defaultValue` stays absent and
  // `_defaultIsExpr` stays false.
  if (!_dflt_value) return;
  bool isExpr = false;
  _defaultValue = parseDefaultValue(*_dflt_value, isExpr);
  _defaultIsExpr = isExpr;
}

// The two intercepted keys need work beyond plain storing: the name is unquoted, and the default
// text also fills the two parsed fields. Handing them to the base class would skip that.
void MVSQLiteColumnInfo::setObject(const Json& value, const std::string& key) {
  if (key == "name") {
    setName(mvmodel_detail::readText(value));
  } else if (key == "dflt_value") {
    setDflt_value(mvmodel_detail::readText(value));
  } else {
    MVModel::setObject(value, key);
  }
}

Json MVSQLiteColumnInfo::getDefaultValue(MVSQLiteDatabase& db) const {
  Json value = _defaultValue.value_or(Json());
  // For an expression `_defaultValue` holds only the SQL text, so it must be replaced by the
  // result of running it. A query that gives nothing leaves null.
  if (_defaultIsExpr) {
    // CURRENT_TIMESTAMP and the like: a fresh value at each use.
    value = _dflt_value ? db.fetchScalar("SELECT " + *_dflt_value).value_or(Json()) : Json();
  }
  // Also catches an expression that came out null. A NOT NULL column declared INTEGER without a
  // default gets 0 here; a nullable one keeps null.
  if (_notnull && value.is_null()) value = getDefaultValueForType(_type);
  return value;
}

Json MVSQLiteColumnInfo::parseDefaultValue(const std::string& text, bool& isExpr) {
  isExpr = false;
  if (text == "''") return Json(std::string());
  if (upper(text) == "NULL") return Json();
  // The length check makes sure the opening and closing quotes are two different characters; a
  // lone quote would otherwise match both tests.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string inner = text.substr(1, text.size() - 2);
    std::string out;
    out.reserve(inner.size());
    // Copies each character and, after a quote followed by another, skips the second. For it''s
    // the quote at index 2 is copied, index 3 is skipped and s follows, giving it's.
    for (size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
    }
    return Json(out);
  }
  // The length must exceed 2 so that the last quote is not the opening one and size() - 3 cannot
  // wrap. For x'0AFF' the size is 7, so four characters from index 2 are taken: 0AFF.
  if (text.size() > 2 && (text[0] == 'x' || text[0] == 'X') && text[1] == '\'' && text.back() == '\'') {
    auto bytes = MVNetUtil::dataFromHexString(std::string_view(text).substr(2, text.size() - 3));
    return Json::binary(bytes.value_or(Bytes()));
  }
  // Plain numbers end up here too: a default of 5 becomes the text "5" marked as an expression,
  // and fetchTableInfo later evaluates it to a number.
  isExpr = true;
  return Json(text);
}

// Dropping the length and the letter case lets varchar(20) and VARCHAR(255) share one cache entry,
// VARCHAR.
std::string MVSQLiteColumnInfo::baseType(const std::string& type) {
  size_t paren = type.find('(');
  return upper(trimAscii(paren == std::string::npos ? type : type.substr(0, paren)));
}

// The order of the tests decides when several match: FLOATING POINT contains INT inside POINT, so
// it gives integer 0 and never reaches the FLOA test. DECIMAL matches none and falls through to
// the last line.
Json MVSQLiteColumnInfo::defaultValueForType(const std::string& baseType) {
  auto has = [&baseType](const char* part) { return mvstring::contains(baseType, part); };
  if (has("INT")) return Json(0);
  if (has("CHAR") || has("TEXT") || has("CLOB")) return Json(std::string());
  if (has("BLOB")) return Json::binary(Bytes());
  if (has("REAL") || has("FLOA") || has("DOUB")) return Json(0.0);
  return Json(0);
}

Json MVSQLiteColumnInfo::getDefaultValueForType(const std::optional<std::string>& type) {
  if (!type || type->empty()) return Json::binary(Bytes());
  std::string base = baseType(*type);
  TypeValueCache& cache = typeValueCache();
  // Held from the lookup to the insertion, so a base type is worked out once even with several
  // threads. The mutex is not recursive, so nothing called below may take it again;
  // defaultValueForType does not.
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.values.find(base);
  if (it != cache.values.end()) return it->second;
  Json value = defaultValueForType(base);
  cache.values.emplace(base, value);
  return value;
}

std::map<std::string, Json> MVSQLiteColumnInfo::typeValueCahce() {
  TypeValueCache& cache = typeValueCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // The copy is made before the lock is released, so the caller gets a consistent map that later
  // insertions do not change.
  return cache.values;
}

// ---------------------------------------------------------------- MVSQLiteTableInfo

std::shared_ptr<MVSQLiteColumnInfo> MVSQLiteTableInfo::getColumnInfo(const std::string& name) const {
  // The map compares keys exactly, so letter case counts in the lookup.
  auto it = columnInfo.find(MVSQLiteDatabase::unquote(name));
  return it == columnInfo.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- descriptions on the database

std::shared_ptr<MVSQLiteTableInfo> MVSQLiteDatabase::getTableInfo(const std::string& table) {
  std::string name = unquote(table);
  // Read on each call, before the cache is consulted: an entry stored under version 3 is passed
  // over once the schema is at 4, and the table is read again.
  int current = schemaVersion();
  {
    // The lock guards the cache only: queries run outside it, so that a
    // statement's lock is never taken inside the database's.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = tableInfoCache_.find(name);
    if (it != tableInfoCache_.end() && it->second && it->second->_schemaVersion >= current) return it->second;
  }
  auto info = fetchTableInfo(name);
  // The lock was let go during the read, so two threads may both miss and both fetch; the later
  // store replaces the earlier one. Descriptions already handed out stay alive through their
  // shared pointers.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!info) {
    // Drops the outdated entry of a table that no longer has a description. The miss itself is not
    // cached, so the next call queries again.
    tableInfoCache_.erase(name);
    return nullptr;
  }
  tableInfoCache_[name] = info;
  return info;
}

std::shared_ptr<MVSQLiteTableInfo> MVSQLiteDatabase::fetchTableInfo(const std::string& name) {
  // Backquotes keep names that are keywords readable; the name holds none.
  auto rows = fetchAll("PRAGMA table_info(`" + unquote(name) + "`)");
  if (rows.empty()) return nullptr;
  auto info = std::make_shared<MVSQLiteTableInfo>();
  Json names = Json::array();
  for (const auto& row : rows) {
    auto column = MVSQLiteColumnInfo::objectWithSQLiteRow(row);
    // A default declared as 0 arrives as the text "0" marked as an expression; SELECT 0 turns it
    // into the number and clears the mark. If the query gives nothing, the mark stays and
    // getDefaultValue runs the text at each use. CURRENT_ defaults keep the mark on purpose, since
    // their value depends on the moment of insertion.
    if (column->_defaultIsExpr && column->_dflt_value &&
        !mvstring::contains(upper(*column->_dflt_value), "CURRENT_")) {
      // A constant expression: evaluated once, here.
      if (auto value = fetchScalar("SELECT " + *column->_dflt_value)) {
        column->_defaultValue = std::move(*value);
        column->_defaultIsExpr = false;
      }
    }
    std::string columnName = column->_name.value_or("");
    // Must come before the insertion below, which would make the count non-zero and leave the list
    // empty. The list keeps the order of the rows, which the map, sorted by name, loses.
    if (!info->columnInfo.count(columnName)) names.push_back(columnName);
    info->columnInfo[columnName] = column;
  }
  info->_schemaVersion = schemaVersion();
  info->_name = name;
  info->_columnName = std::move(names);
  return info;
}

bool MVSQLiteDatabase::hasTable(const std::string& table) { return getTableInfo(table) != nullptr; }

bool MVSQLiteDatabase::didTable(const std::string& table, const std::string& column) {
  auto info = getTableInfo(table);
  return info && info->hasColumn(column);
}

// ---------------------------------------------------------------- binding with defaults

bool MVSQLiteStatement::bindDict(const Json& dict, const std::shared_ptr<MVSQLiteTableInfo>& tableInfo) {
  if (isClosed()) return false;
  if (!dict.is_object()) return true;
  // A reference of its own keeps the database alive through the loop, where getDefaultValue may
  // run queries on it.
  std::shared_ptr<MVSQLiteDatabase> db = database();
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    int index = indexFor("@" + it.key());
    if (index == 0) continue;
    const Json& value = it.value();
    int rc;
    if (!value.is_null()) {
      rc = bindValue(value, stmt_, index, true);
    } else if (!tableInfo || !db) {
      rc = sqlite3_bind_null(stmt_, index);
    } else {
      // Only keys present in `dict` get this far. A caller that wants the default for a missing
      // column has to add the key with null, as the insertMany methods do.
      auto column = tableInfo->getColumnInfo(it.key());
      // The default is a temporary that ends with this statement, hence false for `staticBind`;
      // the values bound above live in the caller's `dict`.
      rc = bindValue(column ? column->getDefaultValue(*db) : Json(), stmt_, index, false);
    }
    if (!bindResult(rc)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- inserting by fields

std::vector<std::string> MVSQLiteDatabase::filterColumnName(const std::vector<std::string>& fieldNames,
                                                            const std::string& table) {
  std::vector<std::string> columns;
  auto info = getTableInfo(table);
  if (!info) return columns;
  // Keeps the order of `fieldNames` and compares names exactly, without unquoting them.
  for (const auto& name : fieldNames) {
    if (info->columnInfo.count(name)) columns.push_back(name);
  }
  return columns;
}

namespace {

// Steps `stmt` once per item, each bound through `valuesOf`. Null items count
// without running.
template <class Item, class IsNull, class ValuesOf>
int insertEach(MVSQLiteStatement& stmt, const std::shared_ptr<MVSQLiteTableInfo>& info,
               const std::vector<Item>& items, IsNull isNull, ValuesOf valuesOf) {
  int count = 0;
  for (const auto& item : items) {
    if (isNull(item)) {
      // Counting a null item as done lets callers compare the result with the number of items.
      ++count;
      continue;
    }
    Json values = valuesOf(item);
    // SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing
    // them as well keeps a value of the previous item from reaching this row through a parameter
    // that bindDict skips.
    stmt.fullReset();
    // A row that fails to bind is not run, and the loop goes on with the next item. A row that
    // INSERT OR IGNORE passes over still ends in "done", so it is counted.
    if (stmt.bindDict(values, info) && stmt.execute()) ++count;
  }
  return count;
}

}  // namespace

int MVSQLiteDatabase::insertMany(const std::vector<Json>& items, const std::string& table,
                                 const std::vector<std::string>& columns, const std::string& command) {
  if (items.empty()) return 0;
  // Read once and used for every row. When it is null, bindDict binds NULL for empty values
  // instead of column defaults.
  auto info = getTableInfo(table);
  auto stmt = prepare(buildInsert(command, table, columns));
  if (!stmt) return 0;
  int count = insertEach(
      *stmt, info, items, [](const Json& item) { return item.is_null(); },
      [&columns](const Json& item) {
        Json values = Json::object();
        for (const auto& column : columns) {
          // Each listed column gets a key, with null where the item lacks it, so that bindDict can
          // fill in the default. With columns id and name, {"id":7} becomes {"id":7,"name":null}.
          // Keys outside the list are dropped, and an item that is no object gives null
          // throughout.
          auto it = item.is_object() ? item.find(column) : item.end();
          values[column] = item.is_object() && it != item.end() ? *it : Json();
        }
        return values;
      });
  stmt->close();
  return count;
}

int MVSQLiteDatabase::insertMany(const std::vector<std::shared_ptr<MVModel>>& items, const std::string& table,
                                 const std::vector<std::string>& columns, const std::string& command) {
  if (items.empty()) return 0;
  auto info = getTableInfo(table);
  auto stmt = prepare(buildInsert(command, table, columns));
  if (!stmt) return 0;
  int count = insertEach(
      *stmt, info, items, [](const std::shared_ptr<MVModel>& item) { return item == nullptr; },
      [&columns](const std::shared_ptr<MVModel>& item) {
        Json values = Json::object();
        // `item` can be dereferenced without a test because insertEach handles null pointers
        // before it calls this.
        for (const auto& column : columns) values[column] = item->objectForKey(column);
        return values;
      });
  stmt->close();
  return count;
}

bool MVSQLiteDatabase::insert(const Json& item, const std::string& table, const std::string& command) {
  std::vector<std::string> columns;
  if (item.is_object()) {
    // The item's own keys become the column list, without filtering against the table here; a
    // value that is not an object contributes no columns.
    for (auto it = item.begin(); it != item.end(); ++it) columns.push_back(it.key());
  }
  return insertMany(std::vector<Json>{item}, table, columns, command) == 1;
}

bool MVSQLiteDatabase::insert(const Json& item, const std::string& table, const std::vector<std::string>& columns,
                              const std::string& command) {
  return insertMany(std::vector<Json>{item}, table, columns, command) == 1;
}

bool MVSQLiteDatabase::insert(const std::shared_ptr<MVModel>& item, const std::string& table,
                              const std::vector<std::string>& columns, const std::string& command) {
  return insertMany(std::vector<std::shared_ptr<MVModel>>{item}, table, columns, command) == 1;
}

int MVSQLiteDatabase::insertModels(const std::vector<std::shared_ptr<MVModel>>& records,
                                   const std::string& command, const ModelClass& model, bool withoutId) {
  if (records.empty()) return 0;
  auto table = model.tableName();
  if (!table) return 0;
  // A model may have fields the table lacks; they are left out here, so they never enter the
  // statement.
  auto columns = filterColumnName(model.fieldList().names, *table);
  // Leaving the column out lets SQLite assign the value of an INTEGER PRIMARY KEY. Keeping it with
  // a null value would make bindDict bind a default, which is 0 for a NOT NULL integer column.
  if (withoutId) columns.erase(std::remove(columns.begin(), columns.end(), "id"), columns.end());
  return insertMany(records, *table, columns, command);
}

int MVSQLiteDatabase::insertMany(const std::vector<std::shared_ptr<MVModel>>& records, const std::string& command,
                                 const ModelClass& model) {
  return insertModels(records, command, model, false);
}

int MVSQLiteDatabase::insertManyWithoutId(const std::vector<std::shared_ptr<MVModel>>& records,
                                          const std::string& command, const ModelClass& model) {
  return insertModels(records, command, model, true);
}

bool MVSQLiteDatabase::insertModelsInTransaction(const std::vector<std::shared_ptr<MVModel>>& records,
                                                 const std::string& command, const ModelClass& model,
                                                 bool withoutId) {
  // Whatever rows succeeded are committed; failed records only leave the
  // last error behind.
  return executeBlockInTransaction([&](MVSQLiteDatabase& db) {
    // The count is dropped and the block reports success regardless, so the callers below cannot
    // tell from the result how many records were stored.
    db.insertModels(records, command, model, withoutId);
    return true;
  });
}

bool MVSQLiteDatabase::replaceAll(const std::vector<std::shared_ptr<MVModel>>& records, const ModelClass& model) {
  // On a uniqueness conflict REPLACE deletes the old row and inserts a new one, so table columns
  // that the model has no field for fall back to their declared defaults.
  return insertModelsInTransaction(records, "REPLACE", model, false);
}

bool MVSQLiteDatabase::ignoreAll(const std::vector<std::shared_ptr<MVModel>>& records, const ModelClass& model) {
  // An existing row that conflicts is kept unchanged and the new record is passed over.
  return insertModelsInTransaction(records, "INSERT OR IGNORE", model, false);
}

bool MVSQLiteDatabase::replaceAllWithoutId(const std::vector<std::shared_ptr<MVModel>>& records,
                                           const ModelClass& model) {
  // With no id in the statement, only other unique columns can conflict. A row replaced that way
  // does not keep its old id.
  return insertModelsInTransaction(records, "REPLACE", model, true);
}

bool MVSQLiteDatabase::ignoreAllWithoutId(const std::vector<std::shared_ptr<MVModel>>& records,
                                          const ModelClass& model) {
  // Duplicates are recognised only through unique columns other than id; in a table without one,
  // storing the same records twice adds them twice.
  return insertModelsInTransaction(records, "INSERT OR IGNORE", model, true);
}

// ---------------------------------------------------------------- fields

MV_MODEL_FIELDS(MVSQLiteColumnInfo, std::nullopt, MV_FIELD(_cid), MV_FIELD(_name), MV_FIELD(_type),
                MV_FIELD(_notnull), MV_FIELD(_dflt_value), MV_FIELD(_pk), MV_FIELD(_defaultValue),
                MV_FIELD(_defaultIsExpr))

MV_MODEL_FIELDS(MVSQLiteTableInfo, std::nullopt, MV_FIELD(_schemaVersion), MV_FIELD(_name), MV_FIELD(_columnName))
