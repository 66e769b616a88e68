// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frames are led by 83 06, then the fan
// byte, a temperature/mode byte and further bytes, least significant bit
// first:
//   168, 169, 258, 281, 353, 354, 355  short frames (space-first bits except
//                                      in 353; 169 and 355 send four bytes
//                                      and six 0 bits)
//   697, 699, 743                      six bytes with the timer in b4
//   718, 723                           the six bytes, then an 8-byte frame
//   768, 769                           the six bytes, an 8-byte frame and a
//                                      7-byte frame with a key code
// In 718 to 769 the later frames have no lead: the gap is followed by the
// mark of their first bit; c7 of the 8-byte frame is the XOR of b2..b5 and
// c0..c6.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

struct Header8306Member {
  uint16_t id;
  AirTimingProfile timing;
  // Length in bits, not bytes: 38 is four bytes and six more bits.
  int bits;
  AirTable<5> fan;
  int tempFloor, tempCeil;   // temperature nibble: clamp(temp, floor, ceil) - floor
  bool powerAnyValue;        // one power frame for every power value
  AirKeyBytes<2> keys;       // b2 b3
  bool powerAbove1Fan4 = false;  // power key with power above 1: b2 = fan code | 4
  bool autoDirLow = false;       // mode 0: b3 = temperature code << 4 | a value by wind_dir
};

constexpr AirTimingProfile timing8306(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t s0,
                                      int32_t s1, int32_t m0, int32_t m1) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, m0, m1));
}

constexpr auto kFanDown = airFanTable(3, 2, 1, 0, 0);

constexpr std::array<Header8306Member, 7> kHeader8306Members = {{
    {168, timing8306(8815, 4379, 588, 511, 1542, 568, 588), 48, kFanDown, 16, 30, false,
     {{0x04, 0xC1}, {0x04, 0xA1}, {0x00, 0xA2}, {0x00, 0x60}}},
    {169, timing8306(8811, 4379, 564, 540, 1566, 540, 543), 38, kFanDown, 16, 30, false,
     {{0x04, 0xA1}, {0x04, 0x81}, {0x00, 0xA2}, {0x00, 0x60}}},
    {258, timing8306(8759, 4373, 588, 511, 1560, 588, 588), 56, airFanTable(1, 2, 3, 0, 0), 18, 30, true,
     {{0x04, 0xB1}, {0x04, 0xB1}, {0x00, 0x82}, {0x00, 0x40}}},
    {281, timing8306(8815, 4379, 588, 511, 1542, 568, 568), 48, airFanTable(1, 2, 3, 0, 0), 18, 30, false,
     {{0x04, 0x31}, {0x04, 0x51}, {0x00, 0x82}, {0x00, 0x40}}, true},
    {353, AirTimingProfile::single(AirFrameTiming::markFirst(8808, 4430, 589, 511, 1653, 589)), 40,
     airFanTable(1, 2, 3, 0, 0), 18, 30, true, {{0x04, 0xC1}, {0x04, 0xC1}, {0x00, 0x82}, {0x00, 0x40}}},
    {354, timing8306(8568, 4368, 588, 511, 1560, 568, 588), 56, airFanTable(5, 6, 7, 4, 0), 18, 30, false,
     {{0x00, 0xC1}, {0x04, 0xC1}, {0x04, 0x82}, {0x04, 0x40}}},
    {355, timing8306(8782, 4403, 536, 565, 1602, 515, 536), 38, airFanTable(1, 2, 3, 0, 0), 18, 30, true,
     {{0x04, 0xC1}, {0x04, 0xC1}, {0x00, 0x82}, {0x00, 0x40}}, false, true},
}};

// Low bits of b3 in mode 0 by wind_dir (autoDirLow members).
constexpr auto kAutoDirLow = airDirTable(0x91, 0xC1, 0xC1, 0x51, 0x01);

