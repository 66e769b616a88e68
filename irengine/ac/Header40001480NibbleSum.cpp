// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one 17-byte (or 19-byte) frame opening
// 40 00 14 80 and closed by the sum of the high and low nibbles of every
// earlier byte, minus 8:
//   b4 member constant, b5 fan, mode and power bits, b6 temperature, b7 member
//   constant (another in heat mode), b8 0x23, b10 member constant, b13 swing,
//   the last byte the check.
// Each member is a row of the table: its constants and codes, an optional
// routine for the fields only it sends, and its key frames (the bytes of
// b5..b15 they replace, with the listed check or the computed one). Two
// members take their state bytes from the shared 17-byte filler.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFillers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// b6: 2 x temp - sub over 16..30; modes of `addModes` add 0x80; modes of
// `fixedModes` send `fixedCode` instead.
struct TempRule {
  u8 sub;
  u8 addModes;
  u8 fixedModes;
  u8 fixedCode;
};

// Bits of KeyBytes::mask: bit i replaces b(5+i); kCheck sends the listed check.
inline constexpr uint16_t kCheck = 0x800;

struct KeyBytes {
  uint16_t mask = 0;
  AirKeyBytes<12> v{};  // b5..b15 and the check, per key frame
};

// Member fields the table cannot hold.
using Rules = void (*)(const air_state&, AirFrame&);

// NibbleMember::swingKeyZero of a member whose swing key sends the state's b13.
inline constexpr u8 kNoSwingKey = 0xFF;

struct NibbleMember {
  uint16_t id;
  AirTimingProfile timing;
  bool filler;  // b5..b16 from air_fill_frame17
  int bytes;    // 17 or 19
  u8 b4, b7, b7Heat, b9, b10;
  AirTable<5> fan, mode;
  TempRule temp;
  AirTable<4> swing;
  u8 swingKeyZero;  // b13 of the swing key with wind_dir 0; 0: the swing code | 8; kNoSwingKey
  Rules rules;
  KeyBytes keys;
};

constexpr uint16_t bytes(int from, int to) {
  uint16_t m = 0;
  for (int i = from; i <= to; ++i) m = static_cast<uint16_t>(m | (1u << (i - 5)));
  return m;
}

using Row = std::array<u8, 12>;

// b5..b8 per key; b13 `b13`; the listed checks, or the computed one (check 0).
constexpr KeyBytes keysB5to8(std::array<u8, 4> off, std::array<u8, 4> on, std::array<u8, 4> qc,
                             std::array<u8, 4> qh, u8 b13, std::array<u8, 4> checks = {}) {
  auto row = [b13](std::array<u8, 4> b, u8 c) { return Row{b[0], b[1], b[2], b[3], 0, 0, 0, 0, b13, 0, 0, c}; };
  const bool fixed = checks[0] != 0;
  return {static_cast<uint16_t>(bytes(5, 8) | bytes(13, 13) | (fixed ? kCheck : 0)),
          {row(off, checks[0]), row(on, checks[1]), row(qc, checks[2]), row(qh, checks[3])}};
}

constexpr TempRule kTemp8 = {8, 0, 0, 0};
constexpr TempRule kTemp8Auto80 = {8, 1, 0, 0};
constexpr auto kFan8C4 = airFanTable(0x08, 0x0C, 0x04, 0, 0);
constexpr auto kFan4C8 = airFanTable(0x04, 0x0C, 0x08, 0, 0);
constexpr auto kModeC04080 = airModeTable(0, 0, 0xC0, 0x40, 0x80);

u8 tempCode(const TempRule& t, const air_state& s) {
  if (s.mode < 8 && ((t.fixedModes >> s.mode) & 1u) != 0) return t.fixedCode;
  u8 code = static_cast<u8>(2 * airClamp(s.temp, 16, 30) - t.sub);
  if (s.mode < 8 && ((t.addModes >> s.mode) & 1u) != 0) code = static_cast<u8>(code + 0x80);
  return code;
}

// ---- member fields -------------------------------------------------------------

// 350: a power press with power above 1 adds 2 to b5.
void powerAbove1Adds2(const air_state& s, AirFrame& f) {
  if (s.current_key == airkey::kPower && s.power > 1) f[5] = static_cast<u8>(f[5] + 2);
}

