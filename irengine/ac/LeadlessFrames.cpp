// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose signal has no lead: three 20-bit frames
// (A, B, A) and a 2-byte pulse-width frame sent three times, each copy
// ending with the space of its last bit.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Bits 0..3 of `v` in reverse order.
constexpr u8 reverse4(int v) {
  return static_cast<u8>(((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3));
}

// ---- Three 20-bit frames A, B, A --------------------------------------------

// A first mark of 360, space-first bits; frames joined by a space and the next first mark.
constexpr AirTimingProfile kTiming20 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 360, 1600, 3400, 360, 360)).withGap(60000);

void buildTwenty(const air_state& s, AirFrames& out) {
  const u8 fan = airFanTable(0x2, 0xA, 0x6, 0xE)(s.wind_amount);
  u8 b0 = 0xFA;
  u8 b1 = static_cast<u8>((fan << 4) | reverse4(31 - airClamp(s.temp, 16, 30)));
  u8 b2 = 1;
  switch (s.mode) {
    case 0: b1 = static_cast<u8>(b1 + 0x10); break;
    case 1:
    case 3: b1 = static_cast<u8>(b1 - 0x10); break;
    case 2: b1 = static_cast<u8>((fan << 4) - 25); break;
    default: break;
  }
  switch (s.current_key) {
    case airkey::kPower: b0 = 0xEA; b1 = 0xFB; b2 = 10; break;
    case airkey::kWindDir: b0 = 0x3A; b1 = 0xEF; break;
    case airkey::kQuickCool: b1 = 0xEA; break;
    case airkey::kQuickHot: b1 = 0xD9; break;
    default: break;
  }
  // Frame B is derived from frame A as sent.
  const std::array<u8, 3> a = {b0, b1, static_cast<u8>(b2 & 0xF)};
  const std::array<u8, 3> b = {static_cast<u8>(251 - b0), airNot(b1), static_cast<u8>((b2 ^ 0xF) & 0xF)};
  for (const auto* bytes : {&a, &b, &a}) {
    AirFrame& f = out.add(20);
    airPut(f, 0, *bytes);
  }
}

// ---- 2 bytes, pulse width, three times -------------------------------------

// Each copy ends with its last bit's space; the 16300 gap follows as an entry of its own.
constexpr AirTimingProfile kTimingDecimal2 = [] {
  AirFrameTiming t;
  t.bit = {AirBitCoding::MarkFirst, 1983, 2093, 3755, 2071, false};
  return AirTimingProfile::single(t).withGap(16300).repeated(3);
}();

void buildDecimal2(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(16);
  const u8 tempCode = static_cast<u8>(s.temp + 6 * (s.temp / 10));
  f[0] = tempCode;
  f[1] = static_cast<u8>(airFanTable(0x70, 0x60, 0x50, 0x40)(s.wind_amount) | airModeTable(0, 3, 2, 4, 1)(s.mode));
  switch (s.current_key) {
    case airkey::kPower: f[0] = 0x02; f[1] = 0x40; break;
    case airkey::kQuickCool: f[0] = 0x26; f[1] = 0x41; break;
    case airkey::kQuickHot: f[0] = 0x22; f[1] = 0x44; break;
    case airkey::kWindDir: f[0] = static_cast<u8>(tempCode + (s.wind_dir == 0 ? 0x40 : 0x80)); break;
    default: break;
  }
}

}  // namespace

void registerLeadlessFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(320, &buildTwenty, kTiming20));
  r.add(airProtocol(395, &buildDecimal2, kTimingDecimal2));
}

}  // namespace ir
