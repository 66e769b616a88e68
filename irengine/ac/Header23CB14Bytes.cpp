// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one 14-byte frame closed by the byte sum of
// b0..b12, in the layout that opens 23 CB 26 01 00 (some members use another
// five-byte header):
//   b5 power byte, b6 mode, b7 temperature, b8 fan and swing, b9 on-timer,
//   b10 off-timer, b11 and b12 flags, b13 the sum.
// Every member is one row of the table below: the header, the codes of the
// common fields, an optional routine for the fields only that member sends,
// and its key frames (the bytes of b5..b12 they replace and, where the frame
// lists one, a fixed check byte). Some members fill b5..b13 with the shared
// 14-byte fillers instead. Two members send one 0 bit after b13.
#include <array>
#include <initializer_list>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirFillers.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Chooses the path through buildSum14. Frame14 still passes through the key-frame and sum steps,
// while Frame14Key returns before them, so its filler has to deliver a finished frame.
enum class Fill : u8 {
  Fields,    // the member's own field codes
  Frame14,   // b5..b13 from air_fill_frame14
  Frame14Key,  // the whole frame, key frames included, from air_fill_frame14_key
};

// b7: 31 - temp over lo..hi, 31 - lo below, `above` over hi; `fixedCode` in
// the modes of the mask `fixedModes`; `topBit` OR-ed into every code.
struct TempRule {
  u8 lo, hi, above;
  u8 topBit;
  // Bit n stands for mode n, so modes({0, 2}) is 0x05.
  u8 fixedModes;
  u8 fixedCode;
};

// Says which of a row's key frames may be applied. QuickOnly leaves a power press to the member's
// rules routine, as 681 needs: its two power rows are empty and would otherwise blank the frame.
enum class KeyScope : u8 { All, QuickOnly, None };

// Bits of KeyBytes::mask: bit i replaces b(5+i); kCheck writes the listed check.
inline constexpr uint16_t kCheck = 0x100;

// v always has nine slots, but only those named in the mask reach the frame. A zero in an unmasked
// slot is filler, whereas a zero in a masked slot clears the byte. The default mask 0 changes
// nothing.
struct KeyBytes {
  uint16_t mask = 0;
  AirKeyBytes<9> v{};  // b5..b12 and the check, per key frame
};

// Member fields the table cannot hold; false means no code for the state.
using Rules = bool (*)(const air_state&, AirFrame&);

// buildSum14 works from this row alone. mode, temp, fan, swing, b11 and rules are read only for
// Fill::Fields; b5 is a starting value that rules and key frames may replace.
struct Sum14Member {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  std::array<u8, 5> head;
  Fill fill;
  u8 b5;
  AirTable<5> mode;
  TempRule temp;
  AirTable<5> fan;
  AirTable<4> swing;  // OR-ed into b8 with the fan code
  u8 b11;
  Rules rules;
  KeyScope keyScope;
  KeyBytes keys;
  int bits;  // 112, or 113 with the closing 0 bit
};

// ---- timings -----------------------------------------------------------------

// ---- common codes --------------------------------------------------------------

constexpr std::array<u8, 5> kHead23 = {0x23, 0xCB, 0x26, 0x01, 0x00};
constexpr auto kMode = airModeTable(8, 7, 2, 1, 3);
// The digits in the name are the codes for wind_amount 0, 1 and 2. kFan532 and kFan235 run in
// opposite directions, so swapping them reverses low and high.
constexpr auto kFan532 = airFanTable(5, 3, 2, 0, 0);
constexpr auto kFan235 = airFanTable(2, 3, 5, 0, 0);
constexpr auto kNoSwing = airDirTable(0, 0, 0, 0);
constexpr auto kSwing38 = airDirTable(0x38, 0x08, 0x10, 0x20);

// With `above` set to 1, the code for 30, this acts as a clamp to 16..30. kTemp31 does the same up
// to 31, whose code is 0.
constexpr TempRule temp30(u8 topBit = 0) { return {16, 30, 1, topBit, 0, 0}; }
constexpr TempRule kTemp31 = {16, 31, 0, 0, 0, 0};
// Builds the mask for TempRule::fixedModes at compile time. The mask has eight bits, so the listed
// modes must lie between 0 and 7.
constexpr uint8_t modes(std::initializer_list<int> list) {
  uint8_t m = 0;
  for (int v : list) m = static_cast<uint8_t>(m | (1u << v));
  return m;
}

// A fixed mode wins over the temperature, and the top bit is added in either case. With
// temp30(0x80), 24 gives 31 - 24 = 7 and then 0x87; 12 gives 15 and then 0x8F. Modes of 8 and up
// have no bit in the mask and are checked first.
u8 tempCode(const TempRule& t, const air_state& s) {
  u8 code = 0;
  if (s.mode < 8 && ((t.fixedModes >> s.mode) & 1u) != 0) code = t.fixedCode;
  else if (s.temp < t.lo) code = static_cast<u8>(31 - t.lo);
  else if (s.temp > t.hi) code = t.above;
  else code = static_cast<u8>(31 - s.temp);
  return static_cast<u8>(code | t.topBit);
}