// Writes b2 and b3 from the state first, then lets a key frame replace both. These frames carry no
// check, so nothing has to be recomputed afterwards.
void buildHeader8306(const Header8306Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(1, 4, 3, 0, 2, 0);
  AirFrame& f = out.add(m.bits);
  f[0] = 0x83;
  f[1] = 0x06;
  f[2] = static_cast<u8>(m.fan(s.wind_amount) + (s.current_key == airkey::kWindDir ? 0x80u : 0u));
  // Clamping comes before the subtraction, so the code is never negative and stays within 0..14,
  // one nibble. For 168, 24 degrees gives 8, and with cool b3 becomes 0x82; for 258 the floor is
  // 18 and the same state gives 0x62.
  const unsigned tempCode = static_cast<unsigned>(airClamp(s.temp, m.tempFloor, m.tempCeil) - m.tempFloor);
  f[3] = static_cast<u8>((tempCode << 4) | (kMode(s.mode) & 0x0Fu));
  if (m.autoDirLow && s.mode == 0) f[3] = static_cast<u8>((tempCode << 4) | kAutoDirLow(s.wind_dir));
  AirKeyFrame k = airKeyFrame(s);
  // Forces the power row whatever s.power holds. The off and on rows of these members are equal,
  // so either would serve.
  if (m.powerAnyValue && s.current_key == airkey::kPower) k = AirKeyFrame::PowerOn;
  // The call writes b2 and b3 if k has a row. Only when it wrote nothing may the fan rule apply,
  // and b3 then keeps the temperature and mode of the state: wind_amount 1 gives 2 | 4 = 6.
  if (!airPutKeyFrame(f, 2, m.keys, k) && m.powerAbove1Fan4 && s.current_key == airkey::kPower)
    f[2] = static_cast<u8>(m.fan(s.wind_amount) | 4u);
}

// ---- Six bytes with the timer: 697, 699, 743 --------------------------------

constexpr auto kFan6 = airFanTable(3, 2, 1, 0, 0);
// All codes are below 8, which leaves bit 3 of b3 free; the builders add 8 there to flag a running
// timer without a carry into the temperature nibble.
constexpr auto kMode6 = airModeTable(1, 4, 3, 0, 2, 0);

// b2 = fan code, b3 = temperature code (temp - 18 in bits 4-7, 18..32) plus
// the mode code.
void putHead6(AirFrame& f, const air_state& s, const AirTable<5>& mode) {
  f[0] = 0x83;
  f[1] = 0x06;
  f[2] = kFan6(s.wind_amount);
  // The clamp limits the code to 14, so the sum fits the byte: 24 degrees in cool gives 0x60 + 2 =
  // 0x62.
  f[3] = static_cast<u8>(((airClamp(s.temp, 18, 32) - 18) << 4) + mode(s.mode));
}

// The timer's b4: half hours below 11 hours (a part hour of 30 minutes or
// more counts), whole hours from there.
u8 halfHours(int64_t t) { return airLow8(t >= 660 ? t / 60 : 2 * (t / 60) + (t % 60 >= 30 ? 1 : 0)); }

// WindDirKey sets the bit only in the frame sent for that key; WindVer sets it in every state
// frame while wind_ver is on.
enum class SwingRule : u8 { WindDirKey, WindVer };
// Set0B replaces the whole of b2, the swing bit included; Add8 keeps the fan code and swing bit
// and adds bit 3.
enum class SleepRule : u8 { Set0B, Add8 };

struct Six8306Member {
  uint16_t id;
  SwingRule swing;   // what sets b2 bit 7
  SleepRule sleep;
  bool muteFan3;     // mute 1: the low nibble of b2 becomes 3
  bool freshAirB4;   // fresh_air 1 adds 0x40 to b4
  bool comfortKey;   // the comfort key with comfort 1: b3 low nibble 1, b4 + 0x80
  u8 powerB3;        // b3 of the power frame (any power value)
};

constexpr std::array<Six8306Member, 3> kSixMembers = {{
    {697, SwingRule::WindDirKey, SleepRule::Set0B, true, true, false, 0x81},
    {699, SwingRule::WindVer, SleepRule::Set0B, false, false, true, 0x81},
    {743, SwingRule::WindVer, SleepRule::Add8, false, false, true, 0x51},
}};

