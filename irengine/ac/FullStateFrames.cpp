// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols that carry the whole state (swing directions,
// super, sleep, heat assist, display, power saving, comfort, fresh air,
// light, wet, mute and the timer), grouped by frame:
//   681, 689   23 CB 26 01 header, byte sum (14 bytes; 18 bytes sent twice)
//   685, 686   C3 header with a key byte, byte sum
//   687, 688   56 header, nibble sum
//   690, 696   double lead, byte sum, most significant bit first
//   692        40 00 14 80 43, nibble sum minus 8
//   693        7 bytes with a bit-count check (two frames for power off)
//   694        five-pulse preamble and three 11 DA 27 frames
//   695        9 bytes with a click counter
//   697        83 06 header
// A timer is encoded only for a timer press (see airTimer).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFieldHelpers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr u8 u8of(int64_t v) { return airLow8(v); }

// ---- 681 and 689: 23 CB 26 01 ----------------------------------------------

constexpr std::array<u8, 5> kHeader23 = {0x23, 0xCB, 0x26, 0x01, 0x00};

void build681(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(8, 7, 2, 1, 3, 0);
  static constexpr auto kFan = airFanTable(2, 3, 5, 0, 0);
  static constexpr std::array<u8, 7> kPos = {5, 6, 7, 8, 9, 10, 13};
  static constexpr AirKeyBytes<7> kKeys = {{},
                                           {},
                                           {0x24, 0x03, 0x05, 0x38, 0x00, 0x00, 0x79},
                                           {0x24, 0x01, 0x09, 0x38, 0x00, 0x00, 0x7B}};
  AirFrame& f = out.add(14 * 8);
  airPut(f, 0, kHeader23);
  f[5] = static_cast<u8>((s.power == 0 ? 0x20 : 0x24) + (airOn(s.power_saving) ? 0x80 : 0) + (s.light == 0 ? 0x40 : 0));
  f[6] = kMode(s.mode);
  f[7] = static_cast<u8>(31 - airClamp(s.temp, 16, 31));
  f[8] = static_cast<u8>(kFan(s.wind_amount) + (airOn(s.wind_ver) ? 0x38 : 0) + (airOn(s.sleep) ? 1 : 0));
  if (!airOn(s.sleep) && airOn(s.super_mode) && !airOn(s.power_saving)) {
    if (s.mode == 3) airPut(f, 6, std::array<u8, 3>{0x41, 0x00, 0x3D});
    if (s.mode == 4) airPut(f, 6, std::array<u8, 3>{0x43, 0x0F, 0x3D});
  }
  if (s.current_key == airkey::kPower) f[8] = 0x40;
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 1) {
      f[5] = 0x2C;
      f[8] = 0x40;
      f[9] = u8of(t / 10);
    } else if (s.power == 0) {
      f[5] = 0x30;
      f[8] = 0x40;
      f[10] = u8of(t / 10);
    }
  }
  f[13] = airByteSum(f, 0, 12);
  const AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::QuickCool || k == AirKeyFrame::QuickHot) airPutAt(f, kPos, *kKeys.of(k));
}

