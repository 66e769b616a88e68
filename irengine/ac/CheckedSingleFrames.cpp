// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one frame of their own layout, each closed
// by a check: the double-lead A6 frame (byte sum) and the 63-bit frame with
// a 7-bit decimal temperature field (nibble sum).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 14 bytes A6, double lead, most significant bit first ------------------

constexpr AirTimingProfile kTimingA6 = AirTimingProfile::single(
    AirFrameTiming::spaceFirst(3014, 3146, 523, 559, 1656, 523, 523).withDoubleLead(3014, 3146, 3014, 4429).msbFirst());

// b1, b5, b7, b12 and b13 of the key frames.
constexpr AirKeyBytes<5> kKeysA6 = {{0x84, 0xA0, 0x00, 5, 0x4F},
                                    {0x04, 0xA0, 0x00, 5, 0x0F},
                                    {0xA4, 0xA0, 0x20, 1, 0xCB},
                                    {0x64, 0xA0, 0x80, 1, 0xEB}};

void buildA6(const air_state& s, AirFrames& out) {
  // Temperature nibble in mode 0, by wind_dir (rows) and wind_amount 0, 1, 2, 4.
  static constexpr std::array<AirTable<5>, 4> kAutoTemp = {
      airFanTable(0xB, 0x9, 0x7, 0xD), airFanTable(0xD, 0xD, 0xD, 0xB), airFanTable(0xD, 0xD, 0xB, 0xD),
      airFanTable(0xD, 0xB, 0x9, 0xD)};
  static constexpr auto kSwing = airDirTable(0xC, 2, 4, 6);
  AirFrame& f = out.add(14 * 8);
  const AirKeyFrame k = airKeyFrame(s);
  f[0] = 0xA6;
  const u8 temp = s.mode == 0 ? (s.wind_dir < 4 ? kAutoTemp[s.wind_dir](s.wind_amount) : u8{0})
                              : static_cast<u8>(airClamp(s.temp, 16, 30) - 16);
  f[1] = static_cast<u8>((temp << 4) | kSwing(s.wind_dir));
  f[4] = k == AirKeyFrame::PowerOff ? u8{0x00} : u8{0x40};
  f[5] = airFanTable(0x60, 0x40, 0x20, 0xA0)(s.wind_amount);
  f[7] = airModeTable(0, 0xC0, 0x40, 0x80, 0x20)(s.mode);
  f[9] = 0x80;
  switch (s.current_key) {
    case airkey::kPower: f[12] = 5; break;
    case airkey::kTempDown: f[12] = 1; break;
    case airkey::kMode: f[12] = 6; break;
    case airkey::kWindAmount: f[12] = 4; break;
    case airkey::kWindDir: f[12] = 2; break;
    default: f[12] = 0; break;
  }
  f[13] = airByteSum(f, 0, 12);
  if (const auto* bytes = kKeysA6.of(k)) {
    f[1] = (*bytes)[0];
    f[5] = (*bytes)[1];
    f[7] = (*bytes)[2];
    f[12] = (*bytes)[3];
    f[13] = (*bytes)[4];
  }
}

// ---- 7-bit decimal temperature and 7 bytes, nibble sum ---------------------

// The frame keeps b0..b7 as bytes; only the low 7 bits of b0 are sent.
constexpr AirFrameTiming kTiming41 = AirFrameTiming::spaceFirst(6370, 505, 540, 513, 1000, 540, 540).msbFirst();

void buildDecimal41(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(8 * 8);
  const AirKeyFrame k = airKeyFrame(s);
  f[0] = s.mode == 0 ? u8{0x0F} : static_cast<u8>(((s.temp / 10) << 4) | (s.temp % 10));
  f[1] = 0x41;
  f[3] = 0x26;
  f[4] = airModeTable(1, 8, 4, 1, 2)(s.mode);
  f[5] = 0x32;
  f[6] = s.wind_dir == 0 ? u8{1} : u8{0};
  f[7] = airFanTable(0x20, 0x40, 0x80, 0x10)(s.wind_amount);
  f[7] = static_cast<u8>(f[7] | (airNibbleSum(f, 0, 7) & 0x0F));
  // b0, b1, b4, b7 of the key frames (b6 then 0).
  static constexpr AirKeyBytes<4> kKeys = {{0x0F, 0x41, 0x01, 0x13},
                                           {0x11, 0x41, 0x01, 0x16},
                                           {0x26, 0x41, 0x02, 0x1D},
                                           {0x22, 0x41, 0x01, 0x18}};
  if (const auto* bytes = kKeys.of(k)) {
    f[0] = (*bytes)[0];
    f[1] = (*bytes)[1];
    f[4] = (*bytes)[2];
    f[7] = (*bytes)[3];
    f[6] = 0;
  }
}

void emitDecimal41(const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& w) {
  if (frames.count < 1) return;
  const AirFrame& f = frames.frame[0];
  const AirFrameTiming& t = p.frameTiming(0);
  w.lead(t);
  for (int k = 6; k >= 0; --k) w.bit(t.bit, ((f[0] >> k) & 1) != 0);
  AirFrame rest;
  rest.bits = 7 * 8;
  for (int i = 0; i < 7; ++i) rest[static_cast<size_t>(i)] = f[static_cast<size_t>(i + 1)];
  w.bits(rest, t);
}

}  // namespace

void registerCheckedSingleFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(310, &buildA6, kTimingA6));
  r.add(airProtocol(323, &buildDecimal41, AirTimingProfile::single(kTiming41), 0, &emitDecimal41));
}

}  // namespace ir
