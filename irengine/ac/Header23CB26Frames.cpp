// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 435, 437, 447 and 451: fourteen bytes after the
// header 23 CB 26 01, closed by the byte sum of b0..b12. Space-first bits,
// least significant first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Header23CB26Member {
  uint16_t id;
  u8 b4, b5, b5PowerOff, b11;
  bool tempTopBit;       // b7 carries 0x80 with the temperature code
  bool fanDryTemp7;      // temperature code 7 in fan and dry mode
  bool swingOnlyOnKey;   // wind_dir 0 gives its swing code only for the swing key
  bool swingKeyFlag;     // 0x20 in b6 for the swing key with wind_dir not 0
  std::array<u8, 4> keyB7;  // power off, power on, quick cool, quick hot
  bool fixedChecks;         // the key frames send keyCheck instead of the sum
  std::array<u8, 4> keyCheck;
  AirTimingProfile timing;
};

constexpr AirTimingProfile timing23CB(int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t m0, int32_t s1,
                                      int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(3250, leadSpace, firstMark, s0, s1, m0, m1));
}

constexpr std::array<Header23CB26Member, 4> kMembers = {{
    {435, 0x00, 0x24, 0x20, 0x00, true, false, true, false, {0x89, 0x89, 0x85, 0x89}, true,
     {0xCE, 0xD0, 0xC9, 0xCB}, timing23CB(1600, 387, 350, 390, 1195, 387)},
    {437, 0x80, 0x24, 0x20, 0x00, false, false, false, true, {0x0B, 0x09, 0x05, 0x09}, false, {},
     timing23CB(1600, 390, 350, 390, 1195, 390)},
    {447, 0x00, 0x24, 0x20, 0x80, false, true, false, false, {0x07, 0x09, 0x05, 0x09}, false, {},
     timing23CB(1600, 390, 360, 380, 1195, 390)},
    {451, 0x00, 0x84, 0x80, 0x00, false, false, false, false, {0x05, 0x07, 0x05, 0x09}, false, {},
     timing23CB(1710, 430, 440, 410, 1200, 410)},
}};

int keyIndex(AirKeyFrame k) {
  switch (k) {
    case AirKeyFrame::PowerOff: return 0;
    case AirKeyFrame::PowerOn: return 1;
    case AirKeyFrame::QuickCool: return 2;
    case AirKeyFrame::QuickHot: return 3;
    case AirKeyFrame::None: break;
  }
  return -1;
}

void build23CB26(const Header23CB26Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(8, 7, 2, 1, 3, 0);
  static constexpr auto kFan = airFanTable(5, 3, 2, 0, 0);
  static constexpr auto kSwing = airDirTable(0x30, 0x00, 0x08, 0x10, 0x00);
  static constexpr std::array<u8, 4> kKeyB6 = {0x08, 0x08, 0x03, 0x01};
  AirFrame& f = out.add(14 * 8);
  f[0] = 0x23;
  f[1] = 0xCB;
  f[2] = 0x26;
  f[3] = 0x01;
  f[4] = m.b4;
  f[5] = airPowerOffFrame(s) ? m.b5PowerOff : m.b5;
  f[6] = kMode(s.mode);
  if (m.swingKeyFlag && s.current_key == airkey::kWindDir && s.wind_dir != 0) f[6] = static_cast<u8>(f[6] | 0x20u);
  u8 temp = static_cast<u8>(31 - airClamp(s.temp, 16, 30));
  if (s.temp > 30) temp = 1;
  if (m.fanDryTemp7 && (s.mode == 1 || s.mode == 2)) temp = 7;
  f[7] = static_cast<u8>(temp | (m.tempTopBit ? 0x80u : 0u));
  u8 swing = kSwing(s.wind_dir);
  if (m.swingOnlyOnKey && s.wind_dir == 0 && s.current_key != airkey::kWindDir) swing = 0;
  f[8] = static_cast<u8>(kFan(s.wind_amount) | swing);
  f[11] = m.b11;
  const int k = keyIndex(airKeyFrame(s));
  if (k >= 0) {
    f[6] = kKeyB6[static_cast<size_t>(k)];
    f[7] = m.keyB7[static_cast<size_t>(k)];
    f[8] = 0x08;
  }
  f[13] = airByteSum(f, 0, 12);
  if (k >= 0 && m.fixedChecks) f[13] = m.keyCheck[static_cast<size_t>(k)];
}

}  // namespace

void registerHeader23CB26Protocols(AirProtocolRegistry& r) {
  for (const Header23CB26Member& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&build23CB26, m), m.timing));
}

}  // namespace ir
