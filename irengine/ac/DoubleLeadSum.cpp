// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with two leads and one frame that ends in a byte
// sum, most significant bit first: the 9-byte layout (160, 259, 264, 690,
// 757), the 11-byte layout (265) and the 14-byte layout (184, 261, 262,
// 696). In auto mode the temperature nibble of 160 to 264 is replaced by a
// code from a (wind_dir, fan) table.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Builds the timing for mark-first members, with one mark length for both bit values. The first
// lead pair goes in twice, as the plain lead of markFirst and as the first half of the double
// lead, so a change to markA or spaceA reaches both.
constexpr AirTimingProfile doubleLead(int32_t markA, int32_t spaceA, int32_t markB, int32_t spaceB, int32_t bitMark,
                                      int32_t s0, int32_t s1) {
  return AirTimingProfile::single(AirFrameTiming::markFirst(markA, spaceA, bitMark, s0, s1, bitMark)
                                      .msbFirst()
                                      .withDoubleLead(markA, spaceA, markB, spaceB));
}

// Auto-mode nibble by wind_dir (rows 0..3) and wind_amount 0, 1, 2, 4
// (columns); any other value of either gives 0.
using AutoNibbles = std::array<std::array<u8, 4>, 4>;

// Looks up the auto-mode nibble in two steps: kColumn packs wind_amount 0, 1, 2, 4 into columns 0
// to 3, then wind_dir picks the row. For 160, wind_dir 1 with wind_amount 4 is row 1, column 3,
// which gives 0xA.
u8 autoNibble(const AutoNibbles& table, const air_state& s) {
  static constexpr AirTable<5> kColumn = {{0, 1, 2, kAirOther, 3}, 0xFF};
  const u8 column = kColumn(s.wind_amount);
  // This test has to come before the lookup: 0xFF is the marker for a wind_amount without a
  // column, and the table has only four rows and four columns.
  if (s.wind_dir > 3 || column == 0xFF) return 0;
  return table[s.wind_dir][column];
}

// The clamp keeps the result in 0 to 14, so it fits the high nibble it is shifted into: 26 gives
// 10 (0xA), while 35 is cut to 30 and gives 14.
unsigned t16(const air_state& s) { return static_cast<unsigned>(airClamp(s.temp, 16, 30) - 16); }

// In mode 0 the set temperature is ignored, and the nibble depends on swing and fan alone.
u8 tempOrAuto(const AutoNibbles& table, const air_state& s) {
  return static_cast<u8>(s.mode == 0 ? autoNibble(table, s) : t16(s));
}

// ---- 9 bytes ---------------------------------------------------------------

struct Sum9Member {
  uint16_t id;
  AirTimingProfile timing;
  // Base value of b4. The switches layout adds its comfort and heat assist bits and the on-timer
  // hours to it, so those bits must be clear here.
  u8 b4;
  AirTable<5> fan;
  // Read only when `switches` is false; the switches members leave it zeroed.
  AutoNibbles autoTemp;
  // Complete frames with the check byte in the last place. Editing any byte means recomputing that
  // one by hand, since buildSum9 returns before its own sum when it sends one of these.
  AirKeyBytes<9> keys;
  // The switches layout (690, 757): no auto-mode nibble, b2 from `swing`,
  // comfort (+20) and heat assist (+C0) added to b4, sleep in b7, the key
  // code from `keyCode`; 690 also carries the timer.
  bool switches = false;
  AirTable<4> swing{};
  // Called without a null test when `switches` is true, so the two must be set together, as
  // switchesMember does.
  u8 (*keyCode)(const air_state&) = nullptr;
  bool timer = false;
};

// Mode codes are multiples of 0x20, which leaves the low five bits of b6 free for the off-timer
// hours.
constexpr auto kMode9 = airModeTable(0x00, 0x80, 0x40, 0x60, 0x20, 0x00);
constexpr auto kFanUp = airFanTable(0x40, 0x80, 0xC0, 0x00, 0x00);
constexpr std::array<u8, 9> kOff160 = {0xA5, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x65};
constexpr std::array<u8, 9> kCool160 = {0xA5, 0xA6, 0x20, 0x00, 0x00, 0x00, 0x20, 0x00, 0x8B};
constexpr std::array<u8, 9> kHot160 = {0xA5, 0x67, 0x20, 0x00, 0x00, 0x00, 0x60, 0x00, 0x8C};

