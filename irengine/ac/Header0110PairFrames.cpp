// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 734, 735, 751 and 758: one frame led by
// 01 10 00 40 BF FF 00, then bytes in value/complement pairs, least
// significant bit first.
//   734, 735  33 and 37 bytes: key code, temperature, sleep, timer, fan and
//             mode pairs (the longest codes of the encoder)
//   751, 758  15 to 27 bytes: the key pressed decides how many pairs go out
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// b3/b4 and b5/b6 are already value/complement pairs, so the builders leave them alone and start
// pairing at b7.
constexpr std::array<u8, 7> kHeader = {0x01, 0x10, 0x00, 0x40, 0xBF, 0xFF, 0x00};

// ---- 734 and 735 ---------------------------------------------------------

// b25 (fan and mode) of a state.
using FanModeRule = u8 (*)(const air_state&);
// b11 (key code) of a key, or -1 to leave it.
using KeyCodeRule = int (*)(const air_state&);

// buildLong handles both protocols and reads every difference between them from this row. The rows
// are filled by position, so a new field must be added at the same place in both.
struct LongMember {
  uint16_t id;
  AirTimingProfile timing;
  int bytes;
  u8 b27, b27Off;        // b27 (b28 is its complement); b27Off with power 0
  FanModeRule fanMode;
  KeyCodeRule keyCode;
  bool timerKeepsSleep;  // the timer ORs its flags into b23 (else replaces it)
  bool horSwing;         // b35, b36 by wind_hor
  bool modeKeyTemp4;     // the mode key in modes 0 to 2 sets b13 = 4
  u8 quickKeyCode;       // b11 of the quick cool / quick hot frames
};

constexpr auto kFan734 = airFanTable(0x20, 0x30, 0x40, 0x50, 0x00);

// The upper half is the fan code, the lower half the mode. Modes 0 and 2 ignore the fan, except
// that mode 0 with wind_amount 4 gives 0x50 | 7 = 0x57.
u8 fanMode734(const air_state& s) {
  const u8 fan = kFan734(s.wind_amount);
  switch (s.mode) {
    case 0: return s.wind_amount == 4 ? static_cast<u8>(fan | 7) : u8{0x27};
    case 1: return s.wind_amount == 4 ? u8{0x21} : static_cast<u8>(fan | 1);
    case 2: return 0x25;
    case 3: return static_cast<u8>(fan | 6);
    case 4: return static_cast<u8>(fan | 3);
    default: return fan;
  }
}

u8 fanMode735(const air_state& s) {
  static constexpr auto kMode = airModeTable(7, 8, 9, 6, 3, 0);
  return static_cast<u8>(kFan734(s.wind_amount) | kMode(s.mode));
}

int keyCode734(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower: return 0x13;
    case airkey::kTempUp: return 0x44;
    case airkey::kTempDown: return 0x43;
    case airkey::kMode: return 0x41;
    case airkey::kWindAmount: return 0x42;
    case airkey::kWindDir: return 0x81;
    case airkey::kSleep: return airOn(s.sleep) ? 0x31 : -1;
    default: return -1;
  }
}

// Here the mode key's code depends on the mode it lands on, and a sleep press has no code of its
// own, so b11 stays as the timer step left it.
int keyCode735(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower: return 0x13;
    case airkey::kTempUp: return 0x44;
    case airkey::kTempDown: return 0x43;
    case airkey::kWindAmount: return 0x42;
    case airkey::kWindHor: return 0x8C;
    case airkey::kWindDir: return 0x81;
    case airkey::kMode:
      switch (s.mode) {
        case 0:
        case 3:
        case 4: return 0x13;
        case 1: return 0x52;
        case 2: return 0x71;
        default: return -1;
      }
    default: return -1;
  }
}