void heatFlag(const air_state& s, AirFrame& f) {
  if (s.mode == 3) f[14] = 0x20;
}

void fullState692(const air_state& s, AirFrame& f) {
  static constexpr std::array<std::array<u8, 2>, 12> kHours = {{{0xFB, 0x02},
                                                                {0xBB, 0x02},
                                                                {0x7B, 0x02},
                                                                {0x3B, 0x02},
                                                                {0xFB, 0x01},
                                                                {0xBB, 0x01},
                                                                {0x7B, 0x01},
                                                                {0x3B, 0x01},
                                                                {0xFB, 0x00},
                                                                {0x0B, 0x04},
                                                                {0x0B, 0x05},
                                                                {0x0B, 0x06}}};
  if (s.power == 0) {
    f[5] = static_cast<u8>(f[5] + 1);
    f[8] = 0x03;
  }
  if (airOn(s.sleep)) {
    f[12] = s.mode >= 2 ? 8 : 0;
  } else {
    f[14] = airOn(s.super_mode) ? 4 : 0;
  }
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 1) {
      f[5] = static_cast<u8>(f[5] + 16);
      f[9] = 0x68;
    } else if (s.power == 0) {
      f[5] = static_cast<u8>(f[5] + 32);
    }
    f[13] = static_cast<u8>(f[13] + 0x20);
    if (t >= 60 && t <= 779) airPut(f, 11, kHours[static_cast<size_t>(t / 60 - 1)]);
  }
}

void fields752(const air_state& s, AirFrame& f) {
  if (s.power == 0) {
    f[5] = static_cast<u8>(f[5] + 1);
    f[8] = 0x03;
  } else {
    f[5] = static_cast<u8>(f[5] + 2);
  }
  if (s.mode == 2 && s.current_key == airkey::kMode) f[14] = 0x20;
  if (airOn(s.power_saving)) f[14] = 1;
  else if (airOn(s.super_mode)) f[14] = 8;
  if (airOn(s.mute)) f[15] = 1;
}

void fields754(const air_state& s, AirFrame& f) {
  if (airOn(s.power_saving)) f[12] = 8;
  if (const int64_t t = airTimer(s); t > 0 && s.power == 0) {
    f[5] = static_cast<u8>(f[5] + 0x10);
    f[9] = airLow8((t / 60) * 8);
    f[13] = static_cast<u8>(f[13] + 0x20);
  }
}

// ---- members -------------------------------------------------------------------

// The key frames of the filler members: b5..b9 and b11..b14 with the listed check.
constexpr KeyBytes keysFilled(Row off, Row on, Row qc, Row qh) {
  return {static_cast<uint16_t>(bytes(5, 9) | bytes(11, 14) | kCheck), {off, on, qc, qh}};
}

constexpr NibbleMember filled(uint16_t id, u8 b7, KeyBytes keys) {
  return {id,       airMarkFirstProfile(3426, 1628, 447, 384, 1212), true, 17, 0x43, b7, b7, 0, 0x68, kFan8C4, kModeC04080,
          kTemp8,   airDirTable(0, 0, 0, 0), 0, nullptr, keys};
}

