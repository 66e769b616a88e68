// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with the six-byte frame 4D B2, fan byte, ~fan
// byte, temperature and mode byte, ~that byte (or a timer byte), least
// significant bit first and sent twice: 27, 28, 344, 348, 366, 388, 482, 683,
// 684, 709, 710, 716, 717, 748 and 755. 484 sends a fixed frame before the
// state frame and 485 changes the header; both keep builders of their own.
//
// The members differ in their fan table, the modes that force fan byte F8,
// the auto-mode byte, the shared key frames and a list of key rules (swing,
// switch commands, three-frame codes). Members with the timer lay the state
// with the six-byte filler.
#include <array>
#include <span>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFillers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;
using Quad = std::array<u8, 4>;  // b2 b3 b4 b5

// Temperature codes of 18..30; below 18 gives 0, above 30 the last code.
u8 tempCode(int temp) {
  static constexpr std::array<u8, 13> kCodes = {0x8, 0xC, 0x4, 0x6, 0xE, 0xA, 0x2, 0x3, 0xB, 0x9, 0x1, 0x5, 0xD};
  if (temp < 18) return 0x0;
  if (temp > 30) return kCodes.back();
  return kCodes[static_cast<size_t>(temp - 18)];
}

constexpr Quad kSwingZero = {0xD6, 0x29, 0x07, 0xF8};
constexpr Quad kSwingOther = {0xF0, 0x0F, 0x07, 0xF8};
constexpr AirKeyBytes<4> kKeysShared = {
    {0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x1E, 0xE1}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}};
constexpr auto kFan48x = airFanTable(0xFC, 0xFA, 0xF9, 0xFD, 0xF0);
constexpr auto kFanF9 = airFanTable(0xF9, 0xFA, 0xFC, 0xFD, 0xF0);

// The state field a rule tests.
enum class Switch : u8 {
  Power, WindDir, WindHor, WindVer, Super, Sleep, AidHot, PowerSaving, Comfort, FreshAir, Wet, None
};

u8 switchValue(const air_state& s, Switch w) {
  switch (w) {
    case Switch::Power: return s.power;
    case Switch::WindDir: return s.wind_dir;
    case Switch::WindHor: return s.wind_hor;
    case Switch::WindVer: return s.wind_ver;
    case Switch::Super: return s.super_mode;
    case Switch::Sleep: return s.sleep;
    case Switch::AidHot: return s.aid_hot;
    case Switch::PowerSaving: return s.power_saving;
    case Switch::Comfort: return s.comfort;
    case Switch::FreshAir: return s.fresh_air;
    case Switch::Wet: return s.wet;
    case Switch::None: break;
  }
  return 0;
}

enum class Act : u8 {
  Command,  // b0..b3 the member's command header, b4 b5 = bytes[0], bytes[1]
  Quad,     // b2..b5 = bytes[0..3]
  QuadOnce, // the same, the frame sent once
  Whole,    // b0..b5 = bytes
  Frames,   // the fixed frames of `sequence` (each sent once)
};

// Modes a rule applies in: bit m for mode m (0..6), bit 7 for every mode above.
constexpr u8 kAnyMode = 0xFF;
constexpr u8 modeBit(int mode) { return static_cast<u8>(1u << (mode < 7 ? mode : 7)); }

// A key press a member answers with something other than the state frame:
// the first rule whose key, switch value and mode match wins; a press no rule
// takes falls to the shared power and quick key frames (power 0 and 1 only),
// then to the state frame. Every frame but the three-frame codes and a
// QuadOnce frame is sent twice.
struct KeyRule {
  int16_t key;
  Switch sw;
  u8 value;  // the switch value the rule needs (ignored for Switch::None)
  u8 modes;
  Act act;
  std::array<u8, 6> bytes;
  u8 sequence;  // Act::Frames: index into kSequences
};

