// SPDX-License-Identifier: GPL-3.0-or-later
// The air-conditioner templates of the encoder's own protocol families, and
// the recognition rows that tie each protocol to them.
//
// Each template describes one frame family as the blob reader gives it back:
// the signal read as (mark, space) pairs, every pair one symbol of a small
// alphabet (the two bit symbols "0" and "1", then "A", "B", ... for the
// leads, separators and frame gaps), closed by the last mark. The rows are
// made by tools/airtemplategen from the encoder and kept in
// AirDerivedTemplateData.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "irengine/AirRecognitionTable.h"
#include "irengine/IrTemplates.h"

namespace ir {

inline constexpr int kAirDerivedMaxSymbols = 12;
// The first id of these templates (after the table's own, 501 to 629).
inline constexpr uint16_t kAirFirstFamilyTemplate = 630;

// One symbol of a derived template: its character and its (mark, space).
struct AirDerivedSymbol {
  char character = 0;
  int32_t mark = 0;
  int32_t space = 0;
};

struct AirDerivedTemplate {
  uint16_t id = 0;
  const char* name = "";
  uint16_t symbolCount = 0;  // pairs before the closing mark
  int32_t closingMark = 0;
  uint8_t alphabetSize = 0;
  AirDerivedSymbol alphabet[kAirDerivedMaxSymbols] = {};
};

struct AirDerivedRow {
  uint16_t protocol = 0;
  const char* pattern = "";  // "" for none
  uint16_t templates[5] = {};
};

// The data (generated).
std::span<const AirDerivedTemplate> airDerivedTemplates();
std::span<const AirDerivedRow> airDerivedRows();

// The template row of a derived template.
IrTemplate airTemplateOf(const AirDerivedTemplate& d);
// The rows of `rows` appended to `table`, their patterns numbered after the
// table's own.
void appendAirDerivedRows(AirRecognitionTable& table, std::span<const AirDerivedRow> rows);

}  // namespace ir
