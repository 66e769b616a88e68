// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 680 and 682: a 35-bit frame (four bytes and the
// bits 0, 1, 0), least significant bit first. 680 follows it with a 32-bit
// frame B carrying a check nibble and, for a timer press, with a timer frame
// pair C and D; 682 sends the 35-bit frame alone.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFieldHelpers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr u8 kTailBits = 0x2;  // the bits 0, 1, 0

AirFrame& addFrame35(AirFrames& out, const std::array<u8, 4>& b) {
  AirFrame& f = out.add(35);
  airPut(f, 0, b);
  f[4] = kTailBits;
  return f;
}

// The timer's hour fields: b1 gains 0x80, 0x20 per ten hours and 0x10 for a
// part hour; b2 gains the hours past the tens.
void addTimerHours(std::array<u8, 4>& b, int64_t t) {
  b[1] = airLow8(0x80 + 0x20 * (t / 600) + (t % 60 != 0 ? 0x10 : 0) + b[1]);
  b[2] = airLow8(b[2] + t / 60 - 10 * (t / 600));
}

void build680(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x10, 0x20, 0x30, 0, 0);
  static constexpr auto kMode = airModeTable(8, 11, 0, 12, 9, 0);
  static constexpr auto kDisplay = airDirTable(0x23, 0x22, 0x21, 0x20, 0x20);
  static constexpr AirKeyBytes<4> kKeys = {
      {0x00, 0x09, 0x20, 0x50}, {0x08, 0x09, 0x20, 0x50}, {0x09, 0x0A, 0x20, 0x50}, {0x0C, 0x06, 0x20, 0x50}};
  const bool hor = airOn(s.wind_hor);
  const bool ver = airOn(s.wind_ver);
  std::array<u8, 4> b{};
  std::array<u8, 4> c{0x00, 0x00, 0x00, 0x00};  // b5 b6 b7 b8
  int b0 = 0;
  if (s.mode == 2) {
    b0 = 0x1A;
  } else {
    b0 = kFan(s.wind_amount) + kMode(s.mode);
    const bool swingDropped = (s.current_key == airkey::kWindHor && s.wind_hor == 0 && ver) ||
                              (s.current_key == airkey::kWindVer && s.wind_ver == 0 && hor);
    if ((ver || hor) && !swingDropped) b0 += 0x40;
    if (airOn(s.sleep) && (s.mode == 3 || s.mode == 4)) b0 += 0x80;
  }
  if (s.power == 0) b0 -= 8;
  b[0] = static_cast<u8>(b0);
  b[1] = s.mode == 0 ? 9 : static_cast<u8>(airClamp(s.temp, 16, 30) - 16);
  b[2] = static_cast<u8>((airOn(s.power_saving) ? 0x40 : 0) + (airOn(s.light) ? 0x20 : 0) +
                         (airOn(s.super_mode) && (s.mode == 3 || s.mode == 4) ? 0x10 : 0) +
                         (airOn(s.aid_hot) && s.mode >= 2 && s.mode <= 4 ? 0x80 : 0));
  b[3] = airOn(s.fresh_air) ? 0x51 : 0x50;
  c[0] = static_cast<u8>((ver ? 0x01 : 0) + (hor ? 0x10 : 0));
  c[1] = kDisplay(s.temp_disp);
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    b = *v;
    c = {0x00, 0x20, 0x00, 0x00};
  }
  const int64_t t = airTimer(s);
  if (t > 0) addTimerHours(b, t);
  c[3] = static_cast<u8>(((b[0] + b[1] + b[2] + b[3] + (c[0] >> 4) + 12) & 0x0F) << 4);
  addFrame35(out, b);
  out.add(c);
  if (t <= 0) return;
  addFrame35(out, {b[0], b[1], b[2], 0x60});
  const int64_t sumC = static_cast<int64_t>(b[0]) + b[1] + b[2] + 0x60 + 2;
  std::array<u8, 4> d{};
  if (s.power == 0) {
    d = {airLow8(t), airLow8(t >> 8), 0x00, airLow8((((t >> 12) & 0xF) + sumC + t / 16) * 16 - 126)};
  } else {
    d = {0x00, airLow8(t << 4), airLow8(t >> 4), airLow8((((t >> 8) & 0xF) + sumC + t) * 16 - 127)};
  }
  out.add(d);
}

void build682(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x10, 0x20, 0x30, 0, 0);
  static constexpr auto kMode = airModeTable(8, 11, 10, 12, 9, 0);
  static constexpr AirKeyBytes<4> kKeys = {
      {0x00, 0x08, 0x20, 0x50}, {0x08, 0x08, 0x20, 0x50}, {0x49, 0x0A, 0x20, 0x50}, {0x4C, 0x06, 0x20, 0x50}};
  int b0 = (airOn(s.wind_ver) ? 0x40 : 0) + kFan(s.wind_amount);
  if (s.wind_amount > 2 && s.wind_amount != 4) b0 = 0;  // an unknown fan clears the byte
  b0 += kMode(s.mode) + (airOn(s.sleep) ? 0x80 : 0);
  if (s.power == 0) b0 -= 8;
  std::array<u8, 4> b = {static_cast<u8>(b0), static_cast<u8>(airClamp(s.temp, 16, 30) - 16),
                         static_cast<u8>((airOn(s.wet) ? 0x10 : 0) + (airOn(s.anion) ? 0x40 : 0) +
                                         (airOn(s.light) ? 0x20 : 0) + (airOn(s.power_saving) ? 0x80 : 0)),
                         static_cast<u8>(airOn(s.fresh_air) ? 0x52 : 0x50)};
  if (const int64_t t = airTimer(s); t > 0) addTimerHours(b, t);
  if (const auto* v = kKeys.of(airKeyFrame(s))) b = *v;
  addFrame35(out, b);
}

// 680: A (lead), B (no lead), then C (lead) and D (no lead); each closed by a
// mark, with 19992 between the frames of a pair and 40228 between the pairs.
constexpr AirTimingProfile timing680() {
  const AirFrameTiming withLead = AirFrameTiming::markFirst(8980, 4490, 641, 561, 1658, 641);
  const AirFrameTiming noLead = AirFrameTiming::markFirst(0, 0, 641, 561, 1658, 641);
  AirTimingProfile p = AirTimingProfile::single(withLead).thenFrame(noLead).thenFrame(withLead).thenFrame(noLead);
  p.gaps = {19992, 40228, 19992};
  p.gapCount = 3;
  return p;
}

constexpr auto kTiming682 = AirTimingProfile::single(AirFrameTiming::markFirst(9000, 4500, 632, 562, 1654, 632));

}  // namespace

void registerThirtyFiveBitTimerProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(680, &build680, timing680(), 37400));
  r.add(airProtocol(682, &build682, kTiming682));
}

}  // namespace ir
