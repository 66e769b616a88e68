// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose signal has no lead: three 20-bit frames
// (A, B, A), three 9-bit groups of fields, and two pulse-width frames whose
// signal ends with the space of the last bit.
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

// ---- Three 9-bit groups ----------------------------------------------------

constexpr AirTimingProfile kTiming9 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 840, 3200, 7200, 840, 840).msbFirst()).withGap(40050);

void buildNine(const air_state& s, AirFrames& out) {
  int fan = AirTable<5>{{5, 6, 7, 0, 4}, 0}(s.wind_amount);
  int mode = airModeTable(1, 5, 3, 4, 2)(s.mode);
  int temp = airClamp(s.temp, 16, 30) - 16;
  if (s.mode == 0) temp = 16;
  if (s.mode == 1 || s.mode == 2) temp = 0;
  int flag = s.mode == 0 ? 5 : 4;
  // Fan code, mode code, temperature code and mode flag of the key frames.
  static constexpr AirKeyBytes<4> kKeys = {{4, 0, 16, 5}, {4, 1, 16, 5}, {4, 2, 10, 4}, {4, 4, 6, 4}};
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    fan = (*v)[0];
    mode = (*v)[1];
    temp = (*v)[2];
    flag = (*v)[3];
  }
  const std::array<std::array<int, 4>, 3> groups = {{{0x0F, 5, 0x0D, 4}, {flag, 4, temp, 5}, {fan, 5, mode, 4}}};
  for (const auto& g : groups) {
    AirFrame& f = out.add(0);
    AirBitPacker p(f, true);
    p.put(static_cast<uint32_t>(g[0]), g[1]);
    p.put(static_cast<uint32_t>(g[2]), g[3]);
    p.finish();
  }
}

// ---- 9 bytes, pulse width ----------------------------------------------------

constexpr AirTimingProfile kTimingD8 = [] {
  AirFrameTiming t;
  t.bit = {AirBitCoding::MarkFirst, 2806, 1199, 1145, 2927, false};
  return AirTimingProfile::single(t);
}();

void buildD8(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(9 * 8);
  const int wa = s.wind_amount;
  f[0] = 0xD8;
  f[1] = 0x4D;
  f[2] = airFanTable(0xB4, 0x74, 0x34, 0xF4, 0x04)(wa);
  f[3] = static_cast<u8>(airFanTable(0x90, 0x10, 0x90, 0x10, 0)(wa) | airModeTable(7, 4, 5, 3, 6)(s.mode));
  f[4] = static_cast<u8>(airModeTable(0xB0, 0xB6, 0xB4, 0xB8, 0xB2, 0xB0)(s.mode) + ((wa == 1 || wa == 2) ? 1 : 0));
  const int t = airClamp(s.temp, 16, 30);
  f[5] = static_cast<u8>(0x90 | (31 - t));
  f[6] = static_cast<u8>(0xC0 + 2 * (t - 16));
  if (s.mode == 0 || s.mode == 2) {
    f[5] = 0x8E;
    f[6] = 0xE2;
  } else if (s.mode == 1) {
    f[5] = 0xBE;
    f[6] = 0xE2;
  }
  f[7] = 0x7F;
  if (s.current_key == airkey::kWindDir && s.wind_dir == 0) {
    f[0] = 0x98;
    f[1] = 0xCD;
  }
  static constexpr AirKeyBytes<7> kKeys = {{0xF8, 0x0D, 0xF4, 0x17, 0xB0, 0x8E, 0xE2},
                                           {0xD8, 0x4D, 0xF4, 0x17, 0xB0, 0x8E, 0xE2},
                                           {0xD8, 0x4D, 0xF4, 0x16, 0xB2, 0x95, 0xD4},
                                           {0xD8, 0x4D, 0xF4, 0x13, 0xB8, 0x99, 0xCC}};
  airPutKeyFrame(f, 0, kKeys, airKeyFrame(s));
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
  r.add(airProtocol(322, &buildNine, kTiming9));
  r.add(airProtocol(340, &buildD8, kTimingD8));
  r.add(airProtocol(395, &buildDecimal2, kTimingDecimal2));
}

}  // namespace ir