constexpr std::array<LongMember, 2> kLongMembers = {{
    {734, AirTimingProfile::single(AirFrameTiming::markFirst(3380, 1672, 420, 420, 1260, 420)), 33, 0xD1, 0xC1,
     &fanMode734, &keyCode734, true, false, false, 0x43},
    {735, AirTimingProfile::single(AirFrameTiming::markFirst(3303, 1727, 420, 480, 1234, 420)), 37, 0xF1, 0xE1,
     &fanMode735, &keyCode735, false, true, true, 0x44},
}};

// Later steps overwrite earlier ones: state, then timer, then key code, then key frame. Only the
// odd bytes from b11 to b27 are set on the way; their complements are filled in by the last line,
// so any new write must come before it.
void buildLong(const LongMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(m.bytes * 8);
  airPut(f, 0, kHeader);
  airPut(f, 7, std::array<u8, 4>{0xCC, 0x33, 0x92, 0x6D});
  // These are the complements of b29, b31 and b33, which no line here sets. 734 sends only
  // b0..b32, so its b34 does not go out.
  for (size_t i : {30u, 32u, 34u}) f[i] = 0xFF;
  if (m.horSwing) {
    f[35] = s.wind_hor == 1 ? 0x00 : 0x03;
    f[36] = airNot(f[35]);
  }
  f[25] = m.fanMode(s);
  // Four times the temperature: 24 gives 96 (0x60). Mode 0 always sends 4 instead.
  f[13] = static_cast<u8>(4 * airClamp(s.temp, 16, 30));
  if (s.mode == 0) f[13] = 4;
  if (airOn(s.sleep)) {
    f[15] = 0xA4;
    f[17] = 0x01;
    f[23] = 0x40;
  }
  f[27] = s.power == 0 ? m.b27Off : m.b27;
  // The time is rounded down to half hours: 95 minutes gives q = 3 and 90 minutes; below 30 counts
  // as one half hour, and 750 or more as 24.
  if (const int64_t t = airTimer(s); t > 0) {
    f[11] = 0x22;
    // Half hours, at least one and at most 24; M is their minutes.
    const int64_t q = t <= 29 ? 1 : (t <= 749 ? t / 30 : 24);
    const int64_t minutes = 30 * q;
    // The on-timer sends minutes x 16 over two bytes: 90 x 16 = 0x5A0 puts 0xA0 in b17 and 0x05 in
    // b19, replacing the b17 set by sleep. The off-timer sends plain minutes: 720 = 0x2D0 puts
    // 0xD0 in b21 and adds 2 to b23.
    if (s.power == 1) {
      f[17] = airLow8(16 * minutes);
      f[19] = airLow8(minutes / 16);
      f[23] = m.timerKeepsSleep ? static_cast<u8>(f[23] | 0x10) : u8{0x10};
    } else if (s.power == 0) {
      f[21] = airLow8(minutes);
      f[23] = airLow8((m.timerKeepsSleep ? (f[23] | 0x20) : 0x20) + minutes / 256);
    }
  }
  // Comes after the timer so that a key with a code replaces the timer's 0x22; -1 keeps it.
  if (const int code = m.keyCode(s); code >= 0) f[11] = static_cast<u8>(code);
  if (m.modeKeyTemp4 && s.current_key == airkey::kMode && s.mode <= 2) f[13] = 4;
  const AirKeyFrame k = airKeyFrame(s);
  if (k != AirKeyFrame::None) {
    // Key frames: b11, b13 and b25 by key, b15..b23 cleared.
    const bool quick = k == AirKeyFrame::QuickCool || k == AirKeyFrame::QuickHot;
    f[11] = quick ? m.quickKeyCode : 0x13;
    // Same scale as the state frame: 0x68 is 4 x 26 and 0x58 is 4 x 22. The b25 values likewise
    // combine fan code 0x50 with mode code 3, 6 or 7.
    f[13] = k == AirKeyFrame::QuickCool ? 0x68 : (k == AirKeyFrame::QuickHot ? 0x58 : 0x04);
    // Drops whatever sleep and the timer wrote, so a key frame never carries them.
    for (size_t i = 15; i <= 23; i += 2) f[i] = 0x00;
    f[25] = k == AirKeyFrame::QuickCool ? 0x53 : (k == AirKeyFrame::QuickHot ? 0x56 : 0x57);
    f[27] = k == AirKeyFrame::PowerOff ? m.b27Off : m.b27;
  }
  // Must stay last, since it derives the complements from the final values. b35 and b36 lie
  // outside this range, which is why they are paired by hand above.
  airComplementPairs(f, 11, 28);
}