using Six = std::array<u8, 6>;
struct Sequence {
  std::array<Six, 3> frames;
};
constexpr std::array<Sequence, 4> kSequences = {{
    // 709, power saving in cool mode / in heat mode
    {{{{0x4D, 0xB2, 0x07, 0xF8, 0xC0, 0x3F},
       {0x4D, 0xB2, 0xFD, 0x02, 0x03, 0xFC},
       {0x4D, 0xB2, 0xFD, 0x02, 0x03, 0xFC}}}},
    {{{{0x4D, 0xB2, 0x07, 0xF8, 0xC0, 0x3F},
       {0x4D, 0xB2, 0xFD, 0x02, 0x33, 0xCC},
       {0x4D, 0xB2, 0xFD, 0x02, 0x33, 0xCC}}}},
    // 710, sleep
    {{{{0xCD, 0x11, 0x59, 0x55, 0x55, 0xEB},
       {0x2D, 0x55, 0xFF, 0x02, 0xFF, 0x26},
       {0x4D, 0xB2, 0xFD, 0x02, 0x03, 0xFC}}}},
    // 716, power off
    {{{{0x4D, 0xB2, 0xDE, 0x21, 0x07, 0xF8},
       {0x4D, 0xB2, 0xDE, 0x21, 0x07, 0xF8},
       {0x4D, 0xB2, 0x30, 0xCF, 0x00, 0xFF}}}},
}};

enum class StateFill : u8 {
  Codes,           // the member's fan table, forced-F8 modes and auto byte
  Filler,          // the six-byte filler (fan, temperature, mode and the timer)
  FillerTimerEven, // the filler, bit 0 of b5 cleared whenever the timer sets it
  Plain,           // fan codes B9.., the temperature code, auto and heat only; no timer
};

// The auto-mode byte of StateFill::Codes.
enum class AutoByte : u8 {
  Plus10,  // 0x10 plus the temperature code
  Fixed11,
  Fixed12,
  ByFan,   // the temperature code | 0x17, 0x15, 0x13, 0x19 by wind_amount 0, 1, 2, 4 (0x10 otherwise)
};

struct Member {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  StateFill fill;
  AirTable<5> fan;            // Codes, Plain: the fan byte
  u8 forcedFanModes;          // Codes, Plain: bit m: mode m sends fan byte F8
  AutoByte autoByte;
  std::array<u8, 4> command;  // b0..b3 of a command frame
  AirKeyBytes<4> keys;        // b2..b5 of the shared key frames
  std::span<const KeyRule> rules;
  const AirFrameTiming* onceTiming = nullptr;  // a frame sent once, when not the first frame's timing
};

constexpr std::array<u8, 4> kCommand = {0xAD, 0x52, 0xAF, 0x50};
constexpr AirKeyBytes<4> kKeysFilled = {
    {0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x13, 0xEC}, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}};

constexpr KeyRule cmd(int key, u8 b4, u8 b5, Switch sw = Switch::None, u8 value = 0, u8 modes = kAnyMode) {
  return {static_cast<int16_t>(key), sw, value, modes, Act::Command, {b4, b5}, 0};
}
constexpr KeyRule quad(int key, std::array<u8, 4> b, Switch sw = Switch::None, u8 value = 0) {
  return {static_cast<int16_t>(key), sw, value, kAnyMode, Act::Quad, {b[0], b[1], b[2], b[3]}, 0};
}
constexpr KeyRule quadOnce(int key, std::array<u8, 4> b, Switch sw = Switch::None, u8 value = 0) {
  return {static_cast<int16_t>(key), sw, value, kAnyMode, Act::QuadOnce, {b[0], b[1], b[2], b[3]}, 0};
}
constexpr KeyRule whole(int key, Six b) {
  return {static_cast<int16_t>(key), Switch::None, 0, kAnyMode, Act::Whole, b, 0};
}
constexpr KeyRule frames(int key, u8 sequence, Switch sw, u8 value, u8 modes = kAnyMode) {
  return {static_cast<int16_t>(key), sw, value, modes, Act::Frames, {}, sequence};
}


