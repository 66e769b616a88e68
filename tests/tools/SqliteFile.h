// SPDX-License-Identifier: GPL-3.0-or-later
// A plain SQLite connection for tests that look into database files directly.
#pragma once

#include <openssl/evp.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// MD5 of a text as 32 lower-case hex digits: the brand number of a brand key.
inline std::string md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

using SqlRow = std::vector<std::optional<std::string>>;

class SqliteFile {
 public:
  explicit SqliteFile(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~SqliteFile() { sqlite3_close(db_); }
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }

  // Runs one or more statements; false (with error()) on failure.
  bool exec(const std::string& sql) {
    if (!db_) return false;
    char* message = nullptr;
    bool ok = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok) error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return ok;
  }

  // Every row of one statement, each value as text (NULL as nothing).
  std::vector<SqlRow> rows(const std::string& sql) {
    std::vector<SqlRow> result;
    if (!db_) return result;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db_);
      return result;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      SqlRow row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          const unsigned char* text = sqlite3_column_text(stmt, i);
          row.emplace_back(std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, i)));
        }
      }
      result.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return result;
  }

  // The first value of the first row as a number; -1 when there is none.
  long long scalar(const std::string& sql) {
    auto all = rows(sql);
    if (all.empty() || all[0].empty() || !all[0][0]) return -1;
    return std::stoll(*all[0][0]);
  }

  // The column names of a table, in order.
  std::vector<std::string> columns(const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row : rows("PRAGMA table_info(\"" + table + "\")")) names.push_back(row[1].value_or(""));
    return names;
  }

  std::vector<std::string> tables() {
    std::vector<std::string> names;
    for (const auto& row :
         rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
      names.push_back(row[0].value_or(""));
    }
    return names;
  }

  // Every row of every table as text, for telling whether anything changed.
  std::string contents() {
    std::string text;
    for (const auto& table : tables()) {
      text += "[" + table + "]\n";
      for (const auto& row : rows("SELECT * FROM \"" + table + "\" ORDER BY rowid")) {
        for (const auto& value : row) text += (value ? "'" + *value + "'" : "NULL") + "|";
        text += "\n";
      }
    }
    return text;
  }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace testing_support
