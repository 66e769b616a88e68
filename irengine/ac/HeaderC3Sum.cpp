// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 303, 685, 686, 724 and 765, the thirteen-byte C3
// frame: b1 temperature
// (8 x temp - 57) and swing bits, b4 fan and timer hours, b5 super and timer
// minutes, b6 mode, b9 power and light, b11 the code of the key pressed,
// b12 the byte sum of b0..b11. Least significant bit first.
//
// The members share the header, the check and the key-frame handling; the
// state fields of each are filled by the member's own field rule.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct C3Member;
using C3Fields = void (*)(const C3Member&, const air_state&, AirFrame&);

struct C3Member {
  uint16_t id;
  AirTimingProfile timing;
  u8 b2;        // b2 and b10 before the swing rule
  u8 b10;
  C3Fields fields;
  // Key frames: the listed values at these positions, the check included.
  int keyBytes;
  std::array<u8, 11> keyPos;
  AirKeyBytes<11> keys;
};

constexpr auto kFan = airFanTable(0x60, 0x40, 0x20, 0xA0, 0);
constexpr auto kMode = airModeTable(0, 0xC0, 0x40, 0x80, 0x20, 0);

u8 tempCode(const air_state& s, int hi) { return static_cast<u8>(8 * airClamp(s.temp, 16, hi) - 57); }

// ---- 303: auto mode without a temperature ------------------------------------

void fields303(const C3Member&, const air_state& s, AirFrame& f) {
  f[1] = s.mode == 0 ? u8{0x2F} : tempCode(s, 30);
  f[4] = 0x40;
  f[6] = kMode(s.mode);
  f[9] = airPowerOffFrame(s) ? 0x00 : 0x20;
  switch (s.current_key) {
    case airkey::kMode: f[11] = 6; break;
    case airkey::kWindAmount: f[11] = 4; break;
    case airkey::kPower: f[11] = 5; break;
    case airkey::kTempDown: f[11] = 1; break;
    default: f[11] = 0; break;
  }
}

// ---- 685 and 686: super, sleep, the timer in b4/b5 (685: comfort) ----------

u8 keyCode685(const air_state& s, bool comfortFields) {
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
    case airkey::kLight: return comfortFields ? 21 : 0;
    case airkey::kComfort: return comfortFields ? 30 : 0;
    default: return 0;
  }
}

// 685 (comfortFields): comfort in b6/b7, light and comfort key codes, the
// timer from 30 minutes in whole and half hours. 686: super forces the auto
// fan code, the timer from 1 minute in hours and minutes.
void fieldsWholeState(bool comfortFields, int64_t timerMin, const air_state& s, AirFrame& f) {
  const bool super = airOn(s.super_mode);
  f[1] = static_cast<u8>(8 * airClamp(s.temp, 16, 32) - 57 - (airOn(s.wind_ver) ? 7 : 0));
  u8 fan = kFan(s.wind_amount);
  if (!comfortFields && super) fan = 0xA0;
  f[4] = fan;
  f[5] = super ? 0x40 : 0x00;
  f[6] = static_cast<u8>(kMode(s.mode) + (airOn(s.sleep) ? 4 : 0) + (comfortFields && airOn(s.comfort) ? 8 : 0));
  f[7] = comfortFields && airOn(s.comfort) ? 0x5F : 0x00;
  f[9] = airPowerOffFrame(s) ? 0x00 : 0x20;
  f[11] = keyCode685(s, comfortFields);
  if (const int64_t t = airTimer(s, timerMin); t > 0) {
    f[11] = 13;
    if (comfortFields) {
      f[5] = static_cast<u8>((t % 60 != 0 ? 30 : 59) | f[5]);
      f[4] = airLow8(t / 60 + fan - (t % 60 < 30 ? 1 : 0));
    } else {
      f[4] = airLow8(t / 60 + fan);
      f[5] = airLow8(t % 60 + f[5]);
    }
    f[9] = s.power == 1 ? 0x60 : 0x80;
  }
}

void fields685(const C3Member&, const air_state& s, AirFrame& f) { fieldsWholeState(true, 30, s, f); }
void fields686(const C3Member&, const air_state& s, AirFrame& f) { fieldsWholeState(false, 1, s, f); }

// ---- 724: key codes for every key, fresh air and horizontal swing ----------

u8 keyCode724(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower: return 5;
    case airkey::kTempDown: return 1;
    case airkey::kMode: return 6;
    case airkey::kWindAmount: return 4;
    case airkey::kWindHor: return 3;
    case airkey::kWindVer:
    case airkey::kWindDir: return 2;
    case airkey::kLight: return 21;
    case airkey::kSuper: return 8;
    case airkey::kSleep: return 11;
    case airkey::kFreshAir: return 19;
    default: return 0;
  }
}

void fields724(const C3Member&, const air_state& s, AirFrame& f) {
  f[1] = tempCode(s, 31);
  if (airOn(s.wind_ver)) f[1] = (s.mode >= 2 && s.mode <= 4) ? static_cast<u8>(f[1] - 7) : u8{7};
  f[4] = airOn(s.super_mode) ? u8{0x20} : kFan(s.wind_amount);
  if (s.mode == 2) f[4] = 0x60;
  f[6] = static_cast<u8>(kMode(s.mode) + (airOn(s.sleep) ? 4 : 0));
  if (airOn(s.wind_hor)) {
    f[2] = 0;
    f[10] = 0;
  }
  f[9] = 0x20;
  if (airOn(s.fresh_air)) f[9] = airPowerOffFrame(s) ? 0x08 : 0x28;
  f[11] = keyCode724(s);
  if (const int64_t t = airTimer(s); t > 0) {
    f[11] = 13;
    f[4] = airLow8(f[4] + t / 60);
    f[9] = s.power == 1 ? 0x60 : 0x80;
  }
}