void build689(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x40, 0x40, 0x50, 0x48, 0x58, 0x00);
  static constexpr auto kModeNibble = airModeTable(6, 6, 2, 0, 6, 0);
  static constexpr auto kSwing = airDirTable(56, 8, 16, 32, 0);
  static constexpr std::array<u8, 5> kPos = {5, 6, 7, 8, 17};
  static constexpr AirKeyBytes<5> kKeys = {{0x00, 0x40, 0x08, 0x36, 0xFD},
                                           {0x20, 0x40, 0x08, 0x36, 0x1D},
                                           {0x20, 0x58, 0x0A, 0x36, 0x37},
                                           {0x20, 0x48, 0x06, 0x30, 0x1D}};
  AirFrame& f = out.add(18 * 8);
  airPut(f, 0, kHeader23);
  f[5] = s.power == 0 ? 0x00 : 0x20;
  f[6] = kMode(s.mode);
  f[7] = static_cast<u8>(airClamp(s.temp, 16, 31) - 16);
  f[14] = 0x10;
  if (airOn(s.sleep) && (s.mode == 3 || s.mode == 4)) {
    f[7] = s.mode == 4 ? 12 : 8;
    f[14] = 0x50;
  }
  if (airOn(s.comfort) && s.mode == 4) {
    f[7] = 10;
    f[14] = 0x30;
  }
  f[8] = static_cast<u8>(kModeNibble(s.mode) + (airOn(s.wind_hor) ? 0xC0 : 0x30));
  int fan = 0;
  switch (s.wind_amount) {
    case 0: fan = 1; break;
    case 1: fan = 2; break;
    case 2: fan = 4; break;
    case 4: fan = s.current_key == airkey::kWindAmount ? 0x40 : 0; break;
    default: break;
  }
  const int swingBit = (s.current_key == airkey::kWindHor && !airOn(s.wind_hor)) ? 0x80 : 0x40;
  f[9] = static_cast<u8>(fan + swingBit + kSwing(s.wind_dir));
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 0) {
      f[12] = u8of(t / 10);
      f[13] = 5;
    } else if (s.power == 1) {
      f[11] = u8of(t / 10);
      f[13] = 3;
    }
  }
  f[17] = airByteSum(f, 0, 16);
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    f[9] = 0x5A;
    for (int i = 10; i <= 16; ++i) f[static_cast<size_t>(i)] = 0x00;
    f[14] = 0x10;
    airPutAt(f, kPos, *v);
  }
}

// ---- 685 and 686: C3 header, key byte ----------------------------------------

struct C3Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b2;
  bool comfortFields;  // 685: comfort in b6/b7, the light and comfort keys
  int64_t timerMin;
  AirKeyBytes<8> keys;  // b1 b4 b5 b6 b7 b9 b11 b12
};

u8 keyByte685(const air_state& s, bool extended) {
  switch (s.current_key) {
    case airkey::kPower: return 5;
    case airkey::kTempUp: return 0;
    case airkey::kTempDown: return 1;
    case airkey::kMode: return 6;
    case airkey::kWindAmount: return 4;
    case airkey::kWindVer:
    case airkey::kWindDir: return 2;
    case airkey::kSuper: return 8;
    case airkey::kSleep: return 11;
    case airkey::kLight: return extended ? 21 : 0;
    case airkey::kComfort: return extended ? 30 : 0;
    default: return 0;
  }
}

void buildC3(const C3Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x60, 0x40, 0x20, 0xA0, 0);
  static constexpr auto kMode = airModeTable(0, 0xC0, 0x40, 0x80, 0x20, 0);
  static constexpr std::array<u8, 8> kPos = {1, 4, 5, 6, 7, 9, 11, 12};
  const bool super = airOn(s.super_mode);
  AirFrame& f = out.add(13 * 8);
  f[0] = 0xC3;
  f[1] = static_cast<u8>(8 * airClamp(s.temp, 16, 32) - 57 - (airOn(s.wind_ver) ? 7 : 0));
  f[2] = m.b2;
  u8 fan = kFan(s.wind_amount);
  if (!m.comfortFields && super) fan = 0xA0;
  f[4] = fan;
  f[5] = super ? 0x40 : 0x00;
  f[6] = static_cast<u8>(kMode(s.mode) + (airOn(s.sleep) ? 4 : 0) + (m.comfortFields && airOn(s.comfort) ? 8 : 0));
  f[7] = m.comfortFields && airOn(s.comfort) ? 0x5F : 0x00;
  f[9] = (s.current_key == airkey::kPower && s.power == 0) ? 0x00 : 0x20;
  f[11] = keyByte685(s, m.comfortFields);
  if (const int64_t t = airTimer(s, m.timerMin); t > 0) {
    f[11] = 13;
    if (m.comfortFields) {
      f[5] = static_cast<u8>((t % 60 != 0 ? 30 : 59) | f[5]);
      f[4] = u8of(t / 60 + fan - (t % 60 < 30 ? 1 : 0));
    } else {
      f[4] = u8of(t / 60 + fan);
      f[5] = u8of(t % 60 + f[5]);
    }
    f[9] = s.power == 1 ? 0x60 : 0x80;
  }
  f[12] = airByteSum(f, 0, 11);
  if (const auto* v = m.keys.of(airKeyFrame(s))) airPutAt(f, kPos, *v);
}