// Key frames that replace b5..b8 (check computed).
constexpr KeyBytes keys5to8(std::array<u8, 4> off, std::array<u8, 4> on, std::array<u8, 4> qc,
                            std::array<u8, 4> qh) {
  // The unlisted slots, the check included, become zero. That is harmless because mask 0x0F picks
  // only b5..b8 and leaves the sum to buildSum14.
  auto row = [](std::array<u8, 4> b) { return std::array<u8, 9>{b[0], b[1], b[2], b[3]}; };
  return {0x0F, {row(off), row(on), row(qc), row(qh)}};
}

// Key frames that replace b6..b8, one frame for both power values; the power
// off frame clears bit 2 of b5. `clearB11` also clears b11.
constexpr KeyBytes keysPower(u8 b5, std::array<u8, 3> power, std::array<u8, 3> qc, std::array<u8, 3> qh,
                             bool clearB11 = false) {
  auto row = [](u8 b, std::array<u8, 3> v) { return std::array<u8, 9>{b, v[0], v[1], v[2]}; };
  // Mask bit 0x40 is bit 6 and therefore b11. Clearing bit 2 of b5 turns 0x24 into 0x20 and 0x27
  // into 0x23 for the power off frame.
  return {static_cast<uint16_t>(0x0F | (clearB11 ? 0x40 : 0)),
          {row(static_cast<u8>(b5 & ~0x04), power), row(b5, power), row(b5, qc), row(b5, qh)}};
}

// Key frames with b5..b12 as listed (the bytes of `mask`) and the listed check.
constexpr KeyBytes keysFixed(uint16_t mask, std::array<u8, 9> off, std::array<u8, 9> on, std::array<u8, 9> qc,
                             std::array<u8, 9> qh) {
  // Adds kCheck itself, so callers pass only the byte mask; the ninth value of each row is then
  // sent as it stands.
  return {static_cast<uint16_t>(mask | kCheck), {off, on, qc, qh}};
}
// bytes(5, 8) gives 0x0F and bytes(11, 12) gives 0xC0. The range must stay within 5..12, because
// 13 would set the bit used by kCheck.
constexpr uint16_t bytes(int from, int to) {
  uint16_t m = 0;
  for (int i = from; i <= to; ++i) m = static_cast<uint16_t>(m | (1u << (i - 5)));
  return m;
}

// ---- timer bytes ---------------------------------------------------------------

// On-timer in b9 (power 1), off-timer in b10 (power 0), each with its b5.
void timerByPower(const air_state& s, AirFrame& f, u8 v, u8 b5Off, u8 b5On) {
  // A power value other than 0 or 1 writes nothing. b5 is replaced as a whole, so flags put into
  // it earlier are lost once a timer runs.
  if (s.power == 0) {
    f[10] = v;
    f[5] = b5Off;
  } else if (s.power == 1) {
    f[9] = v;
    f[5] = b5On;
  }
}

// ---- member fields -------------------------------------------------------------

// 21: wind_dir 0 with a fan value the table does not list sends no fan and swing code.
bool noSwingForOtherFan(const air_state& s, AirFrame& f) {
  // The swing table alone would give 0x38 here, for instance with wind_dir 0 and wind_amount 3.
  if (s.wind_dir == 0 && (s.wind_amount == 3 || s.wind_amount > 4)) f[8] = 0;
  return true;
}

// The key frames of 178 touch only b5..b8, so both constants stay in them and count in the sum.
bool b10b12Six(const air_state&, AirFrame& f) {
  f[10] = 0x06;
  f[12] = 0x06;
  return true;
}

// Follows the state only: the key frames of 195 clear b11 and with it this flag.
bool dirZeroFlag(const air_state& s, AirFrame& f) {
  f[11] = s.wind_dir == 0 ? 0x04 : 0x00;
  return true;
}

// 398 uses an empty swing table, so the swing bits appear solely on a wind_dir press, and only
// when wind_dir is not 0.
bool tempKeysAndSwingKey(const air_state& s, AirFrame& f) {
  if (s.current_key == airkey::kTempUp || s.current_key == airkey::kTempDown) f[5] = 0x64;
  if (s.current_key == airkey::kWindDir && s.wind_dir != 0) f[8] |= 0x38;
  return true;
}

bool swingKeyPlus40(const air_state& s, AirFrame& f) {
  if (s.current_key == airkey::kWindDir && s.wind_dir != 0) f[8] |= 0x38;
  // Added in every state, key press or not: fan code 3 with the swing bits gives 0x3B + 0x40 =
  // 0x7B.
  f[8] = static_cast<u8>(f[8] + 0x40);
  return true;
}

// wind_dir 0 swings only while its key is pressed.
bool swingZeroOnKey(const air_state& s, AirFrame& f) {
  if (s.wind_dir == 0 && s.current_key == airkey::kWindDir) f[8] |= 0x30;
  return true;
}

// The press is flagged in the mode byte, not in b8: mode code 2 becomes 0x22. The swing code
// itself still comes from the table.
bool swingKeyFlag(const air_state& s, AirFrame& f) {
  if (s.current_key == airkey::kWindDir && s.wind_dir != 0) f[6] |= 0x20;
  return true;
}

