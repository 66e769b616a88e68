// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirFillers.h"

#include <array>

#include "irengine/ac/AirFrame.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Keeps the low eight bits, so a carry out of bit 7 is lost. The fillers use it to put codes on
// top of bytes the caller has already set, so filling the same buffer twice would add those codes
// twice.
u8 add(u8 a, int b) { return static_cast<u8>(a + b); }

// Minutes of a timer code, or 0 when the state makes none.
int timerMinutes(const air_state& s) {
  return s.current_key == airkey::kTimer && s.timer_value >= 1 ? s.timer_value : 0;
}

// Temperature codes of the 6-byte frame for 18..30.
constexpr std::array<u8, 13> kTemp6 = {0x08, 0x0C, 0x04, 0x06, 0x0E, 0x0A, 0x02, 0x03, 0x0B, 0x09, 0x01, 0x05, 0x0D};
// Timer codes of the 6-byte frame: the on-hour code depends on hours mod 8;
// the others are indexed by hours (index 0 unused).
constexpr std::array<u8, 8> kOnHour = {0x00, 0xC8, 0xE8, 0xD8, 0xF8, 0xD0, 0xF0, 0xE0};
// These codes are subtracted from byte 2, whereas the full-hour codes above are added to it.
constexpr std::array<u8, 10> kOnHalf = {0, 0x20, 0x50, 0x20, 0x68, 0x20, 0x50, 0x20, 0x78, 0x20};
constexpr std::array<u8, 24> kOffHour = {0,    0xC1, 0xE1, 0xD1, 0xF1, 0xC9, 0xE9, 0xD9, 0xF9, 0xC5, 0xE5, 0xD5,
                                         0xF5, 0xCD, 0xED, 0xDD, 0xFD, 0xC3, 0xE3, 0xD3, 0xF3, 0xCB, 0xEB, 0xDB};
constexpr std::array<u8, 10> kOffHalf = {0, 0xA1, 0x91, 0xB1, 0x89, 0xA9, 0x99, 0xB9, 0x85, 0xA5};

// Mode and temperature bytes shared by both 14-byte frames.
void modeAndTemp14(std::span<u8, 14> f, const air_state& s) {
  static constexpr std::array<u8, 5> kMode = {8, 7, 2, 1, 3};
  // A mode above 4 has no code and leaves byte 6 as the caller set it.
  if (s.mode < kMode.size()) f[6] = kMode[s.mode];
  // The scale runs downwards: 16 gives 15 and 31 gives 0. Lower temperatures are sent as 16, while
  // higher ones leave byte 7 unchanged.
  if (s.temp >= 16 && s.temp <= 31)
    f[7] = static_cast<u8>(31 - s.temp);
  else if (s.temp < 16)
    f[7] = 15;
}

// Byte 13 is left out because it receives the result, so this must run after the last change to
// bytes 0 to 12.
u8 sum14(std::span<const u8, 14> f) {
  unsigned sum = 0;
  for (int i = 0; i <= 12; ++i) sum += f[static_cast<size_t>(i)];
  return static_cast<u8>(sum);
}

// Leftover minutes are dropped and twelve hours wrap to zero: 150 minutes gives 12, 720 gives 0.
int timerC(int minutes) { return 6 * ((minutes / 60) % 12); }

}  // namespace

// Builds bytes 2 and 4 from fan, temperature and mode, then sets byte 3 to the complement of byte
// 2. Byte 5 is the complement of byte 4 unless a timer needs it for its own code.
void air_fill_frame6(std::span<uint8_t, 6> f, const air_state& s) {
  static constexpr auto kFan = airFanTable(9, 10, 12, 13, 0);
  f[2] = add(f[2], kFan(s.wind_amount));
  if (s.temp >= 18 && s.temp <= 30)
    f[4] = add(f[4], kTemp6[static_cast<size_t>(s.temp - 18)]);
  else if (s.temp > 30)
    f[4] = add(f[4], 0x0D);
  // This has to follow the fan and temperature steps, because modes 0 and 2 replace the fan code
  // in byte 2 and mode 1 replaces the temperature in byte 4.
  switch (s.mode) {
    case 0: f[2] = 0xF8; f[4] = add(f[4], 0x10); break;
    case 1: f[4] = 0x27; break;
    case 2: f[2] = 0xF8; f[4] = add(f[4], 0x20); break;
    case 3: f[4] = add(f[4], 0x30); break;
    default: break;
  }
  const int m = timerMinutes(s);
  if (m > 0) {
    const int q = m / 60;
    const int r = m - 60 * q;
    const int b = q % 24;
    const bool half = r >= 30;
    // The half-hour tables end at index 9, so later half hours fall back to the full hour: 570
    // minutes is sent as 9.5 hours, but 630 as 10. This test also keeps the index within those
    // tables.
    const bool late = b > 9 || !half;
    if (s.power == 1) {
      f[5] = 0xFF;
      if (b == 0) {
        if (half) f[2] = add(f[2], 0x88);
      } else if (late) {
        // Hours 1, 9 and 17 share the code 0xC8 in byte 2; the amount added to byte 4 tells them
        // apart.
        if (b >= 17)
          f[4] = add(f[4], 0x40);
        else if (b >= 9)
          f[4] = add(f[4], 0x80);
        f[2] = add(f[2], kOnHour[static_cast<size_t>(b % 8)]);
      } else {
        f[2] = static_cast<u8>(f[2] - kOnHalf[static_cast<size_t>(b)]);
        if (b == 8 || b == 9) f[4] = add(f[4], 0x80);
      }
    } else if (s.power == 0) {
      f[4] = add(f[4], 0xC0);
      if (b == 0) {
        if (half) f[5] = 0x81;
      } else if (late) {
        f[5] = kOffHour[static_cast<size_t>(b)];
      } else {
        f[5] = kOffHalf[static_cast<size_t>(b)];
      }
    }
  } else {
    f[5] = airNot(f[4]);
  }
  // Done last, since the fan, mode and timer steps all change byte 2.
  f[3] = airNot(f[2]);
}

