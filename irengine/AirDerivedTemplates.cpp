// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/AirDerivedTemplates.h"

#include <algorithm>
#include <string>

namespace ir {

namespace {

// The pattern numbers the table keeps for its own patterns.
constexpr size_t kFirstDerivedPattern = 113;

}  // namespace

IrTemplate airTemplateOf(const AirDerivedTemplate& d) {
  IrTemplate t;
  t.id = d.id;
  // Keeps the loop inside the fixed alphabet array, whatever size the data states.
  const int n = std::min<int>(d.alphabetSize, kAirDerivedMaxSymbols);
  for (int i = 0; i < n; ++i) {
    t.sequences.push_back({d.alphabet[i].mark, -d.alphabet[i].space});
    // Symbols number their sequences from 1, so alphabet[0] refers to sequence 1.
    t.symbols.push_back({d.alphabet[i].character, static_cast<uint8_t>(i + 1)});
  }
  t.sequences.push_back({d.closingMark});
  t.parts[0] = {0, d.symbolCount};
  // The closing mark is sequence n + 1, held in the high four bits: 3 symbols give 0x40, and the
  // limit of 12 gives 0xD0, which still fits.
  t.trailer = static_cast<uint8_t>((n + 1) << 4);
  // As the table's own rows: one a symbol and one for the closing mark.
  t.weight = static_cast<uint16_t>(d.symbolCount + 1);
  return t;
}

void appendAirDerivedRows(AirRecognitionTable& table, std::span<const AirDerivedRow> rows) {
  // Padding entries are empty and thus unknown patterns.
  if (table.patterns.size() < kFirstDerivedPattern) table.patterns.resize(kFirstDerivedPattern);
  for (const AirDerivedRow& r : rows) {
    AirRecognitionRow row;
    row.protocol = r.protocol;
    std::copy(std::begin(r.templates), std::end(r.templates), row.templates.begin());
    const std::string pattern = r.pattern;
    if (!pattern.empty()) {
      // Searches only from 113 on, so equal patterns among derived rows share one number.
      const auto at = std::find(table.patterns.begin() + kFirstDerivedPattern, table.patterns.end(), pattern);
      // Taken before push_back, which may invalidate the iterator; for a new pattern it is the
      // index about to be filled.
      row.pattern = static_cast<uint16_t>(at - table.patterns.begin());
      if (at == table.patterns.end()) table.patterns.push_back(pattern);
    }
    table.rows.push_back(row);
  }
}

}  // namespace ir