// Builds b5 afresh from the flags and lets later cases replace b8: super first, then a power
// press, then the timer. That order decides which one is sent when several apply.
bool fullState681(const air_state& s, AirFrame& f) {
  // Power on with power saving on and light 0 gives 0x24 + 0x80 + 0x40 = 0xE4.
  f[5] = static_cast<u8>((s.power == 0 ? 0x20 : 0x24) + (airOn(s.power_saving) ? 0x80 : 0) + (s.light == 0 ? 0x40 : 0));
  f[8] = static_cast<u8>(f[8] + (airOn(s.wind_ver) ? 0x38 : 0) + (airOn(s.sleep) ? 1 : 0));
  // Super needs sleep and power saving off and has bytes for modes 3 and 4 only. On the scale of
  // tempCode, 0x00 stands for 31 and 0x0F for 16; the normal mode, temperature, fan and swing
  // codes are all replaced.
  if (!airOn(s.sleep) && airOn(s.super_mode) && !airOn(s.power_saving)) {
    if (s.mode == 3) airPut(f, 6, std::array<u8, 3>{0x41, 0x00, 0x3D});
    if (s.mode == 4) airPut(f, 6, std::array<u8, 3>{0x43, 0x0F, 0x3D});
  }
  if (s.current_key == airkey::kPower) f[8] = 0x40;
  // The power test keeps b8 intact for other power values, for which timerByPower would write no
  // time. Its b5 values 0x30 and 0x2C also drop the power saving and light bits set above.
  if (const int64_t t = airTimer(s); t > 0 && (s.power == 0 || s.power == 1)) {
    f[8] = 0x40;
    timerByPower(s, f, airLow8(t / 10), 0x30, 0x2C);
  }
  return true;
}

// Super, heat assist, light, sleep and mute of 702 and 703.
void superToMute(const air_state& s, AirFrame& f) {
  // wind_dir 1 fills the whole lower half of b8; the other directions keep the upper half and send
  // 7 below it.
  if (airOn(s.super_mode)) f[8] = s.wind_dir == 1 ? static_cast<u8>(f[8] | 0x0F) : static_cast<u8>((f[8] & 0xF0) | 7);
  // Assigned first and then OR-ed with the light bit, so both together give 0xC0.
  if (airOn(s.aid_hot) && s.mode == 3) f[11] = 0x40;
  if (airOn(s.light)) f[11] |= 0x80;
  if (airOn(s.sleep)) {
    f[8] = static_cast<u8>((f[8] & 0xF0) | 9);
    f[6] = static_cast<u8>(f[6] + 0x20);
  }
  // Mute and sleep both come after super and overwrite its lower half with 9. The upper half,
  // holding most of the swing code, survives.
  if (airOn(s.mute)) f[8] = static_cast<u8>((f[8] & 0xF0) | 9);
}

// Unlike 703, the timer leaves b8 alone here and changes only b5 and the time byte.
bool fields702(const air_state& s, AirFrame& f) {
  superToMute(s, f);
  if (const int64_t t = airTimer(s); t > 0) timerByPower(s, f, airTenthsOf12Hours(t), 0x30, 0x2C);
  return true;
}

// The swing is coded here and not in the table because the fan codes of 703 already use bit 3. It
// has to come before superToMute, which works on the finished b8.
bool fields703(const air_state& s, AirFrame& f) {
  switch (s.wind_dir) {
    case 0: f[8] |= 0x30; break;
    // Addition carries: fan code 0x0A becomes 0x12. An OR would leave 0x0A unchanged, since bit 3
    // is already set.
    case 1: f[8] = static_cast<u8>(f[8] + 0x08); break;
    case 2: f[8] |= 0x10; break;
    case 3: f[8] |= 0x20; break;
    default: break;
  }
  superToMute(s, f);
  if (const int64_t t = airTimer(s); t > 0) {
    // Marks a running timer in b8; swing and fan stay, so 0x3A becomes 0x7A.
    f[8] = static_cast<u8>(f[8] + 0x40);
    timerByPower(s, f, airTenthsOf12Hours(t), 0x20, 0x2C);
  }
  return true;
}

bool fields721(const air_state& s, AirFrame& f) {
  if (airOn(s.sleep)) f[8] = static_cast<u8>((f[8] & 0xF8) | 1);  // fan code 1, swing kept
  if (const int64_t t = airTimer(s); t > 0) {
    // Bit 6 is still clear at this point, as the swing and fan codes reach no higher than 0x3F, so
    // adding 0x40 cannot carry.
    f[8] = static_cast<u8>(f[8] + 0x40);
    timerByPower(s, f, airTenthsOfDay(t), 0x34, 0x2C);
  }
  return true;
}

// Shared by 722 and 739, which differ in timerFlag: only 739 marks a running timer in b8 as well.
void flags722(const air_state& s, AirFrame& f, bool timerFlag) {
  // This assignment has to come first, because the next two lines add to b11. With wind_hor, heat
  // assist in mode 3 and light all on, the result is 0x0F | 0x40 + 0x80 = 0xCF.
  if (airOn(s.wind_hor)) f[11] = 0x0F;
  if (airOn(s.aid_hot) && s.mode == 3) f[11] |= 0x40;
  if (airOn(s.light)) f[11] = static_cast<u8>(f[11] + 0x80);
  if (airOn(s.sleep)) f[8] = static_cast<u8>((f[8] & 0xF0) | 9);
  if (const int64_t t = airTimer(s); t > 0) {
    if (timerFlag) f[8] = static_cast<u8>(f[8] + 0x40);
    timerByPower(s, f, airTenthsOfDay(t), 0x34, 0x2C);
  }
}
bool fields722(const air_state& s, AirFrame& f) {
  flags722(s, f, false);
  return true;
}
bool fields739(const air_state& s, AirFrame& f) {
  flags722(s, f, true);
  return true;
}

