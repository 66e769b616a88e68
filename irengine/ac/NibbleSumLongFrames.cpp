// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one long frame closed by a nibble sum: the
// 13-byte 4D 75 B2 8A 0F frame and the 17-byte 40 00 14 80 43 frame. Least
// significant bit first, one frame.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 13 bytes, 4D 75 B2 8A 0F ------------------------------------------------

struct Nibble13Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;
  u8 otherFlag;            // b11 of every key but power and wind direction
  bool dirFlagNeedsSwing;  // the wind-direction key flag is sent only with wind_dir not 0
  u8 powerFlag;            // b11 of a power press
  // Key overrides of b5, b6, b11 and b12, after the check (power at any value).
  std::array<u8, 4> power, quickHot, quickCool;
};

constexpr std::array<Nibble13Member, 2> kNibble13 = {{
    {332, AirTimingProfile::single(AirFrameTiming::markFirst(3350, 3412, 419, 393, 1271, 419)),
     airModeTable(7, 2, 4, 3, 6), 0x00, false, 0x08, {0x87, 0x00, 0x08, 0x17}, {0x83, 0x1F, 0x00, 0x1B},
     {0x86, 0x27, 0x00, 0x17}},
    {404, AirTimingProfile::single(AirFrameTiming::spaceFirst(3220, 3172, 436, 393, 1181, 419, 419)),
     airModeTable(7, 2, 4, 9, 6), 0x20, true, 0x28, {0x87, 0x00, 0x28, 0x19}, {0x89, 0x1F, 0x20, 0x23},
     {0x86, 0x27, 0x20, 0x19}},
}};

void buildNibble13(const Nibble13Member& m, const air_state& s, AirFrames& out) {
  static constexpr std::array<u8, 5> kHead = {0x4D, 0x75, 0xB2, 0x8A, 0x0F};
  static constexpr auto kFan = airFanTable(0x40, 0x20, 0x10, 0x80, 0);
  AirFrame& f = out.add(13 * 8);
  airPut(f, 0, kHead);
  f[5] = static_cast<u8>(kFan(s.wind_amount) | m.mode(s.mode));
  f[6] = s.mode == 0 ? u8{0} : static_cast<u8>(2 * airClamp(s.temp, 16, 30) - 13);
  u8 flag = m.otherFlag;
  if (s.current_key == airkey::kPower) flag = m.powerFlag;
  if (s.current_key == airkey::kWindDir) flag = (m.dirFlagNeedsSwing && s.wind_dir == 0) ? u8{0x00} : u8{0x20};
  f[11] = flag;
  f[12] = airNibbleSum(f, 5, 11);
  const std::array<u8, 4>* key = nullptr;
  if (s.current_key == airkey::kPower) key = &m.power;
  if (s.current_key == airkey::kQuickHot) key = &m.quickHot;
  if (s.current_key == airkey::kQuickCool) key = &m.quickCool;
  if (key != nullptr) {
    f[5] = (*key)[0];
    f[6] = (*key)[1];
    f[11] = (*key)[2];
    f[12] = (*key)[3];
  }
}

// ---- 17 bytes, 40 00 14 80 43 ----------------------------------------------

struct Nibble17Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;
  u8 b7, b7Heat;       // b7, and b7 in mode 3
  u8 autoTemp;         // b6 in mode 0 (0: the temperature code)
  AirTable<4> swing;
  u8 dirKeyZero;       // b13 of a wind-direction press with wind_dir 0
  u8 powerAbove1Add;   // added to b5 for a power press with power above 1
  // b5..b8 of the key frames (b13 0x02) and their b16.
  AirKeyBytes<4> keys;
  std::array<u8, 4> checks;  // power off, power on, quick cool, quick hot
};

constexpr AirTimingProfile nibble17Timing(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0,
                                          int32_t mark0, int32_t s1, int32_t mark1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, mark0, mark1));
}

constexpr std::array<Nibble17Member, 2> kNibble17 = {{
    {350, nibble17Timing(3279, 1574, 440, 380, 412, 1245, 437), airModeTable(0, 0x80, 0xC0, 0x10, 0x40), 0xEC, 0xEC,
     0, airDirTable(0, 1, 2, 3), 0x10, 2,
     {{0x01, 0x90, 0xEC, 0x03}, {0x02, 0xA0, 0xEC, 0x23}, {0x40, 0x2A, 0xEC, 0x23}, {0x10, 0x22, 0xEC, 0x23}},
     {0x47, 0x4B, 0x4F, 0x44}},
    {377, nibble17Timing(3248, 1553, 410, 408, 388, 1220, 407), airModeTable(0, 0, 0xC0, 0x40, 0x80), 0xEB, 0xCD,
     0x86, airDirTable(3, 1, 2, 3), 0x08, 0,
     {{0x01, 0x8C, 0xEB, 0x03}, {0x02, 0x8E, 0xEB, 0x23}, {0x80, 0x2A, 0xEB, 0x23}, {0x40, 0x22, 0xCD, 0x23}},
     {0x51, 0x56, 0x52, 0x46}},
}};

void buildNibble17(const Nibble17Member& m, const air_state& s, AirFrames& out) {
  static constexpr std::array<u8, 5> kHead = {0x40, 0x00, 0x14, 0x80, 0x43};
  static constexpr auto kFan = airFanTable(4, 0x0C, 8, 0, 0);
  AirFrame& f = out.add(17 * 8);
  airPut(f, 0, kHead);
  f[5] = static_cast<u8>(kFan(s.wind_amount) | m.mode(s.mode));
  if (s.current_key == airkey::kPower && s.power > 1) f[5] = static_cast<u8>(f[5] + m.powerAbove1Add);
  f[6] = (m.autoTemp != 0 && s.mode == 0) ? m.autoTemp : static_cast<u8>(2 * airClamp(s.temp, 16, 30) - 10);
  f[7] = s.mode == 3 ? m.b7Heat : m.b7;
  f[8] = 0x23;
  f[10] = 0x68;
  f[13] = m.swing(s.wind_dir);
  if (s.current_key == airkey::kWindDir) {
    const u8 code = s.wind_dir >= 1 && s.wind_dir <= 3 ? s.wind_dir : u8{0};
    f[13] = (s.wind_dir == 0) ? m.dirKeyZero : static_cast<u8>(0x08 | code);
  }
  f[16] = static_cast<u8>(airNibbleSum(f, 0, 15) - 8);
  const AirKeyFrame k = airKeyFrame(s);
  if (airPutKeyFrame(f, 5, m.keys, k)) {
    f[13] = 0x02;
    const size_t i = k == AirKeyFrame::PowerOff ? 0 : k == AirKeyFrame::PowerOn ? 1 : k == AirKeyFrame::QuickCool ? 2 : 3;
    f[16] = m.checks[i];
  }
}

}  // namespace

void registerNibbleSumLongFrameProtocols(AirProtocolRegistry& r) {
  for (const Nibble13Member& m : kNibble13) r.add(airProtocol(m.id, airMemberBuilder(&buildNibble13, m), m.timing));
  for (const Nibble17Member& m : kNibble17) r.add(airProtocol(m.id, airMemberBuilder(&buildNibble17, m), m.timing));
}

}  // namespace ir