// ---- 765: super in heat and cool, timer in half hours ----------------------

u8 keyCode765(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower: return 5;
    case airkey::kTempDown: return 1;
    case airkey::kMode: return 6;
    case airkey::kWindAmount: return 4;
    case airkey::kWindVer: return s.wind_ver == 1 ? 2 : 0;
    case airkey::kSleep: return s.sleep == 1 ? 11 : 0;
    default: return 0;
  }
}

void fields765(const C3Member&, const air_state& s, AirFrame& f) {
  f[1] = (s.mode == 0 || s.mode == 1) ? u8{7} : tempCode(s, 30);
  if (airOn(s.wind_ver)) f[1] = static_cast<u8>(f[1] - 7);
  f[4] = kFan(s.wind_amount);
  f[6] = static_cast<u8>(kMode(s.mode) + (airOn(s.sleep) ? 4 : 0));
  const bool super = airOn(s.super_mode) && (s.mode == 3 || s.mode == 4);
  if (super) {
    f[5] = 0x40;
    f[4] = static_cast<u8>(f[4] + 0x60);
  }
  f[9] = airPowerOffFrame(s) ? 0x00 : 0x20;
  f[11] = keyCode765(s);
  if (airOn(s.light)) f[11] = 21;
  if (const int64_t t = airTimer(s); t > 0) {
    f[11] = 13;
    f[9] = s.power == 1 ? 0x60 : 0x80;
    f[5] = static_cast<u8>(((t / 30) % 2 == 1 ? 30 : 59) | (super ? 0x40 : 0));
    f[4] = airLow8(f[4] + (t < 930 ? (t / 30 + 1) / 2 - 1 : 14));
  }
}

constexpr std::array<C3Member, 5> kC3Members = {{
    // The power frames keep the key code 5 of the power key.
    {303, AirTimingProfile::single(AirFrameTiming::markFirst(8812, 4273, 700, 592, 1825, 700)), 0xE0, 0xE0,
     &fields303, 4, {1, 6, 11, 12},
     {{0xB7, 0x00, 0x05, 0x7F}, {0x1F, 0x00, 0x05, 0x07}, {0x97, 0x20, 0x01, 0x9B}, {0x77, 0x80, 0x01, 0xDB}}},
    {685, AirTimingProfile::single(AirFrameTiming::markFirst(8971, 4504, 555, 555, 1700, 555)), 0x00, 0x00,
     &fields685, 8, {1, 4, 5, 6, 7, 9, 11, 12},
     {{0x07, 0xA0, 0x00, 0x00, 0x00, 0x00, 5, 0x6F},
      {0x07, 0xA0, 0x00, 0x00, 0x00, 0x20, 5, 0x8F},
      {0x97, 0xA0, 0x00, 0x20, 0x00, 0x20, 0, 0x3A},
      {0x77, 0x20, 0x00, 0x80, 0x00, 0x20, 0, 0xFA}}},
    {686, AirTimingProfile::single(AirFrameTiming::markFirst(8976, 4575, 555, 555, 1760, 555)), 0xE0, 0x00,
     &fields686, 8, {1, 4, 5, 6, 7, 9, 11, 12},
     {{0x07, 0xA0, 0x00, 0x00, 0x00, 0x00, 5, 0x4F},
      {0x07, 0xA0, 0x00, 0x00, 0x00, 0x20, 5, 0x6F},
      {0x97, 0xA0, 0x00, 0x20, 0x00, 0x20, 1, 0x1B},
      {0x77, 0xA0, 0x00, 0x80, 0x00, 0x20, 0, 0x5A}}},
    {724, AirTimingProfile::single(AirFrameTiming::markFirst(8981, 4420, 673, 681, 1877, 673)), 0xE0, 0xE0,
     &fields724, 6, {1, 4, 6, 9, 11, 12},
     {{0x07, 0xA0, 0x00, 0x00, 5, 0x2F},
      {0x07, 0xA0, 0x00, 0x20, 5, 0x4F},
      {0x97, 0xA0, 0x20, 0x20, 0, 0xFA},
      {0x77, 0xA0, 0x80, 0x20, 0, 0x3A}}},
    {765, AirTimingProfile::single(AirFrameTiming::spaceFirst(8912, 4473, 590, 540, 1680, 550, 580)), 0x00, 0x00,
     &fields765, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12},
     {{0x07, 0, 0, 0xA0, 0, 0, 0, 0, 0x00, 5, 0x6F},
      {0x07, 0, 0, 0xA0, 0, 0, 0, 0, 0x20, 5, 0x8F},
      {0x97, 0, 0, 0x40, 0, 0x20, 0, 0, 0x20, 0, 0xDA},
      {0x77, 0, 0, 0x40, 0, 0x80, 0, 0, 0x20, 0, 0x1A}}},
}};

void buildC3(const C3Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(13 * 8);
  f[0] = 0xC3;
  f[2] = m.b2;
  f[10] = m.b10;
  m.fields(m, s, f);
  f[12] = airByteSum(f, 0, 11);
  if (const auto* v = m.keys.of(airKeyFrame(s)))
    for (int i = 0; i < m.keyBytes; ++i) f[m.keyPos[static_cast<size_t>(i)]] = (*v)[static_cast<size_t>(i)];
}

}  // namespace

void registerHeaderC3SumProtocols(AirProtocolRegistry& r) {
  for (const C3Member& m : kC3Members) r.add(airProtocol(m.id, airMemberBuilder(&buildC3, m), m.timing));
}

}  // namespace ir