constexpr std::array<KeyRule, 5> kRules683 = {{
    quad(airkey::kWindDir, kSwingZero, Switch::WindDir, 0),
    cmd(airkey::kFreshAir, 0x85, 0x7A, Switch::FreshAir, 1),
    cmd(airkey::kAidHot, 0x45, 0xBA, Switch::AidHot, 1, modeBit(3)),
    cmd(airkey::kWet, 0xA5, 0x5A, Switch::Wet, 1),
    cmd(airkey::kComfort, 0xC5, 0x3A, Switch::Comfort, 1),
}};
constexpr std::array<KeyRule, 2> kRules684 = {{
    quad(airkey::kWindDir, kSwingZero, Switch::WindDir, 0),
    quad(airkey::kWindDir, kSwingOther),
}};
constexpr std::array<KeyRule, 13> kRules709 = {{
    cmd(airkey::kWindHor, 0xE0, 0x1F, Switch::WindHor, 1),
    cmd(airkey::kWindHor, 0x10, 0xEF, Switch::WindHor, 0),
    cmd(airkey::kWindVer, 0x20, 0xDF, Switch::WindVer, 1),
    cmd(airkey::kWindVer, 0xA0, 0x5F, Switch::WindVer, 0),
    cmd(airkey::kLight, 0x90, 0x6F),
    cmd(airkey::kSuper, 0x80, 0x7F, Switch::Super, 1),
    cmd(airkey::kSuper, 0x40, 0xBF, Switch::Super, 0),
    cmd(airkey::kAidHot, 0x84, 0x7B, Switch::AidHot, 1, modeBit(2) | modeBit(4)),
    cmd(airkey::kAidHot, 0x28, 0xD7, Switch::AidHot, 0, modeBit(2) | modeBit(4)),
    cmd(airkey::kAidHot, 0xD8, 0x27, Switch::AidHot, 1, modeBit(3)),
    cmd(airkey::kAidHot, 0x38, 0xC7, Switch::AidHot, 0, modeBit(3)),
    frames(airkey::kPowerSaving, 0, Switch::PowerSaving, 1, modeBit(4)),
    frames(airkey::kPowerSaving, 1, Switch::PowerSaving, 1, modeBit(3)),
}};
constexpr std::array<KeyRule, 5> kRules710 = {{
    cmd(airkey::kWindHor, 0x95, 0x6A),
    quad(airkey::kWindVer, kSwingOther),
    cmd(airkey::kSuper, 0x45, 0xBA),
    cmd(airkey::kAidHot, 0x55, 0xAA, Switch::AidHot, 1, static_cast<u8>(kAnyMode & ~modeBit(4))),
    frames(airkey::kSleep, 2, Switch::Sleep, 1),
}};
constexpr std::array<KeyRule, 7> kRules716 = {{
    cmd(airkey::kWindHor, 0x95, 0x6A),
    quad(airkey::kWindVer, kSwingOther),
    cmd(airkey::kLight, 0xA5, 0x5A),
    cmd(airkey::kSuper, 0x45, 0xBA),
    cmd(airkey::kFreshAir, 0x55, 0xAA),
    cmd(airkey::kWet, 0xD5, 0x2A),
    frames(airkey::kPower, 3, Switch::Power, 0),
}};
constexpr std::array<KeyRule, 4> kRules717 = {{
    cmd(airkey::kWindHor, 0x95, 0x6A),
    quad(airkey::kWindDir, kSwingZero, Switch::WindDir, 0),
    quad(airkey::kWindDir, kSwingOther),
    cmd(airkey::kLight, 0xA5, 0x5A),
}};
constexpr std::array<KeyRule, 6> kRules748 = {{
    whole(airkey::kWindHor, {0x4D, 0xB2, 0xD6, 0x29, 0x07, 0xF8}),
    whole(airkey::kWindDir, {0x4D, 0xB2, 0xF0, 0x0F, 0x07, 0xF8}),
    cmd(airkey::kLight, 0xA5, 0x5A),
    cmd(airkey::kFreshAir, 0x85, 0x7A),
    cmd(airkey::kAidHot, 0x45, 0xBA),
    cmd(airkey::kComfort, 0xC5, 0x3A),
}};
constexpr std::array<KeyRule, 1> kRules755 = {{
    whole(airkey::kWindHor, {0x4D, 0xB2, 0xF0, 0x0F, 0x07, 0xF8}),
}};