// Builds the state frame first, then the switch decides: cases that break end in the fixed b2 and
// b3 with b4 cleared, cases that return keep the state frame. b2 is collected in a local because
// each later rule works on the result of the earlier ones.
void buildSix8306(const Six8306Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(6 * 8);
  putHead6(f, s, kMode6);
  u8 b2 = f[2];
  // Comes before the swing and sleep rules so that their bits land on top of the forced fan code.
  if (s.mode == 1 && s.current_key == airkey::kMode) b2 = 3;
  if (m.swing == SwingRule::WindDirKey ? s.current_key == airkey::kWindDir : airOn(s.wind_ver))
    b2 = static_cast<u8>(b2 + 0x80);
  // Order matters after the swing bit: with wind_amount 0 and swing on, 743 gives 3 + 0x80 + 8 =
  // 0x8B, while Set0B members end at 0x0B.
  if (airOn(s.sleep)) b2 = m.sleep == SleepRule::Set0B ? u8{0x0B} : static_cast<u8>(b2 + 8);
  // Runs last and so wins the low nibble over sleep: 0x0B becomes 0x03.
  if (m.muteFan3 && airOn(s.mute)) b2 = static_cast<u8>((b2 & 0xF0) | 3);
  f[2] = b2;
  int b4 = 0;
  if (const int64_t t = airTimer(s); t > 0) {
    f[3] = static_cast<u8>(f[3] + 8);
    // 90 minutes give 3, 659 give 21 and 660 give 11, since the unit changes from half hours to
    // hours.
    b4 = halfHours(t);
  }
  if (m.freshAirB4 && airOn(s.fresh_air)) b4 += 0x40;
  f[4] = static_cast<u8>(b4);
  std::array<u8, 2> key{};
  switch (s.current_key) {
    case airkey::kPower: key = {0x04, m.powerB3}; break;
    case airkey::kSuper:
      // With super mode off, the key sends the plain state frame built above.
      if (!airOn(s.super_mode)) return;
      key = {0x01, 0x02};
      break;
    case airkey::kQuickCool: key = {0x00, 0x82}; break;
    case airkey::kQuickHot: key = {0x00, 0x40}; break;
    case airkey::kComfort:
      if (m.comfortKey && airOn(s.comfort)) {
        // The temperature nibble stays; only the low nibble is replaced.
        f[3] = static_cast<u8>((f[3] & 0xF0) | 1);
        f[4] = static_cast<u8>(f[4] + 0x80);
      }
      return;
    default: return;
  }
  // Fixed key bytes override the fan, swing, sleep and mute choices, and clearing b4 removes timer
  // and fresh air as well.
  airPut(f, 2, key);
  f[4] = 0x00;
}

// ---- The six bytes and further frames: 718, 723, 768, 769 ------------------

// c7: XOR of b2..b5 and c0..c6.
u8 xorCheck(const AirFrame& b, const AirFrame& c) { return static_cast<u8>(airXor(b, 2, 5) ^ airXor(c, 0, 6)); }

// The fixed bytes of a key frame: b2, b3 and c7 (the power frame serves
// every power value).
struct Key8306 {
  // c7 is the finished check, so it must change with b2 or b3: in build718 the power frame has
  // 0x04 ^ 0x71 = 0x75.
  u8 b2, b3, c7;
};
struct Keys8306 {
  Key8306 power, quickCool, quickHot;

  // Returns a pointer into this object, or nullptr for keys without a fixed frame. The builders
  // call it on static tables, so the pointer stays valid.
  const Key8306* of(const air_state& s) const {
    switch (s.current_key) {
      case airkey::kPower: return &power;
      case airkey::kQuickCool: return &quickCool;
      case airkey::kQuickHot: return &quickHot;
      default: return nullptr;
    }
  }
};

