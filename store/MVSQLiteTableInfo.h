// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite's description of a table (its columns and their declared defaults),
// as read from "PRAGMA table_info", and the values stored when a record leaves
// a column empty.
//
// Descriptions are cached per database by MVSQLiteDatabase::getTableInfo and
// reread after a schema change. The empty values of the declared base types
// are kept in one process-wide map.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"
#include "platform/Types.h"

class MVSQLiteDatabase;

// One column, filled by name from one row of "PRAGMA table_info(t)".
class MVSQLiteColumnInfo : public MVModel {
 public:
  int32_t _cid = 0;                         // column position
  std::optional<std::string> _name;         // unquoted when set
  std::optional<std::string> _type;         // declared type as written
  bool _notnull = false;                    // NOT NULL column
  std::optional<std::string> _dflt_value;   // declared default as SQL text
  bool _pk = false;                         // part of the primary key
  std::optional<Json> _defaultValue;        // the parsed default
  bool _defaultIsExpr = false;              // the default is evaluated at each use

  // Stores the name without quote characters.
  void setName(std::optional<std::string> name);
  // Stores the declared default and parses it (parseDefaultValue) into
  // defaultValue / defaultIsExpr. No text leaves no default.
  void setDflt_value(std::optional<std::string> text);
  // "name" and "dflt_value" go through the setters above.
  void setObject(const Json& value, const std::string& key) override;

  // The value to store when a record leaves this column empty: the default
  // (an expression evaluated on `db` now), else for a NOT NULL column the
  // empty value of its type, else null.
  Json getDefaultValue(MVSQLiteDatabase& db) const;

  // A declared default as SQL text to its value:
  //   ''              -> empty text
  //   NULL (any case) -> null
  //   '...'           -> the text between, '' read as '
  //   x'..' / X'..'   -> the bytes of the hex digits (empty when none)
  //   anything else   -> the text itself, `isExpr` set.
  static Json parseDefaultValue(const std::string& text, bool& isExpr);
  // The text before the first "(", trimmed and upper-cased: VARCHAR(32) gives
  // VARCHAR, "char (8)" gives CHAR.
  static std::string baseType(const std::string& type);
  // The empty value of a base type, by the first rule whose text it contains:
  // INT -> 0; CHAR, TEXT, CLOB -> ""; BLOB -> empty bytes; REAL, FLOA,
  // DOUB -> 0.0; else 0.
  static Json defaultValueForType(const std::string& baseType);
  // The same for a declared type, through the process-wide cache; an empty or
  // absent type gives empty bytes.
  static Json getDefaultValueForType(const std::optional<std::string>& type);
  // A snapshot of the cache: base type to empty value.
  static std::map<std::string, Json> typeValueCahce();

  MV_MODEL(MVSQLiteColumnInfo, MVModel)
};

// One table: its name, the schema version it was read under and its columns.
class MVSQLiteTableInfo : public MVModel {
 public:
  int32_t _schemaVersion = 0;
  std::optional<std::string> _name;   // unquoted
  std::optional<Json> _columnName;    // the column names (a list without repeats, in column order)
  // Column name to column.
  std::map<std::string, std::shared_ptr<MVSQLiteColumnInfo>> columnInfo;

  // The column of that name (unquoted first), or nothing.
  std::shared_ptr<MVSQLiteColumnInfo> getColumnInfo(const std::string& name) const;
  bool hasColumn(const std::string& name) const { return getColumnInfo(name) != nullptr; }

  MV_MODEL(MVSQLiteTableInfo, MVModel)
};
