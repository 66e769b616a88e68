// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a six-byte frame of complement pairs (fan
// byte and its complement, temperature/mode byte and its complement, two
// constants) and its eight-byte variant with four constants. One frame, least
// significant bit first, then a trailer mark, a gap and an end mark.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;
using Keys4 = AirKeyBytes<4>;

struct PairFrameMember {
  uint16_t id;
  AirTimingProfile timing;
  int bytes;               // 6 or 8
  std::array<u8, 4> tail;  // b4, b5 (or b4..b7)
  AirTable<5> fan;
  u8 dir0Add;              // added to the fan byte for wind_dir 0
  u8 dir2Add;              // added to the fan byte for wind_dir 2
  AirTable<5> mode;
  bool autoWholeByte;      // mode 0 sets the whole temperature/mode byte to 0x87
  int tempBase, tempLo, tempHi;  // code tempBase - temp over tempLo..tempHi (clamped)
  Keys4 keys;              // b0..b3: power off, power on, quick cool, quick hot
};

// Lead, mark-first bits (mark0 before a 0, mark1 before a 1), trailer, gap, end mark.
constexpr AirTimingProfile pairTiming(int32_t leadMark, int32_t leadSpace, int32_t mark0, int32_t mark1, int32_t s0,
                                      int32_t s1, int32_t trailer, int32_t gap, int32_t endMark) {
  AirFrameTiming t = AirFrameTiming::markFirst(leadMark, leadSpace, mark0, s0, s1, trailer);
  t.bit.mark1 = mark1;
  return AirTimingProfile::single(t).withEnd(gap, endMark);
}

constexpr Keys4 keys(std::array<u8, 4> on, std::array<u8, 4> off, std::array<u8, 4> qc, std::array<u8, 4> qh) {
  return {off, on, qc, qh};
}

constexpr auto kFan9F5F = airFanTable(0x9F, 0x5F, 0x1F, 0xDF, 0x0F);
constexpr auto kFanCFAF = airFanTable(0xCF, 0xAF, 0x8F, 0xEF, 0x0F);
constexpr auto kModeA = airModeTable(7, 4, 6, 3, 5);
constexpr auto kModeB = airModeTable(7, 4, 5, 3, 6);

