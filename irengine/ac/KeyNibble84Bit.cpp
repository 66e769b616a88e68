// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 274, 275, 292, 370, 372 and 375: ten bytes and a
// 4-bit field, the mode in the high nibble of b0 and the pressed key's code in
// its low nibble. Space-first bits, least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Key code of the low nibble of b0 per key type.
struct KeyCodes {
  u8 tempUp, tempDown, mode, windAmount, windDir, windDirSwing;  // windDirSwing: wind_dir 0
};

struct Nibble84Member {
  uint16_t id;
  AirTimingProfile timing;
  KeyCodes codes;
  u8 b2, b2Swing;                 // b2, and b2 when wind_dir is 0
  std::array<u8, 7> b3to9;
  u8 lastBits;                    // the 4 bits after b9, low bit first
  bool powerAnyValue;             // the power frame for every power value
  u8 powerAbove1Low;              // power above 1: b0 = ((mode code ^ 8) << 4) | this
  bool keysSetB2;                 // key frames also replace b2
  AirKeyBytes<3> keys;            // b0 b1 b2
};

constexpr AirTimingProfile timing84(int32_t leadSpace, int32_t firstMark, int32_t mark1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(8514, leadSpace, firstMark, 568, 1725, 616, mark1));
}

constexpr KeyCodes kCodesA = {5, 7, 0xB, 9, 6, 6};
constexpr std::array<u8, 7> kTailA = {0x20, 0x04, 0x20, 0x09, 0x92, 0x20, 0x39};
constexpr std::array<u8, 7> kTailB = {0x10, 0x0A, 0x20, 0x09, 0x92, 0x20, 0x39};

constexpr std::array<Nibble84Member, 6> kNibble84Members = {{
    {274, timing84(4480, 637, 617), kCodesA, 0x30, 0x38, kTailA, 3, true, 0, true,
     {{0x4C, 0x0A, 0x30}, {0x4C, 0x0A, 0x30}, {0x85, 0x0A, 0x30}, {0x87, 0x06, 0x30}}},
    {275, timing84(4500, 640, 640), kCodesA, 0x30, 0x38, {0x20, 0x04, 0x20, 0x01, 0x12, 0x20, 0x51}, 5, false, 0xC,
     true, {{0x4C, 0x09, 0x30}, {0x4C, 0x0A, 0x30}, {0x85, 0x0A, 0x30}, {0xB7, 0x06, 0x30}}},
    {292, timing84(4480, 637, 639), {1, 2, 4, 6, 8, 7}, 0x10, 0x14, kTailB, 3, false, 0x3, true,
     {{0x03, 0x05, 0x10}, {0x43, 0x07, 0x10}, {0x81, 0x09, 0x10}, {0xB1, 0x06, 0x10}}},
    {370, timing84(4457, 637, 637), {1, 2, 4, 6, 8, 8}, 0x10, 0x10, kTailB, 3, false, 0x3, false,
     {{0x03, 0x01, 0}, {0x43, 0x03, 0}, {0x82, 0x0A, 0}, {0xB2, 0x06, 0}}},
    {372, timing84(4457, 637, 637), {9, 6, 0xB, 9, 8, 8}, 0x10, 0x10, kTailB, 3, false, 0xC, false,
     {{0x4C, 0x05, 0}, {0x4C, 0x07, 0}, {0x89, 0x0A, 0}, {0xB6, 0x06, 0}}},
    {375, timing84(4500, 637, 617), kCodesA, 0x10, 0x18, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50}, 5, false, 0xC,
     false, {{0x4C, 0x02, 0}, {0x4C, 0x04, 0}, {0x85, 0x0A, 0}, {0xB7, 0x06, 0}}},
}};

u8 keyCode(const KeyCodes& c, const air_state& s) {
  switch (s.current_key) {
    case airkey::kTempUp: return c.tempUp;
    case airkey::kTempDown: return c.tempDown;
    case airkey::kMode: return c.mode;
    case airkey::kWindAmount: return c.windAmount;
    case airkey::kWindDir: return s.wind_dir == 0 ? c.windDirSwing : c.windDir;
    default: return 0;
  }
}

void buildNibble84(const Nibble84Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xC, 0xA, 0x9, 0xB, 0x8, 0x0);
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  AirFrame& f = out.add(84);
  const u8 mode = kMode(s.mode);
  f[0] = static_cast<u8>((mode << 4) | keyCode(m.codes, s));
  f[1] = static_cast<u8>((kFan(s.wind_amount) << 4) | (airClamp(s.temp, 16, 30) - 16));
  f[2] = s.wind_dir == 0 ? m.b2Swing : m.b2;
  airPut(f, 3, m.b3to9);
  f[10] = m.lastBits;
  AirKeyFrame k = airKeyFrame(s);
  if (s.current_key == airkey::kPower && m.powerAnyValue) k = AirKeyFrame::PowerOn;
  if (const auto* key = m.keys.of(k)) {
    f[0] = (*key)[0];
    f[1] = (*key)[1];
    if (m.keysSetB2) f[2] = (*key)[2];
  } else if (s.current_key == airkey::kPower) {
    f[0] = static_cast<u8>(((mode ^ 0x8u) << 4) | m.powerAbove1Low);
  }
}

}  // namespace

void registerKeyNibble84BitProtocols(AirProtocolRegistry& r) {
  for (const Nibble84Member& m : kNibble84Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildNibble84, m), m.timing, 0));
}

}  // namespace ir