// Declared early because keyCode757 passes the keys it doesn't list on to it.
u8 keyCode9(const air_state& s);

// 757: the key codes of keyCode9 plus power, sleep, heat assist and comfort.
u8 keyCode757(const air_state& s) {
  // The codes must stay below 16: buildSum9 ORs them into the low nibble of b1, and a larger one
  // would alter the temperature in the high nibble.
  switch (s.current_key) {
    case airkey::kPower: return s.power == 1 ? 1 : 0;
    case airkey::kSleep: return 8;
    case airkey::kAidHot: return s.mode == 3 ? 11 : 0;
    case airkey::kComfort: return 12;
    default: return keyCode9(s);
  }
}

// 690: 1 for any key not listed, the swing key 13, the timer key 9.
u8 keyCode690(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower: return s.power == 1 ? 1 : 0;
    case airkey::kTempUp: return 6;
    case airkey::kTempDown: return 7;
    case airkey::kMode: return 2;
    case airkey::kWindAmount: return 3;
    case airkey::kWindDir: return 13;
    case airkey::kSleep: return 8;
    // Heat assist has a code of its own only in mode 3; otherwise it falls back to 1, this
    // member's code for unlisted keys, where 757 falls back to 0.
    case airkey::kAidHot: return s.mode == 3 ? 11 : 1;
    case airkey::kTimer: return s.timer_value >= 1 ? 9 : 1;
    case airkey::kComfort: return 12;
    default: return 1;
  }
}

// Makes a member of the switches layout. The aggregate covers the fields up to the key frames, and
// the assignments below replace the defaults of the rest. The empty braces are the auto-mode
// table, which this layout doesn't read.
constexpr Sum9Member switchesMember(uint16_t id, AirTimingProfile timing, u8 b4, AirTable<4> swing,
                                    u8 (*keyCode)(const air_state&), bool timer) {
  Sum9Member m{id, timing, b4, airFanTable(0xC0, 0x80, 0x40, 0x00, 0x00), {},
               // The power and quick frames of both members.
               {{0xA5, 0x80, 0x20, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x51},
                {0xA5, 0x81, 0x20, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x52},
                {0xA5, 0xA6, 0x20, 0x00, 0x0C, 0x00, 0x20, 0x00, 0x97},
                {0xA5, 0x67, 0x20, 0x00, 0x0C, 0x00, 0x60, 0x00, 0x98}}};
  m.switches = true;
  m.swing = swing;
  m.keyCode = keyCode;
  m.timer = timer;
  return m;
}

// The space-first counterpart of doubleLead. The zero lead is only a placeholder for the double
// lead set afterwards, and passing `mark` for both bit values makes the mark after a bit the same
// for 0 and 1.
constexpr AirTimingProfile doubleLeadSpaceFirst(int32_t markA, int32_t spaceA, int32_t markB, int32_t spaceB,
                                                int32_t mark, int32_t s0, int32_t s1) {
  return AirTimingProfile::single(
      AirFrameTiming::spaceFirst(0, 0, mark, s0, s1, mark, mark).withDoubleLead(markA, spaceA, markB, spaceB).msbFirst());
}