constexpr std::array<C3Member, 2> kC3Members = {{
    {685, AirTimingProfile::single(AirFrameTiming::markFirst(8971, 4504, 555, 555, 1700, 555)), 0x00, true, 30,
     {{0x07, 0xA0, 0x00, 0x00, 0x00, 0x00, 5, 0x6F},
      {0x07, 0xA0, 0x00, 0x00, 0x00, 0x20, 5, 0x8F},
      {0x97, 0xA0, 0x00, 0x20, 0x00, 0x20, 0, 0x3A},
      {0x77, 0x20, 0x00, 0x80, 0x00, 0x20, 0, 0xFA}}},
    {686, AirTimingProfile::single(AirFrameTiming::markFirst(8976, 4575, 555, 555, 1760, 555)), 0xE0, false, 1,
     {{0x07, 0xA0, 0x00, 0x00, 0x00, 0x00, 5, 0x4F},
      {0x07, 0xA0, 0x00, 0x00, 0x00, 0x20, 5, 0x6F},
      {0x97, 0xA0, 0x00, 0x20, 0x00, 0x20, 1, 0x1B},
      {0x77, 0xA0, 0x00, 0x80, 0x00, 0x20, 0, 0x5A}}},
}};

// ---- 687 and 688: 56 header, nibble sum ---------------------------------------

void build56(bool is688, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(2, 3, 1, 0, 0);
  AirFrame& f = out.add(15 * 8);
  f[0] = 0x56;
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 32) + 92);
  const bool mute = !is688 && airOn(s.mute);
  f[3] = mute ? 1 : 0;
  const u8 fan = kFan(s.wind_amount);
  if (is688) {
    static constexpr auto kMode = airModeTable(0x40, 0x00, 0x30, 0x10, 0x20, 0x00);
    f[4] = s.mode == 1 ? static_cast<u8>(fan + 0x52) : static_cast<u8>(fan | kMode(s.mode));
  } else {
    static constexpr auto kMode = airModeTable(0x00, 0x00, 0x30, 0x10, 0x20, 0x00);
    f[4] = static_cast<u8>((fan | kMode(s.mode)) + (mute ? 2 : 0));
  }
  f[5] = s.current_key == airkey::kWindDir ? 0x02 : 0x00;
  if (is688 && s.power == 0) f[5] = 0xC0;
  f[6] = static_cast<u8>((airOn(s.aid_hot) && s.mode == 3 ? 0x40 : 0) + (airOn(s.fresh_air) ? 0x02 : 0) +
                         (!is688 && airOn(s.sleep) ? 8 : 0));
  if (is688) {
    f[8] = 0x0C;
    f[10] = 0x0C;
    f[11] = airLow8(s.click_count);
    f[13] = 0x0C;
  }
  if (const int64_t t = airTimer(s); t > 0) {
    if (!is688) {
      if (s.power == 1) {
        f[4] = static_cast<u8>(f[4] + 4);
        f[6] = static_cast<u8>(f[6] + 16);
        f[10] = static_cast<u8>(t / 60 > 8 ? 8 : t / 60);
      }
    } else {
      f[6] = 16;
      if (s.power == 1) {
        f[4] = static_cast<u8>(f[4] + 4);
        f[9] = u8of(t % 60);
        f[10] = u8of(t / 60 + 12);
      } else {
        f[4] = static_cast<u8>(f[4] + 8);
        f[7] = u8of(t % 60);
        f[8] = u8of(t / 60 + 12);
      }
    }
  }
  f[14] = airNibbleSum(f, 0, 13);
  static constexpr std::array<u8, 4> kPos = {1, 4, 5, 14};
  static constexpr AirKeyBytes<4> kKeys687 = {
      {0x74, 0x30, 0xC0, 0x25}, {0x74, 0x30, 0x00, 0x19}, {0x76, 0x20, 0x00, 0x1A}, {0x72, 0x10, 0x00, 0x15}};
  static constexpr AirKeyBytes<4> kKeys688 = {
      {0x75, 0x40, 0xC0, 0x51}, {0x75, 0x40, 0x00, 0x43}, {0x76, 0x20, 0x00, 0x48}, {0x72, 0x10, 0x00, 0x3D}};
  if (const auto* v = (is688 ? kKeys688 : kKeys687).of(airKeyFrame(s))) {
    f[6] = 0x00;
    if (is688) {
      f[7] = 0x00;
      f[8] = 0x0C;
    } else {
      f[10] = 0x00;
    }
    airPutAt(f, kPos, *v);
  } else if (!is688 && s.current_key == airkey::kComfort && airOn(s.comfort) && (s.mode == 3 || s.mode == 4)) {
    const bool cool = s.mode == 4;
    airPutAt(f, std::array<u8, 8>{1, 3, 4, 5, 6, 7, 10, 14},
             std::array<u8, 8>{0x6B, 0x02, static_cast<u8>(cool ? 0x20 : 0x10), 0x01, 0x42, 0x00, 0x00,
                               static_cast<u8>(cool ? 39 : 38)});
  }
}