void air_fill_frame14(std::span<uint8_t, 14> f, const air_state& s) {
  static constexpr auto kFan = airFanTable(2, 3, 5, 0, 0);
  static constexpr auto kDir = airDirTable(0x38, 0x08, 0x10, 0x20, 0);
  if (s.current_key == airkey::kPower && s.power == 0) f[5] = 0x20;
  f[8] = add(f[8], kFan(s.wind_amount));
  f[8] = add(f[8], kDir(s.wind_dir));
  modeAndTemp14(f, s);
  if (s.super_mode == 1) f[8] = static_cast<u8>((f[8] & 0xF0) | 7);
  if (s.aid_hot == 1 && s.mode == 3) f[11] = add(f[11], 0x40);
  if (s.light == 1) f[11] = add(f[11], 0x80);
  if (s.sleep == 1) {
    f[8] = add(f[8], 1);
    f[6] = add(f[6], 0x20);
  }
  // Coming after super and sleep, mute wins the low nibble of byte 8. The timer flag is added
  // later and is kept.
  if (s.mute == 1) f[8] = static_cast<u8>((f[8] & 0xF0) | 9);
  const int m = timerMinutes(s);
  if (m > 0) {
    f[8] = add(f[8], 0x40);
    const int c = timerC(m);
    if (s.power == 0) {
      // This never competes with the power-off code set at the top, which needs the power key
      // where a timer needs the timer key.
      f[5] = 0x34;
      f[10] = add(f[10], c);
    } else if (s.power == 1) {
      f[5] = 0x2C;
      f[9] = add(f[9], c);
    }
  }
  f[13] = sum14(f);
}

// Works like air_fill_frame14 but adds a key code in byte 12, then replaces bytes 6 to 13 with a
// fixed tail for the quick keys and for the power key with power 0 or 1.
void air_fill_frame14_key(std::span<uint8_t, 14> f, const air_state& s) {
  static constexpr auto kFan = airFanTable(10, 11, 13, 8, 0);
  static constexpr auto kDir = airDirTable(0x30, 0x08, 0x10, 0x20, 0);
  if (s.current_key == airkey::kPower && s.power == 0) f[5] = 0x20;
  f[8] = add(f[8], kFan(s.wind_amount));
  f[8] = add(f[8], kDir(s.wind_dir));
  if (s.wind_hor == 0)
    f[11] = add(f[11], 3);
  else if (s.wind_hor == 1)
    f[11] = add(f[11], 15);
  modeAndTemp14(f, s);
  if (s.super_mode == 1) f[8] = static_cast<u8>((f[8] & 0xF0) | 7);
  if (s.aid_hot == 1 && s.mode == 3) f[11] = add(f[11], 0x40);
  if (s.light == 1) f[11] = add(f[11], 0x80);
  if (s.sleep == 1) {
    // Sleep writes the same nibble as mute here, replacing the fan or super code, where the other
    // 14-byte frame adds 1.
    f[8] = static_cast<u8>((f[8] & 0xF0) | 9);
    f[6] = add(f[6], 0x20);
  }
  if (s.mute == 1) f[8] = static_cast<u8>((f[8] & 0xF0) | 9);
  if (s.fresh_air == 1) f[11] = add(f[11], 0x10);
  if (s.anion == 1) f[11] = add(f[11], 0x20);
  if (s.current_key == airkey::kTempDisplay) f[6] = add(f[6], 0x80);
  const int m = timerMinutes(s);
  if (m > 0) {
    const int c = timerC(m);
    if (s.power == 0) {
      f[10] = add(f[10], c);
      f[5] = 0x30;
    } else if (s.power == 1) {
      f[9] = add(f[9], c);
      f[5] = 0x2C;
    }
  }
  switch (s.current_key) {
    case airkey::kPower: f[12] = 4; break;
    case airkey::kTempUp: f[12] = 20; break;
    case airkey::kTempDown: f[12] = 16; break;
    case airkey::kMode: f[12] = 8; break;
    case airkey::kWindAmount: f[12] = 12; break;
    case airkey::kWindHor: f[12] = 28; break;
    case airkey::kWindDir: f[12] = 24; break;
    case airkey::kLight: f[12] = 52; break;
    case airkey::kSuper: f[12] = 44; break;
    case airkey::kSleep: f[12] = 36; break;
    case airkey::kFreshAir: f[12] = 60; break;
    case airkey::kAidHot: f[12] = 48; break;
    case airkey::kTimer: f[12] = 32; break;
    case airkey::kAnion: f[12] = 72; break;
    case airkey::kTempDisplay: f[12] = 40; break;
    default: break;
  }
  f[13] = sum14(f);
  // Fixed tails: sent as they are, check byte included.
  static constexpr std::array<u8, 8> kPowerOn = {0x08, 0x07, 0x3A, 0x00, 0x00, 0x0F, 0x04, 0x95};
  static constexpr std::array<u8, 8> kPowerOff = {0x08, 0x07, 0x3A, 0x00, 0x00, 0x0F, 0x04, 0x91};
  static constexpr std::array<u8, 8> kQuickHot = {0x01, 0x09, 0x38, 0x00, 0x00, 0x0F, 0x14, 0x9E};
  static constexpr std::array<u8, 8> kQuickCool = {0x03, 0x05, 0x38, 0x00, 0x00, 0x0F, 0x10, 0x98};
  const std::array<u8, 8>* tail = nullptr;
  if (s.current_key == airkey::kPower && s.power == 1) tail = &kPowerOn;
  if (s.current_key == airkey::kPower && s.power == 0) tail = &kPowerOff;
  if (s.current_key == airkey::kQuickHot) tail = &kQuickHot;
  if (s.current_key == airkey::kQuickCool) tail = &kQuickCool;
  // The copy must follow the checksum, because each tail brings its own byte 13. Bytes 0 to 5 stay
  // as filled, so a change to them does not alter the check byte sent with a tail.
  if (tail != nullptr)
    for (size_t i = 0; i < tail->size(); ++i) f[6 + i] = (*tail)[i];
}