bool fields740(const air_state& s, AirFrame& f) {
  // Returning false makes buildSum14 drop the frame before key frames are looked up, so in mode 1
  // even a power or quick key sends nothing.
  if (s.mode == 1) return false;  // fan mode has no code
  if (airOn(s.wind_hor)) f[8] |= 0x38;
  if (airOn(s.sleep)) f[8] = static_cast<u8>((f[8] & 0xF8) | 1);
  if (const int64_t t = airTimer(s); t > 0) {
    f[8] = static_cast<u8>(f[8] + 0x40);
    // The two b5 values are the member's 0x27 with bit 4 set for the off-timer or bit 3 for the
    // on-timer.
    timerByPower(s, f, airTenthsOf12Hours(t), 0x37, 0x2F);
  }
  return true;
}

bool fields745(const air_state& s, AirFrame& f) {
  if (airOn(s.sleep)) f[8] = static_cast<u8>((f[8] & 0xF0) | 1);
  if (const int64_t t = airTimer(s); t > 0) {
    // Power values other than 1 all take the off-timer branch, whereas timerByPower requires
    // exactly 0.
    if (s.power == 1) {
      f[5] = 0x2C;
      f[9] = airTenthsOfDay(t);
    } else {
      f[5] = 0x34;
      f[10] = airTenthsOfDay(t);
    }
  }
  return true;
}

// Timer in whole tens of minutes; the timer code replaces fan and swing.
void tensTimer(const air_state& s, AirFrame& f) {
  // 95 minutes gives 9. Because this replaces b5 and b8 outright, the callers run it as their last
  // step; flags added to those bytes afterwards would mix with the timer code.
  const int64_t t = airTimer(s);
  if (t <= 0) return;
  if (s.power == 1) {
    f[9] = airLow8(t / 10);
    f[5] = 0x2C;
  } else {
    f[10] = airLow8(t / 10);
    f[5] = 0x30;
  }
  f[8] = 0x40;
}

// Power saving wins over super, sleep wins over mute, and a running timer finally replaces b5 and
// b8 whatever was chosen before.
bool fields763(const air_state& s, AirFrame& f) {
  if (s.power == 0) f[5] = 0x20;
  if (airOn(s.power_saving)) {
    // Drops the fan code. The temperature is fixed as well: code 5 stands for 26 in mode 4 and
    // code 8 for 23 in mode 3.
    f[8] = 3;
    if (s.mode == 4) f[7] = 5;
    if (s.mode == 3) f[7] = 8;
  } else if (airOn(s.super_mode)) {
    f[5] = s.power != 0 ? 0x64 : 0x60;
    f[8] |= 0x40;
  }
  if (airOn(s.mute)) f[8] = static_cast<u8>((f[8] & 0xF0) | 2);
  if (airOn(s.sleep)) f[8] = static_cast<u8>((f[8] & 0xF0) | 1);
  // Must follow mute and sleep: 0x38 includes bit 3, which their 0xF0 mask would clear. Sleep and
  // wind_ver together give 1 + 0x38 = 0x39.
  if (airOn(s.wind_ver)) f[8] = static_cast<u8>(f[8] + 0x38);
  tensTimer(s, f);
  return true;
}

// Sets b5 from the power first, then adds flags to it; tensTimer at the end discards them again
// when a timer runs.
bool fields767(const air_state& s, AirFrame& f) {
  f[5] = s.power == 0 ? 0x20 : 0x24;
  if (airOn(s.wind_ver)) f[12] = 8;
  if (airOn(s.wind_hor)) f[8] |= 0x38;
  // Power saving and sleep count only while super is 0. Super in turn applies only with sleep 0
  // and modes 1 to 4; with super and sleep both on, neither changes the frame.
  if (s.super_mode == 0) {
    if (airOn(s.power_saving)) f[5] |= 0x80;
    if (airOn(s.sleep)) f[8] = static_cast<u8>(f[8] + 1);
  } else if (airOn(s.super_mode) && s.sleep == 0 && s.mode >= 1 && s.mode <= 4) {
    f[6] |= 0x40;
    f[12] = 8;
    f[8] = s.mode == 3 ? 0x38 : 0x3D;
    // Code 0 stands for 31 and code 15 for 16, the two ends of kTemp31. Modes 1 and 2 keep the
    // temperature of the state.
    if (s.mode == 3) f[7] = 0;
    if (s.mode == 4) f[7] = 15;
  }
  if (airOn(s.light)) f[5] = static_cast<u8>(f[5] + 0x40);
  if (airOn(s.anion)) f[6] = static_cast<u8>(f[6] + 0x10);
  tensTimer(s, f);
  return true;
}

// ---- key frames ----------------------------------------------------------------

