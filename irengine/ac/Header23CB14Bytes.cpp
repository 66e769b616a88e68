// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a 14-byte frame opening 23 CB 26 01 and
// closed by the byte sum; space-first bits, least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum class TempRule : u8 {
  Plain,      // 31 - temp over 16..30
  HighBit,    // the same with bit 7 set
  Dry7,       // 31 - temp over 17..30; 7 in modes 0 and 2
};

enum class SwingRule : u8 {
  Table,      // by wind_dir from `swing`
  KeyOnly,    // 0x38 while the wind-direction key is pressed with wind_dir not 0
};

struct Sum14Member {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  u8 b5;             // b5 of the state frame (key frames carry their own)
  bool tempKeysB5;   // b5 0x64 on the temperature keys
  u8 b11;
  TempRule temp;
  SwingRule swingRule;
  AirTable<4> swing;
  u8 fanAdd;         // added to every b8
  AirKeyBytes<4> keys;  // b5..b8: power off, power on, quick cool, quick hot
};

constexpr AirTimingProfile sum14Timing(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0,
                                       int32_t mark0, int32_t s1, int32_t mark1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, mark0, mark1));
}

constexpr AirKeyBytes<4> keys(std::array<u8, 4> on, std::array<u8, 4> off, std::array<u8, 4> qc,
                              std::array<u8, 4> qh) {
  return {off, on, qc, qh};
}

constexpr auto kSwing38 = airDirTable(0x38, 0, 0x08, 0x10);
constexpr auto kSwing30 = airDirTable(0x30, 0, 0x08, 0x10);
constexpr auto kNoSwing = airDirTable(0, 0, 0, 0);

constexpr std::array<Sum14Member, 8> kMembers = {{
    {329, sum14Timing(3333, 1728, 403, 409, 403, 1286, 403), 39500, 0x24, false, 0, TempRule::HighBit,
     SwingRule::Table, kSwing38, 0,
     keys({0x24, 0x08, 0x87, 0x08}, {0x20, 0x08, 0x87, 0x08}, {0x24, 0x03, 0x85, 0x08}, {0x24, 0x01, 0x89, 0x08})},
    {339, sum14Timing(3352, 1712, 419, 393, 419, 1271, 419), 0, 0x24, false, 0, TempRule::Dry7,
     SwingRule::Table, kSwing38, 0,
     keys({0x24, 0x08, 0x07, 0x08}, {0x20, 0x08, 0x07, 0x08}, {0x24, 0x03, 0x05, 0x08}, {0x24, 0x01, 0x09, 0x08})},
    {351, sum14Timing(3281, 1583, 419, 326, 419, 1156, 419), 0, 0x24, false, 0, TempRule::Plain,
     SwingRule::Table, kSwing30, 0,
     keys({0x24, 0x08, 0x0E, 0x08}, {0x20, 0x08, 0x0C, 0x08}, {0x24, 0x03, 0x05, 0x08}, {0x24, 0x01, 0x09, 0x08})},
    {357, sum14Timing(3281, 1583, 440, 326, 419, 1156, 419), 0, 0x27, false, 0, TempRule::Plain,
     SwingRule::Table, kSwing30, 0,
     keys({0x27, 0x08, 0x0E, 0x08}, {0x23, 0x08, 0x0D, 0x08}, {0x27, 0x03, 0x05, 0x08}, {0x27, 0x01, 0x09, 0x08})},
    {359, sum14Timing(3281, 1563, 430, 326, 410, 1156, 410), 0, 0x24, false, 0, TempRule::HighBit,
     SwingRule::Table, kSwing30, 0,
     keys({0x24, 0x08, 0x8F, 0x08}, {0x20, 0x08, 0x80, 0x08}, {0x24, 0x03, 0x85, 0x08}, {0x24, 0x01, 0x89, 0x08})},
    {379, sum14Timing(3281, 1563, 430, 331, 410, 1156, 410), 0, 0x24, false, 0, TempRule::Plain,
     SwingRule::Table, kSwing30, 0,
     keys({0x24, 0x08, 0x0E, 0x08}, {0x20, 0x08, 0x04, 0x08}, {0x24, 0x03, 0x05, 0x08}, {0x24, 0x01, 0x09, 0x08})},
    {393, sum14Timing(3277, 1539, 460, 285, 440, 1317, 460), 0, 0x24, false, 0, TempRule::Plain,
     SwingRule::KeyOnly, kNoSwing, 0x40,
     keys({0x24, 0x08, 0x05, 0x40}, {0x20, 0x08, 0x03, 0x40}, {0x24, 0x03, 0x05, 0x40}, {0x24, 0x01, 0x09, 0x40})},
    {398, sum14Timing(3307, 1704, 460, 415, 440, 1167, 440), 0, 0x24, true, 0x0C, TempRule::Plain,
     SwingRule::KeyOnly, kNoSwing, 0,
     keys({0x24, 0x08, 0x0F, 0x00}, {0x20, 0x08, 0x0D, 0x00}, {0x64, 0x03, 0x05, 0x00}, {0x64, 0x01, 0x09, 0x00})},
}};

void buildSum14(const Sum14Member& m, const air_state& s, AirFrames& out) {
  static constexpr std::array<u8, 4> kHead = {0x23, 0xCB, 0x26, 0x01};
  static constexpr auto kMode = airModeTable(8, 7, 2, 1, 3);
  static constexpr auto kFan = airFanTable(5, 3, 2, 0, 0);
  AirFrame& f = out.add(14 * 8);
  airPut(f, 0, kHead);
  const AirKeyFrame k = airKeyFrame(s);
  f[5] = m.b5;
  if (m.tempKeysB5 && (s.current_key == airkey::kTempUp || s.current_key == airkey::kTempDown)) f[5] = 0x64;
  f[6] = kMode(s.mode);
  switch (m.temp) {
    case TempRule::Plain: f[7] = static_cast<u8>(31 - airClamp(s.temp, 16, 30)); break;
    case TempRule::HighBit: f[7] = static_cast<u8>(0x80 | (31 - airClamp(s.temp, 16, 30))); break;
    case TempRule::Dry7:
      f[7] = (s.mode == 0 || s.mode == 2) ? u8{7} : static_cast<u8>(31 - airClamp(s.temp, 17, 30));
      break;
  }
  u8 swing = 0;
  if (m.swingRule == SwingRule::Table) swing = m.swing(s.wind_dir);
  else if (s.current_key == airkey::kWindDir && s.wind_dir != 0) swing = 0x38;
  f[8] = static_cast<u8>((kFan(s.wind_amount) | swing) + m.fanAdd);
  f[11] = m.b11;
  airPutKeyFrame(f, 5, m.keys, k);
  f[13] = airByteSum(f, 0, 12);
}

}  // namespace

void registerHeader23CB14ByteProtocols(AirProtocolRegistry& r) {
  for (const Sum14Member& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSum14, m), m.timing, m.carrier));
}

}  // namespace ir
