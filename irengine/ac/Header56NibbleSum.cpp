// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 185, 687, 688 and 725, the fifteen-byte 56 frame:
// b1 temp + 92,
// b4 mode and fan, b5 swing and power, b6 the switches, b14 the nibble sum
// of b0..b13. Least significant bit first.
//
// The members share the header, the check and the key frames (listed values
// at listed positions, the check included); each fills the state bytes by
// its own field rule.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

using Fields56 = void (*)(const air_state&, AirFrame&);

struct Member56 {
  uint16_t id;
  AirTimingProfile timing;
  Fields56 fields;
  int keyBytes;
  std::array<u8, 9> keyPos;
  AirKeyBytes<9> keys;
  // A fixed frame of a key other than the four key frames, check included,
  // applied last (nullptr: none).
  Fields56 lateKeys = nullptr;
};

constexpr auto kFan = airFanTable(2, 3, 1, 0, 0);

// ---- 185: fixed tail --------------------------------------------------------

void fields185(const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0x50, 0x50, 0x30, 0x50, 0x20, 0x00);
  static constexpr std::array<u8, 6> kTail = {0x0C, 0x00, 0x0C, 0x14, 0x05, 0x0C};  // b8..b13
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92);
  f[4] = static_cast<u8>(kMode(s.mode) + kFan(s.wind_amount));
  if (airPowerOffFrame(s))
    f[5] = 0xC0;
  else if (s.current_key == airkey::kWindDir)
    f[5] = 0x02;
  airPut(f, 8, kTail);
}

// ---- 725: switches, mute and the timer hours in b10 -------------------------

void fields725(const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0x00, 0x00, 0x30, 0x10, 0x20, 0x00);
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) + 92);
  f[4] = static_cast<u8>(kMode(s.mode) | kFan(s.wind_amount));
  f[5] = static_cast<u8>(((airOn(s.wind_hor) ? 1 : 0) + (s.current_key == airkey::kWindDir ? 2 : 0)) |
                         (airPowerOffFrame(s) ? 0xC0 : 0));
  f[6] = static_cast<u8>(((airOn(s.sleep) ? 8 : 0) | (airOn(s.fresh_air) ? 2 : 0)) +
                         (airOn(s.aid_hot) && s.mode == 3 ? 0x40 : 0));
  if (airOn(s.super_mode)) f[8] = 0x80;
  if (airOn(s.mute)) {
    f[3] = 1;
    f[4] = static_cast<u8>((f[4] & 0xF0u) | 2u);
  }
  if (const int64_t t = airTimer(s); t > 0 && s.power == 1) {
    f[4] = static_cast<u8>(f[4] + 4);
    f[6] = static_cast<u8>(f[6] | 0x10);
    f[10] = t <= 29 ? u8{1} : (t < 540 ? static_cast<u8>(t / 60) : u8{8});
  }
}

// ---- 687 and 688: the switches and the timer; 688 with a click counter -------

// 687: mute, sleep and the timer hours (power 1) in b10.
void fields687(const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0x00, 0x00, 0x30, 0x10, 0x20, 0x00);
  const bool mute = airOn(s.mute);
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 32) + 92);
  f[3] = mute ? 1 : 0;
  f[4] = static_cast<u8>((kFan(s.wind_amount) | kMode(s.mode)) + (mute ? 2 : 0));
  f[5] = s.current_key == airkey::kWindDir ? 0x02 : 0x00;
  f[6] = static_cast<u8>((airOn(s.aid_hot) && s.mode == 3 ? 0x40 : 0) + (airOn(s.fresh_air) ? 0x02 : 0) +
                         (airOn(s.sleep) ? 8 : 0));
  if (const int64_t t = airTimer(s); t > 0 && s.power == 1) {
    f[4] = static_cast<u8>(f[4] + 4);
    f[6] = static_cast<u8>(f[6] + 16);
    f[10] = static_cast<u8>(t / 60 > 8 ? 8 : t / 60);
  }
}

// 687's comfort key in heat and cool: a fixed frame.
void comfort687(const air_state& s, AirFrame& f) {
  if (s.current_key != airkey::kComfort || !airOn(s.comfort) || (s.mode != 3 && s.mode != 4)) return;
  const bool cool = s.mode == 4;
  airPutAt(f, std::array<u8, 8>{1, 3, 4, 5, 6, 7, 10, 14},
           std::array<u8, 8>{0x6B, 0x02, static_cast<u8>(cool ? 0x20 : 0x10), 0x01, 0x42, 0x00, 0x00,
                             static_cast<u8>(cool ? 39 : 38)});
}

