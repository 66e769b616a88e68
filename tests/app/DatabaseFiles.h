// SPDX-License-Identifier: GPL-3.0-or-later
// Reading SQLite files from the outside, for the start-up tests: the user
// version, the tables, the columns and unique keys of a table, and every row
// of a table in a form that two files can be compared by.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

// A read-only connection, closed with the object.
class SqliteFile {
 public:
  explicit SqliteFile(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~SqliteFile() { sqlite3_close(db_); }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  // Each row's columns as text ("" for null); empty when the query fails.
  std::vector<std::vector<std::string>> query(const std::string& sql) const {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

  std::optional<std::string> scalar(const std::string& sql) const {
    auto rows = query(sql);
    if (rows.empty() || rows.front().empty()) return std::nullopt;
    return rows.front().front();
  }

  int userVersion() const {
    auto value = scalar("PRAGMA user_version");
    return value ? std::stoi(*value) : -1;
  }

  std::set<std::string> tables() const {
    std::set<std::string> names;
    for (const auto& row : query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
      names.insert(row[0]);
    }
    return names;
  }

  std::vector<std::string> columnNames(const std::string& table) const {
    std::vector<std::string> names;
    for (const auto& row : query("PRAGMA table_info(\"" + table + "\")")) names.push_back(row[1]);
    return names;
  }

  bool hasColumn(const std::string& table, const std::string& column) const {
    auto names = columnNames(table);
    return std::find(names.begin(), names.end(), column) != names.end();
  }

  // "name type notnull default pk" of every column, whatever their order.
  std::set<std::string> columns(const std::string& table) const {
    std::set<std::string> out;
    for (const auto& row : query("PRAGMA table_info(\"" + table + "\")")) {
      out.insert(row[1] + " " + row[2] + " " + row[3] + " " + row[4] + " " + row[5]);
    }
    return out;
  }

  // The column lists of the table's unique indexes, e.g. "(ctrType,keyType)".
  std::set<std::string> uniqueKeys(const std::string& table) const {
    std::set<std::string> out;
    for (const auto& index : query("PRAGMA index_list(\"" + table + "\")")) {
      if (index[2] != "1") continue;
      std::string key = "(";
      for (const auto& column : query("PRAGMA index_info(\"" + index[1] + "\")")) {
        key += (key.size() > 1 ? "," : "") + column[2];
      }
      out.insert(key + ")");
    }
    return out;
  }

  // Every row of the table, its columns in name order and each value in
  // SQL's quoted form, so that the column order of the file does not matter.
  std::multiset<std::string> rows(const std::string& table) const {
    auto names = columnNames(table);
    std::sort(names.begin(), names.end());
    if (names.empty()) return {};
    std::string select;
    for (const auto& name : names) {
      select += (select.empty() ? "" : " || ' | ' || ") + std::string("'") + name + "=' || quote(\"" + name + "\")";
    }
    std::multiset<std::string> out;
    for (const auto& row : query("SELECT " + select + " FROM \"" + table + "\"")) out.insert(row[0]);
    return out;
  }

  bool isOpen() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
};

// What `actual` has that `expected` lacks ("+ ...") and the reverse ("- ..."),
// at most `limit` lines; empty when the two are equal.
inline std::string rowDifference(const std::multiset<std::string>& expected,
                                 const std::multiset<std::string>& actual, size_t limit = 20) {
  std::vector<std::string> extra, missing;
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::ostringstream out;
  size_t shown = 0;
  for (const auto& row : extra) {
    if (shown++ < limit) out << "+ " << row << "\n";
  }
  for (const auto& row : missing) {
    if (shown++ < limit) out << "- " << row << "\n";
  }
  if (shown > limit) out << "... " << (shown - limit) << " more\n";
  return out.str();
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace app_test