void build687(const air_state& s, AirFrames& out) { build56(false, s, out); }
void build688(const air_state& s, AirFrames& out) { build56(true, s, out); }

// ---- 690 and 696: double lead, byte sum, most significant bit first -----------

void build690(const air_state& s, AirFrames& out) {
  static constexpr auto kSwing = airDirTable(0xE0, 0x60, 0x20, 0xA0, 0x00);
  static constexpr auto kFan = airFanTable(0xC0, 0x80, 0x40, 0x00, 0x00);
  static constexpr auto kMode = airModeTable(0x00, 0x80, 0x40, 0x60, 0x20, 0x00);
  static constexpr AirKeyBytes<8> kKeys = {{0x80, 0x20, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x51},
                                           {0x81, 0x20, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x52},
                                           {0xA6, 0x20, 0x00, 0x0C, 0x00, 0x20, 0x00, 0x97},
                                           {0x67, 0x20, 0x00, 0x0C, 0x00, 0x60, 0x00, 0x98}};
  const bool heatAssist = airOn(s.aid_hot) && s.mode == 3;
  u8 key = 1;
  switch (s.current_key) {
    case airkey::kPower: key = s.power == 1 ? 1 : 0; break;
    case airkey::kTempUp: key = 6; break;
    case airkey::kTempDown: key = 7; break;
    case airkey::kMode: key = 2; break;
    case airkey::kWindAmount: key = 3; break;
    case airkey::kWindDir: key = 13; break;
    case airkey::kSleep: key = 8; break;
    case airkey::kAidHot: key = s.mode == 3 ? 11 : 1; break;
    case airkey::kTimer: key = s.timer_value >= 1 ? 9 : 1; break;
    case airkey::kComfort: key = 12; break;
    default: break;
  }
  AirFrame& f = out.add(9 * 8);
  f[0] = 0xA5;
  f[1] = static_cast<u8>(((airClamp(s.temp, 16, 30) - 16) << 4) | key);
  f[2] = kSwing(s.wind_dir);
  f[4] = static_cast<u8>((airOn(s.comfort) ? 0x20 : 0) + (heatAssist ? 0xC0 : 0));
  f[5] = kFan(s.wind_amount);
  f[6] = kMode(s.mode);
  f[7] = airOn(s.sleep) ? 0x40 : 0x00;
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 0) {
      f[3] = 0x80;
      f[6] = u8of(f[6] + t / 60);
      f[7] = u8of(f[7] + t % 60);
    } else if (s.power == 1) {
      f[3] = 0x40;
      f[4] = u8of(f[4] + t / 60);
      f[5] = u8of(f[5] + t % 60);
    }
  }
  f[8] = airByteSum(f, 0, 7);
  airPutKeyFrame(f, 1, kKeys, airKeyFrame(s));
}

u8 keyByte696(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower: return 5;
    case airkey::kTempUp: return 0;
    case airkey::kTempDown: return 1;
    case airkey::kMode: return 6;
    case airkey::kWindAmount: return 4;
    case airkey::kWindHor: return 3;
    case airkey::kWindDir: return 2;
    case airkey::kLight: return 21;
    case airkey::kSuper: return 8;
    case airkey::kSleep: return 11;
    case airkey::kFreshAir: return 19;
    case airkey::kAidHot: return s.mode == 3 ? 22 : 0;
    case airkey::kTimer: return s.timer_value > 0 ? 13 : 0;
    case airkey::kWet: return 9;
    case airkey::kComfort: return 7;
    default: return 0;
  }
}

