// SPDX-License-Identifier: GPL-3.0-or-later
// The table that narrows a recognised air-conditioner signal down to the
// air-conditioner protocols that send it: rows of (protocol, pattern number,
// air-conditioner template ids), and the bit patterns the rows name.
//
// A row applies to a signal recognised with one of its templates. It passes
// when its pattern number is 0, or when its pattern occurs in the frame's
// symbol text starting within the template's first part. A row flagged
// `needsMarker` also needs the marker pattern there.
//
// The program ships only the rows whose patterns are known; tests install
// tables of their own for a scope with ScopedAirRecognitionTable.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ir {

struct AirRecognitionRow {
  uint16_t protocol = 0;
  uint16_t pattern = 0;                  // 0: no pattern needed
  std::array<uint16_t, 5> templates{};   // 0 = none
  bool needsMarker = false;
};

struct AirRecognitionTable {
  std::vector<AirRecognitionRow> rows;
  // patterns[n] is the bit text of pattern n ("0"/"1" characters); an empty
  // or missing entry is an unknown pattern, which no row passes with.
  std::vector<std::string> patterns;
  // The text a flagged row needs in the first part of the frame.
  std::string marker;

  // The bit text of pattern n, or nullptr when unknown.
  const std::string* pattern(int n) const;
};

// The 32-symbol marker of flagged rows.
inline constexpr const char* kAirRecognitionMarker = "01010101010110101111001100001000";

// The built-in table.
const AirRecognitionTable& shippedAirRecognitionTable();
// The innermost ScopedAirRecognitionTable, else the built-in table.
const AirRecognitionTable& airRecognitionTable();

// Installs `table` for its lifetime (nests). For tests; not across threads.
class ScopedAirRecognitionTable {
 public:
  explicit ScopedAirRecognitionTable(AirRecognitionTable table);
  ~ScopedAirRecognitionTable();
  ScopedAirRecognitionTable(const ScopedAirRecognitionTable&) = delete;
  ScopedAirRecognitionTable& operator=(const ScopedAirRecognitionTable&) = delete;

 private:
  AirRecognitionTable table_;
  const AirRecognitionTable* previous_;
};

// Whether `row` passes for a frame of template text `text` whose first part
// holds `firstPartSymbols` symbols.
bool airRecognitionRowPasses(const AirRecognitionTable& table, const AirRecognitionRow& row, const std::string& text,
                             int firstPartSymbols);

}  // namespace ir
