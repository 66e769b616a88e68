// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MVMatchedIrMark.h"

#include <functional>

// Compares marks by value, so that separate objects for the same tested code count as one in a
// set; the hash is built from the same two fields, so equal marks hash alike.
bool MVMatchedIrMark::isEqualTo(const MVModel& other) const {
  const auto* o = dynamic_cast<const MVMatchedIrMark*>(&other);
  return o != nullptr && o->_key_type == _key_type && o->_ir_mark == _ir_mark;
}

size_t MVMatchedIrMark::hash() const {
  // The casts to uint32_t keep a negative mark from spreading its sign bits over the key type in
  // the upper half. Key type 1 with mark 2 packs to 0x100000002.
  const uint64_t packed = (static_cast<uint64_t>(static_cast<uint32_t>(_key_type)) << 32) |
                          static_cast<uint32_t>(_ir_mark);
  return std::hash<uint64_t>()(packed);
}

MV_MODEL_FIELDS(MVMatchedIrMark, std::nullopt, MV_FIELD(_key_type), MV_FIELD(_ir_mark))