void build696(const air_state& s, AirFrames& out) {
  static constexpr auto kSwing = airDirTable(12, 2, 6, 10, 0);
  static constexpr auto kFan = airFanTable(0x60, 0x40, 0x20, 0xA0, 0);
  static constexpr auto kMode = airModeTable(0x00, 0xC0, 0x40, 0x80, 0x20, 0x00);
  static constexpr AirKeyBytes<13> kKeys = {
      {0x9C, 0xE0, 0x00, 0x10, 0xA0, 0, 0, 0, 0, 0, 0, 0x05, 0xD7},
      {0x9C, 0xE0, 0x00, 0x50, 0xA0, 0, 0, 0, 0, 0, 0, 0x05, 0x17},
      {0xAC, 0xE0, 0x00, 0x50, 0x40, 0x00, 0x20, 0, 0, 0, 0, 0, 0xE2},
      {0x6C, 0xE0, 0x00, 0xD0, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0x82}};
  const bool heatAssist = airOn(s.aid_hot) && s.mode == 3;
  u8 flag = 0;
  int64_t onHours = 0, onMinutes = 0, offHours = 0, offMinutes = 0;
  if (const int64_t t = airTimer(s); t > 0) {
    const int64_t h = t / 60 - 24 * (t / 1440);
    const int64_t m = t % 60;
    if (s.power == 1) {
      flag = 0x20;
      onHours = h;
      onMinutes = m;
    } else if (s.power == 0) {
      flag = 0x40;
      offHours = h;
      offMinutes = m;
    }
  }
  AirFrame& f = out.add(14 * 8);
  f[0] = 0xA6;
  f[1] = static_cast<u8>(((airClamp(s.temp, 16, 30) - 16) << 4) + kSwing(s.wind_dir));
  f[2] = airOn(s.wind_hor) ? 0xE0 : 0x00;
  f[3] = static_cast<u8>(flag | (airOn(s.comfort) ? 2 : 0) | (airOn(s.wet) ? 1 : 0));
  if (s.power == 1)
    f[4] = heatAssist ? 0xC0 : 0x40;
  else if (s.power == 0)
    f[4] = heatAssist ? 0x80 : 0x00;
  f[5] = u8of(kFan(s.wind_amount) + onHours);
  f[6] = u8of(onMinutes + (airOn(s.mute) ? -128 : (airOn(s.super_mode) ? 64 : 0)));
  f[7] = u8of(offHours + kMode(s.mode));
  f[8] = u8of(offMinutes + (airOn(s.sleep) ? 0x80 : 0));
  f[9] = airOn(s.light) ? 0x40 : 0x00;
  f[10] = airOn(s.power_saving) ? 0x80 : 0x00;
  f[11] = airOn(s.fresh_air) ? 0x40 : 0x00;
  f[12] = keyByte696(s);
  f[13] = airByteSum(f, 0, 12);
  airPutKeyFrame(f, 1, kKeys, airKeyFrame(s));
}

// ---- 692: 17 bytes, nibble sum minus 8 ----------------------------------------

