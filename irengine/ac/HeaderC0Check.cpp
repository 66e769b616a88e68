// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 35, 36, 365, 367, 719 and 720: four bytes behind a
// fixed first byte (C0 or 0C), closed by the complement of the byte sum.
// Least significant bit first; space-first bits except in 367, 719 and 720,
// whose 2-byte swing codes and 5-byte timer codes use space-first bits.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct C0Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b0;
  bool powerAdds80;        // every power press computed from the state sets b1 bit 7
  bool powerOnFrame;       // power 1 has a key frame of its own
  AirKeyBytes<2> keys;     // b1 b2
  AirTable<5> fan = airFanTable(1, 2, 3, 0, 0);  // b1 bits 4-5
  // The layout with swing and timer codes (719, 720); the fields below apply
  // only to it.
  bool swingAndTimerCodes = false;
  u8 powerKeyHigh = 0;   // power key, any power: b1 = (b1 & 0x0F) | powerKeyHigh
  bool sleepDryHeatCoolOnly = false;  // sleep 1 adds 8 to b1 only in modes 2, 3, 4
  bool timerHoursOnly = false;  // timer code 80 00 FF h (else 8C 00 minutes-and-hours FF)
};

constexpr AirTimingProfile c0Timing(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t s1,
                                    int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

// Bits of the 4-byte frame mark-first; the shorter and longer codes
// space-first behind the same lead.
constexpr AirTimingProfile c0CodeTiming() {
  return AirTimingProfile::single(AirFrameTiming::markFirst(8721, 4293, 578, 522, 1674, 578))
      .thenFrame(AirFrameTiming::spaceFirst(8721, 4293, 569, 522, 1674, 578, 578));
}

constexpr C0Member codeMember(uint16_t id, u8 powerKeyHigh, bool sleepDryHeatCoolOnly, bool timerHoursOnly) {
  C0Member m{id, c0CodeTiming(), 0xC0, false, false, {{}, {}, {0x01, 0x1A}, {0x04, 0x16}}};
  m.fan = airFanTable(1, 2, 3, 0, 0);
  m.swingAndTimerCodes = true;
  m.powerKeyHigh = powerKeyHigh;
  m.sleepDryHeatCoolOnly = sleepDryHeatCoolOnly;
  m.timerHoursOnly = timerHoursOnly;
  return m;
}

constexpr std::array<C0Member, 6> kC0Members = {{
    {35, c0Timing(8712, 4665, 560, 726, 1747, 569, 590), 0xC0, true, false,
     {{0x80, 0x17}, {0x00, 0x00}, {0x01, 0x1A}, {0x04, 0x18}}},
    {36, c0Timing(8326, 4230, 637, 621, 1519, 616, 641), 0x0C, false, true,
     {{0x80, 0x17}, {0x80, 0x19}, {0x01, 0x1A}, {0x04, 0x16}}},
    {365, c0Timing(8326, 4230, 637, 621, 1519, 616, 641), 0xC0, true, true,
     {{0x80, 0x17}, {0x80, 0x19}, {0x01, 0x1A}, {0x04, 0x18}}, airFanTable(3, 2, 1, 0, 0)},
    {367, AirTimingProfile::single(AirFrameTiming::markFirst(8712, 4665, 570, 726, 1747, 570)), 0xC0, true, false,
     {{0x80, 0x17}, {0x00, 0x00}, {0x01, 0x1A}, {0x04, 0x18}}, airFanTable(3, 2, 1, 0, 0)},
    codeMember(719, 0xA0, false, false),
    codeMember(720, 0x80, true, true),
}};

// The swing-key code (2 bytes) and the timer code (5 bytes, complement of
// the sum last). False when the state sends the 4-byte frame.
bool buildC0Code(const C0Member& m, const air_state& s, u8 b1, AirFrames& out) {
  if (s.current_key == airkey::kWindVer) {
    AirFrame& f = out.add(2 * 8);
    f.timing = 1;
    if (s.wind_ver == 1) {
      f[0] = 0xD0;
      f[1] = 0x2F;
    } else if (s.wind_ver == 0) {
      f[0] = 0xD1;
      f[1] = 0x2E;
    } else {
      f[0] = m.b0;
      f[1] = b1;
    }
    return true;
  }
  const int64_t t = airTimer(s);
  if (t <= 0) return false;
  const int64_t h = t / 60;
  AirFrame& f = out.add(5 * 8);
  f.timing = 1;
  if (m.timerHoursOnly) {
    f[0] = 0x80;
    f[2] = 0xFF;
    f[3] = airLow8(h % 12);
  } else {
    f[0] = 0x8C;
    f[2] = airLow8(h % 12 + 16 * ((t % 60) / 5));
    f[3] = 0xFF;
  }
  f[4] = airNot(airByteSum(f, 0, 3));
  return true;
}

void buildC0Codes(const C0Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  u8 b1 = s.mode == 2 ? u8{0x12} : static_cast<u8>((m.fan(s.wind_amount) << 4) | kMode(s.mode));
  if (airOn(s.sleep) && (!m.sleepDryHeatCoolOnly || (s.mode >= 2 && s.mode <= 4))) b1 = static_cast<u8>(b1 + 8);
  if (buildC0Code(m, s, b1, out)) return;
  AirFrame& f = out.add(4 * 8);
  f[0] = m.b0;
  f[1] = b1;
  f[2] = static_cast<u8>(airClamp(s.temp, 16, 30));
  if (s.current_key == airkey::kPower)
    f[1] = static_cast<u8>((f[1] & 0x0Fu) | m.powerKeyHigh);
  else
    airPutKeyFrame(f, 1, m.keys, airKeyFrame(s));
  f[3] = airNot(airByteSum(f, 0, 2));
}

void buildC0(const C0Member& m, const air_state& s, AirFrames& out) {
  if (m.swingAndTimerCodes) {
    buildC0Codes(m, s, out);
    return;
  }
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  AirFrame& f = out.add(4 * 8);
  f[0] = m.b0;
  f[1] = static_cast<u8>(((m.fan(s.wind_amount) & 0x3u) << 4) | (kMode(s.mode) & 0x7u));
  f[2] = static_cast<u8>(0x10 + airClamp(s.temp, 16, 30) - 16);
  AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::PowerOn && !m.powerOnFrame) k = AirKeyFrame::None;
  // Key-frame bytes are sent as listed; the power bit only marks frames
  // computed from the state.
  if (!airPutKeyFrame(f, 1, m.keys, k) && m.powerAdds80 && s.current_key == airkey::kPower)
    f[1] = static_cast<u8>(f[1] + 0x80u);
  f[3] = airNot(airByteSum(f, 0, 2));
}

}  // namespace

void registerHeaderC0CheckProtocols(AirProtocolRegistry& r) {
  for (const C0Member& m : kC0Members) r.add(airProtocol(m.id, airMemberBuilder(&buildC0, m), m.timing, 0));
}

}  // namespace ir
