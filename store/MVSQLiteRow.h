// SPDX-License-Identifier: GPL-3.0-or-later
// One result row: the column names in result order and a name-to-value map.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class MVSQLiteRow {
 public:
  MVSQLiteRow() : values_(Json::object()) {}
  // Names and values in the same order; when two columns share a name the last one wins.
  MVSQLiteRow(std::vector<std::string> names, const std::vector<Json>& values);

  size_t count() const { return columns_.size(); }
  const std::vector<std::string>& columns() const { return columns_; }
  const Json& values() const { return values_; }

  // Value by column name; null when there is no such column.
  Json valueForKey(const std::string& name) const;
  Json objectForKey(const std::string& name) const { return valueForKey(name); }
  Json operator[](const std::string& name) const { return valueForKey(name); }
  // Value of the column at that position; null when out of range.
  Json objectAtIndex(size_t index) const;
  Json operator[](size_t index) const { return objectAtIndex(index); }
  // The values in column order.
  std::vector<Json> asArray() const;
  // "<MVSQLiteRow: 0x…> {\n  column: value,\n  …\n}", one line per column,
  // like a record's description.
  std::string description() const;

 private:
  std::vector<std::string> columns_;
  Json values_;
};