void build692(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(8, 12, 4, 0, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x00, 0xC0, 0x40, 0x80, 0x00);
  static constexpr auto kSwing = airDirTable(1, 7, 4, 2, 0);
  static constexpr std::array<std::array<u8, 2>, 12> kHours = {{{0xFB, 0x02},
                                                                {0xBB, 0x02},
                                                                {0x7B, 0x02},
                                                                {0x3B, 0x02},
                                                                {0xFB, 0x01},
                                                                {0xBB, 0x01},
                                                                {0x7B, 0x01},
                                                                {0x3B, 0x01},
                                                                {0xFB, 0x00},
                                                                {0x0B, 0x04},
                                                                {0x0B, 0x05},
                                                                {0x0B, 0x06}}};
  static constexpr std::array<u8, 9> kPos = {5, 6, 7, 8, 11, 12, 13, 14, 16};
  static constexpr AirKeyBytes<9> kKeys = {{0x01, 0xAA, 0x40, 0x03, 0x00, 0x00, 0x01, 0x00, 0x3B},
                                           {0x02, 0xAA, 0x40, 0x23, 0x00, 0x00, 0x01, 0x00, 0x3E},
                                           {0x80, 0x2C, 0x40, 0x23, 0x00, 0x00, 0x01, 0x00, 0x3E},
                                           {0x40, 0x24, 0x40, 0x23, 0x00, 0x00, 0x01, 0x00, 0x32}};
  AirFrame& f = out.add(std::array<u8, 17>{0x40, 0x00, 0x14, 0x80, 0x43});
  f[5] = static_cast<u8>((s.power == 0 ? 1 : 0) + kFan(s.wind_amount) + kMode(s.mode));
  f[6] = static_cast<u8>(2 * airClamp(s.temp, 16, 30) - 8 + (s.mode <= 1 ? 0x80 : 0));
  f[7] = 0x40;
  f[8] = s.power == 0 ? 0x03 : 0x23;
  f[10] = 0x68;
  if (airOn(s.sleep)) {
    f[12] = s.mode >= 2 ? 8 : 0;
  } else {
    f[14] = airOn(s.super_mode) ? 4 : 0;
  }
  f[13] = kSwing(s.wind_dir);
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 1) {
      f[5] = static_cast<u8>(f[5] + 16);
      f[9] = 0x68;
    } else if (s.power == 0) {
      f[5] = static_cast<u8>(f[5] + 32);
    }
    f[13] = static_cast<u8>(f[13] + 0x20);
    if (t >= 60 && t <= 779) airPut(f, 11, kHours[static_cast<size_t>(t / 60 - 1)]);
  }
  f[16] = static_cast<u8>(airNibbleSum(f, 0, 15) - 8);
  if (const auto* v = kKeys.of(airKeyFrame(s))) airPutAt(f, kPos, *v);
}

// ---- 693: 7 bytes, bit-count check ---------------------------------------------

// b1 = 2 | c << 4 over the 1 bits n of b2..b6: c = (1 - n) mod 16 below 18
// bits, else (-n) mod 16.
u8 bitCountCheck(const AirFrame& f) {
  const int n = airPopcount(f, 2, 6);
  const int c = n < 18 ? 1 - n : -n;
  return static_cast<u8>(2 | ((c & 0x0F) << 4));
}

void build693(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(5, 9, 11, 1, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x30, 0x20, 0x40, 0x10, 0x00);
  static constexpr AirKeyBytes<6> kKeys = {{},
                                           {0xF2, 0xAE, 0x81, 0x91, 0x0D, 0xF0},
                                           {0x02, 0xAF, 0x81, 0x61, 0x41, 0xF0},
                                           {0x02, 0xAF, 0x81, 0xA1, 0x11, 0xF0}};
  const AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::PowerOff) {
    out.add(std::array<u8, 7>{0x01, 0xD2, 0x0F, 0x00, 0x00, 0x00, 0x00});
    out.add(std::array<u8, 7>{0x01, 0x12, 0xAF, 0x81, 0x91, 0x0D, 0xC0});
    return;
  }
  AirFrame& f = out.add(7 * 8);
  f[0] = 0x01;
  f[2] = airOn(s.wind_ver) ? 0xAE : 0xFE;
  f[3] = airOn(s.super_mode) ? 0x87 : 0x81;
  const u8 tempByte = static_cast<u8>(((airClamp(s.temp, 16, 30) - 16) << 4) | 1);
  f[4] = tempByte;
  f[5] = s.mode == 0 ? 13 : static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[6] = 0xF0;
  if (const int64_t t = airTimer(s); t > 0) {
    const int64_t h = t / 60 > 18 ? 18 : t / 60;
    const bool odd = (h & 1) != 0;
    f[2] = 0x0F;
    if (s.power == 1) {
      if (odd) f[2] = 0x17;
      f[3] = u8of(f[3] + h / 2);
      f[4] = 0x00;
      f[5] = 0x04;
      f[6] = 0x00;
    } else if (s.power == 0) {
      if (odd) f[3] = static_cast<u8>(f[3] & 0x7F);
      f[4] = u8of(h / 2 + tempByte);
      f[5] = 0x02;
      f[6] = 0x00;
    }
  }
  f[1] = bitCountCheck(f);
  airPutKeyFrame(f, 1, kKeys, k);
}