constexpr std::array<NibbleMember, 11> kMembers = {{
    {53, airSpaceFirstProfile(3351, 1581, 461, 433, 440, 1245, 461), false, 17, 0x43, 0xF5, 0xE1, 0, 0x68, kFan8C4, kModeC04080,
     kTemp8, airDirTable(1, 2, 3, 4), 0, nullptr,
     keysB5to8({0x01, 0x10, 0xF5, 0x03}, {0x02, 0x12, 0xF5, 0x23}, {0x80, 0x2C, 0xF5, 0x23}, {0x40, 0x24, 0xE1, 0x23},
               0x03)},
    {54, airSpaceFirstProfile(3351, 1581, 461, 433, 440, 1245, 461), false, 17, 0x43, 0xF5, 0xF5, 0, 0x68, kFan8C4,
     airModeTable(0x80, 0x80, 0xC0, 0xC0, 0x80, 0x80), kTemp8, airDirTable(1, 2, 2, 2, 2), 0, nullptr,
     keysB5to8({0x01, 0x12, 0xF5, 0x03}, {0x02, 0x14, 0xF5, 0x23}, {0x80, 0x2C, 0xF5, 0x23}, {0x40, 0x24, 0xE1, 0x23},
               0x02)},
    {58, airSpaceFirstProfile(3351, 1604, 440, 433, 440, 1245, 461), false, 17, 0x43, 0x77, 0x42, 0, 0x68, kFan8C4,
     airModeTable(0x80, 0x00, 0xC0, 0x40, 0x80, 0x00), kTemp8, airDirTable(1, 2, 3, 4), 0, nullptr,
     keysB5to8({0x81, 0x1E, 0x77, 0x03}, {0x82, 0x1F, 0x77, 0x23}, {0x80, 0x2C, 0x77, 0x23}, {0x40, 0x24, 0x42, 0x23},
               0x03)},
    {350, airSpaceFirstProfile(3279, 1574, 440, 380, 412, 1245, 437), false, 17, 0x43, 0xEC, 0xEC, 0, 0x68, kFan4C8,
     airModeTable(0, 0x80, 0xC0, 0x10, 0x40), {10, 0, 0, 0}, airDirTable(0, 1, 2, 3), 0x10, &powerAbove1Adds2,
     keysB5to8({0x01, 0x90, 0xEC, 0x03}, {0x02, 0xA0, 0xEC, 0x23}, {0x40, 0x2A, 0xEC, 0x23}, {0x10, 0x22, 0xEC, 0x23},
               0x02, {0x47, 0x4B, 0x4F, 0x44})},
    {377, airSpaceFirstProfile(3248, 1553, 410, 408, 388, 1220, 407), false, 17, 0x43, 0xEB, 0xCD, 0, 0x68, kFan4C8,
     kModeC04080, {10, 0, 1, 0x86}, airDirTable(3, 1, 2, 3), 0x08, nullptr,
     keysB5to8({0x01, 0x8C, 0xEB, 0x03}, {0x02, 0x8E, 0xEB, 0x23}, {0x80, 0x2A, 0xEB, 0x23}, {0x40, 0x22, 0xCD, 0x23},
               0x02, {0x51, 0x56, 0x52, 0x46})},
    {460, airSpaceFirstProfile(3250, 1555, 410, 408, 388, 1239, 407), false, 17, 0x43, 0x77, 0x42, 0, 0x68, kFan4C8,
     kModeC04080, {8, 0, 1, 0x86}, airDirTable(3, 1, 2, 3), 0x08, &heatFlag,
     keysB5to8({0x01, 0x90, 0x77, 0x03}, {0x02, 0x98, 0x77, 0x23}, {0x80, 0x2C, 0x77, 0x23}, {0x40, 0x24, 0x42, 0x23},
               0x02, {0x3B, 0x46, 0x49, 0x37})},
    {692, airMarkFirstProfile(3266, 1603, 417, 412, 1240), false, 17, 0x43, 0x40, 0x40, 0, 0x68, kFan8C4, kModeC04080,
     {8, 0x03, 0, 0}, airDirTable(1, 7, 4, 2), kNoSwingKey, &fullState692,
     {static_cast<uint16_t>(bytes(5, 8) | bytes(11, 14) | kCheck),
      {Row{0x01, 0xAA, 0x40, 0x03, 0, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x3B},
       Row{0x02, 0xAA, 0x40, 0x23, 0, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x3E},
       Row{0x80, 0x2C, 0x40, 0x23, 0, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x3E},
       Row{0x40, 0x24, 0x40, 0x23, 0, 0, 0x00, 0x00, 0x01, 0x00, 0, 0x32}}}},
    filled(726, 0xE4,
           keysFilled(Row{0x01, 0xA4, 0xE4, 0x03, 0, 0, 0, 0, 1, 0x20, 0, 0x45},
                      Row{0x02, 0xA4, 0xE4, 0x23, 0, 0, 0, 0, 1, 0x00, 0, 0x46},
                      Row{0x80, 0x2C, 0xE4, 0x23, 0, 0, 0, 0, 1, 0x00, 0, 0x4C},
                      Row{0x40, 0x24, 0xE4, 0x23, 0, 0, 0, 0, 1, 0x00, 0, 0x40})),
    filled(729, 0xC6,
           keysFilled(Row{0x01, 0xAA, 0xC6, 0x03, 0, 0, 0, 0, 0, 0x20, 0, 0x4A},
                      Row{0x02, 0xAA, 0xC6, 0x23, 0, 0, 0, 0, 0, 0x00, 0, 0x4B},
                      Row{0x80, 0x2C, 0xC6, 0x23, 0, 0, 0, 0, 0, 0x00, 0, 0x4B},
                      Row{0x40, 0x24, 0xC6, 0x23, 0, 0, 0, 0, 0, 0x00, 0, 0x3F})),
    // The check of 752's key frames is computed: they keep the mute byte b15.
    {752, airMarkFirstProfile(3240, 1770, 418, 390, 1270), false, 19, 0x6E, 0x60, 0x60, 0, 0x30, kFan8C4, kModeC04080,
     kTemp8Auto80, airDirTable(1, 7, 5, 3), 0, &fields752,
     {bytes(5, 14),
      {Row{0x01, 0xA4, 0x60, 0x03, 0x00, 0x30, 0x24, 0x00, 0x01, 0x00},
       Row{0x02, 0xA4, 0x60, 0x23, 0x00, 0x30, 0x24, 0x00, 0x01, 0x00},
       Row{0x80, 0x2C, 0x60, 0x23, 0x00, 0x30, 0x23, 0x00, 0x05, 0x00},
       Row{0x40, 0x24, 0x60, 0x23, 0x00, 0x30, 0x23, 0x00, 0x01, 0x00}}}},
    {754, airMarkFirstProfile(3400, 1660, 456, 390, 1230), false, 17, 0x63, 0xE4, 0xE4, 0x90, 0x40, kFan8C4, kModeC04080,
     kTemp8Auto80, airDirTable(0, 7, 4, 2), 0, &fields754,
     {static_cast<uint16_t>(bytes(5, 13) | kCheck),
      {Row{0x01, 0xAC, 0xE4, 0x03, 0x20, 0x40, 0x04, 0x00, 0x05, 0, 0, 0x4D},
       Row{0x02, 0xAC, 0xE4, 0x23, 0x20, 0x40, 0x04, 0x00, 0x05, 0, 0, 0x50},
       Row{0x80, 0x2C, 0xE4, 0x23, 0x20, 0x40, 0x03, 0x00, 0x04, 0, 0, 0x4C},
       Row{0x40, 0x24, 0xE4, 0x23, 0x20, 0x40, 0x02, 0x00, 0x04, 0, 0, 0x3F}}}},
}};

