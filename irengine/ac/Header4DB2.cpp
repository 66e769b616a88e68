// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 27, 28, 482, 484, 485, 683 and 684: 4D B2, a fan byte and a mode and
// temperature byte, each followed by its complement, sent twice least
// significant bit first (27 sends one frame for some swing presses; 28 leads
// its second frame in with timings of its own).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFillers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;
using Quad = std::array<u8, 4>;  // b2 b3 b4 b5

struct HeaderMember {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  bool autoWithTemp;          // auto mode: 10 plus the temperature code (else 11)
  AirKeyBytes<4> keys;        // b2..b5
  Quad windDirZero;           // the swing key with wind_dir 0
  Quad windDirOther;          // the swing key with any other wind_dir
  bool windDirOtherOneFrame;  // ... sent as a single frame
};

constexpr AirFrameTiming kFrame27 = AirFrameTiming::spaceFirst(4460, 4410, 568, 523, 1624, 568, 568);
constexpr AirFrameTiming kFrame28a = AirFrameTiming::spaceFirst(4310, 4242, 538, 523, 1564, 518, 538);
constexpr AirFrameTiming kFrame28b = AirFrameTiming::spaceFirst(4360, 4247, 564, 523, 1564, 518, 538);
constexpr Quad kSwingZero = {0xD6, 0x29, 0x07, 0xF8};

constexpr std::array<HeaderMember, 2> kMembers = {{
    {27, AirTimingProfile::single(kFrame27).withGap(5373), 39500, false,
     {{0xDE, 0x21, 0x07, 0xF8}, {0xFD, 0x02, 0x1B, 0xE4}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}},
     kSwingZero, {0xF0, 0x0F, 0x07, 0xF8}, true},
    {28, AirTimingProfile::single(kFrame28a).thenFrame(kFrame28b).withGap(5238), 0, true,
     {{0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x1E, 0xE1}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}},
     kSwingZero, kSwingZero, false},
}};

// Temperature codes of 18..30; below 18 gives 0, above 30 the last code.
u8 tempCode(int temp) {
  static constexpr std::array<u8, 13> kCodes = {0x8, 0xC, 0x4, 0x6, 0xE, 0xA, 0x2, 0x3, 0xB, 0x9, 0x1, 0x5, 0xD};
  if (temp < 18) return 0x0;
  if (temp > 30) return kCodes.back();
  return kCodes[static_cast<size_t>(temp - 18)];
}

void buildHeader(const HeaderMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0xF9, 0xFA, 0xFC, 0xFD, 0xF0);
  static constexpr auto kModeBits = airModeTable(0x00, 0x00, 0x20, 0x30, 0x00, 0x00);
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x4D;
  f[1] = 0xB2;
  f[2] = (s.mode == 0 || s.mode == 2) ? 0xF8 : kFan(s.wind_amount);
  const u8 code = tempCode(s.temp);
  if (s.mode == 1)
    f[4] = 0x27;
  else if (s.mode == 0)
    f[4] = m.autoWithTemp ? static_cast<u8>(0x10 + code) : 0x11;
  else
    f[4] = static_cast<u8>(kModeBits(s.mode) + code);
  bool once = false;
  if (s.current_key == airkey::kWindDir) {
    airPut(f, 2, s.wind_dir == 0 ? m.windDirZero : m.windDirOther);
    once = s.wind_dir != 0 && m.windDirOtherOneFrame;
  } else if (!airPutKeyFrame(f, 2, m.keys, airKeyFrame(s))) {
    f[3] = airNot(f[2]);
    f[5] = airNot(f[4]);
  }
  if (!once) out.add(f.sent());
}


// ---- Key-frame members 482, 484, 485, 683 and 684 --------------------------
// The same 4D B2 frame; their b2..b5 (or b0..b5) key frames, the fan and mode
// codes and the swing key differ, and 484 sends a fixed frame A before the
// state frame B.

constexpr Quad kSwingOther = {0xF0, 0x0F, 0x07, 0xF8};
constexpr AirKeyBytes<4> kKeysShared = {
    {0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x1E, 0xE1}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}};
constexpr auto kFan48x = airFanTable(0xFC, 0xFA, 0xF9, 0xFD, 0xF0);

constexpr AirFrameTiming kFrame482a = AirFrameTiming::spaceFirst(4160, 4274, 534, 526, 1560, 513, 538);
constexpr AirFrameTiming kFrame482b = AirFrameTiming::spaceFirst(4156, 4245, 534, 526, 1560, 513, 538);
constexpr AirFrameTiming kFrame485 = AirFrameTiming::spaceFirst(4236, 4235, 539, 526, 1560, 513, 538);
constexpr AirFrameTiming kFrame484a = AirFrameTiming::markFirst(4235, 4213, 580, 560, 1560, 580);
constexpr AirFrameTiming kFrame484b = AirFrameTiming::markFirst(4210, 4240, 580, 560, 1560, 580);
constexpr AirFrameTiming kFrame683 = AirFrameTiming::spaceFirst(4437, 4396, 540, 568, 1613, 540, 540);
constexpr AirFrameTiming kFrame684a = AirFrameTiming::spaceFirst(4476, 4406, 580, 561, 1600, 580, 580);
constexpr AirFrameTiming kFrame684b = AirFrameTiming::spaceFirst(4451, 4415, 580, 561, 1600, 580, 580);

