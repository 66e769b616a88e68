// SPDX-License-Identifier: GPL-3.0-or-later
// Small field and check helpers the air-conditioner protocol builders share:
// switches, the timer, decimal digits, bit mirrors and bit counts,
// complemented nibbles, nibble totals and key-frame selection. All inline,
// nothing allocates. All arithmetic on the signed 32-bit state numbers is
// done in 64 bits, so any value gives a defined code.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "irengine/ac/AirFrame.h"

namespace ir {

// A switch counts as on only when it holds exactly 1.
constexpr bool airOn(uint8_t v) { return v == 1; }

// The timer minutes of a timer press: timer_value when current_key is the
// timer key and timer_value is at least `min`, else 0. The state's timer
// switch alone never sets a timer.
constexpr int64_t airTimer(const air_state& s, int64_t min = 1) {
  return s.current_key == airkey::kTimer && s.timer_value >= min ? static_cast<int64_t>(s.timer_value) : 0;
}

// The low byte of a 64-bit value (two's complement for negatives).
constexpr uint8_t airLow8(int64_t v) { return static_cast<uint8_t>(static_cast<uint64_t>(v) & 0xFFu); }

// Timer bytes in tenths of an hour: the whole hours of m minutes within 12
// hours (6 x ((m / 60) mod 12)), and m within a day ((m mod 1440) / 10).
constexpr uint8_t airTenthsOf12Hours(int64_t m) { return airLow8(6 * ((m / 60) % 12)); }
constexpr uint8_t airTenthsOfDay(int64_t m) { return airLow8((m % 1440) / 10); }

// Decimal digits in two nibbles, without a clamp: the tens go above bit 4
// and the result keeps its low 8 bits (26 -> 0x26, 255 -> 0x95).
constexpr uint8_t airBcd(int v) { return airLow8(static_cast<int64_t>(v / 10) * 16 + v % 10); }

// The 4-bit mirror image: bit 0 <-> bit 3, bit 1 <-> bit 2.
constexpr uint8_t airMirror4(unsigned v) {
  return static_cast<uint8_t>(((v & 1u) << 3) | ((v & 2u) << 1) | ((v & 4u) >> 1) | ((v & 8u) >> 3));
}

// Number of 1 bits in bytes from..to of a frame.
inline int airPopcount(const AirFrame& f, int from, int to) {
  int n = 0;
  for (int i = from; i <= to && i < kAirMaxFrameBytes; ++i)
    if (i >= 0) n += std::popcount(f.bytes[static_cast<size_t>(i)]);
  return n;
}

// Writes `values` at the listed byte positions (for key frames that replace
// scattered bytes). Positions past the frame storage are skipped.
template <size_t N>
void airPutAt(AirFrame& f, const std::array<uint8_t, N>& positions, const std::array<uint8_t, N>& values) {
  for (size_t i = 0; i < N; ++i) f[positions[i]] = values[i];
}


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

// Position of a key frame in member tables listing power off, power on,
// quick cool and quick hot in that order; -1 for no key frame.
constexpr int airKeyIndex(AirKeyFrame k) {
  switch (k) {
    case AirKeyFrame::PowerOff: return 0;
    case AirKeyFrame::PowerOn: return 1;
    case AirKeyFrame::QuickCool: return 2;
    case AirKeyFrame::QuickHot: return 3;
    case AirKeyFrame::None: break;
  }
  return -1;
}

// True for the frame sent by the power key with power 0.
inline bool airPowerOffFrame(const air_state& s) { return s.current_key == airkey::kPower && s.power == 0; }

}  // namespace ir