// The swing key of the members without switch commands.
constexpr std::array<KeyRule, 2> kRules27 = {{
    quad(airkey::kWindDir, kSwingZero, Switch::WindDir, 0),
    quadOnce(airkey::kWindDir, kSwingOther),
}};
constexpr std::array<KeyRule, 1> kRules28 = {{quad(airkey::kWindDir, kSwingZero)}};
constexpr std::array<KeyRule, 2> kRules344 = {{
    quad(airkey::kWindDir, kSwingZero, Switch::WindDir, 0),
    quadOnce(airkey::kWindDir, kSwingZero),
}};

constexpr AirFrameTiming kFrame27 = AirFrameTiming::spaceFirst(4460, 4410, 568, 523, 1624, 568, 568);
constexpr AirFrameTiming kFrame28a = AirFrameTiming::spaceFirst(4310, 4242, 538, 523, 1564, 518, 538);
constexpr AirFrameTiming kFrame28b = AirFrameTiming::spaceFirst(4360, 4247, 564, 523, 1564, 518, 538);
constexpr AirFrameTiming kFrame482a = AirFrameTiming::spaceFirst(4160, 4274, 534, 526, 1560, 513, 538);
constexpr AirFrameTiming kFrame482b = AirFrameTiming::spaceFirst(4156, 4245, 534, 526, 1560, 513, 538);
constexpr AirFrameTiming kFrame485 = AirFrameTiming::spaceFirst(4236, 4235, 539, 526, 1560, 513, 538);
constexpr AirFrameTiming kFrame484a = AirFrameTiming::markFirst(4235, 4213, 580, 560, 1560, 580);
constexpr AirFrameTiming kFrame484b = AirFrameTiming::markFirst(4210, 4240, 580, 560, 1560, 580);
constexpr AirFrameTiming kFrame683 = AirFrameTiming::spaceFirst(4437, 4396, 540, 568, 1613, 540, 540);
constexpr AirFrameTiming kFrame684a = AirFrameTiming::spaceFirst(4476, 4406, 580, 561, 1600, 580, 580);
constexpr AirFrameTiming kFrame684b = AirFrameTiming::spaceFirst(4451, 4415, 580, 561, 1600, 580, 580);
constexpr AirFrameTiming kFrame344 = AirFrameTiming::markFirst(4460, 4410, 568, 523, 1634, 568);
constexpr AirFrameTiming kFrame348 = AirFrameTiming::spaceFirst(4210, 4242, 538, 523, 1564, 518, 538);
constexpr AirFrameTiming kFrame366 = AirFrameTiming::spaceFirst(4310, 4242, 538, 483, 1564, 543, 560);
constexpr AirFrameTiming kFrame388 = AirFrameTiming::spaceFirst(4187, 4242, 560, 500, 1533, 540, 566);

constexpr AirFrameTiming withLead(AirFrameTiming t, int32_t m, int32_t s, int32_t first) {
  t.lead = {m, s, 0, 0};
  t.firstMark = first;
  return t;
}
constexpr AirTimingProfile twice(const AirFrameTiming& first, const AirFrameTiming& second, int32_t gap) {
  return AirTimingProfile::single(first).thenFrame(second).withGap(gap);
}
constexpr AirFrameTiming kOnce366 = withLead(kFrame366, 4190, 4242, 564);
constexpr u8 kForced02 = 0b00101;
constexpr AirKeyBytes<4> keysWithOn(Quad on) {
  return {kKeysShared.powerOff, on, kKeysShared.quickCool, kKeysShared.quickHot};
}
constexpr Quad kOn12 = {0xF8, 0x07, 0x12, 0xED};

constexpr AirFrameTiming kFrame709 = AirFrameTiming::markFirst(4452, 4434, 569, 525, 1620, 569);
constexpr AirFrameTiming kFrame748 = AirFrameTiming::markFirst(4437, 4396, 540, 568, 1613, 540);
constexpr AirFrameTiming kFrame755 = AirFrameTiming::markFirst(4500, 4500, 540, 540, 1600, 540);
constexpr auto kTiming709 = AirTimingProfile::single(kFrame709).withGap(5268);