void buildNibbleSum(const NibbleMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8);
  airPut(f, 0, std::array<u8, 5>{0x40, 0x00, 0x14, 0x80, m.b4});
  f[7] = m.b7;
  f[8] = 0x23;
  f[9] = m.b9;
  f[10] = m.b10;
  const int last = m.bytes - 1;
  if (m.filler) {
    air_fill_frame17(f.first<17>(), s);
  } else {
    f[5] = static_cast<u8>(m.fan(s.wind_amount) | m.mode(s.mode));
    f[6] = tempCode(m.temp, s);
    if (s.mode == 3) f[7] = m.b7Heat;
    f[13] = m.swing(s.wind_dir);
    if (s.current_key == airkey::kWindDir && m.swingKeyZero != kNoSwingKey)
      f[13] = (s.wind_dir == 0 && m.swingKeyZero != 0) ? m.swingKeyZero : static_cast<u8>(f[13] | 8);
    if (m.rules != nullptr) m.rules(s, f);
  }
  const AirKeyFrame k = airKeyFrame(s);
  const Row* key = m.keys.v.of(k);
  if (key != nullptr)
    for (size_t i = 0; i < 11; ++i)
      if (((m.keys.mask >> i) & 1u) != 0) f[5 + i] = (*key)[i];
  f[static_cast<size_t>(last)] = static_cast<u8>(airNibbleSum(f, 0, last - 1) - 8);
  if (key != nullptr && (m.keys.mask & kCheck) != 0) f[static_cast<size_t>(last)] = (*key)[11];
}

}  // namespace

void registerHeader40001480Protocols(AirProtocolRegistry& r) {
  for (const NibbleMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildNibbleSum, m), m.timing));
}

}  // namespace ir
