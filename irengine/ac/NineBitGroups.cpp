// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 322 and 434: three 9-bit groups without a lead,
// most significant bit first, each bit a space closed by a mark, 40050 between
// the groups: a fixed group (0 1 1 1 1, 1 1 0 1), the mode flag with the
// temperature, then the fan with the mode.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Fields of a key frame; fan -1 keeps the state's fan code.
struct GroupKey {
  int fan;
  u8 mode, temp, flag;
};

struct NineBitMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;
  std::array<GroupKey, 4> keys;  // power off, power on, quick cool, quick hot
};

constexpr AirTimingProfile groupTiming(int32_t mark, int32_t space0) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, mark, space0, 7200, mark, mark).msbFirst())
      .withGap(40050);
}

constexpr std::array<NineBitMember, 2> kMembers = {{
    {322, groupTiming(840, 3200), airModeTable(1, 5, 3, 4, 2, 0),
     {{{4, 0, 16, 5}, {4, 1, 16, 5}, {4, 2, 10, 4}, {4, 4, 6, 4}}}},
    {434, groupTiming(814, 3209), airModeTable(1, 5, 3, 6, 2, 0),
     {{{-1, 0, 16, 5}, {-1, 1, 16, 5}, {-1, 2, 10, 4}, {-1, 6, 6, 4}}}},
}};

void buildGroups(const NineBitMember& m, const air_state& s, AirFrames& out) {
  static constexpr AirTable<5> kFan = {{5, 6, 7, 0, 4}, 0};
  unsigned flag = s.mode == 0 ? 5u : 4u;
  unsigned temp = static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16);
  if (s.mode == 0) temp = 16;
  if (s.mode == 1 || s.mode == 2) temp = 0;
  unsigned mode = m.mode(s.mode);
  unsigned fan = kFan(s.wind_amount);
  if (const int k = airKeyIndex(airKeyFrame(s)); k >= 0) {
    const GroupKey& key = m.keys[static_cast<size_t>(k)];
    if (key.fan >= 0) fan = static_cast<unsigned>(key.fan);
    mode = key.mode;
    temp = key.temp;
    flag = key.flag;
  }
  const auto group = [&out](unsigned high, int highBits, unsigned low, int lowBits) {
    AirFrame& f = out.add(0);
    AirBitPacker p(f, true);
    p.put(high, highBits);
    p.put(low, lowBits);
    p.finish();
  };
  group(0x0F, 5, 0x0D, 4);
  group(flag, 4, temp, 5);
  group(fan, 5, mode, 4);
}

}  // namespace

void registerNineBitGroupProtocols(AirProtocolRegistry& r) {
  for (const NineBitMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildGroups, m), m.timing));
}

}  // namespace ir
