// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols sending five one-byte frames (18, 27, a timer
// byte, a temperature byte and a mode byte), each behind its own lead, most
// significant bit first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct FiveMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 swingAdd;          // added to the temperature byte for wind_dir 0
  AirTable<5> fan;      // mode byte, by wind_amount 0..4
  AirTable<5> mode;     // ORed into the mode byte
  int dryByte;          // the mode byte in mode 2, -1: fan | mode code
  bool timerByte;       // the third byte carries the timer hours
  AirKeyBytes<2> keys;  // temperature and mode bytes of the key frames
};

constexpr AirTimingProfile fiveTiming(int32_t lead, int32_t leadSpace, int32_t mark, int32_t space0, int32_t space1,
                                      int32_t mark0, int32_t gap) {
  return AirTimingProfile::single(
             AirFrameTiming::spaceFirst(lead, leadSpace, mark, space0, space1, mark0, mark).msbFirst())
      .withGap(gap);
}

constexpr AirKeyBytes<2> kKeys289 = {{0x8C, 0x40}, {0x8A, 0x42}, {0x8A, 0x42}, {0x86, 0x46}};
constexpr AirTable<5> kFan289 = {{0x50, 0x60, 0x70, 0x00, 0x40}, 0};

constexpr std::array<FiveMember, 3> kMembers = {{
    {289, fiveTiming(1020, 10830, 1023, 2952, 6987, 998, 39968), 0x10, kFan289, airModeTable(2, 2, 3, 6, 2), -1, false,
     kKeys289},
    {369, fiveTiming(1020, 10830, 1023, 2952, 6828, 998, 39968), 0x20, kFan289, airModeTable(2, 2, 3, 6, 2), -1, false,
     kKeys289},
    {730, fiveTiming(1040, 10815, 1040, 2926, 6900, 1040, 40300), 0x10, {{0x70, 0x30, 0x10, 0x00, 0x40}, 0},
     airModeTable(0, 0, 0, 6, 2, 0), 0x73, true, {{0x80, 0x70}, {0x80, 0x73}, {0x8A, 0x42}, {0x86, 0x46}}},
}};

// The timer byte: F0, or for a timer press the hours (1 below an hour, at
// most 15) under D0 (power 1) or E0.
u8 timerByte(const FiveMember& m, const air_state& s) {
  const int64_t t = m.timerByte ? airTimer(s) : 0;
  if (t <= 0) return 0xF0;
  const int64_t q = t <= 59 ? 1 : (t / 60 > 15 ? 15 : t / 60);
  return static_cast<u8>(q | (s.power == 1 ? 0xD0 : 0xE0));
}

void buildFive(const FiveMember& m, const air_state& s, AirFrames& out) {
  u8 temp = static_cast<u8>(0x80 + airClamp(s.temp, 16, 30) - 16 + (s.wind_dir == 0 ? m.swingAdd : 0));
  u8 mode = (s.mode == 2 && m.dryByte >= 0) ? static_cast<u8>(m.dryByte)
                                            : static_cast<u8>(m.fan(s.wind_amount) | m.mode(s.mode));
  if (const auto* bytes = m.keys.of(airKeyFrame(s))) {
    temp = (*bytes)[0];
    mode = (*bytes)[1];
  }
  for (u8 b : {u8{0x18}, u8{0x27}, timerByte(m, s), temp, mode}) out.add(std::array<u8, 1>{b});
}

}  // namespace

void registerFiveOneByteFrameProtocols(AirProtocolRegistry& r) {
  for (const FiveMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildFive, m), m.timing));
}

}  // namespace ir
