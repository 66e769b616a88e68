// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose check counts the 1 bits of the frame:
//   343, 408, 478, 480  six bytes from 0x15, check 3 + n, most significant
//                       bit first
//   316, 476            seven bytes from 0x01, check (-n) mod 16 in b1
//   693, 764            seven bytes from 0x01, check (1 - n) mod 16 in b1
//                       below 18 bits, else (-n) mod 16; a second frame for
//                       the power off frame, and in 764 for the timer
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 408, 478, 480 ---------------------------------------------------------

struct Popcount15Member {
  uint16_t id;
  AirTable<5> mode;  // b1
  AirTable<5> fan;   // b2 high bits
  AirTable<4> swing;  // b2 low bits
  bool swingFlagInB3;  // b3 carries 0x40 when wind_dir is 0
  u8 b4, b4Auto;       // b4, and in mode 0
  int bits;            // 48, or 46 when only six bits of b5 are sent
  AirKeyBytes<5> keys;  // b1..b5, checks as sent
  AirTimingProfile timing;
  bool autoDirB3 = false;  // mode 0 with wind_dir 1..3: b3 = 2 x wind_dir + 1
};

constexpr auto kFan15 = airFanTable(0x50, 0x30, 0x10, 0x00, 0x00);

constexpr std::array<Popcount15Member, 4> kPopcount15 = {{
    {343,
     airModeTable(0xF8, 0xFA, 0xFF, 0xF9, 0xFC, 0xF0),
     airFanTable(0x12, 0x32, 0x52, 0x02, 0x02),
     airDirTable(0, 0, 0, 0, 0),
     true,
     0x00,
     0x00,
     48,
     {{0xC0, 0x02, 0x0F, 0x00, 0x0A},
      {0xF8, 0x02, 0x01, 0x00, 0x0A},
      {0xFC, 0x02, 0x0A, 0x00, 0x0C},
      {0xF9, 0x02, 0x06, 0x00, 0x0C}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(6051, 6202, 471, 475, 1436, 471, 471).msbFirst()),
     true},
    {408,
     airModeTable(0xF8, 0xFA, 0xFF, 0xF9, 0xFC, 0xF0),
     kFan15,
     airDirTable(0, 0, 1, 2, 0),
     true,
     0x00,
     0x00,
     48,
     {{0xC0, 0x01, 0x0D, 0x00, 0x09},
      {0xF8, 0x01, 0x0D, 0x00, 0x0C},
      {0xFC, 0x01, 0x0A, 0x00, 0x0C},
      {0xF9, 0x01, 0x06, 0x00, 0x0C}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(6061, 6082, 539, 475, 1350, 510, 543).msbFirst())},
    {478,
     airModeTable(0xF8, 0xF9, 0xFA, 0xFF, 0xFC, 0xF0),
     kFan15,
     airDirTable(0, 0, 1, 2, 0),
     true,
     0x00,
     0x00,
     48,
     {{0xC0, 0x01, 0x01, 0x00, 7}, {0xF8, 0x01, 0x03, 0x00, 11}, {0xFC, 0x01, 0x0A, 0x00, 12}, {0xFF, 0x01, 0x06, 0x00, 14}},
     AirTimingProfile::single(AirFrameTiming::markFirst(6037, 6107, 511, 495, 1350, 511).msbFirst())},
    {480,
     airModeTable(0xF8, 0xF9, 0xFA, 0xFF, 0xFC, 0xF0),
     kFan15,
     airDirTable(8, 1, 2, 3, 0),
     false,
     0x1E,
     0x10,
     46,
     {{0xC0, 0x02, 0x07, 0x10, 10}, {0xF8, 0x02, 0x09, 0x10, 12}, {0xFC, 0x02, 0x0A, 0x1E, 16}, {0xFF, 0x02, 0x06, 0x1E, 18}},
     AirTimingProfile::single(AirFrameTiming::spaceFirst(5950, 6600, 483, 484, 1469, 463, 483).msbFirst())},
}};

void buildPopcount15(const Popcount15Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bits);
  f[0] = 0x15;
  f[1] = m.mode(s.mode);
  f[2] = static_cast<u8>(m.swing(s.wind_dir) | m.fan(s.wind_amount));
  f[3] = static_cast<u8>((m.swingFlagInB3 && s.wind_dir == 0 ? 0x40 : 0) + airClamp(s.temp, 16, 30) - 16);
  if (m.autoDirB3 && s.mode == 0 && s.wind_dir >= 1 && s.wind_dir <= 3) f[3] = static_cast<u8>(2 * s.wind_dir + 1);
  f[4] = s.mode == 0 ? m.b4Auto : m.b4;
  f[5] = static_cast<u8>(3 + airPopcount(f, 1, 4));
  airPutKeyFrame(f, 1, m.keys, airKeyFrame(s));
  // Only the low bits of the check go out when the frame is shorter.
  if (m.bits < 48) f[5] = static_cast<u8>(f[5] & ((1u << (m.bits - 40)) - 1u));
}

