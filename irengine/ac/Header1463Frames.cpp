// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with the 15-byte frame 14 63 00 10 10 FC 08 30:
//   b8 temperature, b9 mode with the sleep and timer flags, b10 fan,
//   b11..b13 sleep or timer bytes, b14 = 0 - (b7 + ... + b13).
// The power off frame and some swing presses send only b0..b5, with b5 a key
// code. Some members give no code in some states.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

enum class ShortSwing : u8 {
  Always,   // every swing press: b5 0x6D for wind_dir 0, else 0x6C
  NonZero,  // swing presses with wind_dir not 0: b5 0x6C
};

enum class SleepRule : u8 {
  None,
  Always,   // sleep 1 sets its bytes for any key (the timer then does not apply)
  OnKey,    // only a sleep press sends the sleep bytes
};

struct Frame1463Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 tempLo;              // b8 = (temp - 16) x 16 over tempLo..30
  u8 autoAdd;             // added to b8 in mode 0
  AirTable<5> mode;
  bool heatNoCode;        // mode 3 gives no code
  AirTable<5> fan;
  SleepRule sleep;
  u8 sleepB11, sleepB12;
  int timerMax;           // 0: no timer bytes
  u8 timerFlag;           // OR-ed into b12 with the on-timer
  ShortSwing shortSwing;
  bool shortHor;          // a wind_hor press sends b5 0x7A (wind_hor not 0) or 0x79
  bool dirZeroFan;        // a swing press with wind_dir 0 adds 16 to b10
  u8 powerOnB8, powerOnCheck;
  bool quickHot;          // false: the quick-hot key gives no code
};

constexpr std::array<u8, 8> kHead = {0x14, 0x63, 0x00, 0x10, 0x10, 0xFC, 0x08, 0x30};

void shortFrame(AirFrames& out, u8 b5) {
  AirFrame& f = out.add(6 * 8);
  airPut(f, 0, std::span<const u8>(kHead.data(), 5));
  f[5] = b5;
}

// The timer bytes: on-timer with power not 0, off-timer with power 0.
void timerBytes(const Frame1463Member& m, const air_state& s, AirFrame& f) {
  const int64_t t = airTimer(s);
  if (m.timerMax <= 0 || t <= 0) return;
  const int64_t mm = t > m.timerMax ? m.timerMax : t;
  if (s.power != 0) {
    f[9] |= 0x20;
    f[11] = airLow8(mm);
    f[12] = static_cast<u8>(airLow8(mm / 256) | m.timerFlag);
    f[13] = 0;
  } else {
    f[9] |= 0x30;
    f[11] = 0;
    f[12] = airLow8(16 * mm);
    f[13] = static_cast<u8>(airLow8(mm / 16) | 0x80);
  }
}

void build1463(const Frame1463Member& m, const air_state& s, AirFrames& out) {
  if (m.heatNoCode && s.mode == 3) return;
  const AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::QuickHot && !m.quickHot) return;
  if (k == AirKeyFrame::PowerOff) return shortFrame(out, 0x02);
  if (s.current_key == airkey::kWindDir) {
    if (m.shortSwing == ShortSwing::Always) return shortFrame(out, s.wind_dir == 0 ? 0x6D : 0x6C);
    if (s.wind_dir != 0) return shortFrame(out, 0x6C);
  }
  if (m.shortHor && s.current_key == airkey::kWindHor) return shortFrame(out, s.wind_hor != 0 ? 0x7A : 0x79);

  AirFrame& f = out.add(15 * 8);
  airPut(f, 0, kHead);
  f[8] = static_cast<u8>(((airClamp(s.temp, m.tempLo, 30) - 16) << 4) + (s.mode == 0 ? m.autoAdd : 0));
  f[9] = m.mode(s.mode);
  f[10] = m.fan(s.wind_amount);
  if (m.dirZeroFan && s.current_key == airkey::kWindDir && s.wind_dir == 0) f[10] = static_cast<u8>(f[10] + 16);
  const bool sleepBytes = airOn(s.sleep) && (m.sleep == SleepRule::Always ||
                                             (m.sleep == SleepRule::OnKey && s.current_key == airkey::kSleep));
  if (sleepBytes) {
    f[9] |= 0x10;
    f[11] = m.sleepB11;
    f[12] = m.sleepB12;
    f[13] = 0;
  } else {
    timerBytes(m, s, f);
  }
  switch (k) {
    case AirKeyFrame::PowerOn:
      f[8] = m.powerOnB8;
      for (size_t i = 9; i <= 13; ++i) f[i] = 0;
      f[14] = m.powerOnCheck;
      return;
    case AirKeyFrame::QuickCool:
      airPut(f, 8, std::array<u8, 4>{0xA0, 0x01, 0x00, 0x00});
      f[14] = 0x2F;
      return;
    case AirKeyFrame::QuickHot:
      airPut(f, 8, std::array<u8, 4>{0x60, 0x04, 0x00, 0x00});
      f[14] = 0x6C;
      return;
    case AirKeyFrame::PowerOff:
    case AirKeyFrame::None: break;
  }
  f[14] = airNegatedSum(f, 7, 13);  // b7 + ... + b14 is 0 mod 256
}

constexpr auto kTiming737 = AirTimingProfile::single(AirFrameTiming::markFirst(3280, 1620, 416, 418, 1200, 416));
constexpr auto kMode03241 = airModeTable(0, 3, 2, 4, 1);
constexpr auto kFan321 = airFanTable(3, 2, 1, 0, 0);

constexpr std::array<Frame1463Member, 4> kMembers = {{
    {396, AirTimingProfile::single(AirFrameTiming::spaceFirst(3225, 1526, 435, 380, 1154, 416, 416)), 18, 2,
     kMode03241, false, airFanTable(1, 2, 3, 0, 0), SleepRule::None, 0, 0, 0, 0, ShortSwing::Always, false, false,
     0xD3, 0xFD, true},
    {737, kTiming737, 18, 0, airModeTable(0, 3, 2, 0, 1), true, kFan321, SleepRule::Always, 0x53, 2, 1440, 0x08,
     ShortSwing::Always, true, false, 0x91, 0x3F, false},
    {738, kTiming737, 18, 6, kMode03241, false, kFan321, SleepRule::Always, 0x53, 10, 1440, 0x80, ShortSwing::Always,
     false, false, 0x87, 0x49, true},
    {741, AirTimingProfile::single(AirFrameTiming::markFirst(3284, 1600, 420, 420, 1250, 420)), 16, 0, kMode03241,
     false, kFan321, SleepRule::OnKey, 28, 10, 720, 0x08, ShortSwing::NonZero, false, true, 0x91, 0x3F, true},
}};

}  // namespace

void registerHeader1463Protocols(AirProtocolRegistry& r) {
  for (const Frame1463Member& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&build1463, m), m.timing));
}

}  // namespace ir
