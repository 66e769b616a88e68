// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols that send bit fields, most significant bit first,
// as long spaces each closed by a mark of 814:
//   433 and 441: flags (8 bits), temperature (5), mode (3) and an odd-parity
//                bit, after their own lead;
//   434:         three 9-bit groups without a lead, 40050 apart.
#include <array>
#include <bit>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 433, 441 --------------------------------------------------------------

struct FieldKey {
  int flags;  // -1: the state's flag field
  u8 temp, mode, parity;
};

// The order of the key rows is tied to the indices that keyIndex returns, so the two must change
// together.
struct ParityFieldMember {
  uint16_t id;
  std::array<FieldKey, 4> keys;  // power off, power on, quick cool, quick hot
  AirTimingProfile timing;
};

// Holds the timing that 433 and 441 have in common; they differ in the lead mark and the first
// mark.
constexpr AirFrameTiming fieldBits(int32_t leadMark, int32_t firstMark) {
  return AirFrameTiming::spaceFirst(leadMark, 15150, firstMark, 3300, 7432, 814, 814).msbFirst();
}

constexpr std::array<ParityFieldMember, 2> kParityMembers = {{
    {433, {{{0x60, 1, 5, 0}, {0x20, 3, 0, 0}, {0x20, 21, 1, 0}, {0x20, 17, 4, 1}}},
     AirTimingProfile::single(fieldBits(794, 560))},
    {441, {{{-1, 1, 5, 0}, {-1, 1, 0, 1}, {-1, 21, 1, 0}, {-1, 17, 4, 1}}},
     AirTimingProfile::single(fieldBits(814, 814))},
}};

// Returns -1 when there is no key frame, so the caller must test the result before using it as an
// index.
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

// Works out the four fields from the state, lets a key row replace them, then packs 17 bits in
// sending order.
void buildParityFields(const ParityFieldMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  const bool off = airPowerOffFrame(s);
  // The fan code is at most 3, so these additions set separate bits and cannot carry.
  unsigned flags = (s.wind_dir != 0 ? 0x20u : 0u) + kFan(s.wind_amount) + (off ? 0x40u : 0u);
  // Clamping first keeps the code between 11 and 25, which fits the five bits it is given.
  unsigned temp = static_cast<unsigned>(airClamp(s.temp, 16, 30) - 5);
  unsigned mode = off ? 5u : kMode(s.mode);
  // Makes the total number of ones odd. Flags 0x22, temperature code 20 and mode code 3 hold two
  // ones each, six in all, so the bit is 1.
  unsigned parity = (std::popcount(flags) + std::popcount(temp) + std::popcount(mode)) % 2 == 0 ? 1u : 0u;
  const int k = keyIndex(airKeyFrame(s));
  if (k >= 0) {
    const FieldKey& key = m.keys[static_cast<size_t>(k)];
    if (key.flags >= 0) flags = static_cast<unsigned>(key.flags);
    temp = key.temp;
    mode = key.mode;
    // Taken from the row and not counted again. The 433 power-off row has 2 + 1 + 2 ones, already
    // odd, hence its 0.
    parity = key.parity;
  }
  AirFrame& f = out.add(0);
  AirBitPacker p(f, true);
  p.put(flags, 8);
  p.put(temp, 5);
  p.put(mode, 3);
  p.put(parity, 1);
  p.finish();
}

// ---- 434 -------------------------------------------------------------------

constexpr auto kTiming434 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 814, 3209, 7200, 814, 814).msbFirst()).withGap(40050);

// Key frames change the flag, temperature and mode before any group is written. The fan code still
// comes from the state.
void build434(const air_state& s, AirFrames& out) {
  static constexpr AirTable<5> kFan = {{5, 6, 7, 0, 4}, 0};
  static constexpr auto kMode = airModeTable(1, 5, 3, 6, 2, 0);
  unsigned flag = s.mode == 0 ? 5u : 4u;
  unsigned temp = static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16);
  // 16 lies outside the normal codes 0 to 14 and needs the fifth bit of the field.
  if (s.mode == 0) temp = 16;
  if (s.mode == 1 || s.mode == 2) temp = 0;
  unsigned mode = kMode(s.mode);
  switch (airKeyFrame(s)) {
    case AirKeyFrame::QuickHot: mode = 6, temp = 6, flag = 4; break;
    case AirKeyFrame::QuickCool: mode = 2, temp = 10, flag = 4; break;
    case AirKeyFrame::PowerOff: mode = 0, temp = 16, flag = 5; break;
    case AirKeyFrame::PowerOn: mode = 1, temp = 16, flag = 5; break;
    case AirKeyFrame::None: break;
  }
  // Each call adds a frame of its own, which is what puts the 40050 gap between the groups. The
  // two widths must add up to nine.
  const auto group = [&out](unsigned high, int highBits, unsigned low, int lowBits) {
    AirFrame& f = out.add(0);
    AirBitPacker p(f, true);
    p.put(high, highBits);
    p.put(low, lowBits);
    p.finish();
  };
  group(0x0F, 5, 0x0D, 4);  // 0 1 1 1 1, then 1 1 0 1
  // At 25 degrees in mode 3 this sends 0100, then 01001.
  group(flag, 4, temp, 5);
  group(kFan(s.wind_amount), 5, mode, 4);
}

}  // namespace

void registerLongSpaceBitFieldProtocols(AirProtocolRegistry& r) {
  for (const ParityFieldMember& m : kParityMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildParityFields, m), m.timing));
  r.add(airProtocol(434, &build434, kTiming434));
}

}  // namespace ir