// ---- 316 and 476 -----------------------------------------------------------

struct Ones01Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<4> swing;  // b2
  u8 swingKeyB2;      // b2 for the swing key with wind_dir not 0 (0: the table's)
  u8 autoB4;          // ORed into b4 in mode 0
  int autoB5;         // b5 in mode 0, or -1 for the fan and mode codes
  AirKeyBytes<5> keys;  // b1..b5 with their checks as sent
};

constexpr std::array<Ones01Member, 2> kOnes01 = {{
    {316, AirTimingProfile::single(AirFrameTiming::spaceFirst(3100, 8700, 560, 460, 1480, 540, 560)),
     airDirTable(0xAE, 0xFE, 0xFE, 0xFE, 0xFE), 0xBE, 0x00, 0x0D,
     {{0xE2, 0xFE, 0x21, 0x93, 0x0D},
      {0xC2, 0xFE, 0x21, 0x93, 0x0D},
      {0xD2, 0xFE, 0x21, 0xA3, 0x11},
      {0xD2, 0xFE, 0x21, 0x63, 0x41}}},
    {476, AirTimingProfile::single(AirFrameTiming::spaceFirst(3076, 8730, 536, 488, 1507, 514, 536)),
     airDirTable(0xFE, 0xAE, 0xBE, 0xAE, 0x0E), 0x00, 0x90, -1,
     {{0xF2, 0xBE, 0x21, 0x93, 0x01},
      {0x12, 0xBF, 0x21, 0x93, 0x01},
      {0xE2, 0xBE, 0x21, 0xA3, 0x11},
      {0xE2, 0xBE, 0x21, 0x63, 0x41}}},
}};

void buildOnes01(const Ones01Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(11, 9, 5, 1, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x30, 0x20, 0x40, 0x10, 0x00);
  AirFrame& f = out.add(7 * 8);
  f[0] = 0x01;
  f[2] = m.swing(s.wind_dir);
  if (m.swingKeyB2 != 0 && s.current_key == airkey::kWindDir && s.wind_dir != 0) f[2] = m.swingKeyB2;
  f[3] = 0x21;
  f[4] = static_cast<u8>(((airClamp(s.temp, 18, 30) - 16) << 4) | 3 | (s.mode == 0 ? m.autoB4 : 0));
  f[5] = s.mode == 0 && m.autoB5 >= 0 ? static_cast<u8>(m.autoB5)
                                      : static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[6] = airPowerOffFrame(s) ? 0xC0 : 0xF0;
  f[1] = static_cast<u8>(2 | (((32 - airPopcount(f, 2, 6)) & 0xF) << 4));
  airPutKeyFrame(f, 1, m.keys, airKeyFrame(s));
}

// ---- 693 and 764 ----------------------------------------------------------

// b1 = 2 | c << 4 over the 1 bits n of b2..b6: c = (1 - n) mod 16 below 18
// bits, else (-n) mod 16.
void putCountCheck(AirFrame& f) {
  const int n = airPopcount(f, 2, 6);
  const int c = n < 18 ? 1 - n : -n;
  f[1] = static_cast<u8>(2 | ((c & 0x0F) << 4));
}

struct CountMember;
// The timer's frames; false when the timer leaves the state frame alone.
using CountTimer = void (*)(const CountMember&, const air_state& s, int64_t t, AirFrames& out, AirFrame& b);
// Switch changes of the state frame without the timer, or nullptr.
using CountSwitches = void (*)(const air_state& s, AirFrame& b);

struct CountMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 b2Ver, b2Plain;     // b2 with wind_ver 1 / otherwise
  u8 b3Super, b3Plain;   // b3 with super_mode 1 / otherwise
  u8 b4Low;              // low bits of the temperature byte
  int autoB5;            // b5 in mode 0, or -1 (fan and mode codes)
  CountTimer timer;
  CountSwitches switches;
  AirKeyBytes<6> keys;   // b1..b6, checks as sent; the power off frame is two frames
  std::array<std::array<u8, 7>, 2> powerOff;
};

// 693: one timer frame from the state bytes (power 2 only clears b2).
void timer693(const CountMember&, const air_state& s, int64_t t, AirFrames&, AirFrame& f) {
  const int64_t h = t / 60 > 18 ? 18 : t / 60;
  const bool odd = (h & 1) != 0;
  f[2] = 0x0F;
  if (s.power == 1) {
    if (odd) f[2] = 0x17;
    f[3] = airLow8(f[3] + h / 2);
    f[4] = 0x00;
    f[5] = 0x04;
    f[6] = 0x00;
  } else if (s.power == 0) {
    if (odd) f[3] = static_cast<u8>(f[3] & 0x7F);
    f[4] = airLow8(h / 2 + f[4]);
    f[5] = 0x02;
    f[6] = 0x00;
  }
}