// ---- 694: preamble and three 11 DA 27 frames ------------------------------------

void build694(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x08, 0x68, 0x28, 0x48, 0x38, 0x08);
  static constexpr auto kFan = airFanTable(0x30, 0x50, 0x70, 0xA0, 0);
  const bool super = airOn(s.super_mode);
  const bool comfort = airOn(s.comfort);
  const AirKeyFrame k = airKeyFrame(s);
  const bool comfortTail = comfort && !super && k == AirKeyFrame::None;
  out.add(std::array<u8, 8>{0x11, 0xDA, 0x27, 0x00, 0xC5, 0x00, static_cast<u8>(comfortTail ? 0x10 : 0x00),
                            static_cast<u8>(comfortTail ? 0xE7 : 0xD7)});
  out.add(std::array<u8, 8>{0x11, 0xDA, 0x27, 0x00, 0x42, 0x00, 0x00, 0x54});
  AirFrame& f = out.add(std::array<u8, 19>{0x11, 0xDA, 0x27, 0x00, 0x00});
  u8 c5 = static_cast<u8>(kMode(s.mode) + (s.power == 1 ? 1 : 0));
  f[6] = s.mode == 2 ? 0xC0 : static_cast<u8>(2 * airClamp(s.temp, 18, 30));
  u8 c8 = static_cast<u8>(kFan(s.wind_amount) + (airOn(s.wind_ver) ? 0x0F : 0));
  if (comfort) c8 = static_cast<u8>((c8 & 0x0F) | 0xA0);
  f[8] = c8;
  f[11] = 0x06;
  f[12] = 0x60;
  f[13] = super ? 1 : 0;
  f[15] = 0xC1;
  f[16] = airOn(s.power_saving) && !super ? 0x84 : 0x80;
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 1) {
      c5 = static_cast<u8>(c5 + 4);
      f[11] = u8of(16 * t + 6);
      f[12] = u8of(t >> 4);
    } else if (s.power == 0) {
      c5 = static_cast<u8>(c5 + 2);
      const int64_t m = 60 * (t / 60) - 720 * (t / 720);
      f[10] = u8of(m);
      f[11] = u8of(m >> 8);
    }
  }
  f[5] = c5;
  f[18] = airByteSum(f, 0, 17);
  if (k != AirKeyFrame::None) {
    static constexpr std::array<u8, 4> kC5 = {0x08, 0x09, 0x39, 0x49};
    static constexpr std::array<u8, 4> kC6 = {0x32, 0x32, 0x34, 0x2C};
    static constexpr std::array<u8, 4> kC18 = {0xA2, 0xA3, 0xD5, 0x0D};
    const size_t i = static_cast<size_t>(k) - static_cast<size_t>(AirKeyFrame::PowerOff);
    airPut(f, 5, std::array<u8, 8>{kC5[i], kC6[i], 0x00, 0xAF, 0x00, 0x00, 0x06, 0x60});
    f[13] = 0x00;
    f[16] = 0x80;
    f[18] = kC18[i];
  }
}

// ---- 695: 9 bytes, click counter -------------------------------------------------

void build695(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x0A, 0x0A, 0x09, 0x0B, 0x08, 0x00);
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr AirKeyBytes<2> kKeys = {{0x82, 0x22}, {0x8A, 0x22}, {0x88, 0x23}, {0x8B, 0x1F}};
  const bool ver = airOn(s.wind_ver);
  AirFrame& f = out.add(9 * 8);
  f[0] = static_cast<u8>((ver ? 0xA0 : 0x80) | kMode(s.mode));
  f[1] = static_cast<u8>(airClamp(s.temp, 15, 30) + 9);
  f[2] = static_cast<u8>(kFan(s.wind_amount) + (ver ? 8 : 0));
  f[3] = u8of(static_cast<int64_t>(s.click_count) / 59 - 1);
  f[8] = 0x0C;
  if (airPutKeyFrame(f, 0, kKeys, airKeyFrame(s))) f[2] = 0x08;
}

// ---- 697: 83 06 header ---------------------------------------------------------------

