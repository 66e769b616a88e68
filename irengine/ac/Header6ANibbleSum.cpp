// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 349, 376, 380, 465, 732 and 753: nine bytes led
// by 6A, closed by the nibble sum of b0..b7 (16 plus that of b1..b7). Least
// significant bit first; space-first bits except in 732 and 753.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Header6AMember;
// Fills b1..b7 from the state, for the members with timer and power-saving
// fields.
using Fields6A = void (*)(const Header6AMember&, const air_state&, AirFrame&);

struct Header6AMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 b2;
  int heatB2;          // b2 in mode 3, -1: b2
  int autoTempLess;    // subtracted from b1 in mode 0
  AirTable<5> mode;    // b4 bits 4-7, as a byte
  u8 swingDir0;        // swing code of wind_dir 0
  bool keysSetB2;
  AirKeyBytes<5> keys; // b1 b2 b4 b5 and the check b8, as listed
  // Members with their own field rule: it replaces the one above, and the
  // key frames are wideKeys (b1..b6 and the check b8).
  Fields6A fields = nullptr;
  bool quickHotFrame = true;
  AirKeyBytes<7> wideKeys{};
  u8 swingHigh = 0x80;  // ORed into the swing code of b5
};

constexpr AirTimingProfile timing6A(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0, int32_t s1,
                                    int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

constexpr auto kModeA = airModeTable(0x40, 0x40, 0x30, 0x10, 0x20, 0x00);

// Swing code by wind_dir; power 0 clears 0x40 (732: only on the power off
// frame).
u8 swing6A(const air_state& s, bool clearWithPower0) {
  static constexpr auto kSwing = airDirTable(0x80, 0x87, 0x85, 0x82, 0x80);
  const u8 code = kSwing(s.wind_dir);
  return clearWithPower0 ? static_cast<u8>(code - 0x40) : code;
}

// The timer hours in b3 (power 1 only), flagged in b4.
void timer6A(const air_state& s, AirFrame& f) {
  const int64_t t = airTimer(s);
  if (t <= 0 || s.power != 1) return;
  f[3] = t <= 29 ? u8{1} : (t < 780 ? static_cast<u8>(t / 60) : u8{12});
  f[4] = static_cast<u8>(f[4] + 4);
}

void fields732(const Header6AMember&, const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0, 0, 0x30, 0, 0x20, 0);
  static constexpr auto kFan = airFanTable(2, 3, 1, 0, 0);
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92);
  f[2] = 0x73;
  f[4] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[5] = swing6A(s, airPowerOffFrame(s));
  f[6] = airOn(s.power_saving) ? 9 : 1;
  timer6A(s, f);
}

void fields753(const Header6AMember&, const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0x40, 0, 0x30, 0x10, 0x20, 0);
  static constexpr auto kFan = airFanTable(2, 3, 1, 0, 0);
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92);
  f[2] = 0x41;
  f[4] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[5] = swing6A(s, s.power == 0);
  if (airOn(s.power_saving)) f[6] = 8;
  timer6A(s, f);
}

constexpr Header6AMember wideMember(uint16_t id, AirTimingProfile timing, Fields6A fields, bool quickHotFrame,
                                    AirKeyBytes<7> keys) {
  Header6AMember m{id, timing, 0, -1, 0, airModeTable(0, 0, 0, 0, 0), 0, false, {}};
  m.fields = fields;
  m.quickHotFrame = quickHotFrame;
  m.wideKeys = keys;
  return m;
}

constexpr Header6AMember member465() {
  Header6AMember m{465, timing6A(7977, 4181, 518, 461, 1454, 514, 534), 0x77, 0x42, 0,
                   airModeTable(0x20, 0x00, 0x30, 0x10, 0x20, 0x00), 0, true,
                   {{0x6A, 0x77, 0x20, 0x43, 0x37},
                    {0x6C, 0x77, 0x20, 0x83, 0x3D},
                    {0x75, 0x77, 0x20, 0x03, 0x2F},
                    {0x72, 0x42, 0x10, 0x03, 0x23}}};
  m.swingHigh = 0;
  return m;
}