// 764: the timer frame is sent first (its own lead), then the state frame as
// it stood before the timer, each with its own check.
void timer764(const CountMember&, const air_state& s, int64_t t, AirFrames& out, AirFrame& f) {
  AirFrame& state = out.add(f.sent());
  putCountCheck(state);
  const int64_t h = t / 60 > 18 ? 18 : t / 60;
  const bool odd = (h & 1) != 0;
  if (s.power == 1) {
    airPut(f, 2, std::array<u8, 5>{static_cast<u8>(odd ? 0x8F : 0x0F), airLow8(h / 2), 0x00, 0x04, 0x00});
  } else {
    airPut(f, 2, std::array<u8, 5>{0x0F, static_cast<u8>(odd ? 0x80 : 0x00), airLow8(h / 2), 0x02, 0x00});
  }
  f.timing = 2;
}

void switches764(const air_state& s, AirFrame& f) {
  if (airOn(s.power_saving)) {
    f[2] = 0xAE;
    f[3] = 0x0F;
  } else if (airOn(s.sleep)) {
    f[3] = 3;
  }
}

constexpr std::array<CountMember, 2> kCountMembers = {{
    {693, AirTimingProfile::single(AirFrameTiming::markFirst(3251, 8893, 523, 473, 1472, 523)).withGap(12105), 0xAE,
     0xFE, 0x87, 0x81, 0x01, 13, &timer693, nullptr,
     {{}, {0xF2, 0xAE, 0x81, 0x91, 0x0D, 0xF0}, {0x02, 0xAF, 0x81, 0x61, 0x41, 0xF0}, {0x02, 0xAF, 0x81, 0xA1, 0x11, 0xF0}},
     {{{0x01, 0xD2, 0x0F, 0x00, 0x00, 0x00, 0x00}, {0x01, 0x12, 0xAF, 0x81, 0x91, 0x0D, 0xC0}}}},
    {764,
     AirTimingProfile::single(AirFrameTiming::spaceFirst(2951, 9090, 523, 523, 1522, 523, 523))
         .thenFrame(AirFrameTiming::spaceFirst(2951, 9083, 523, 523, 1522, 523, 523))
         .thenFrame(AirFrameTiming::spaceFirst(2951, 9050, 523, 523, 1522, 523, 523))
         .withGap(2505),
     0xAF, 0xFF, 0x01, 0x01, 0x00, -1, &timer764, &switches764,
     {{}, {0x32, 0xAF, 0x01, 0xA0, 0x01, 0xF0}, {0x22, 0xAF, 0x01, 0xA0, 0x11, 0xF0}, {0x22, 0xAF, 0x01, 0xA0, 0x11, 0xF0}},
     {{{0x01, 0xC2, 0x0F, 0x00, 0x00, 0x40, 0x00}, {0x01, 0x52, 0xAF, 0x01, 0xA0, 0x01, 0xC0}}}},
}};

void buildCount(const CountMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(5, 9, 11, 1, 0);
  static constexpr auto kMode = airModeTable(0x00, 0x30, 0x20, 0x40, 0x10, 0x00);
  const AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::PowerOff) {
    for (const auto& frame : m.powerOff) out.add(frame);
    return;
  }
  AirFrame& f = out.add(7 * 8);
  f[0] = 0x01;
  f[2] = airOn(s.wind_ver) ? m.b2Ver : m.b2Plain;
  f[3] = airOn(s.super_mode) ? m.b3Super : m.b3Plain;
  f[4] = static_cast<u8>(((airClamp(s.temp, 16, 30) - 16) << 4) | m.b4Low);
  f[5] = s.mode == 0 && m.autoB5 >= 0 ? static_cast<u8>(m.autoB5)
                                      : static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[6] = 0xF0;
  if (const int64_t t = airTimer(s); t > 0) m.timer(m, s, t, out, f);
  else if (m.switches != nullptr) m.switches(s, f);
  putCountCheck(f);
  airPutKeyFrame(f, 1, m.keys, k);
}

}  // namespace

void registerPopcountCheckProtocols(AirProtocolRegistry& r) {
  for (const Popcount15Member& m : kPopcount15)
    r.add(airProtocol(m.id, airMemberBuilder(&buildPopcount15, m), m.timing));
  for (const Ones01Member& m : kOnes01) r.add(airProtocol(m.id, airMemberBuilder(&buildOnes01, m), m.timing));
  for (const CountMember& m : kCountMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildCount, m), m.timing));
}

}  // namespace ir