constexpr std::array<Sum9Member, 5> kSum9Members = {{
    {160, doubleLead(3091, 3393, 3091, 4267, 522, 654, 1628), 0x00, airFanTable(0xC0, 0x80, 0x40, 0x00, 0x00),
     {{{0x2, 0x4, 0x6, 0x2}, {0xB, 0xC, 0x2, 0xA}, {0xC, 0x2, 0x2, 0xB}, {0x2, 0x2, 0x4, 0xC}}},
     {kOff160, {0xA5, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC6}, kCool160, kHot160}},
    {259, doubleLead(3169, 3145, 3168, 4511, 574, 487, 1656), 0x0C, kFanUp,
     {{{0xA, 0xC, 0xE, 0x8}, {0x8, 0xA, 0xC, 0x6}, {0xA, 0xC, 0xE, 0x8}, {0xC, 0xE, 0x5, 0xA}}},
     {{0xA5, 0x20, 0x20, 0x00, 0x0C, 0x00, 0x00, 0x00, 0xF1},
      {0xA5, 0x41, 0x20, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x12},
      {0xA5, 0xA6, 0x20, 0x00, 0x0C, 0x00, 0x20, 0x00, 0x97},
      {0xA5, 0x67, 0x20, 0x00, 0x0C, 0x00, 0x60, 0x00, 0x98}}},
    {264, doubleLead(3091, 3093, 3091, 4267, 522, 654, 1628), 0x00, kFanUp,
     {{{0x7, 0x5, 0x3, 0x9}, {0xD, 0xB, 0x9, 0xE}, {0xB, 0x9, 0x7, 0xD}, {0x9, 0x7, 0x5, 0xB}}},
     {kOff160, {0xA5, 0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x66}, kCool160, kHot160}},
    switchesMember(690, doubleLeadSpaceFirst(3049, 3048, 3025, 4444, 532, 568, 1668), 0x00,
                   airDirTable(0xE0, 0x60, 0x20, 0xA0, 0x00), &keyCode690, true),
    switchesMember(757, doubleLeadSpaceFirst(3049, 3048, 3025, 4330, 576, 570, 1670), 0x0C,
                   airDirTable(0x00, 0x20, 0x20, 0x20, 0x20), &keyCode757, false),
}};

// Serves 160, 259 and 264 directly and 757 as its fallback. Swing is the one key whose code
// depends on the state: 4 when wind_dir is 0, otherwise 5.
u8 keyCode9(const air_state& s) {
  switch (s.current_key) {
    case airkey::kTempUp: return 6;
    case airkey::kTempDown: return 7;
    case airkey::kMode: return 2;
    case airkey::kWindAmount: return 3;
    case airkey::kWindDir: return s.wind_dir == 0 ? 4 : 5;
    default: return 0;
  }
}

// Fills the state bytes first, then lets a key frame overwrite all nine, and sums only if none
// did. The two layouts differ in b1 and b2, and only the switches layout touches b3 and b7 or
// changes b4 to b6 after their first assignment.
void buildSum9(const Sum9Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(9 * 8);
  f[0] = 0xA5;
  f[4] = m.b4;
  f[5] = m.fan(s.wind_amount);
  f[6] = kMode9(s.mode);
  if (m.switches) {
    // Uses the set temperature even in mode 0. At 24 degrees with the temperature-up key this is 8
    // << 4 | 6 = 0x86.
    f[1] = static_cast<u8>((t16(s) << 4) | m.keyCode(s));
    f[2] = m.swing(s.wind_dir);
    // The added bits don't overlap: 757 with both switches on gives 0C + 20 + C0 = EC. Heat assist
    // counts only in mode 3.
    f[4] = static_cast<u8>(m.b4 + (airOn(s.comfort) ? 0x20 : 0) + (airOn(s.aid_hot) && s.mode == 3 ? 0xC0 : 0));
    f[7] = airOn(s.sleep) ? 0x40 : 0x00;
    // The timer: hours and minutes in b6/b7 (power 0, off timer) or b4/b5
    // (power 1, on timer).
    if (const int64_t t = m.timer ? airTimer(s) : 0; t > 0) {
      // With 150 minutes, power 0 and sleep on, b3 is 80, b6 gains 2 and b7 becomes 40 + 1E = 5E.
      // Minutes stay below 60 and so don't reach the sleep bit 0x40.
      if (s.power == 0) {
        f[3] = 0x80;
        f[6] = airLow8(f[6] + t / 60);
        f[7] = airLow8(f[7] + t % 60);
      } else if (s.power == 1) {
        // Hours go under the comfort bit of b4 and minutes under the fan code of b5, whose values
        // are multiples of 0x40. A power value other than 0 or 1 leaves the frame without a timer.
        f[3] = 0x40;
        f[4] = airLow8(f[4] + t / 60);
        f[5] = airLow8(f[5] + t % 60);
      }
    }
  } else {
    f[1] = static_cast<u8>((tempOrAuto(m.autoTemp, s) << 4) | keyCode9(s));
    f[2] = (s.wind_dir >= 1 && s.wind_dir <= 3) ? 0x20 : 0x00;
  }
  // Key frames are sent whole, their listed check byte included.
  if (airPutKeyFrame(f, 0, m.keys, airKeyFrame(s))) return;
  // Must stay last, after the timer has changed b3 to b7. The listed key frames follow the same
  // rule: in kOff160, A5 + C0 = 165, whose low byte is 65.
  f[8] = airByteSum(f, 0, 7);
}