constexpr std::array<Member, 15> kMembers = {{
    {27, AirTimingProfile::single(kFrame27).withGap(5373), 39500, StateFill::Codes, kFanF9, kForced02,
     AutoByte::Fixed11, kCommand, keysWithOn({0xFD, 0x02, 0x1B, 0xE4}), kRules27},
    {28, AirTimingProfile::single(kFrame28a).thenFrame(kFrame28b).withGap(5238), 0, StateFill::Codes, kFanF9,
     kForced02, AutoByte::Plus10, kCommand, kKeysShared, kRules28},
    {344, twice(kFrame344, withLead(kFrame344, 4460, 4410, 0), 5373), 38500, StateFill::Codes, kFan48x, 0b00011,
     AutoByte::ByFan, kCommand, keysWithOn({0xF8, 0x07, 0x13, 0xEC}), kRules344},
    {348, twice(kFrame348, withLead(kFrame348, 4260, 4260, 534), 5400), 0, StateFill::Codes, kFan48x, kForced02,
     AutoByte::Plus10, kCommand, keysWithOn(kOn12), kRules28},
    {366, twice(kFrame366, withLead(kFrame366, 4185, 4247, 564), 5400), 0, StateFill::Codes, kFan48x, 0,
     AutoByte::Plus10, kCommand, keysWithOn(kOn12), kRules27, &kOnce366},
    {388, twice(kFrame388, withLead(kFrame388, 4184, 4215, 564), 5400), 0, StateFill::Codes, kFan48x, kForced02,
     AutoByte::Fixed12, kCommand, keysWithOn(kOn12), kRules27},
    {482, AirTimingProfile::single(kFrame482a).thenFrame(kFrame482b).withGap(5450), 0, StateFill::Codes, kFan48x,
     0b00111, AutoByte::Plus10, kCommand, kKeysShared, kRules27},
    {683, AirTimingProfile::single(kFrame683).withGap(5321), 0, StateFill::Filler, kFanF9, 0, AutoByte::Plus10,
     kCommand, kKeysFilled, kRules683},
    {684, AirTimingProfile::single(kFrame684a).thenFrame(kFrame684b).withGap(4600), 0, StateFill::Filler, kFanF9, 0,
     AutoByte::Plus10, kCommand, kKeysFilled, kRules684},
    {709, kTiming709, 0, StateFill::Filler, kFanF9, 0, AutoByte::Plus10, {0x9D, 0x62, 0xAF, 0x50}, kKeysFilled,
     kRules709},
    {710, kTiming709, 0, StateFill::Filler, kFanF9, 0, AutoByte::Plus10, kCommand, kKeysFilled, kRules710},
    {716, kTiming709, 0, StateFill::Filler, kFanF9, 0, AutoByte::Plus10, kCommand, kKeysFilled, kRules716},
    {717, kTiming709, 0, StateFill::Filler, kFanF9, 0, AutoByte::Plus10, kCommand, kKeysFilled, kRules717},
    {748, AirTimingProfile::single(kFrame748).withGap(5321), 0, StateFill::FillerTimerEven, kFanF9, 0,
     AutoByte::Plus10, kCommand, kKeysFilled, kRules748},
    {755, AirTimingProfile::single(kFrame755).withGap(5200), 0, StateFill::Plain,
     airFanTable(0xB9, 0xBA, 0xBC, 0xBD, 0xB0), 0b00001, AutoByte::Plus10, kCommand,
     {{0xDE, 0x21, 0x07, 0xF8}, {0xF8, 0x07, 0x13, 0xEC}, {0xFD, 0x02, 0x4B, 0xB4}, {0xFD, 0x02, 0x7E, 0x81}},
     kRules755},
}};

