// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 156, 394, 400, 474 and 762: 28 bits sent most
// significant bit first, three bytes (88, mode, temperature and fan) and a
// 4-bit check (the sum of the nibbles of b1 and b2, modulo 16).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Msb28Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> mode;     // b1
  AirTable<5> fan;      // b2 bits 0-3
  int tempOffset;       // b2 bits 4-7: clamp(temp, 16, 30) - tempOffset
  bool listedCheck;     // key frames carry their check as listed
  AirKeyBytes<3> keys;  // b1 b2, and the check when listed
  // When set, fills b1 and b2 from the state (its keys included) in place
  // of the tables above and the wind-direction key.
  void (*fields)(const air_state&, AirFrame&) = nullptr;
};

// wind_amount 0, 1, 2 and 4; kAirOther gives 0.
constexpr AirTable<5> fanCodes(int f0, int f1, int f2, int f4) {
  return {{static_cast<int16_t>(f0), static_cast<int16_t>(f1), static_cast<int16_t>(f2), kAirOther,
           static_cast<int16_t>(f4)},
          0};
}

// 762: temperature (temp + 1) mod 16 up to 32, swing and power-saving keys,
// the timer hours (power 1) and super.
void fields762(const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0, 0, 9, 12, 8, 0);
  static constexpr AirTable<5> kFan = {{0, 2, 4, kAirOther, 5}, 0};
  const u8 temp = s.temp < 16 ? u8{0x10} : (s.temp > 32 ? u8{0} : static_cast<u8>(((s.temp + 1) % 16) << 4));
  f[1] = kMode(s.mode);
  f[2] = static_cast<u8>(kFan(s.wind_amount) | temp);
  if (s.mode == 2) f[2] = static_cast<u8>((f[2] & 0x0Fu) | 0x80u);
  if (s.current_key == airkey::kWindHor || s.current_key == airkey::kWindVer) {
    f[1] = 0x10;
    f[2] = 0x00;
  } else if (s.current_key == airkey::kPowerSaving) {
    f[1] = 0xC0;
    f[2] = 0x09;
  } else {
    if (const int64_t t = airTimer(s); t > 0 && s.power == 1) {
      const int64_t h = t / 60 > 8 ? 8 : t / 60;
      f[1] = h > 4 ? 0xA1 : 0xA0;
      f[2] = airLow8(60 * h);
    }
    if (airOn(s.super_mode)) {
      f[1] = 0x10;
      f[2] = 0x08;
    }
  }
}

constexpr Msb28Member member762() {
  Msb28Member m{762,
                AirTimingProfile::single(AirFrameTiming::spaceFirst(8540, 4130, 550, 550, 1500, 550, 550).msbFirst()),
                airModeTable(0, 0, 0, 0, 0, 0), fanCodes(0, 0, 0, 0), 16, true,
                {{0xC0, 0x05, 0x1}, {0x01, 0x85, 0xE}, {0x08, 0xB5, 0x8}, {0x0C, 0x75, 0x8}}};
  m.fields = &fields762;
  return m;
}

constexpr AirTimingProfile timing28(int32_t space1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(8249, 4106, 539, 590, space1, 518, 539).msbFirst());
}


constexpr std::array<Msb28Member, 5> kMsb28Members = {{
    {156, timing28(1404), airModeTable(0x03, 0x03, 0x01, 0x04, 0x00, 0x00), fanCodes(kAirOther, 2, 4, 5), 15, false,
     {{0xC0, 0x05, 0}, {0x03, 0x25, 0}, {0x00, 0xB5, 0}, {0x04, 0x75, 0}}},
    {394, timing28(1450), airModeTable(0x0B, 0x0A, 0x00, 0x0C, 0x08, 0x00), fanCodes(4, 2, kAirOther, 5), 16, true,
     {{0xC0, 0x05, 1}, {0x0B, 0x25, 2}, {0x08, 0xA5, 7}, {0x0C, 0x65, 7}}},
    {400, timing28(1404), airModeTable(0x03, 0x02, 0x01, 0x04, 0x00, 0x00), fanCodes(4, 2, kAirOther, 5), 16, true,
     {{0xC0, 0x05, 1}, {0x03, 0x25, 10}, {0x00, 0xA5, 15}, {0x04, 0x65, 15}}},
    {474, AirTimingProfile::single(AirFrameTiming::spaceFirst(8220, 4139, 510, 620, 1450, 490, 500).msbFirst()),
     airModeTable(11, 10, 9, 12, 8, 0), fanCodes(4, 2, 0, 5), 16, true,
     {{0xC0, 0x05, 1}, {0x0B, 0x25, 2}, {0x08, 0xA5, 7}, {0x0C, 0x65, 7}}},
    member762(),
}};

// The wind-direction key: b1 10, no temperature and no fan.
constexpr std::array<u8, 2> kWindDirKey = {0x10, 0x00};

void buildMsb28(const Msb28Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(28);
  f[0] = 0x88;
  if (m.fields != nullptr) {
    m.fields(s, f);
  } else {
    f[1] = m.mode(s.mode);
    f[2] = static_cast<u8>(((airClamp(s.temp, 16, 30) - m.tempOffset) << 4) | m.fan(s.wind_amount));
  }
  const auto* key = m.keys.of(airKeyFrame(s));
  if (key != nullptr) {
    f[1] = (*key)[0];
    f[2] = (*key)[1];
  } else if (s.current_key == airkey::kWindDir && m.fields == nullptr) {
    airPut(f, 1, kWindDirKey);
  }
  f[3] = static_cast<u8>(airNibbleSum(f, 1, 2) & 0x0Fu);
  if (key != nullptr && m.listedCheck) f[3] = (*key)[2];
}

}  // namespace

void registerMsb28CheckProtocols(AirProtocolRegistry& r) {
  for (const Msb28Member& m : kMsb28Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildMsb28, m), m.timing, 0));
}

}  // namespace ir