// ---- 11 bytes (265) --------------------------------------------------------

constexpr auto kTiming265 = doubleLead(2988, 3062, 2988, 4511, 549, 503, 1656);
constexpr AirKeyBytes<11> kKeys265 = {
    {0xA6, 0x30, 0x20, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x96},
    {0xA6, 0x11, 0x20, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x77},
    {0xA6, 0xA1, 0x20, 0x00, 0x00, 0xA0, 0x20, 0x00, 0x00, 0x00, 0x27},
    {0xA6, 0x61, 0x20, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0x00, 0x07},
};

// Simpler than the other layouts: the low nibble of b1 is fixed at 1 whatever key was pressed, and
// mode 0 still sends the set temperature. At 26 degrees b1 is A1.
void buildSum11(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x20, 0x40, 0x60, 0xA0, 0x00);
  static constexpr auto kMode = airModeTable(0x00, 0x60, 0x80, 0x40, 0x20, 0x00);
  AirFrame& f = out.add(11 * 8);
  f[0] = 0xA6;
  f[1] = static_cast<u8>((t16(s) << 4) | 0x1);
  f[2] = s.wind_dir != 0 ? 0x20 : 0x00;
  f[5] = kFan(s.wind_amount);
  f[6] = kMode(s.mode);
  // A key frame replaces all eleven bytes and brings its own check byte, so the sum below is
  // skipped.
  if (airPutKeyFrame(f, 0, kKeys265, airKeyFrame(s))) return;
  f[10] = airByteSum(f, 0, 9);
}

// ---- 14 bytes --------------------------------------------------------------

struct Sum14Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<4> dir;        // low nibble of b1
  bool b2OnlyDirZero;     // b2 E0 only when wind_dir is 0 (else always)
  AirTable<5> fan;
  u8 b9;
  bool dirKeyThreeAtZero;  // the swing key code is 3 when wind_dir is 0
  AutoNibbles autoTemp;
  AirKeyBytes<14> keys;
  // When set, fills b1..b12 from the state in place of the rules above.
  void (*fields)(const air_state&, AirFrame&) = nullptr;
};

// ---- 696: every switch and an on or off timer in the 14-byte frame ---------

