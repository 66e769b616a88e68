// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one 13-byte frame opening 4D 75 B2 8A 0F and
// closed by the sum of the high and low nibbles of b5..b11:
//   b5 fan and mode, b6 temperature (2 x temp - 13), b7..b10 timer bytes,
//   b11 flags, b12 the check.
// Each member is a row of the table: its fan and mode codes, the temperature
// range, a routine for its flag and timer bytes, and its key frames (the bytes
// of b5..b11 they replace, with the listed check or the computed one).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Bits of KeyBytes::mask: bit i replaces b(5+i); kCheck sends the listed check.
inline constexpr uint8_t kCheck = 0x80;

using Row = std::array<u8, 8>;  // b5..b11 and the check

struct KeyBytes {
  uint8_t mask = 0;
  AirKeyBytes<8> v{};
};

// Member flags and timer bytes (b4, b7..b11) after the common fields.
using Rules = void (*)(const air_state&, AirFrame&);

struct Nibble13Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> fan, mode;
  u8 tempHi;         // 2 x temp - 13 over 16..tempHi
  bool autoSpecial;  // mode 0: b6 0 (and b5 0x87 when `autoB5` is set)
  bool autoB5;
  Rules rules;
  bool anyPower;     // one power frame for every power value
  KeyBytes keys;
};

// Key frames of b5, b6, b11 and the listed check.
constexpr KeyBytes keysB5B6B11(std::array<u8, 4> power, std::array<u8, 4> qc, std::array<u8, 4> qh) {
  auto row = [](std::array<u8, 4> b) { return Row{b[0], b[1], 0, 0, 0, 0, b[2], b[3]}; };
  return {static_cast<uint8_t>(0x01 | 0x02 | 0x40 | kCheck), {row(power), row(power), row(qc), row(qh)}};
}

// ---- member flags ----------------------------------------------------------------

// 31, 32, 332: b11 0x08 for the power key, 0x20 for the swing key.
void keyFlags(const air_state& s, AirFrame& f) {
  f[11] = s.current_key == airkey::kPower ? 0x08 : (s.current_key == airkey::kWindDir ? 0x20 : 0x00);
}

// 404: b11 0x28 for the power key, 0x20 for the swing key with wind_dir not
// 0, 0x00 with wind_dir 0, and 0x20 for every other key.
void keyFlags404(const air_state& s, AirFrame& f) {
  f[11] = 0x20;
  if (s.current_key == airkey::kPower) f[11] = 0x28;
  if (s.current_key == airkey::kWindDir) f[11] = s.wind_dir == 0 ? 0x00 : 0x20;
}

void swingFlag486(const air_state& s, AirFrame& f) { f[11] = s.wind_dir != 0 ? 0x20 : 0x00; }

void keyFlags727(const air_state& s, AirFrame& f) {
  if (s.current_key == airkey::kPower) f[11] = 0x08;
  if (s.current_key == airkey::kWindDir && s.wind_dir == 0) f[11] = 0x20;
}

void fields770(const air_state& s, AirFrame& f) {
  if (s.wind_dir == 0) f[11] = 0x20;
  if (airOn(s.sleep)) {
    f[4] = 0x2D;
    f[7] = 0x78;
  }
  if (const int64_t t = airTimer(s); t > 0) {
    const size_t at = s.power == 1 ? 7 : 9;
    f[at] = airLow8(t);
    f[at + 1] = airLow8(t / 256);
  }
}

constexpr auto kFan1248 = airFanTable(0x10, 0x20, 0x40, 0x80, 0);
constexpr auto kFan4218 = airFanTable(0x40, 0x20, 0x10, 0x80, 0);
constexpr auto kMode72436 = airModeTable(7, 2, 4, 3, 6);