// b5..b11 with b6..b9 per key, b10 and b11 cleared, the listed checks.
constexpr KeyBytes keysB6to9(std::array<u8, 4> power, u8 offCheck, u8 onCheck, u8 qcCheck, u8 qhCheck,
                             u8 b5 = 0x24, u8 b5Off = 0x20) {
  // The checks are passed in because they depend on the member's header. For 702 the header adds
  // up to 0x116, and 0x20 + 0x08 + 0x07 + 0x38 brings it to 0x17D, hence 0x7D; with kHead23 the
  // same bytes give 0x7C.
  return keysFixed(bytes(5, 11), {b5Off, power[0], power[1], power[2], power[3], 0, 0, 0, offCheck},
                   {b5, power[0], power[1], power[2], power[3], 0, 0, 0, onCheck},
                   {b5, 0x03, 0x05, 0x38, 0x00, 0, 0, 0, qcCheck}, {b5, 0x01, 0x09, 0x38, 0x00, 0, 0, 0, qhCheck});
}
constexpr std::array<u8, 4> kPowerB6to9 = {0x08, 0x07, 0x38, 0x00};

// Replaces the old mask instead of adding to it, so the check bit has to be put back. The rows
// stay as they are: a narrower mask leaves more of the state in the key frame.
constexpr KeyBytes withMask(KeyBytes k, uint16_t mask) {
  k.mask = static_cast<uint16_t>(mask | kCheck);
  return k;
}

// b5..b8 per key and the listed check; `mask` names the bytes the frames replace.
constexpr KeyBytes keysB5to8(uint16_t mask, std::array<u8, 5> off, std::array<u8, 5> on, std::array<u8, 5> qc,
                             std::array<u8, 5> qh) {
  // Moves the fifth value to slot 8, where the check belongs, and fills b9..b12 with zeros. Those
  // zeros matter only if the mask covers them: bytes(5, 10) clears both timer bytes for 745.
  auto row = [](std::array<u8, 5> b) { return std::array<u8, 9>{b[0], b[1], b[2], b[3], 0, 0, 0, 0, b[4]}; };
  return keysFixed(mask, row(off), row(on), row(qc), row(qh));
}

// The 435 group: b5 per power, b6 by key, b7 as listed, b8 0x08.
constexpr KeyBytes keys435(u8 b5, u8 b5Off, std::array<u8, 4> b7, bool fixed = false, std::array<u8, 4> c = {}) {
  KeyBytes k = keysB5to8(bytes(5, 8), {b5Off, 0x08, b7[0], 0x08, c[0]}, {b5, 0x08, b7[1], 0x08, c[1]},
                         {b5, 0x03, b7[2], 0x08, c[2]}, {b5, 0x01, b7[3], 0x08, c[3]});
  // keysB5to8 always asks for the listed check. Without `fixed` the values in c are just zeros, so
  // the bit is taken out again and buildSum14 computes the sum.
  if (!fixed) k.mask = bytes(5, 8);
  return k;
}

// Row helper for members with their own field codes. The defaults cover the common case, so a row
// names its mode table, key scope and bit count only where they differ.
constexpr Sum14Member fields(uint16_t id, AirTimingProfile timing, uint32_t carrier, std::array<u8, 5> head, u8 b5,
                             TempRule temp, AirTable<5> fan, AirTable<4> swing, u8 b11, Rules rules, KeyBytes keys,
                             AirTable<5> mode = kMode, KeyScope scope = KeyScope::All, int bits = 112) {
  return {id, timing, carrier, head, Fill::Fields, b5, mode, temp, fan, swing, b11, rules, scope, keys, bits};
}
// The mode, temperature, fan and swing entries only fill the row; buildSum14 does not read them
// for these fills. Frame14Key gets scope None because its filler handles the key frames itself.
constexpr Sum14Member filled(uint16_t id, AirTimingProfile timing, Fill fill, KeyBytes keys) {
  return {id,      timing,    0,      kHead23,  fill, 0x24, kMode, kTemp31, kFan235, kNoSwing, 0, nullptr,
          fill == Fill::Frame14Key ? KeyScope::None : KeyScope::All, keys, 112};
}

// The swing tables are not interchangeable: wind_dir 2 is 0x08 in kSwing30 and kSwingOld38, 0x10
// in kSwing38 and kSwingDir0, and 0x18 in kSwingLate.
constexpr auto kSwing30 = airDirTable(0x30, 0, 0x08, 0x10);
constexpr auto kSwingOld38 = airDirTable(0x38, 0, 0x08, 0x10);
constexpr auto kSwingLate = airDirTable(0, 0x08, 0x18, 0x28);

constexpr auto kHead11 = std::array<u8, 5>{0x11, 0x11, 0x11, 0x11, 0x11};
constexpr auto kSwingDir0 = airDirTable(0x38, 0, 0x10, 0x20);