constexpr std::array<Header6AMember, 6> kHeader6AMembers = {{
    {349, timing6A(8005, 4150, 560, 433, 1464, 540, 564), 0x54, -1, 0, kModeA, 0, false,
     {{0x6D, 0x54, 0x40, 0x43, 0x37},
      {0x6F, 0x54, 0x40, 0x83, 0x3D},
      {0x76, 0x54, 0x20, 0x83, 0x33},
      {0x72, 0x54, 0x10, 0x83, 0x2E}}},
    {376, timing6A(7977, 4181, 461, 461, 1354, 514, 534), 0x5B, 0x41, 4,
     airModeTable(0x20, 0x00, 0x30, 0x10, 0x20, 0x00), 8, true,
     {{0x6F, 0x5B, 0x20, 0x43, 0x3E},
      {0x71, 0x5B, 0x20, 0x83, 0x35},
      {0x76, 0x5B, 0x20, 0x83, 0x3A},
      {0x72, 0x41, 0x10, 0x83, 0x2A}}},
    {380, timing6A(7977, 4111, 588, 588, 1826, 564, 588), 0x55, -1, 0, kModeA, 0, false,
     {{0x6B, 0x55, 0x40, 0x43, 0x36},
      {0x6D, 0x55, 0x40, 0x83, 0x3C},
      {0x76, 0x55, 0x20, 0x83, 0x34},
      {0x72, 0x55, 0x10, 0x83, 0x2F}}},
    member465(),
    wideMember(732, AirTimingProfile::single(AirFrameTiming::markFirst(8320, 4116, 554, 494, 1519, 554)), &fields732,
               false,
               {{0x76, 0x73, 0x00, 0x20, 0x40, 0x01, 0x2E},
                {0x76, 0x73, 0x00, 0x20, 0x80, 0x01, 0x32},
                {0x76, 0x73, 0x00, 0x20, 0x84, 0x01, 0x36},
                {}}),
    wideMember(753, AirTimingProfile::single(AirFrameTiming::markFirst(8450, 4230, 534, 518, 1519, 534)), &fields753,
               true,
               {{0x72, 0x41, 0x00, 0x10, 0x85, 0x00, 0x2C},
                {0x76, 0x41, 0x00, 0x20, 0x85, 0x00, 0x31},
                {0x72, 0x41, 0x00, 0x40, 0x85, 0x00, 0x2F},
                {0x72, 0x41, 0x00, 0x40, 0x45, 0x00, 0x2B}}),
}};

void buildWide6A(const Header6AMember& m, const air_state& s, AirFrame& f) {
  m.fields(m, s, f);
  f[8] = airNibbleSum(f, 0, 7);
  AirKeyFrame k = airKeyFrame(s);
  if (k == AirKeyFrame::QuickHot && !m.quickHotFrame) k = AirKeyFrame::None;
  if (const auto* key = m.wideKeys.of(k)) {
    airPut(f, 1, std::span<const u8>(key->data(), 6));
    f[7] = 0;
    f[8] = (*key)[6];
  }
}

void buildHeader6A(const Header6AMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 3, 2, 0, 0);
  AirFrame& f = out.add(9 * 8);
  f[0] = 0x6A;
  if (m.fields != nullptr) {
    buildWide6A(m, s, f);
    return;
  }
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92 - (s.mode == 0 ? m.autoTempLess : 0));
  f[2] = (s.mode == 3 && m.heatB2 >= 0) ? static_cast<u8>(m.heatB2) : m.b2;
  f[4] = static_cast<u8>(m.mode(s.mode) | kFan(s.wind_amount));
  const AirTable<4> swing = airDirTable(m.swingDir0, 2, 3, 4, 0);
  f[5] = static_cast<u8>(m.swingHigh | swing(s.wind_dir));
  f[8] = static_cast<u8>(16u + airNibbleSum(f, 1, 7));
  if (const auto* key = m.keys.of(airKeyFrame(s))) {
    f[1] = (*key)[0];
    if (m.keysSetB2) f[2] = (*key)[1];
    f[4] = (*key)[2];
    f[5] = (*key)[3];
    f[8] = (*key)[4];
  }
}

}  // namespace

void registerHeader6ANibbleSumProtocols(AirProtocolRegistry& r) {
  for (const Header6AMember& m : kHeader6AMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader6A, m), m.timing, 0));
}

}  // namespace ir
