// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frame is split into blocks by a space and
// a mark: 439 and 468 (the byte 0A, then swing and fan/mode bytes) and 440
// (a 7-bit constant, the mode byte and the temperature byte, sent twice).
// Space-first bits.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 439, 468 --------------------------------------------------------------

struct Block0AMember {
  uint16_t id;
  AirTable<5> fan;
  AirTable<5> mode;
  bool tempDownFlag;     // b2 + 1 for the temperature-down key
  bool anyPowerFrame;    // one power frame for every power value
  AirKeyBytes<2> keys;   // b1 b2
  AirTimingProfile timing;
};

// The bit arguments come as space and mark for a 0, then space and mark for a 1, while spaceFirst
// takes both spaces before both marks. All are int32_t, so swapped values still compile.
constexpr AirTimingProfile blockTiming(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t innerSpace,
                                       int32_t innerMark, int32_t s0, int32_t m0, int32_t s1, int32_t m1) {
  // The second block has a zero lead, so only innerSpace and innerMark part it from the first.
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1))
      .thenFrame(AirFrameTiming::spaceFirst(0, 0, innerMark, s0, s1, m0, m1))
      .withGap(innerSpace);
}

constexpr std::array<Block0AMember, 2> kBlock0A = {{
    {439, airFanTable(2, 4, 8, 8, 0), airModeTable(0xC0, 0xC0, 0x20, 0x10, 0x40, 0x00), false, false,
     {{0x00, 0xC8}, {0x50, 0xC4}, {0x10, 0x48}, {0x10, 0x18}},
     blockTiming(7417, 3832, 637, 3770, 636, 590, 616, 1236, 637)},
    {468, airFanTable(8, 4, 2, 8, 0), airModeTable(0xC0, 0x40, 0x20, 0x40, 0x40, 0x00), true, true,
     {{0x10, 0x48}, {0x10, 0x48}, {0x10, 0x48}, {0x10, 0x48}},
     blockTiming(7250, 4128, 560, 4369, 560, 649, 539, 1263, 539)},
}};

void buildBlock0A(const Block0AMember& m, const air_state& s, AirFrames& out) {
  AirFrame& head = out.add(8);
  head[0] = 0x0A;
  AirFrame& f = out.add(16);
  f[0] = s.wind_dir != 0 ? 0x10 : 0x50;
  f[1] = static_cast<u8>(m.fan(s.wind_amount) | m.mode(s.mode));
  // In the member that sets this flag, the fan and mode codes leave bit 0 clear, so the 1 cannot
  // carry: fan 8 with mode 0x40 gives 0x48, then 0x49.
  if (m.tempDownFlag && s.current_key == airkey::kTempDown) f[1] = static_cast<u8>(f[1] + 1);
  // Must come last: a key frame overwrites both bytes, swing as well as fan and mode.
  airPutKeyFrame(f, 0, m.keys, m.anyPowerFrame ? airKeyFrameAnyPower(s) : airKeyFrame(s));
}

// ---- 440 -------------------------------------------------------------------

constexpr AirFrameTiming kBits440 = AirFrameTiming::spaceFirst(0, 0, 510, 460, 1430, 489, 510).msbFirst();
constexpr AirTimingProfile kTiming440 = [] {
  AirTimingProfile p = AirTimingProfile::single(AirFrameTiming::spaceFirst(7518, 3956, 465, 460, 1430, 489, 510).msbFirst())
                           .thenFrame(kBits440)
                           .thenFrame(kBits440)
                           .repeated(2);
  // Three blocks sent twice make six frames with five gaps between them. The third, 30350, parts
  // the two copies; the others part blocks within a copy.
  p.gaps = {4420, 4420, 30350, 4420, 4420};
  p.gapCount = 5;
  return p;
}();
constexpr AirKeyBytes<2> kKeys440 = {{4, 32}, {36, 0}, {68, 160}, {164, 96}};  // mode byte, temperature byte

void build440(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(32, 128, 96, 160, 64, 0);
  static constexpr auto kFan = airFanTable(8, 8, 16, 0, 0);
  AirFrame& head = out.add(7);
  head[0] = 0x44;  // 1000100
  AirFrame& mode = out.add(8);
  AirFrame& temp = out.add(8);
  // The sum acts as an OR because the fields do not overlap: mode in bits 5-7, fan in bits 3-4,
  // swing in bit 2. Mode 128 with swing and fan 16 gives 148.
  mode[0] = static_cast<u8>(kMode(s.mode) + (s.wind_dir != 0 ? 4 : 0) + kFan(s.wind_amount));
  // Degrees above 16 go in the high nibble, so 24 gives 8 << 4 = 128.
  temp[0] = static_cast<u8>((airClamp(s.temp, 16, 30) - 16) << 4);
  if (s.temp < 16) temp[0] = 0;
  const auto* key = kKeys440.of(airKeyFrame(s));
  // Without a key frame the state bytes stand; otherwise both are replaced and the constant head
  // stays.
  if (key != nullptr) {
    mode[0] = (*key)[0];
    temp[0] = (*key)[1];
  }
}

}  // namespace

void registerBlockSeparatedProtocols(AirProtocolRegistry& r) {
  for (const Block0AMember& m : kBlock0A) r.add(airProtocol(m.id, airMemberBuilder(&buildBlock0A, m), m.timing));
  r.add(airProtocol(440, &build440, kTiming440));
}

}  // namespace ir
