// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MVSQLiteRow.h"

#include <cstdio>

#include "model/MVModel.h"

// Keeps a result row as an ordered name list beside a JSON object of values. Reads by position
// first turn the position into a name and then look that name up, so repeated names share one
// value: columns id, id with values 1, 2 read as 2 at both positions.
MVSQLiteRow::MVSQLiteRow(std::vector<std::string> names, const std::vector<Json>& values)
    : columns_(std::move(names)), values_(Json::object()) {
  for (size_t i = 0; i < columns_.size(); ++i) {
    // A name beyond the end of the values gets null, so every column has an entry.
    values_[columns_[i]] = i < values.size() ? values[i] : Json();
  }
}

Json MVSQLiteRow::valueForKey(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? Json() : *it;
}

Json MVSQLiteRow::objectAtIndex(size_t index) const {
  if (index >= columns_.size()) return Json();
  return valueForKey(columns_[index]);
}

std::vector<Json> MVSQLiteRow::asArray() const {
  std::vector<Json> out;
  out.reserve(columns_.size());
  for (const auto& name : columns_) out.push_back(valueForKey(name));
  return out;
}

std::string MVSQLiteRow::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  std::string text = std::string("<MVSQLiteRow: ") + address + "> {\n";
  for (size_t i = 0; i < columns_.size(); ++i) {
    Json value = objectAtIndex(i);
    std::string shown;
    if (value.is_null()) {
      shown = "(null)";
    } else if (value.is_binary()) {
      const auto& data = value.get_binary();
      shown = mvmodel_detail::describeBytes(Bytes(data.begin(), data.end()));
    } else {
      shown = mvmodel_detail::describeJson(value);
    }
    // The last column gets a newline without a comma; comparing i + 1 avoids computing size() - 1.
    text += "  " + columns_[i] + ": " + shown + (i + 1 < columns_.size() ? ",\n" : "\n");
  }
  return text + "}";
}