// 688: power 0 in b5, the click counter in b11, on and off timers in
// minutes and hours + 12.
void fields688(const air_state& s, AirFrame& f) {
  static constexpr auto kMode = airModeTable(0x40, 0x00, 0x30, 0x10, 0x20, 0x00);
  const u8 fan = kFan(s.wind_amount);
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 32) + 92);
  f[4] = s.mode == 1 ? static_cast<u8>(fan + 0x52) : static_cast<u8>(fan | kMode(s.mode));
  f[5] = s.current_key == airkey::kWindDir ? 0x02 : 0x00;
  if (s.power == 0) f[5] = 0xC0;
  f[6] = static_cast<u8>((airOn(s.aid_hot) && s.mode == 3 ? 0x40 : 0) + (airOn(s.fresh_air) ? 0x02 : 0));
  f[8] = 0x0C;
  f[10] = 0x0C;
  f[11] = airLow8(s.click_count);
  f[13] = 0x0C;
  if (const int64_t t = airTimer(s); t > 0) {
    f[6] = 16;
    if (s.power == 1) {
      f[4] = static_cast<u8>(f[4] + 4);
      f[9] = airLow8(t % 60);
      f[10] = airLow8(t / 60 + 12);
    } else {
      f[4] = static_cast<u8>(f[4] + 8);
      f[7] = airLow8(t % 60);
      f[8] = airLow8(t / 60 + 12);
    }
  }
}

constexpr auto kTiming687 = AirTimingProfile::single(AirFrameTiming::markFirst(8359, 4197, 526, 521, 1621, 526));

constexpr Member56 member687() {
  // Key frames clear b6 and b10.
  Member56 m{687, kTiming687, &fields687, 6, {6, 10, 1, 4, 5, 14},
             {{0, 0, 0x74, 0x30, 0xC0, 0x25}, {0, 0, 0x74, 0x30, 0x00, 0x19}, {0, 0, 0x76, 0x20, 0x00, 0x1A},
              {0, 0, 0x72, 0x10, 0x00, 0x15}}};
  m.lateKeys = &comfort687;
  return m;
}

constexpr std::array<Member56, 5> kMembers56 = {{
    {185, AirTimingProfile::single(AirFrameTiming::spaceFirst(8100, 4100, 580, 460, 1550, 580, 580)), &fields185, 4,
     {1, 4, 5, 14},
     {{0x79, 0x50, 0xC0, 0x5A}, {0x65, 0x50, 0x00, 0x49}, {0x76, 0x20, 0x00, 0x48}, {0x72, 0x50, 0x00, 0x47}}},
    // Each key frame also clears b3, b6, b8, b9 and b10.
    {725, AirTimingProfile::single(AirFrameTiming::markFirst(8352, 4121, 550, 530, 1570, 550)), &fields725, 9,
     {3, 6, 8, 9, 10, 1, 4, 5, 14},
     {{0, 0, 0, 0, 0, 0x74, 0x30, 0xC0, 0x25},
      {0, 0, 0, 0, 0, 0x74, 0x30, 0x00, 0x19},
      {0, 0, 0, 0, 0, 0x76, 0x20, 0x00, 0x1A},
      {0, 0, 0, 0, 0, 0x72, 0x10, 0x00, 0x15}}},
    member687(),
    // Key frames clear b6 and b7 and set b8 to 0C.
    {688, kTiming687, &fields688, 7, {6, 7, 8, 1, 4, 5, 14},
     {{0, 0, 0x0C, 0x75, 0x40, 0xC0, 0x51},
      {0, 0, 0x0C, 0x75, 0x40, 0x00, 0x43},
      {0, 0, 0x0C, 0x76, 0x20, 0x00, 0x48},
      {0, 0, 0x0C, 0x72, 0x10, 0x00, 0x3D}}},
}};

void build56(const Member56& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(15 * 8);
  f[0] = 0x56;
  m.fields(s, f);
  f[14] = airNibbleSum(f, 0, 13);
  if (const auto* v = m.keys.of(airKeyFrame(s)))
    for (int i = 0; i < m.keyBytes; ++i) f[m.keyPos[static_cast<size_t>(i)]] = (*v)[static_cast<size_t>(i)];
  else if (m.lateKeys != nullptr)
    m.lateKeys(s, f);
}

}  // namespace

void registerHeader56NibbleSumProtocols(AirProtocolRegistry& r) {
  for (const Member56& m : kMembers56) r.add(airProtocol(m.id, airMemberBuilder(&build56, m), m.timing));
}

}  // namespace ir