// Fills the six-byte frame b and the 8-byte frame c from the state, closes them with the common
// check, then replaces the fixed parts for the power, quick and super keys. b is still written
// after c is added, so add must keep earlier references valid.
void build718(const air_state& s, AirFrames& out) {
  static constexpr Keys8306 kKeys = {{0x04, 0x71, 0x75}, {0x00, 0x82, 0x82}, {0x00, 0x40, 0x40}};
  AirFrame& b = out.add(6 * 8);
  AirFrame& c = out.add(8 * 8);
  putHead6(b, s, kMode6);
  if (s.mode == 1 && s.current_key == airkey::kMode) b[2] = 3;
  if (s.current_key == airkey::kWindHor) c[2] = 0x80;
  if (s.current_key == airkey::kWindVer) c[2] = 0x40;
  if (const int64_t t = airTimer(s); t > 0) {
    // The + 10 carries the half-hour count on across the change of unit: 659 minutes give 21, 660
    // give 11 + 10 = 21 and 720 give 22.
    b[4] = airLow8(t < 660 ? t / 30 : t / 60 + 10);
    b[3] = static_cast<u8>(b[3] + 8);
  }
  if (airOn(s.sleep)) b[2] = 0x0B;
  if (airOn(s.light)) c[1] = 0x20;
  // Written before the check, which therefore covers these bytes; the key frames below carry a
  // listed check instead.
  if (s.current_key == airkey::kComfort && airOn(s.comfort)) airPut(b, 2, std::array<u8, 3>{0x20, 0x81, 0x80});
  c[7] = xorCheck(b, c);
  const Key8306* k = kKeys.of(s);
  std::array<u8, 4> superKey = {0x01, 0x02, 0x00, 0x90};
  if (k != nullptr) {
    airPut(b, 2, std::array<u8, 3>{k->b2, k->b3, 0x00});
    c[7] = k->c7;
  } else if (s.current_key == airkey::kSuper && airOn(s.super_mode) && s.mode != 0 && s.mode != 3) {
    airPut(b, 2, superKey);
    // XOR of the super bytes: 0x01 ^ 0x02 ^ 0x00 ^ 0x90.
    c[7] = 0x93;
  } else {
    return;
  }
  // The listed checks count c0..c6 as zero, so the swing and light bits set above must go. State
  // frames have already returned and keep them.
  c[1] = 0;
  c[2] = 0;
}

// Works like build718, but the timer goes into c as hours and minutes, and the switch-off state is
// marked in b2.
void build723(const air_state& s, AirFrames& out) {
  static constexpr Keys8306 kKeys = {{0x07, 0x84, 0x83}, {0x00, 0x82, 0x82}, {0x00, 0x40, 0x40}};
  AirFrame& b = out.add(6 * 8);
  AirFrame& c = out.add(8 * 8);
  putHead6(b, s, kMode6);
  if (s.mode == 1 && s.current_key == airkey::kMode) b[2] = 3;
  if (s.current_key == airkey::kWindVer) {
    b[2] = static_cast<u8>(b[2] + 0x80);
    c[2] = 0x40;
  }
  if (airOn(s.sleep)) b[2] = 0x0B;
  // Bit 2 is still clear in the fan codes and in the sleep value, so this cannot carry: 0x0B
  // becomes 0x0F.
  if (s.power == 0) b[2] = static_cast<u8>(b[2] + 4);
  if (const int64_t t = airTimer(s); t > 0) {
    // Power 1 and power 0 use separate byte groups, each with its own 0x80 flag; other power
    // values send no timer. At 135 minutes the hours byte is 2 and the minutes byte 15.
    if (s.power == 1) {
      c[1] = 0x80;
      c[2] = airLow8(t / 60);
      c[3] = airLow8(t % 60);
    } else if (s.power == 0) {
      c[3] = 0x80;
      c[4] = airLow8(t / 60);
      c[5] = airLow8(t % 60);
    }
  }
  if (airOn(s.comfort)) {
    c[0] = 0x80;
    c[5] = 0x80;
  }
  c[7] = xorCheck(b, c);
  if (const Key8306* k = kKeys.of(s)) {
    b[2] = k->b2;
    b[3] = k->b3;
    c[7] = k->c7;
  } else if (s.current_key == airkey::kSuper && airOn(s.super_mode) && s.mode != 3) {
    // Unlike in build718, mode 0 gets the super frame too.
    b[2] = 0x01;
    b[3] = 0x02;
    b[5] = 0x90;
    c[7] = 0x93;
  } else {
    return;
  }
  // The listed c7 covers b alone, as in 0x07 ^ 0x84 = 0x83, so every other byte of c has to be
  // zero.
  for (int i = 0; i <= 6; ++i) c[static_cast<size_t>(i)] = 0;
}

// Shares the switch in build769 with the airkey codes; an equal value among those cases would not
// compile.
constexpr int kMuteKey = 804;

