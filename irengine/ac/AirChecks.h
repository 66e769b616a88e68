// SPDX-License-Identifier: GPL-3.0-or-later
// Small value and check helpers of the air-conditioner protocol builders that
// AirFrame.h and AirFieldHelpers.h do not cover: complemented nibbles, plain
// nibble totals and key-frame selection. All inline, nothing allocates.
#pragma once

#include <cstdint>

#include "irengine/ac/AirFieldHelpers.h"
#include "irengine/ac/AirFrame.h"

namespace ir {

// The value in binary-coded decimal (tens in the high nibble), not clamped:
// the tens digit may exceed 9 and only the low 8 bits are kept.
constexpr uint8_t airDecimalDigits(unsigned value) { return airBcd(static_cast<int>(value & 0xFFFFu)); }

// A nibble carried with its complement: (~x) in bits 4-7, x in bits 0-3.
constexpr uint8_t airComplementedNibble(unsigned x) {
  return static_cast<uint8_t>(((~x & 0xFu) << 4) | (x & 0xFu));
}

// Sum of the low and high nibbles of bytes from..to, not reduced.
inline unsigned airNibbleTotal(const AirFrame& f, int from, int to) {
  unsigned n = 0;
  for (int i = from; i <= to; ++i) {
    const uint8_t b = f[static_cast<size_t>(i)];
    n += (b & 0xFu) + (b >> 4);
  }
  return n;
}

// The check byte that brings the byte sum of from..to and itself to 0 mod 256.
inline uint8_t airNegatedSum(const AirFrame& f, int from, int to) {
  return static_cast<uint8_t>(0u - airByteSum(f, from, to));
}

// Sum of the nibbles of one byte.
constexpr unsigned airNibbles(uint8_t b) { return (b & 0xFu) + (b >> 4); }

// The key frame of protocols with one power frame for every power value.
inline AirKeyFrame airKeyFrameAnyPower(const air_state& s) {
  return s.current_key == airkey::kPower ? AirKeyFrame::PowerOn : airKeyFrame(s);
}

// True for the frame sent by the power key with power 0.
inline bool airPowerOffFrame(const air_state& s) { return s.current_key == airkey::kPower && s.power == 0; }

}  // namespace ir