// b2 and b4 of the state from the member's codes.
void stateCodes(const Member& m, const air_state& s, AirFrame& f) {
  const bool forced = s.mode < 5 && ((m.forcedFanModes >> s.mode) & 1u) != 0;
  f[2] = forced ? u8{0xF8} : m.fan(s.wind_amount);
  const u8 code = tempCode(s.temp);
  switch (s.mode) {
    case 0:
      switch (m.autoByte) {
        case AutoByte::Plus10: f[4] = static_cast<u8>(0x10 + code); break;
        case AutoByte::Fixed11: f[4] = 0x11; break;
        case AutoByte::Fixed12: f[4] = 0x12; break;
        case AutoByte::ByFan:
          f[4] = static_cast<u8>(code | airFanTable(0x17, 0x15, 0x13, 0x19, 0x10)(s.wind_amount));
          break;
      }
      break;
    case 1: f[4] = 0x27; break;
    case 2: f[4] = static_cast<u8>(code + 0x20); break;
    case 3: f[4] = static_cast<u8>(code + 0x30); break;
    default: f[4] = code; break;
  }
}

bool ruleMatches(const KeyRule& r, const air_state& s) {
  if (r.key != s.current_key) return false;
  if (r.sw != Switch::None && switchValue(s, r.sw) != r.value) return false;
  return (r.modes & modeBit(s.mode)) != 0;
}

void buildHeader(const Member& m, const air_state& s, AirFrames& out) {
  AirFrame f;
  f.bits = 6 * 8;
  f[0] = 0x4D;
  f[1] = 0xB2;
  if (m.fill == StateFill::Codes || m.fill == StateFill::Plain) {
    if (m.fill == StateFill::Codes) {
      stateCodes(m, s, f);
    } else {
      const bool forced = s.mode < 5 && ((m.forcedFanModes >> s.mode) & 1u) != 0;
      f[2] = forced ? u8{0xF8} : m.fan(s.wind_amount);
      f[4] = tempCode(s.temp);
      if (s.mode == 0) f[4] = static_cast<u8>(f[4] + 0x10);
      if (s.mode == 3) f[4] = static_cast<u8>(f[4] + 0x30);
    }
    f[3] = airNot(f[2]);
    f[5] = airNot(f[4]);
  } else {
    f[2] = 0xF0;
    air_fill_frame6(f.first<6>(), s);
    // Every timer code of b5 is odd or 00; this member sends it even.
    if (m.fill == StateFill::FillerTimerEven && airTimer(s) > 0) f[5] = static_cast<u8>(f[5] & 0xFE);
  }
  const KeyRule* rule = nullptr;
  for (const KeyRule& r : m.rules)
    if (ruleMatches(r, s)) {
      rule = &r;
      break;
    }
  if (rule == nullptr) {
    airPutKeyFrame(f, 2, m.keys, airKeyFrame(s));
  } else {
    switch (rule->act) {
      case Act::Command:
        airPut(f, 0, m.command);
        f[4] = rule->bytes[0];
        f[5] = rule->bytes[1];
        break;
      case Act::Quad: airPut(f, 2, std::span<const u8>(rule->bytes.data(), 4)); break;
      case Act::QuadOnce:
        airPut(f, 2, std::span<const u8>(rule->bytes.data(), 4));
        out.add(f.sent());
        return;
      case Act::Whole: airPut(f, 0, rule->bytes); break;
      case Act::Frames:
        for (const Six& frame : kSequences[rule->sequence % kSequences.size()].frames) out.add(frame);
        return;
    }
  }
  out.add(f.sent());
  out.add(f.sent());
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

// A frame sent once goes with the member's own timing.
void emitOnce(const Member& m, const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& w) {
  if (frames.count == 1 && m.onceTiming != nullptr) {
    w.frame(frames.frame[0], *m.onceTiming);
    return;
  }
  emitAirFrames(p, frames, w);
}

}  // namespace

void registerHeader4DB2Protocols(AirProtocolRegistry& r) {
  for (const Member& m : kMembers) {
    AirEmitter emit;
    if (m.onceTiming != nullptr) {
      const Member* mp = &m;
      emit = [mp](const AirFrames& f, const AirTimingProfile& p, AirSignalWriter& w) { emitOnce(*mp, f, p, w); };
    }
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader, m), m.timing, m.carrier, emit));
  }
  r.add(airProtocol(484, &build484, AirTimingProfile::single(kFrame484a).thenFrame(kFrame484b).withGap(5400)));
  r.add(airProtocol(485, &build485, AirTimingProfile::single(kFrame485).withGap(5377)));
}

}  // namespace ir
