// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the template, recognition and key encoder tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "irengine/IrCodeBlob.h"
#include "irengine/IrFrame.h"
#include "irengine/IrTemplates.h"

namespace irtest {

// The bits of the bytes as "0"/"1" characters, most significant bit first.
inline std::string bitText(std::initializer_list<uint8_t> bytes) {
  std::string s;
  for (uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) s.push_back(((b >> i) & 1) != 0 ? '1' : '0');
  return s;
}

inline std::string rawText(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::vector<int32_t> entriesOf(const ir::IrTimingArray& a) {
  return std::vector<int32_t>(a.entries.begin(), a.entries.begin() + std::max(a.count, 0));
}

inline ir::IrTimingArray arrayOf(const std::vector<int32_t>& values) {
  ir::IrTimingArray a;
  for (int32_t v : values) a.push(v);
  return a;
}

// The timings a frame expands to (empty when it is refused).
inline std::vector<int32_t> expansionOf(const ir::IrFrame& frame) {
  ir::IrTimingArray a;
  ir::ir_frame_expand(&frame, true, a);
  return entriesOf(a);
}

// A template of two-timing pulse-distance bits: sequence 1 the lead, 2 the
// stop mark, 3 and 4 the bits "0" and "1"; `bits` symbols after the lead,
// then the stop mark.
inline ir::IrTemplate pulseDistanceRow(uint16_t id, int32_t leadMark, int32_t leadSpace, int32_t mark, int32_t zero,
                                       int32_t one, uint16_t bits, uint16_t weight) {
  ir::IrTemplate t;
  t.id = id;
  t.sequences = {{leadMark, -leadSpace}, {mark}, {mark, -zero}, {mark, -one}};
  t.symbols = {{'0', 3}, {'1', 4}};
  t.parts[0] = {1, bits};
  t.trailer = 0x20;
  t.weight = weight;
  return t;
}

}  // namespace irtest