// Adds a third frame d that names the pressed key in d1 and repeats it in d6. State rules run
// first, then the key switch, then the check, and last the fixed key frames.
void build768(const air_state& s, AirFrames& out) {
  static constexpr auto kMode768 = airModeTable(0, 4, 3, 0, 2, 0);
  static constexpr Keys8306 kKeys = {{0x04, 0x73, 0xF7}, {0x00, 0x82, 0x02}, {0x00, 0x40, 0xC0}};
  AirFrame& b = out.add(6 * 8);
  AirFrame& c = out.add(8 * 8);
  AirFrame& d = out.add(7 * 8);
  putHead6(b, s, kMode768);
  // Part of every frame and so of every check: the power row has 0x04 ^ 0x73 ^ 0x80 = 0xF7.
  c[0] = 0x80;
  if (s.mode == 1) b[2] = 1;
  if (airOn(s.super_mode) && s.mode != 3) {
    b[2] = 1;
    // Drops the temperature and keeps the mode code, so cool leaves 0x02.
    b[3] = static_cast<u8>(b[3] & 0x0F);
    b[5] = 0x90;
  }
  // Only the low nibble is replaced, and the swing bit is added afterwards, so sleep with vertical
  // swing gives 0x8B.
  if (airOn(s.sleep)) b[2] = static_cast<u8>((b[2] & 0xF0) | 0x0B);
  // c2 holds one swing direction; vertical wins when both are on.
  if (airOn(s.wind_ver)) {
    b[2] = static_cast<u8>(b[2] + 0x80);
    c[2] = 0x40;
  } else if (airOn(s.wind_hor)) {
    c[2] = 0x80;
  }
  if (const int64_t t = airTimer(s); t > 0) {
    b[3] = static_cast<u8>(b[3] + 8);
    // Counts whole hours in steps of two below 11 hours, then continues by one: 90 minutes give 2,
    // 659 give 20 and 660 give 21.
    if (s.power == 1) b[4] = airLow8(t <= 659 ? (t / 60) * 2 : t / 60 + 10);
  }
  u8 k = 0;
  switch (s.current_key) {
    case airkey::kPower: k = 1; break;
    case airkey::kTempUp:
    case airkey::kTempDown: k = 2; break;
    case airkey::kMode:
      k = 6;
      // By the coding of putHead6, 0x82 is 26 degrees in cool and 0x50 is 23 degrees in heat,
      // whatever s.temp says.
      if (s.mode == 4) b[3] = 0x82;
      if (s.mode == 3) b[3] = 0x50;
      break;
    case airkey::kWindAmount: k = 17; break;
    case airkey::kWindHor: k = airOn(s.wind_hor) ? 8 : 0; break;
    case airkey::kWindVer: k = airOn(s.wind_ver) ? 7 : 0; break;
    case airkey::kSuper: k = 4; break;
    case airkey::kSleep: k = 3; break;
    case airkey::kTimer: k = 5; break;
    default: break;
  }
  d[1] = k;
  d[6] = k;
  // Has to follow the switch, since the mode key can still change b3.
  c[7] = xorCheck(b, c);
  if (const Key8306* key = kKeys.of(s)) {
    airPut(b, 2, std::array<u8, 4>{key->b2, key->b3, 0x00, 0x00});
    airPut(c, 0, std::array<u8, 3>{0x80, 0x00, 0x00});
    c[7] = key->c7;
    // Both quick keys send code 2, the one used for the temperature keys.
    const u8 code = s.current_key == airkey::kPower ? 1 : 2;
    d[1] = code;
    d[6] = code;
  }
}

