// SPDX-License-Identifier: GPL-3.0-or-later
// The key-record table the key encoder reads: one 8-byte record per key
// number (byte 0 the protocol number, bytes 1 to 6 the code bytes b1 to b6,
// byte 7 unused). The built-in code data set installs the program's table;
// tests install records of their own for a scope.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ir {

using KeyRecord = std::array<uint8_t, 8>;

// A read-only view over key records; key numbers run from 0 to size() - 1.
class KeyRecordTable {
 public:
  KeyRecordTable() = default;
  explicit KeyRecordTable(std::span<const KeyRecord> records) : records_(records) {}

  size_t size() const { return records_.size(); }
  // The record of a key number, or nullptr at or beyond the table's size.
  const KeyRecord* record(long long keyNumber) const {
    if (keyNumber < 0 || static_cast<unsigned long long>(keyNumber) >= records_.size()) return nullptr;
    return &records_[static_cast<size_t>(keyNumber)];
  }

 private:
  std::span<const KeyRecord> records_;
};

// The table in use: the innermost ScopedKeyRecordTable, else the one the data
// set installed, else an empty table. The records must outlive their use.
KeyRecordTable keyRecordTable();
// Installs the program's table (done once by the built-in data set).
void installKeyRecordTable(KeyRecordTable table);

// Uses `table` for its lifetime (nests; restores the previous on exit). For
// tests.
class ScopedKeyRecordTable {
 public:
  explicit ScopedKeyRecordTable(KeyRecordTable table);
  ~ScopedKeyRecordTable();
  ScopedKeyRecordTable(const ScopedKeyRecordTable&) = delete;
  ScopedKeyRecordTable& operator=(const ScopedKeyRecordTable&) = delete;

 private:
  KeyRecordTable previous_;
  bool previousScoped_;
};

}  // namespace ir