void air_fill_frame17(std::span<uint8_t, 17> f, const air_state& s) {
  static constexpr auto kDir = airDirTable(0x01, 0x07, 0x05, 0x03, 0);
  static constexpr auto kFan = airFanTable(0x08, 0x0C, 0x04, 0, 0);
  f[13] = static_cast<u8>(f[13] | kDir(s.wind_dir));
  if (s.current_key == airkey::kWindDir) f[13] = add(f[13], 8);
  f[5] = static_cast<u8>(f[5] | kFan(s.wind_amount));
  const int t = airClamp(s.temp, 16, 30);
  // 16 degrees gives 24 and 30 gives 52, which leaves bit 7 free for the 128 that mode 0 adds.
  f[6] = static_cast<u8>(2 * t - 8);
  switch (s.mode) {
    case 0: f[6] = add(f[6], 128); break;
    case 2: f[5] = static_cast<u8>(f[5] | 0xC0); break;
    case 3: f[5] = static_cast<u8>(f[5] | 0x40); break;
    case 4: f[5] = static_cast<u8>(f[5] | 0x80); break;
    default: break;
  }
  if (s.current_key == airkey::kMode && s.mode == 3) f[14] = add(f[14], 0x20);
  // Depends on the power state alone, so it applies whichever key was pressed.
  if (s.power == 0) {
    f[8] = static_cast<u8>(f[8] & 0x0F);
    f[5] = add(f[5], 1);
    if (s.protocol == 726) f[14] = add(f[14], 0x20);
  }
  if (s.sleep == 1) f[12] = add(f[12], 8);
  const int m = timerMinutes(s);
  if (m > 0) {
    f[13] = static_cast<u8>(f[13] | 0x20);
    // Whole hours are held to 1..12: 59 minutes counts as 1 hour, and 780 as 12.
    const int h = m < 60 ? 1 : (m > 779 ? 12 : m / 60);
    if (s.power == 1) {
      f[5] = add(f[5], 0x10);
      f[9] = 0x68;
    } else if (s.power == 0) {
      f[5] = add(f[5], 0x20);
    }
    int fh = 0;
    // The hours fall into three groups of four. Byte 12 names the group and fh is the place within
    // it, so hour 6 gives byte 12 = 1, fh = 1 and byte 11 = 0xBB.
    if (h <= 4) {
      f[12] = 2;
      fh = h - 1;
    } else if (h <= 8) {
      f[12] = 1;
      fh = h - 5;
    } else {
      f[12] = 0;
      fh = h - 9;
    }
    f[11] = static_cast<u8>(0xFB - 0x40 * fh);
  }
  unsigned sum = 0;
  // Adds nibbles, not bytes, so 0x4A counts as 14. It must come last because it covers every byte
  // before the check byte.
  for (int i = 0; i <= 15; ++i) sum += (f[static_cast<size_t>(i)] & 0x0Fu) + (f[static_cast<size_t>(i)] >> 4);
  f[16] = static_cast<u8>(sum - 8);
}

}  // namespace ir