// Same three frames as build768, but d0 carries switches and d6 is a real sum. Key bytes are
// placed before both checks are computed, so nothing in b, c or d may change after them.
void build769(const air_state& s, AirFrames& out) {
  static constexpr auto kSwing = airDirTable(0x20, 0xC0, 0x80, 0x40, 0x00);
  AirFrame& b = out.add(6 * 8);
  AirFrame& c = out.add(8 * 8);
  AirFrame& d = out.add(7 * 8);
  putHead6(b, s, kMode6);
  c[4] = kSwing(s.wind_dir);
  if (airOn(s.super_mode) && s.mode >= 2 && s.mode <= 4) {
    b[2] = 1;
    c[6] = 0x80;
  }
  if (airOn(s.power_saving)) d[0] = 0x20;
  if (airOn(s.mute)) d[0] = static_cast<u8>(d[0] | 4);
  // The three switches use separate bits, so they combine freely; all on gives 0x34.
  if (airOn(s.light)) d[0] = static_cast<u8>(d[0] + 0x10);
  const bool heatAssist = airOn(s.aid_hot) && s.mode == 3;
  if (heatAssist) b[4] = 0x40;
  if (airOn(s.sleep)) b[2] = static_cast<u8>((b[2] & 0xF0) | 0x0B);
  if (const int64_t t = airTimer(s); t > 0) {
    b[3] = static_cast<u8>(b[3] + 8);
    // This rewrites b4, so the heat bit has to be put in again: 90 minutes with it give 0x43. The
    // two ranges meet without a jump, as 629 and 630 minutes both give 20.
    if (s.power == 1) b[4] = airLow8((heatAssist ? 0x40 : 0) + (t < 630 ? t / 30 : t / 60 + 10));
  }
  u8 k = 0;
  switch (s.current_key) {
    case airkey::kPower: k = 1; break;
    case kMuteKey: k = 11; break;
    case airkey::kTempUp:
    case airkey::kTempDown: k = 2; break;
    case airkey::kMode:
      k = 6;
      // The mode key sends preset temperatures: 0x71 is 25 degrees in auto, 0x50 is 23 in heat and
      // 0x82 is 26 in cool.
      if (s.mode == 0) b[3] = 0x71;
      if (s.mode == 1) b[2] = 3;
      if (s.mode == 3) b[3] = 0x50;
      if (s.mode == 4) b[3] = 0x82;
      break;
    case airkey::kWindAmount: k = 17; break;
    case airkey::kWindHor:
      if (airOn(s.wind_hor)) {
        k = 8;
        c[2] = 0x80;
      }
      break;
    case airkey::kWindDir:
      k = 7;
      b[2] = static_cast<u8>(b[2] + 0x80);
      c[2] = 0x40;
      break;
    case airkey::kLight: k = airOn(s.light) ? 15 : 0; break;
    case airkey::kSuper: k = 4; break;
    case airkey::kSleep: k = 3; break;
    case airkey::kAidHot: k = s.mode == 3 ? 28 : 0; break;
    case airkey::kTimer: k = 5; break;
    case airkey::kPowerSaving: k = 12; break;
    default: break;
  }
  d[1] = k;
  // The c7 entries are not read here. c4 and c6 keep their state values in a key frame, so the
  // check depends on the state and is computed at the end.
  static constexpr Keys8306 kKeys = {{0x04, 0x71, 0}, {0x00, 0x82, 0}, {0x00, 0x40, 0}};
  if (const Key8306* key = kKeys.of(s)) {
    airPut(b, 2, std::array<u8, 4>{key->b2, key->b3, 0x00, 0x00});
    airPut(c, 0, std::array<u8, 3>{0x00, 0x00, 0x00});
    d[0] = 0;
    d[1] = s.current_key == airkey::kPower ? 1 : 2;
  }
  // Light on with a temperature key gives 0x10 + 2 = 0x12.
  d[6] = airByteSum(d, 0, 5);
  c[7] = xorCheck(b, c);
}

// Both parts share the bit times; the zero lead in the second makes it start directly with the
// mark of its first bit after the gap.
constexpr AirTimingProfile timing8306Frames(int32_t leadMark, int32_t leadSpace, int32_t bitMark, int32_t s0,
                                            int32_t s1, int32_t gap) {
  return AirTimingProfile::single(AirFrameTiming::markFirst(leadMark, leadSpace, bitMark, s0, s1, bitMark))
      .thenFrame(AirFrameTiming::markFirst(0, 0, bitMark, s0, s1, bitMark))
      .withGap(gap);
}

constexpr auto kTimingSix = AirTimingProfile::single(AirFrameTiming::markFirst(8929, 4514, 586, 569, 1675, 586));

}  // namespace

void registerHeader8306Protocols(AirProtocolRegistry& r) {
  for (const Header8306Member& m : kHeader8306Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildHeader8306, m), m.timing, 0));
  for (const Six8306Member& m : kSixMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildSix8306, m), kTimingSix));
  // These four have a builder of their own and no member row to bind.
  r.add(airProtocol(718, &build718, timing8306Frames(8929, 4514, 586, 569, 1675, 7985)));
  r.add(airProtocol(723, &build723, timing8306Frames(9153, 4600, 542, 573, 1761, 8401)));
  r.add(airProtocol(768, &build768, timing8306Frames(9210, 4510, 630, 510, 1650, 8050)));
  r.add(airProtocol(769, &build769, timing8306Frames(9040, 4450, 600, 580, 1680, 8000)));
}

}  // namespace ir