void build697(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  static constexpr auto kMode = airModeTable(1, 4, 3, 0, 2, 0);
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x83;
  f[1] = 0x06;
  u8 b2 = kFan(s.wind_amount);
  if (s.mode == 1 && s.current_key == airkey::kMode) b2 = 3;
  if (s.current_key == airkey::kWindDir) b2 = static_cast<u8>(b2 | 0x80);
  if (airOn(s.sleep)) b2 = 0x0B;
  if (airOn(s.mute)) b2 = static_cast<u8>((b2 & 0xF0) | 3);
  f[2] = b2;
  const int64_t t = airTimer(s);
  f[3] = static_cast<u8>(((airClamp(s.temp, 18, 32) - 18) << 4) + kMode(s.mode) + (t > 0 ? 8 : 0));
  int64_t code = 0;
  if (t > 0) code = t >= 660 ? t / 60 : 2 * (t / 60) + (t % 60 >= 30 ? 1 : 0);
  f[4] = u8of(code + (airOn(s.fresh_air) ? 0x40 : 0));
  std::array<u8, 2> key{};
  bool fixed = true;
  if (s.current_key == airkey::kPower)
    key = {0x04, 0x81};
  else if (s.current_key == airkey::kSuper && airOn(s.super_mode))
    key = {0x01, 0x02};
  else if (s.current_key == airkey::kQuickCool)
    key = {0x00, 0x82};
  else if (s.current_key == airkey::kQuickHot)
    key = {0x00, 0x40};
  else
    fixed = false;
  if (fixed) {
    airPut(f, 2, key);
    f[4] = 0x00;
  }
}

constexpr auto kTiming681 = AirTimingProfile::single(AirFrameTiming::markFirst(2978, 1763, 426, 399, 1120, 426));
constexpr auto kTiming56 = AirTimingProfile::single(AirFrameTiming::markFirst(8359, 4197, 526, 521, 1621, 526));
constexpr auto kTiming689 =
    AirTimingProfile::single(AirFrameTiming::markFirst(3440, 1707, 420, 420, 1287, 420)).withGap(15316).repeated(2);
constexpr auto kTiming690 = AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 532, 568, 1668, 532, 532)
                                                         .withDoubleLead(3049, 3048, 3025, 4444)
                                                         .msbFirst());
constexpr auto kTiming692 = AirTimingProfile::single(AirFrameTiming::markFirst(3266, 1603, 417, 412, 1240, 417));
constexpr auto kTiming693 =
    AirTimingProfile::single(AirFrameTiming::markFirst(3251, 8893, 523, 473, 1472, 523)).withGap(12105);
constexpr AirTimingProfile timing694() {
  AirTimingProfile p = AirTimingProfile::single(AirFrameTiming::markFirst(3411, 1705, 437, 420, 1278, 437));
  p.preamble = {437, -420, 437, -420, 437, -420, 437, -420, 437, -420, 437, -25108};
  p.gaps = {34500, 34466};
  p.gapCount = 2;
  return p;
}
constexpr auto kTiming695 = AirTimingProfile::single(AirFrameTiming::markFirst(9018, 4510, 475, 659, 1767, 475));
constexpr auto kTiming696 = AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 554, 554, 1662, 554, 554)
                                                         .withDoubleLead(3047, 3047, 3047, 4432)
                                                         .msbFirst());
constexpr auto kTiming697 = AirTimingProfile::single(AirFrameTiming::markFirst(8929, 4514, 586, 569, 1675, 586));

}  // namespace

void registerFullStateProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(681, &build681, kTiming681, 39500));
  for (const C3Member& m : kC3Members) r.add(airProtocol(m.id, airMemberBuilder(&buildC3, m), m.timing));
  r.add(airProtocol(687, &build687, kTiming56));
  r.add(airProtocol(688, &build688, kTiming56));
  r.add(airProtocol(689, &build689, kTiming689));
  r.add(airProtocol(690, &build690, kTiming690));
  r.add(airProtocol(692, &build692, kTiming692));
  r.add(airProtocol(693, &build693, kTiming693));
  r.add(airProtocol(694, &build694, timing694()));
  r.add(airProtocol(695, &build695, kTiming695));
  r.add(airProtocol(696, &build696, kTiming696));
  r.add(airProtocol(697, &build697, kTiming697));
}

}  // namespace ir