// ---- 751 and 758 ---------------------------------------------------------

// What a key writes: b7, b11, the b15/b17/b19 sources and the length.
enum class Src : u8 { Keep, Temp, Swing, Fixed };
// One row says how a key changes the frame that buildVariable has prepared. A fixed value counts
// only where its source is Fixed.
struct PairKey {
  int key;
  u8 b7, b11;
  Src b15;
  u8 b15Fixed;
  Src b17;
  u8 b17Fixed;
  Src b19;
  u8 b19Fixed;
  int bytes;  // 0: the member's plain length
};

struct VariableMember {
  uint16_t id;
  AirTimingProfile timing;
  u8 b13;                  // b14 is its complement
  int tempLo;              // T = 2 x clamp(temp, lo, 30) - 13
  AirTable<5> fan, mode;   // P = fan | mode
  AirTable<4> swing;       // W
  bool timer;              // the timer sends 27 bytes
  u8 powerB7;              // the power key's b7 and its b19 source
  Src powerB19;
  std::array<PairKey, 7> keys;
};

// The quick rows hold ready-made codes on the same scales as the state: 0x27 is 2 x 26 - 13, 0x1F
// is 2 x 22 - 13, and 0x46 is fan 64 | mode 6.
constexpr std::array<VariableMember, 2> kVariableMembers = {{
    {751, AirTimingProfile::single(AirFrameTiming::markFirst(3317, 1659, 400, 430, 1310, 400)), 0x3F, 17,
     {{16, 32, 64, 0, 64}, 0}, airModeTable(2, 2, 4, 8, 6, 0), airDirTable(1, 0, 4, 8, 0), true, 0xE6, Src::Swing,
     {{{airkey::kTempUp, 0xE3, 9, Src::Temp, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kTempDown, 0xE3, 8, Src::Temp, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kMode, 0xE5, 4, Src::Temp, 0, Src::Keep, 0, Src::Swing, 0, 21},
       {airkey::kWindAmount, 0xE3, 5, Src::Keep, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kWindDir, 0xE3, 14, Src::Swing, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kQuickCool, 0xE5, 4, Src::Fixed, 0x27, Src::Fixed, 0x46, Src::Fixed, 4, 21},
       {airkey::kQuickHot, 0xE5, 4, Src::Fixed, 0x1F, Src::Fixed, 0x48, Src::Fixed, 4, 21}}}},
    {758, AirTimingProfile::single(AirFrameTiming::markFirst(3317, 1659, 415, 415, 1300, 415)), 0x33, 18,
     airFanTable(16, 32, 64, 128, 0), airModeTable(11, 2, 4, 9, 6, 0), airDirTable(0, 0, 0, 0, 0), false, 0xF6,
     Src::Fixed,
     {{{airkey::kTempUp, 0xF5, 9, Src::Temp, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kTempDown, 0xF5, 8, Src::Temp, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kMode, 0xF5, 4, Src::Temp, 0, Src::Keep, 0, Src::Fixed, 0x20, 21},
       {airkey::kWindAmount, 0xF5, 5, Src::Keep, 0, Src::Keep, 0, Src::Keep, 0, 0},
       {airkey::kWindDir, 0xF2, 2, Src::Keep, 0, Src::Keep, 0, Src::Keep, 0, 15},
       {airkey::kQuickCool, 0xF5, 4, Src::Fixed, 0x27, Src::Fixed, 0x46, Src::Fixed, 0x20, 21},
       {airkey::kQuickHot, 0xF5, 4, Src::Fixed, 0x1F, Src::Fixed, 0x49, Src::Fixed, 0x20, 21}}}},
}};