// The count must match the rows. An extra row does not compile, but a missing one would leave an
// empty entry that is registered under id 0.
constexpr std::array<Sum14Member, 34> kMembers = {{
    fields(21, airSpaceFirstProfile(3280, 1700, 430, 430, 430, 1180, 430), 39500, kHead23, 0x24, temp30(), kFan235, kSwingDir0,
           0, &noSwingForOtherFan, keysPower(0x24, {0x08, 0x05, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10})),
    fields(22, airSpaceFirstProfile(3324, 1782, 419, 461, 419, 1230, 419), 0, kHead11, 0x24, temp30(), kFan235, kSwingDir0, 0,
           nullptr, keysPower(0x24, {0x08, 0x05, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10})),
    fields(23, airSpaceFirstProfile(3324, 1782, 419, 461, 419, 1230, 419), 0, kHead11, 0x04, temp30(), kFan235, kSwingDir0, 0,
           nullptr, keysPower(0x04, {0x08, 0x05, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10})),
    fields(24, airSpaceFirstProfile(3300, 1700, 440, 420, 440, 1167, 440), 0, kHead23, 0x27, temp30(), kFan235, kSwingDir0, 0,
           nullptr, keysPower(0x27, {0x08, 0x09, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10})),
    fields(25, airSpaceFirstProfile(3307, 1688, 460, 420, 440, 1167, 440), 0, kHead11, 0x24, temp30(),
           airFanTable(0x12, 0x16, 0x14, 0x14, 0x10), airDirTable(0x08, 0, 0, 0), 0, nullptr,
           keysPower(0x24, {0x08, 0x09, 0x14}, {0x03, 0x05, 0x14}, {0x01, 0x09, 0x14})),
    fields(178, airSpaceFirstProfile(3307, 1704, 460, 415, 440, 1167, 440), 0, {0x4C, 0x34, 0x6A, 0x00, 0x00}, 0x04, temp30(),
           kFan235, kSwingDir0, 0, &b10b12Six,
           keysPower(0x04, {0x08, 0x09, 0x10}, {0x03, 0x05, 0x10}, {0x06, 0x08, 0x10}), airModeTable(8, 1, 2, 6, 3)),
    fields(195, airSpaceFirstProfile(3300, 1700, 440, 420, 440, 1167, 440), 0, kHead23, 0x24, temp30(), kFan235,
           airDirTable(0x40, 0x40, 0x48, 0x50), 0, &dirZeroFlag,
           keysPower(0x24, {0x08, 0x07, 0x48}, {0x03, 0x05, 0x48}, {0x01, 0x09, 0x48}, true)),
    fields(329, airSpaceFirstProfile(3333, 1728, 403, 409, 403, 1286, 403), 39500, kHead23, 0x24, temp30(0x80), kFan532,
           kSwingOld38, 0, nullptr,
           keys5to8({0x20, 0x08, 0x87, 0x08}, {0x24, 0x08, 0x87, 0x08}, {0x24, 0x03, 0x85, 0x08},
                    {0x24, 0x01, 0x89, 0x08})),
    fields(339, airSpaceFirstProfile(3352, 1712, 419, 393, 419, 1271, 419), 0, kHead23, 0x24, {17, 30, 1, 0, modes({0, 2}), 7},
           kFan532, kSwingOld38, 0, nullptr,
           keys5to8({0x20, 0x08, 0x07, 0x08}, {0x24, 0x08, 0x07, 0x08}, {0x24, 0x03, 0x05, 0x08},
                    {0x24, 0x01, 0x09, 0x08})),
    fields(351, airSpaceFirstProfile(3281, 1583, 419, 326, 419, 1156, 419), 0, kHead23, 0x24, temp30(), kFan532, kSwing30, 0,
           nullptr,
           keys5to8({0x20, 0x08, 0x0C, 0x08}, {0x24, 0x08, 0x0E, 0x08}, {0x24, 0x03, 0x05, 0x08},
                    {0x24, 0x01, 0x09, 0x08})),
    fields(357, airSpaceFirstProfile(3281, 1583, 440, 326, 419, 1156, 419), 0, kHead23, 0x27, temp30(), kFan532, kSwing30, 0,
           nullptr,
           keys5to8({0x23, 0x08, 0x0D, 0x08}, {0x27, 0x08, 0x0E, 0x08}, {0x27, 0x03, 0x05, 0x08},
                    {0x27, 0x01, 0x09, 0x08})),
    fields(359, airSpaceFirstProfile(3281, 1563, 430, 326, 410, 1156, 410), 0, kHead23, 0x24, temp30(0x80), kFan532, kSwing30,
           0, nullptr,
           keys5to8({0x20, 0x08, 0x80, 0x08}, {0x24, 0x08, 0x8F, 0x08}, {0x24, 0x03, 0x85, 0x08},
                    {0x24, 0x01, 0x89, 0x08})),
    fields(379, airSpaceFirstProfile(3281, 1563, 430, 331, 410, 1156, 410), 0, kHead23, 0x24, temp30(), kFan532, kSwing30, 0,
           nullptr,
           keys5to8({0x20, 0x08, 0x04, 0x08}, {0x24, 0x08, 0x0E, 0x08}, {0x24, 0x03, 0x05, 0x08},
                    {0x24, 0x01, 0x09, 0x08})),
    fields(393, airSpaceFirstProfile(3277, 1539, 460, 285, 440, 1317, 460), 0, kHead23, 0x24, temp30(), kFan532, kNoSwing, 0,
           &swingKeyPlus40,
           keys5to8({0x20, 0x08, 0x03, 0x40}, {0x24, 0x08, 0x05, 0x40}, {0x24, 0x03, 0x05, 0x40},
                    {0x24, 0x01, 0x09, 0x40})),
    fields(398, airSpaceFirstProfile(3307, 1704, 460, 415, 440, 1167, 440), 0, kHead23, 0x24, temp30(), kFan532, kNoSwing, 0x0C,
           &tempKeysAndSwingKey,
           keys5to8({0x20, 0x08, 0x0D, 0x00}, {0x24, 0x08, 0x0F, 0x00}, {0x64, 0x03, 0x05, 0x00},
                    {0x64, 0x01, 0x09, 0x00})),
    fields(435, airSpaceFirstProfile(3250, 1600, 387, 350, 390, 1195, 387), 0, kHead23, 0x24, temp30(0x80), kFan532,
           airDirTable(0, 0, 0x08, 0x10), 0, &swingZeroOnKey,
           keys435(0x24, 0x20, {0x89, 0x89, 0x85, 0x89}, true, {0xCE, 0xD0, 0xC9, 0xCB})),
    fields(437, airSpaceFirstProfile(3250, 1600, 390, 350, 390, 1195, 390), 0, {0x23, 0xCB, 0x26, 0x01, 0x80}, 0x24, temp30(),
           kFan532, kSwing30, 0, &swingKeyFlag, keys435(0x24, 0x20, {0x0B, 0x09, 0x05, 0x09})),
    fields(447, airSpaceFirstProfile(3250, 1600, 390, 360, 380, 1195, 390), 0, kHead23, 0x24, {16, 30, 1, 0, modes({1, 2}), 7},
           kFan532, kSwing30, 0x80, nullptr, keys435(0x24, 0x20, {0x07, 0x09, 0x05, 0x09})),
    fields(451, airSpaceFirstProfile(3250, 1710, 430, 440, 410, 1200, 410), 0, kHead23, 0x84, temp30(), kFan532, kSwing30, 0,
           nullptr, keys435(0x84, 0x80, {0x05, 0x07, 0x05, 0x09})),
    {487, airMarkFirstProfile(3300, 1616, 400, 390, 1205).withEnd(8100, 400), 0, {0x11, 0x11, 0x11, 0x11, 0x11}, Fill::Fields,
     0x24, kMode, {16, 30, 1, 0, modes({0}), 0x0B}, kFan532, kSwing30, 0, nullptr, KeyScope::All,
     keysB5to8(bytes(5, 8), {0x20, 0x08, 0x04, 0x08, 0x89}, {0x24, 0x08, 0x06, 0x08, 0x8F},
               {0x24, 0x03, 0x05, 0x08, 0x89}, {0x24, 0x01, 0x09, 0x08, 0x8B}),
     112},
    fields(681, airMarkFirstProfile(2978, 1763, 426, 399, 1120), 39500, kHead23, 0x24, kTemp31, kFan235, kNoSwing, 0,
           &fullState681,
           keysFixed(bytes(5, 10), {}, {}, {0x24, 0x03, 0x05, 0x38, 0, 0, 0, 0, 0x79},
                     {0x24, 0x01, 0x09, 0x38, 0, 0, 0, 0, 0x7B}),
           kMode, KeyScope::QuickOnly),
    fields(702, airMarkFirstProfile(3557, 1647, 572, 531, 1164), 0, {0x23, 0xCB, 0x26, 0x02, 0x00}, 0x24, kTemp31, kFan235,
           kSwing38, 0, &fields702, keysB6to9(kPowerB6to9, 0x7D, 0x81, 0x7A, 0x7C)),
    fields(703, airMarkFirstProfile(3373, 1698, 420, 424, 1267), 0, kHead23, 0x24, kTemp31, airFanTable(0x0A, 0x0B, 0x0D, 0x08),
           kNoSwing, 0, &fields703, keysB6to9({0x08, 0x07, 0x78, 0x00}, 0xBC, 0xC0, 0x79, 0x7B)),
    filled(704, airMarkFirstProfile(3590, 1674, 441, 521, 1370), Fill::Frame14,
           keysB6to9({0x08, 0x00, 0x38, 0x00}, 0x75, 0x79, 0x79, 0x7B)),
    filled(705, airMarkFirstProfile(3868, 1426, 575, 483, 1171), Fill::Frame14Key, {}),
    filled(706, airSpaceFirstProfile(3633, 1567, 526, 475, 525, 1147, 526), Fill::Frame14,
           keysB6to9(kPowerB6to9, 0x7C, 0x80, 0x79, 0x7B)),
    filled(707, airMarkFirstProfile(3567, 1697, 467, 422, 1151), Fill::Frame14Key, {}),
    fields(721, airMarkFirstProfile(3440, 1720, 430, 430, 1290), 0, kHead23, 0x24, kTemp31, kFan235, kSwing38, 0, &fields721,
           withMask(keysB6to9(kPowerB6to9, 0x7C, 0x80, 0x79, 0x7B), bytes(5, 9))),
    fields(722, airMarkFirstProfile(3675, 1467, 600, 396, 1131), 0, kHead23, 0x24, kTemp31, kFan235, kSwing38, 0, &fields722,
           withMask(keysB6to9(kPowerB6to9, 0x7C, 0x80, 0x79, 0x7B), bytes(5, 9) | bytes(11, 12)), kMode,
           KeyScope::All, 113),
    fields(739, airMarkFirstProfile(3443, 1765, 420, 420, 1252), 0, kHead23, 0x24, kTemp31, kFan235,
           airDirTable(0, 0x08, 0x10, 0x20), 0, &fields739,
           withMask(keysB6to9(kPowerB6to9, 0x7C, 0x80, 0x79, 0x7B), bytes(5, 9) | bytes(11, 12)), kMode,
           KeyScope::All, 113),
    fields(740, airMarkFirstProfile(3399, 1763, 418, 413, 1300), 0, kHead23, 0x27, {16, 31, 0x31, 0, modes({0, 2}), 7}, kFan235,
           kSwingLate, 0, &fields740,
           keysFixed(bytes(5, 11), {0x23, 0x08, 0x07, 0, 0, 0, 0, 0, 0x47}, {0x27, 0x08, 0x07, 0, 0, 0, 0, 0, 0x4B},
                     {0x27, 0x03, 0x05, 0, 0, 0, 0, 0, 0x44}, {0x27, 0x01, 0x09, 0, 0, 0, 0, 0, 0x46})),
    fields(745, airMarkFirstProfile(3550, 1750, 500, 500, 1350), 0, kHead23, 0x24, kTemp31, kFan235, kSwingLate, 0, &fields745,
           keysB5to8(bytes(5, 10), {0x20, 0x08, 0x07, 0x18, 0x5C}, {0x24, 0x08, 0x07, 0x18, 0x60},
                     {0x24, 0x03, 0x05, 0x18, 0x59}, {0x24, 0x01, 0x09, 0x18, 0x5B}),
           airModeTable(8, 0, 2, 1, 3)),
    fields(763, airSpaceFirstProfile(3258, 1353, 426, 310, 550, 1060, 550), 0, kHead23, 0x24, kTemp31, kFan235, kNoSwing, 0,
           &fields763,
           keysB5to8(bytes(5, 8), {0x20, 0x08, 0x07, 0x38, 0x7C}, {0x24, 0x08, 0x07, 0x38, 0x80},
                     {0x24, 0x03, 0x05, 0x38, 0x79}, {0x24, 0x01, 0x09, 0x38, 0x7B})),
    fields(767, airSpaceFirstProfile(3057, 1766, 479, 388, 454, 1068, 454), 0, kHead23, 0x24, kTemp31, kFan235, kNoSwing, 0,
           &fields767,
           keysB5to8(bytes(5, 12), {0x20, 0x08, 0x09, 0x40, 0x86}, {0x24, 0x08, 0x09, 0x40, 0x8A},
                     {0x64, 0x03, 0x05, 0x38, 0xB9}, {0x64, 0x01, 0x09, 0x38, 0xBB})),
}};