u8 keyCode696(const air_state& s) {
  // The code fills the whole of b12, so values above 15 such as 22 are fine here, unlike in the
  // 9-byte frames. Code 0 is shared by temperature up, unlisted keys, heat assist outside mode 3
  // and a timer key without a value.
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

// Works out the timer first, because its hours and minutes share b5 to b8 with the fan, mute or
// super, mode and sleep bits. The caller sets b0 before this and the sum in b13 after it.
void fields696(const air_state& s, AirFrame& f) {
  static constexpr auto kSwing = airDirTable(12, 2, 6, 10, 0);
  static constexpr auto kFan = airFanTable(0x60, 0x40, 0x20, 0xA0, 0);
  static constexpr auto kMode = airModeTable(0x00, 0xC0, 0x40, 0x80, 0x20, 0x00);
  const bool heatAssist = airOn(s.aid_hot) && s.mode == 3;
  u8 flag = 0;
  int64_t onHours = 0, onMinutes = 0, offHours = 0, offMinutes = 0;
  if (const int64_t t = airTimer(s); t > 0) {
    // Hours modulo 24: 1530 minutes give 25 - 24 = 1 hour, with 30 minutes left over.
    const int64_t h = t / 60 - 24 * (t / 1440);
    const int64_t m = t % 60;
    // Power decides the kind of timer: 1 fills the on-timer pair (b5, b6), 0 the off-timer pair
    // (b7, b8). The other pair stays 0, and so does the flag for any other power value.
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
  // Adding is the same as ORing here because swing codes stay below 16: 26 degrees with swing code
  // 12 is A0 + 0C = AC.
  f[1] = static_cast<u8>(((airClamp(s.temp, 16, 30) - 16) << 4) + kSwing(s.wind_dir));
  f[2] = airOn(s.wind_hor) ? 0xE0 : 0x00;
  f[3] = static_cast<u8>(flag | (airOn(s.comfort) ? 2 : 0) | (airOn(s.wet) ? 1 : 0));
  f[4] = 0;
  if (s.power == 1)
    f[4] = heatAssist ? 0xC0 : 0x40;
  else if (s.power == 0)
    f[4] = heatAssist ? 0x80 : 0x00;
  // Fan codes are multiples of 0x20 and hours end at 23, so the hours fit in the five low bits
  // without a carry. b7 shares its byte between mode and off hours in the same way.
  f[5] = airLow8(kFan(s.wind_amount) + onHours);
  // Adding -128 sets the top bit once cut to a byte: 30 minutes with mute is -98, sent as 9E. Mute
  // wins when super is on as well.
  f[6] = airLow8(onMinutes + (airOn(s.mute) ? -128 : (airOn(s.super_mode) ? 64 : 0)));
  f[7] = airLow8(offHours + kMode(s.mode));
  f[8] = airLow8(offMinutes + (airOn(s.sleep) ? 0x80 : 0));
  f[9] = airOn(s.light) ? 0x40 : 0x00;
  f[10] = airOn(s.power_saving) ? 0x80 : 0x00;
  f[11] = airOn(s.fresh_air) ? 0x40 : 0x00;
  f[12] = keyCode696(s);
}

// The empty fields are the per-member rules of buildSum14, which this member bypasses through
// `fields`; only the id, timing and key frames are used besides it.
constexpr Sum14Member member696() {
  Sum14Member m{696,
                AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 554, 554, 1662, 554, 554)
                                             .withDoubleLead(3047, 3047, 3047, 4432)
                                             .msbFirst()),
                {}, false, {}, 0, false, {},
                {{0xA6, 0x9C, 0xE0, 0x00, 0x10, 0xA0, 0, 0, 0, 0, 0, 0, 0x05, 0xD7},
                 {0xA6, 0x9C, 0xE0, 0x00, 0x50, 0xA0, 0, 0, 0, 0, 0, 0, 0x05, 0x17},
                 {0xA6, 0xAC, 0xE0, 0x00, 0x50, 0x40, 0x00, 0x20, 0, 0, 0, 0, 0, 0xE2},
                 {0xA6, 0x6C, 0xE0, 0x00, 0xD0, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0x82}}};
  m.fields = &fields696;
  return m;
}