u8 sourced(Src src, u8 current, u8 fixed, u8 temp, u8 swing) {
  switch (src) {
    case Src::Keep: return current;
    case Src::Temp: return temp;
    case Src::Swing: return swing;
    case Src::Fixed: return fixed;
  }
  return current;
}

// Prepares the longest frame, lets either the timer, the power key or one table row fill it, then
// cuts it to the length that case needs. A running timer wins over the pressed key.
void buildVariable(const VariableMember& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(27 * 8);
  airPut(f, 0, kHeader);
  f[9] = 0x89;
  f[10] = 0x76;
  f[13] = m.b13;
  f[14] = airNot(m.b13);
  // The temperature 24 gives 2 x 24 - 13 = 35 (0x23).
  const u8 temp = static_cast<u8>(2 * airClamp(s.temp, m.tempLo, 30) - 13);
  const u8 fanMode = static_cast<u8>(m.fan(s.wind_amount) | m.mode(s.mode));
  const u8 swing = m.swing(s.wind_dir);
  // Starting values for the Keep source: a row that keeps b15 or b17 sends the fan and mode code
  // there.
  f[15] = f[17] = f[23] = fanMode;
  int bytes = 17;
  const int64_t t = m.timer ? airTimer(s) : 0;
  if (t > 0) {
    f[7] = 0xE8;
    f[11] = 11;
    f[15] = temp;
    f[25] = swing;
    // Both timers share b17, b19 and b21 as two 12-bit fields. 300 minutes (0x12C) with power on
    // gives b17 = 0x2C, b19 = 0x01; with power 0 it gives b19 = 0xC0, b21 = 0x12.
    if (s.power != 0) {
      f[17] = airLow8(t);
      f[19] = airLow8(t / 256);
      f[21] = 0;
    } else {
      f[17] = 0;
      f[19] = airLow8(16 * t);
      f[21] = airLow8(t / 16);
    }
    bytes = 27;
  } else if (s.current_key == airkey::kPower) {
    f[7] = m.powerB7;
    f[11] = 1;
    f[15] = temp;
    f[19] = m.powerB19 == Src::Swing ? swing : u8{0};
    f[21] = s.power != 0 ? 0x90 : 0xA0;
    bytes = 23;
  } else {
    // A key without a row leaves b7 and b11 unset here and sends the plain 17 bytes.
    for (const PairKey& k : m.keys) {
      if (k.key != s.current_key) continue;
      f[7] = k.b7;
      f[11] = k.b11;
      f[15] = sourced(k.b15, f[15], k.b15Fixed, temp, swing);
      f[17] = sourced(k.b17, f[17], k.b17Fixed, temp, swing);
      f[19] = sourced(k.b19, f[19], k.b19Fixed, temp, swing);
      if (k.bytes > 0) bytes = k.bytes;
      break;
    }
  }
  // Needs the final values, so it follows all three cases. b9/b10 and b13/b14 are missing from the
  // list because they were written as pairs above.
  for (size_t i : {7u, 11u, 15u, 17u, 19u, 21u, 23u, 25u}) f[i + 1] = airNot(f[i]);
  // Cuts the prepared 27 bytes to the chosen length; bytes past it may be filled but are not sent.
  f.bits = static_cast<uint16_t>(bytes * 8);
}

}  // namespace

void registerHeader0110PairProtocols(AirProtocolRegistry& r) {
  for (const LongMember& m : kLongMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildLong, m), m.timing));
  for (const VariableMember& m : kVariableMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildVariable, m), m.timing));
}

}  // namespace ir