// For a frame this rejects, the state frame goes out unchanged with its computed sum.
bool keyApplies(KeyScope scope, AirKeyFrame k) {
  switch (scope) {
    case KeyScope::All: return k != AirKeyFrame::None;
    case KeyScope::QuickOnly: return k == AirKeyFrame::QuickCool || k == AirKeyFrame::QuickHot;
    case KeyScope::None: break;
  }
  return false;
}

// Fills the state first, then overlays the key frame, then closes with the check. Protocol 21 in
// mode 4 at 24 with wind_amount 0 and wind_dir 1 gives 0x24, 0x03, 0x07, 0x02 after a header sum
// of 0x115, so b13 is 0x45.
void buildSum14(const Sum14Member& m, const air_state& s, AirFrames& out) {
  // With 113 bits the last one belongs to b14, which no line here writes; the closing 0 depends on
  // b14 staying clear.
  AirFrame& f = out.add(m.bits);
  airPut(f, 0, m.head);
  f[5] = m.b5;
  switch (m.fill) {
    case Fill::Frame14Key: air_fill_frame14_key(f.first<14>(), s); return;
    case Fill::Frame14: air_fill_frame14(f.first<14>(), s); break;
    case Fill::Fields:
      f[6] = m.mode(s.mode);
      f[7] = tempCode(m.temp, s);
      f[8] = static_cast<u8>(m.fan(s.wind_amount) | m.swing(s.wind_dir));
      f[11] = m.b11;
      // The routine sees the common fields already in place and may change them. On false, count 0
      // withdraws the frame added above, so the caller gets no code at all.
      if (m.rules != nullptr && !m.rules(s, f)) {
        out.count = 0;
        return;
      }
      break;
  }
  const AirKeyFrame k = airKeyFrame(s);
  const std::array<u8, 9>* key = keyApplies(m.keyScope, k) ? m.keys.v.of(k) : nullptr;
  // Bit i of the mask maps to b(5+i): mask 0x4F of 195 replaces b5..b8 and b11 and keeps the
  // state's b9, b10 and b12.
  if (key != nullptr)
    for (size_t i = 0; i < 8; ++i)
      if (((m.keys.mask >> i) & 1u) != 0) f[5 + i] = (*key)[i];
  // Summed after the overlay so that rows without a listed check are still right: power on for 21
  // gives 0x115 + 0x24 + 0x08 + 0x05 + 0x10 = 0x156, sent as 0x56.
  f[13] = airByteSum(f, 0, 12);
  // A listed check replaces the computed one even if the two differ, so editing such a row means
  // updating its ninth value too.
  if (key != nullptr && (m.keys.mask & kCheck) != 0) f[13] = (*key)[8];
}

}  // namespace

void registerHeader23CB14ByteProtocols(AirProtocolRegistry& r) {
  for (const Sum14Member& m : kMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSum14, m), m.timing, m.carrier));
}

}  // namespace ir
