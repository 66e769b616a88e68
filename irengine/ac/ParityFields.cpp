// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frame is a run of bit fields of several
// widths, most significant bit first, closed by a parity field: 98 (61 bits,
// space-first bits after a short lead) and 204, 433 and 441 (17 bits; 204
// mark-first, 433 and 441 as long spaces each closed by a mark).
#include <array>
#include <bit>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

int ones(uint32_t v) { return std::popcount(v); }

// ---- 98: 61 bits -----------------------------------------------------------

struct Fields98 {
  uint32_t head3, mode2, dir4, fan7, temp7;
};

constexpr auto kTiming98 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(518, 3388, 510, 468, 1425, 490, 510).msbFirst());

// Key frames: the 3-bit, 2-bit, 4-bit, fan and temperature fields.
constexpr std::array<Fields98, 4> kKeys98 = {{
    {0, 0, 2, 121, 0x09},  // power off
    {6, 0, 2, 121, 0x34},  // power on
    {6, 1, 2, 121, 0x26},  // quick cool
    {7, 0, 2, 121, 0x22},  // quick hot
}};

void build98(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0, 3, 2, 0, 1, 0);
  static constexpr auto kFan = airFanTable(123, 125, 127, 121, 112);
  Fields98 v;
  v.head3 = s.mode == 3 ? 7 : 6;
  v.mode2 = kMode(s.mode);
  v.dir4 = s.wind_dir <= 3 ? s.wind_dir : 0;
  v.fan7 = kFan(s.wind_amount);
  // Two decimal digits, one per nibble, no clamp: the field keeps its low 7 bits.
  const unsigned t = s.temp;
  v.temp7 = (((t / 10) << 4) | (t % 10)) & 0x7Fu;
  switch (airKeyFrame(s)) {
    case AirKeyFrame::PowerOff: v = kKeys98[0]; break;
    case AirKeyFrame::PowerOn: v = kKeys98[1]; break;
    case AirKeyFrame::QuickCool: v = kKeys98[2]; break;
    case AirKeyFrame::QuickHot: v = kKeys98[3]; break;
    case AirKeyFrame::None: break;
  }
  const uint32_t parity = (ones(0xB3) + ones(v.head3) + ones(v.mode2) + ones(v.dir4) + ones(v.fan7) + ones(v.temp7)) & 1;
  AirFrame& f = out.add(61);
  AirBitPacker p(f, true);
  p.put(0xB3, 8);
  p.put(v.head3, 3);
  p.put(v.mode2, 2);
  p.put(v.dir4, 4);
  p.put(v.fan7, 7);
  p.put(v.temp7, 7);
  p.put(0, 24);
  p.put(parity, 6);
  p.finish();
}

// ---- 204, 433, 441: 17 bits ------------------------------------------------

// Flags (swing and fan, 8 bits), temperature (5), mode (3) and a parity bit
// that is 1 when the three fields hold an even number of one bits.
struct FieldKey {
  int flags;  // -1: the state's flag field
  u8 temp, mode, parity;
};

struct Fields17Member {
  uint16_t id;
  AirTimingProfile timing;
  int tempLess;     // temperature field: clamp(temp, 16, 30) - tempLess
  bool offFields;   // a power-off press adds 0x40 to the flags and sends mode 5
  std::array<FieldKey, 4> keys;  // power off, power on, quick cool, quick hot
};

// Long spaces, each closed by a mark of 814.
constexpr AirTimingProfile longSpaceBits(int32_t leadMark, int32_t firstMark) {
  return AirTimingProfile::single(
      AirFrameTiming::spaceFirst(leadMark, 15150, firstMark, 3300, 7432, 814, 814).msbFirst());
}

constexpr std::array<Fields17Member, 3> kFields17 = {{
    {204, AirTimingProfile::single(AirFrameTiming::markFirst(1050, 14550, 1050, 2950, 7150, 1050).msbFirst()), 6,
     false, {{{0x60, 20, 5, 1}, {0x20, 22, 0, 1}, {0x20, 20, 1, 1}, {0x20, 16, 4, 0}}}},
    {433, longSpaceBits(794, 560), 5, true, {{{0x60, 1, 5, 0}, {0x20, 3, 0, 0}, {0x20, 21, 1, 0}, {0x20, 17, 4, 1}}}},
    {441, longSpaceBits(814, 814), 5, true, {{{-1, 1, 5, 0}, {-1, 1, 0, 1}, {-1, 21, 1, 0}, {-1, 17, 4, 1}}}},
}};

void buildFields17(const Fields17Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  const bool off = m.offFields && s.current_key == airkey::kPower && s.power == 0;
  uint32_t flags = (s.wind_dir != 0 ? 0x20u : 0u) + kFan(s.wind_amount) + (off ? 0x40u : 0u);
  uint32_t temp = static_cast<uint32_t>(airClamp(s.temp, 16, 30) - m.tempLess);
  uint32_t mode = off ? 5u : kMode(s.mode);
  uint32_t parity = ((ones(flags) + ones(temp) + ones(mode)) & 1) == 0 ? 1 : 0;
  if (const int k = airKeyIndex(airKeyFrame(s)); k >= 0) {
    const FieldKey& key = m.keys[static_cast<size_t>(k)];
    if (key.flags >= 0) flags = static_cast<uint32_t>(key.flags);
    temp = key.temp;
    mode = key.mode;
    parity = key.parity;
  }
  AirFrame& f = out.add(17);
  AirBitPacker p(f, true);
  p.put(flags, 8);
  p.put(temp, 5);
  p.put(mode, 3);
  p.put(parity, 1);
  p.finish();
}

}  // namespace

void registerParityFieldProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(98, &build98, kTiming98, 0));
  for (const Fields17Member& m : kFields17) r.add(airProtocol(m.id, airMemberBuilder(&buildFields17, m), m.timing, 0));
}

}  // namespace ir
