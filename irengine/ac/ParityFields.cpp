// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frame is a run of bit fields of several
// widths, most significant bit first, closed by a parity field: 98 (61 bits,
// space-first bits after a short lead) and 204 (17 bits, mark-first bits with
// long spaces).
#include <array>
#include <bit>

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

// ---- 204: 17 bits ----------------------------------------------------------

struct Fields204 {
  uint32_t dirFan8, temp5, mode3, parity1;
};

constexpr auto kTiming204 =
    AirTimingProfile::single(AirFrameTiming::markFirst(1050, 14550, 1050, 2950, 7150, 1050).msbFirst());

// Key frames, parity included as listed.
constexpr std::array<Fields204, 4> kKeys204 = {{
    {0x60, 20, 5, 1},  // power off
    {0x20, 22, 0, 1},  // power on
    {0x20, 20, 1, 1},  // quick cool
    {0x20, 16, 4, 0},  // quick hot
}};

void build204(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode = airModeTable(0, 3, 2, 4, 1, 0);
  Fields204 v;
  v.dirFan8 = (s.wind_dir != 0 ? 0x20u : 0x00u) + kFan(s.wind_amount);
  v.temp5 = static_cast<uint32_t>(airClamp(s.temp, 16, 30) - 6);
  v.mode3 = kMode(s.mode);
  // Parity: 1 when the three fields hold an even number of one bits.
  v.parity1 = ((ones(v.dirFan8) + ones(v.temp5) + ones(v.mode3)) & 1) == 0 ? 1 : 0;
  switch (airKeyFrame(s)) {
    case AirKeyFrame::PowerOff: v = kKeys204[0]; break;
    case AirKeyFrame::PowerOn: v = kKeys204[1]; break;
    case AirKeyFrame::QuickCool: v = kKeys204[2]; break;
    case AirKeyFrame::QuickHot: v = kKeys204[3]; break;
    case AirKeyFrame::None: break;
  }
  AirFrame& f = out.add(17);
  AirBitPacker p(f, true);
  p.put(v.dirFan8, 8);
  p.put(v.temp5, 5);
  p.put(v.mode3, 3);
  p.put(v.parity1, 1);
  p.finish();
}

}  // namespace

void registerParityFieldProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(98, &build98, kTiming98, 0));
  r.add(airProtocol(204, &build204, kTiming204, 0));
}

}  // namespace ir