constexpr std::array<Nibble13Member, 7> kMembers = {{
    {31, airSpaceFirstProfile(3330, 3330, 460, 416, 440, 1130, 440), kFan1248, airModeTable(0, 2, 4, 9, 6), 30, true, true,
     &keyFlags, false,
     {0x01 | 0x02, {Row{0x87, 0x00}, Row{0x87, 0x00}, Row{0x86, 0x27}, Row{0x89, 0x1F}}}},
    {32, airSpaceFirstProfile(3330, 3330, 460, 416, 440, 1130, 440), kFan1248, airModeTable(0, 2, 4, 3, 6), 30, true, true,
     &keyFlags, false,
     {0x01 | 0x02, {Row{0x87, 0x00}, Row{0x87, 0x00}, Row{0x86, 0x27}, Row{0x83, 0x1F}}}},
    {332, airMarkFirstProfile(3350, 3412, 419, 393, 1271), kFan4218, kMode72436, 30, true, false, &keyFlags, true,
     keysB5B6B11({0x87, 0x00, 0x08, 0x17}, {0x86, 0x27, 0x00, 0x17}, {0x83, 0x1F, 0x00, 0x1B})},
    {404, airSpaceFirstProfile(3220, 3172, 436, 393, 419, 1181, 419), kFan4218, airModeTable(7, 2, 4, 9, 6), 30, true, false,
     &keyFlags404, true,
     keysB5B6B11({0x87, 0x00, 0x28, 0x19}, {0x86, 0x27, 0x20, 0x19}, {0x89, 0x1F, 0x20, 0x23})},
    {486, airSpaceFirstProfile(3250, 3220, 436, 411, 392, 1209, 412), kFan4218, kMode72436, 30, true, false, &swingFlag486,
     true, keysB5B6B11({0x87, 0x00, 0x28, 0x19}, {0x86, 0x27, 0x20, 0x19}, {0x83, 0x1F, 0x20, 0x1D})},
    {727, airMarkFirstProfile(3400, 3200, 400, 370, 1218), kFan1248, kMode72436, 30, false, false, &keyFlags727, true,
     keysB5B6B11({0x87, 0x23, 0x08, 0x1C}, {0x86, 0x27, 0x00, 0x17}, {0x83, 0x1F, 0x00, 0x1B})},
    {770, airMarkFirstProfile(3390, 3390, 430, 415, 1260), kFan1248, kMode72436, 32, true, false, &fields770, true,
     {0x7F | kCheck,
      {Row{0x87, 0, 0, 0, 0, 0, 0x08, 0x17}, Row{0x87, 0, 0, 0, 0, 0, 0x08, 0x17}, Row{0x26, 0x27, 0, 0, 0, 0, 0, 0x11},
       Row{0x29, 0x1F, 0, 0, 0, 0, 0, 0x1B}}}},
}};

void buildNibble13(const Nibble13Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(13 * 8);
  airPut(f, 0, std::array<u8, 5>{0x4D, 0x75, 0xB2, 0x8A, 0x0F});
  f[5] = static_cast<u8>(m.fan(s.wind_amount) | m.mode(s.mode));
  f[6] = static_cast<u8>(2 * airClamp(s.temp, 16, m.tempHi) - 13);
  if (m.autoSpecial && s.mode == 0) {
    f[6] = 0;
    if (m.autoB5) f[5] = 0x87;
  }
  if (m.rules != nullptr) m.rules(s, f);
  const AirKeyFrame k = m.anyPower ? airKeyFrameAnyPower(s) : airKeyFrame(s);
  const Row* key = m.keys.v.of(k);
  if (key != nullptr)
    for (size_t i = 0; i < 7; ++i)
      if (((m.keys.mask >> i) & 1u) != 0) f[5 + i] = (*key)[i];
  f[12] = airNibbleSum(f, 5, 11);
  if (key != nullptr && (m.keys.mask & kCheck) != 0) f[12] = (*key)[7];
}

}  // namespace

void registerHeader4D75B2Protocols(AirProtocolRegistry& r) {
  for (const Nibble13Member& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildNibble13, m), m.timing));
}

}  // namespace ir