constexpr std::array<PairFrameMember, 9> kMembers = {{
    {278, pairTiming(5843, 7321, 497, 497, 1463, 3449, 497, 7482, 497), 6, {0x1D, 0xE2}, kFan9F5F, 0x10, 0, kModeA,
     false, 32, 17, 30,
     keys({0xDF, 0x20, 0x37, 0xC8}, {0xDF, 0x20, 0x1F, 0xE0}, {0xDF, 0x20, 0x65, 0x9A}, {0xDF, 0x20, 0xA3, 0x5C})},
    {279, pairTiming(5729, 7119, 508, 507, 1403, 3334, 497, 7283, 508), 6, {0x2A, 0xD5}, kFanCFAF, 0x10, 0x08, kModeB,
     false, 32, 17, 30,
     keys({0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x8F, 0x70}, {0xF7, 0x08, 0x66, 0x99}, {0xF7, 0x08, 0xA3, 0x5C})},
    {283, pairTiming(5762, 7093, 539, 539, 1373, 3339, 539, 7253, 539), 6, {0x10, 0xEF}, kFan9F5F, 0x10, 0x20, kModeA,
     false, 32, 17, 30,
     keys({0xFF, 0x00, 0x87, 0x78}, {0xFF, 0x00, 0x8F, 0x70}, {0xFF, 0x00, 0x75, 0x8A}, {0xFF, 0x00, 0xB3, 0x4C})},
    {296, pairTiming(6422, 7122, 560, 560, 1375, 3368, 6918, 7400, 8816), 6, {0x15, 0xEA},
     airFanTable(0x8F, 0x0F, 0x4F, 0xCF, 0x0F), 0x10, 0, airModeTable(0, 4, 5, 3, 6), true, 32, 18, 30,
     keys({0xCF, 0x30, 0x87, 0x78}, {0xCF, 0x30, 0x8F, 0x70}, {0xCF, 0x30, 0x66, 0x99}, {0xCF, 0x30, 0xA3, 0x5C})},
    {309, pairTiming(5907, 7093, 587, 587, 1482, 3289, 585, 7540, 575), 6, {0x15, 0xEA},
     airFanTable(0x9F, 0x1F, 0x5F, 0xDF, 0x0F), 0x10, 0, kModeB, false, 32, 18, 30,
     keys({0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x8F, 0x70}, {0xF7, 0x08, 0x76, 0x89}, {0xF7, 0x08, 0xB3, 0x4C})},
    {352, pairTiming(5843, 7321, 497, 497, 1463, 3422, 497, 7756, 497), 6, {0x15, 0xEA}, kFan9F5F, 0x10, 0x20, kModeB,
     false, 32, 17, 30,
     keys({0xFF, 0x00, 0x87, 0x78}, {0xFF, 0x00, 0x8F, 0x70}, {0xFF, 0x00, 0x66, 0x99}, {0xFF, 0x00, 0xA3, 0x5C})},
    {356, pairTiming(5762, 7120, 518, 514, 1405, 3294, 514, 7522, 514), 6, {0x2A, 0xD5}, kFanCFAF, 0x10, 0x08, kModeB,
     false, 31, 16, 29,
     keys({0xF7, 0x08, 0x17, 0xE8}, {0xF7, 0x08, 0x1F, 0xE0}, {0xF7, 0x08, 0x56, 0xA9}, {0xF7, 0x08, 0x93, 0x6C})},
    {358, pairTiming(5757, 7093, 539, 539, 1382, 3309, 535, 7517, 535), 6, {0x2A, 0xD5}, kFanCFAF, 0x10, 0x08, kModeB,
     false, 33, 18, 30,
     keys({0xF7, 0x08, 0x87, 0x78}, {0xF7, 0x08, 0x8F, 0x70}, {0xF7, 0x08, 0x76, 0x89}, {0xF7, 0x08, 0xB3, 0x4C})},
    {330, pairTiming(5759, 7352, 539, 539, 1373, 3300, 539, 7784, 539), 8, {0xFF, 0x00, 0x1C, 0xE3},
     airFanTable(0xB7, 0xA7, 0x97, 0xF7, 0x07), 0x08, 0, kModeA, false, 33, 18, 30,
     keys({0xF7, 0x08, 0x97, 0x68}, {0xF7, 0x08, 0x7F, 0x80}, {0xF7, 0x08, 0x75, 0x8A}, {0xF7, 0x08, 0xB3, 0x4C})},
}};

void buildPairFrame(const PairFrameMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8);
  u8 fan = m.fan(s.wind_amount);
  if (s.wind_dir == 0) fan = static_cast<u8>(fan + m.dir0Add);
  if (s.wind_dir == 2) fan = static_cast<u8>(fan + m.dir2Add);
  f[0] = fan;
  const int tempCode = m.tempBase - airClamp(s.temp, m.tempLo, m.tempHi);
  f[2] = (m.autoWholeByte && s.mode == 0) ? u8{0x87} : static_cast<u8>((tempCode << 4) | (m.mode(s.mode) & 0x07));
  for (int i = 0; i < m.bytes - 4; ++i) f[static_cast<size_t>(4 + i)] = m.tail[static_cast<size_t>(i)];
  f[1] = airNot(f[0]);
  f[3] = airNot(f[2]);
  airPutKeyFrame(f, 0, m.keys, airKeyFrame(s));
}

}  // namespace

void registerSixByteComplementPairProtocols(AirProtocolRegistry& r) {
  for (const PairFrameMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildPairFrame, m), m.timing));
}

}  // namespace ir
