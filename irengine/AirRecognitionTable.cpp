// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/AirRecognitionTable.h"

#include "irengine/AirDerivedTemplates.h"

namespace ir {

namespace {

// Supplies the table in force, either a built-in one or one installed for a scope, and decides
// whether a row passes for a frame's text. This pointer names the innermost installed table, and
// each scope restores its predecessor, so scopes must end in reverse order of their start.
const AirRecognitionTable* g_current = nullptr;

AirRecognitionTable makeShipped() {
  AirRecognitionTable t;
  t.rows = {
      {680, 1, {501, 0, 0, 0, 0}, false},
      {761, 0, {629, 0, 0, 0, 0}, false},
  };
  // Entries left empty make pattern() return null.
  t.patterns.resize(12);
  t.patterns[1] = "00001010";
  t.patterns[11] = kAirRecognitionMarker;
  t.marker = kAirRecognitionMarker;
  // The rows of the encoder's families, then the table's last row.
  appendAirDerivedRows(t, airDerivedRows());
  t.rows.push_back({294, 0, {602, 0, 0, 0, 0}, false});
  return t;
}

// Whether `needle` occurs in `text` starting before `limit`.
bool occursBefore(const std::string& text, const std::string& needle, int limit) {
  if (needle.empty()) return false;
  const size_t at = text.find(needle);
  return at != std::string::npos && static_cast<long>(at) < limit;
}

}  // namespace

const std::string* AirRecognitionTable::pattern(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= patterns.size() || patterns[static_cast<size_t>(n)].empty()) return nullptr;
  return &patterns[static_cast<size_t>(n)];
}

const AirRecognitionTable& shippedAirRecognitionTable() {
  // Built on the first call and kept, so returned references stay valid.
  static const AirRecognitionTable table = makeShipped();
  return table;
}

const AirRecognitionTable& airRecognitionTable() { return g_current ? *g_current : shippedAirRecognitionTable(); }

ScopedAirRecognitionTable::ScopedAirRecognitionTable(AirRecognitionTable table)
    : table_(std::move(table)), previous_(g_current) {
  // Points into this object, which is why copying is deleted.
  g_current = &table_;
}

ScopedAirRecognitionTable::~ScopedAirRecognitionTable() { g_current = previous_; }

bool airRecognitionRowPasses(const AirRecognitionTable& table, const AirRecognitionRow& row, const std::string& text,
                             int firstPartSymbols) {
  if (row.needsMarker) {
    if (firstPartSymbols < 32 || !occursBefore(text, table.marker, firstPartSymbols)) return false;
  }
  // Must precede the lookup, where an empty entry 0 would fail the row.
  if (row.pattern == 0) return true;
  const std::string* p = table.pattern(row.pattern);
  if (!p || static_cast<long>(p->size()) > firstPartSymbols) return false;
  // Only the start is limited: with 10 symbols in the first part, an eight-symbol pattern found at
  // 9 passes, at 10 it fails.
  return occursBefore(text, *p, firstPartSymbols);
}

}  // namespace ir