constexpr std::array<Sum14Member, 4> kSum14Members = {{
    {184, doubleLead(3013, 3146, 3013, 4432, 522, 559, 1656), airDirTable(0xC, 0x6, 0x8, 0x2, 0x0), false,
     airFanTable(0x60, 0x40, 0x20, 0xA0, 0x00), 0x80, false,
     {{{0x9, 0xB, 0x1, 0x7}, {0x7, 0x9, 0xB, 0x5}, {0x9, 0xB, 0x1, 0x7}, {0xB, 0x1, 0x3, 0x9}}},
     {{0xA6, 0x68, 0xE0, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x05, 0x13},
      {0xA6, 0x88, 0xE0, 0x00, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x05, 0x73},
      {0xA6, 0xA8, 0xE0, 0x00, 0x40, 0xA0, 0x00, 0x20, 0x00, 0x80, 0x00, 0x00, 0x02, 0xB0},
      {0xA6, 0x68, 0xE0, 0x00, 0x40, 0xA0, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x01, 0xCF}}},
    {261, doubleLead(2987, 3045, 2987, 4312, 496, 506, 1629), airDirTable(0x0, 0x2, 0x4, 0x6, 0x0), true,
     airFanTable(0x20, 0x40, 0x60, 0xA0, 0x00), 0x00, true,
     {{{0xD, 0xB, 0x9, 0xE}, {0x0, 0xE, 0xD, 0x2}, {0xE, 0xD, 0xB, 0x0}, {0xD, 0xB, 0x9, 0xE}}},
     {{0xA6, 0x34, 0xE0, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x5F},
      {0xA6, 0x14, 0xE0, 0x00, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x7F},
      {0xA6, 0xA4, 0x00, 0x00, 0x40, 0xA0, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x06, 0x50},
      {0xA6, 0x64, 0x00, 0x00, 0x40, 0xA0, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x06, 0x70}}},
    {262, doubleLead(2988, 3145, 2988, 4511, 497, 504, 1628), airDirTable(0x0, 0x2, 0x4, 0x6, 0x0), true,
     airFanTable(0x20, 0x40, 0x60, 0xA0, 0x00), 0x80, true,
     {{{0x8, 0xA, 0xC, 0x6}, {0x6, 0x8, 0xA, 0x4}, {0x8, 0xA, 0xC, 0x6}, {0xA, 0xC, 0xE, 0x8}}},
     {{0xA6, 0x44, 0xE0, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x05, 0xEF},
      {0xA6, 0x64, 0xE0, 0x00, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x05, 0x4F},
      {0xA6, 0xA4, 0x00, 0x00, 0x40, 0xA0, 0x00, 0x20, 0x00, 0x80, 0x00, 0x00, 0x01, 0xCB},
      {0xA6, 0x64, 0x00, 0x00, 0x40, 0xA0, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x01, 0xEB}}},
    member696(),
}};

// Temperature up isn't listed and sends 0 like other unlisted keys. With wind_dir 0 the swing key
// sends 3 for 261 and 262 but 2 for 184.
u8 keyCode14(const Sum14Member& m, const air_state& s) {
  switch (s.current_key) {
    case airkey::kTempDown: return 1;
    case airkey::kMode: return 6;
    case airkey::kWindAmount: return 4;
    case airkey::kWindDir: return m.dirKeyThreeAtZero && s.wind_dir == 0 ? 3 : 2;
    default: return 0;
  }
}

void buildSum14(const Sum14Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x00, 0xC0, 0x40, 0x80, 0x20, 0x00);
  AirFrame& f = out.add(14 * 8);
  f[0] = 0xA6;
  // This branch needs its own key-frame test and sum, since it returns before the common rules
  // below, which would overwrite what `fields` wrote.
  if (m.fields != nullptr) {
    m.fields(s, f);
    if (airPutKeyFrame(f, 0, m.keys, airKeyFrame(s))) return;
    f[13] = airByteSum(f, 0, 12);
    return;
  }
  f[1] = static_cast<u8>((tempOrAuto(m.autoTemp, s) << 4) | m.dir(s.wind_dir));
  // The condition groups as (not b2OnlyDirZero) or (wind_dir is 0): 184 sends E0 for every
  // wind_dir, 261 and 262 only for 0.
  f[2] = !m.b2OnlyDirZero || s.wind_dir == 0 ? 0xE0 : 0x00;
  // Fixed whatever s.power holds. The power-off key frames carry 00 here instead, so for these
  // members power off is expressed by the key frame and not by the state bytes.
  f[4] = 0x40;
  f[5] = m.fan(s.wind_amount);
  f[7] = kMode(s.mode);
  f[9] = m.b9;
  f[12] = keyCode14(m, s);
  if (airPutKeyFrame(f, 0, m.keys, airKeyFrame(s))) return;
  f[13] = airByteSum(f, 0, 12);
}

}  // namespace

// buildSum9 and buildSum14 need their member as well as the state, so airMemberBuilder ties one to
// each protocol. buildSum11 serves 265 alone and is registered directly.
void registerDoubleLeadSumProtocols(AirProtocolRegistry& r) {
  for (const Sum9Member& m : kSum9Members) r.add(airProtocol(m.id, airMemberBuilder(&buildSum9, m), m.timing, 0));
  r.add(airProtocol(265, &buildSum11, kTiming265, 0));
  for (const Sum14Member& m : kSum14Members) r.add(airProtocol(m.id, airMemberBuilder(&buildSum14, m), m.timing, 0));
}

}  // namespace ir
