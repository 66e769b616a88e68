// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 508, 509 and 691: a constant 8-byte frame, then a
// 19-byte state frame 02 20 E0 04 00 ... closed by its byte sum, each frame
// behind its own lead, least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFieldHelpers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr std::array<u8, 8> kFrame1 = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x00, 0x00, 0x06};
constexpr std::array<u8, 19> kFrame2Base = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x01, 0x20, 0x80, 0x00, 0x00,
                                            0x00, 0x06, 0x60, 0x00, 0x00, 0x80, 0x00, 0x06, 0x00};
constexpr auto kFan = airFanTable(0x30, 0x50, 0x70, 0xA0, 0);
constexpr std::array<u8, 4> kKeyPositions = {5, 6, 8, 18};  // c5, c6, c8, c18

struct TwoFrameMember {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<4> swing;
  AirKeyBytes<4> keys;  // c5 c6 c8 c18
};

void putKeys(AirFrame& f, const AirKeyBytes<4>& keys, AirKeyFrame k) {
  if (const auto* v = keys.of(k)) airPutAt(f, kKeyPositions, *v);
}

// 508 and 509: mode, temperature, fan and swing.
void buildPlain(const TwoFrameMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x00, 0x60, 0x20, 0x00, 0x30, 0x00);
  out.add(kFrame1);
  AirFrame& f = out.add(kFrame2Base);
  f[5] = static_cast<u8>(kMode(s.mode) | 0x01);
  f[6] = s.mode == 0 ? 0xE0 : static_cast<u8>(2 * airClamp(s.temp, 16, 30));
  f[8] = static_cast<u8>(kFan(s.wind_amount) | m.swing(s.wind_dir));
  f[18] = airByteSum(f, 0, 17);
  putKeys(f, m.keys, airKeyFrame(s));
}

// 691: the same frame with the power bit, super and mute fan codes and the timer.
void build691(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x01, 0x01, 0x21, 0x41, 0x31, 0x01);
  static constexpr auto kSwing = airDirTable(0x0F, 0x01, 0x03, 0x05, 0x00);
  static constexpr AirKeyBytes<4> kKeys = {
      {0x00, 0x32, 0xAF, 0x5B}, {0x01, 0x32, 0xAF, 0x5C}, {0x31, 0x34, 0xAF, 0x8E}, {0x41, 0x2C, 0xAF, 0x96}};
  out.add(kFrame1);
  AirFrame& f = out.add(kFrame2Base);
  u8 c5 = kMode(s.mode);
  if (s.power == 0) c5 = static_cast<u8>(c5 & 0xFE);
  f[6] = static_cast<u8>(2 * airClamp(s.temp, 16, 30));
  u8 c8 = static_cast<u8>(kFan(s.wind_amount) | kSwing(s.wind_dir));
  if (airOn(s.mute)) {
    c8 = static_cast<u8>((c8 & 0x0F) | 0x30);
    f[13] = 0x20;
  } else if (airOn(s.super_mode)) {
    c8 = static_cast<u8>((c8 & 0x0F) | 0xA0);
    f[13] = 0x01;
  }
  f[8] = c8;
  f[9] = s.wind_dir == 0 ? 8 : (s.wind_dir <= 3 ? 13 : 0);
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 1) {
      c5 = static_cast<u8>(c5 + 4);
      f[10] = 0x00;
      f[11] = airLow8(t * 16);
      f[12] = airLow8(t >> 4);
    } else if (s.power == 0) {
      c5 = static_cast<u8>(c5 + 2);
      f[10] = airLow8(t);
      f[11] = airLow8(t >> 8);
      f[12] = 0x00;
    }
  }
  f[5] = c5;
  f[18] = airByteSum(f, 0, 17);
  const AirKeyFrame k = airKeyFrame(s);
  if (k != AirKeyFrame::None) {
    f[9] = 8;
    f[13] = 0x00;
    putKeys(f, kKeys, k);
  }
}

constexpr auto kTiming508 =
    AirTimingProfile::single(AirFrameTiming::markFirst(3350, 1635, 440, 405, 1200, 440)).withGap(9930);
constexpr auto kTiming509 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(3568, 1685, 457, 435, 1267, 435, 457)).withGap(9930);
constexpr auto kTiming691 =
    AirTimingProfile::single(AirFrameTiming::markFirst(3485, 1738, 430, 435, 1293, 430)).withGap(9949);

constexpr std::array<TwoFrameMember, 2> kMembers = {{
    {508, kTiming508, airDirTable(0x0F, 0, 0, 0, 0),
     {{0x00, 0xE0, 0xA0, 0xF2}, {0x01, 0xE0, 0xA0, 0xF3}, {0x31, 0x34, 0xA0, 0x77}, {0x01, 0x2C, 0xA0, 0x3F}}},
    {509, kTiming509, airDirTable(0x0F, 1, 2, 3, 0),
     {{0x00, 0xE0, 0xA2, 0xF4}, {0x01, 0xE0, 0xA2, 0xF5}, {0x31, 0x34, 0xA2, 0x79}, {0x01, 0x2C, 0xA2, 0x41}}},
}};

}  // namespace

void registerEightAndNineteenByteProtocols(AirProtocolRegistry& r) {
  for (const TwoFrameMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildPlain, m), m.timing, 0));
  r.add(airProtocol(691, &build691, kTiming691, 0));
}

}  // namespace ir