// 482: fan byte (F8 in modes 0..2), temperature | mode code (27 in fan mode).
void build482(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x10, 0x00, 0x20, 0x30, 0x00, 0x00);
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x4D;
  f[1] = 0xB2;
  f[2] = s.mode <= 2 ? 0xF8 : kFan48x(s.wind_amount);
  f[4] = s.mode == 1 ? 0x27 : static_cast<u8>(kMode(s.mode) | tempCode(s.temp));
  f[3] = airNot(f[2]);
  f[5] = airNot(f[4]);
  bool once = false;
  if (s.current_key == airkey::kWindDir) {
    airPut(f, 2, s.wind_dir == 0 ? kSwingZero : kSwingOther);
    once = s.wind_dir != 0;
  } else {
    airPutKeyFrame(f, 2, kKeysShared, airKeyFrame(s));
  }
  if (!once) out.add(f.sent());
}

// 484: frame A, frame A, frame B, frame B; the swing key sends frame A alone.
void build484(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x10, 0x00, 0x20, 0x30, 0x00, 0x00);
  AirFrame& a = out.add(std::array<u8, 6>{0x4D, 0xB2, 0x07, 0xF8, 0x00, 0xFF});
  if (s.mode == 2) a[4] = 0x50;
  if (s.current_key == airkey::kWindDir) {
    airPut(a, 2, kSwingOther);
    return;
  }
  out.add(a.sent());
  AirFrame& b = out.add(6 * 8);
  b[0] = 0x4D;
  b[1] = 0xB2;
  b[2] = (s.mode == 0 || s.mode == 2) ? 0xF8 : kFan48x(s.wind_amount);
  b[4] = static_cast<u8>(kMode(s.mode) | tempCode(s.temp));
  b[3] = airNot(b[2]);
  b[5] = airNot(b[4]);
  airPutKeyFrame(b, 2, kKeysShared, airKeyFrame(s));
  out.add(b.sent());
}

// 485: header 4C B3 outside auto mode; key frames over all six bytes.
void build485(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x90, 0xB0, 0xA0, 0xB0, 0x80, 0x00);
  static constexpr AirKeyBytes<6> kKeys = {{0x4D, 0xB2, 0xFD, 0x02, 0x14, 0xE8},
                                           {0x4D, 0xB2, 0xFD, 0x02, 0x16, 0xE9},
                                           {0x4C, 0xB3, 0xFD, 0x02, 0x8B, 0x74},
                                           {0x4C, 0xB3, 0xFD, 0x02, 0xBE, 0x41}};
  AirFrame& f = out.add(6 * 8);
  f[0] = s.mode == 0 ? 0x4D : 0x4C;
  f[1] = airNot(f[0]);
  f[2] = kFan48x(s.wind_amount);
  f[3] = airNot(f[2]);
  f[4] = static_cast<u8>(kMode(s.mode) | tempCode(s.temp));
  f[5] = airNot(f[4]);
  if (s.current_key == airkey::kWindDir) {
    airPut(f, 0, std::array<u8, 6>{0x4C, 0xB3, 0xF0, 0x0F, 0x07, 0xF8});
    return;
  }
  airPutKeyFrame(f, 0, kKeys, airKeyFrame(s));
  out.add(f.sent());
}

bool isOn(uint8_t v) { return v == 1; }

// 683 and 684: laid by the six-byte filler, then the key frames.
void buildFilled(bool is683, const air_state& s, AirFrames& out) {
  static constexpr AirKeyBytes<4> kKeys = {
      {0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x13, 0xEC}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}};
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x4D;
  f[1] = 0xB2;
  f[2] = 0xF0;
  f[4] = 0x00;
  air_fill_frame6(f.first<6>(), s);
  const int key = s.current_key;
  if (key == airkey::kWindDir) {
    if (s.wind_dir == 0)
      airPut(f, 2, kSwingZero);
    else if (!is683)
      airPut(f, 2, kSwingOther);
  } else if (!airPutKeyFrame(f, 2, kKeys, airKeyFrame(s)) && is683) {
    // Switch presses that turn a function on send a fixed frame of their own.
    std::array<u8, 2> tail{};
    bool fixed = true;
    if (key == airkey::kFreshAir && isOn(s.fresh_air))
      tail = {0x85, 0x7A};
    else if (key == airkey::kAidHot && isOn(s.aid_hot) && s.mode == 3)
      tail = {0x45, 0xBA};
    else if (key == airkey::kWet && isOn(s.wet))
      tail = {0xA5, 0x5A};
    else if (key == airkey::kComfort && isOn(s.comfort))
      tail = {0xC5, 0x3A};
    else
      fixed = false;
    if (fixed) {
      airPut(f, 0, std::array<u8, 4>{0xAD, 0x52, 0xAF, 0x50});
      airPut(f, 4, tail);
    }
  }
  out.add(f.sent());
}

void build683(const air_state& s, AirFrames& out) { buildFilled(true, s, out); }
void build684(const air_state& s, AirFrames& out) { buildFilled(false, s, out); }

}  // namespace

void registerHeader4DB2Protocols(AirProtocolRegistry& r) {
  for (const HeaderMember& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader, m), m.timing, m.carrier));
  r.add(airProtocol(482, &build482, AirTimingProfile::single(kFrame482a).thenFrame(kFrame482b).withGap(5450)));
  r.add(airProtocol(484, &build484, AirTimingProfile::single(kFrame484a).thenFrame(kFrame484b).withGap(5400)));
  r.add(airProtocol(485, &build485, AirTimingProfile::single(kFrame485).withGap(5377)));
  r.add(airProtocol(683, &build683, AirTimingProfile::single(kFrame683).withGap(5321)));
  r.add(airProtocol(684, &build684, AirTimingProfile::single(kFrame684a).thenFrame(kFrame684b).withGap(4600)));
}

}  // namespace ir
