// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 508, 509, 691, 694, 714, 733 and 744: constant
// 8-byte frames, then a 19-byte state frame closed by its byte sum, each
// frame behind its own lead, least significant bit first. The state frame
// (c0..c18) starts with the header of the constant frame (02 20 E0 04 or
// 11 DA 27) and carries the mode and power bit in c5, the temperature in
// c6, fan and swing in c8 and the timer in c10..c12. 694 leads with a
// five-pulse preamble and two constant frames.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

constexpr std::array<u8, 8> kFrame1 = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x00, 0x00, 0x06};
constexpr std::array<u8, 19> kState0220 = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x01, 0x20, 0x80, 0x00, 0x00,
                                           0x00, 0x06, 0x60, 0x00, 0x00, 0x80, 0x00, 0x06, 0x00};
constexpr auto kFan = airFanTable(0x30, 0x50, 0x70, 0xA0, 0);
constexpr auto kNoSwing = airDirTable(0, 0, 0, 0, 0);
constexpr auto kSwing0F = airDirTable(0x0F, 0x01, 0x03, 0x05, 0x00);

// The bytes a key frame writes: c5..c13, c16 and c18 (the listed check).
constexpr std::array<u8, 11> kKeyPositions = {5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 18};
using KeyFrame19 = std::array<u8, 11>;

// When c5 carries its power bit (1).
enum class PowerBit : u8 { Always, PowerNotZero, PowerOne, PowerKey };
// Which power value makes the timer an on-timer (the other is power 0).
enum class TimerOn : u8 { None, PowerOne, PowerNotZero };

using LeadFrames = void (*)(const air_state&, AirFrames&);
using StateRule = void (*)(const air_state&, AirFrame&, u8& c5);

struct NineteenMember {
  uint16_t id;
  AirTimingProfile timing;
  std::array<u8, 8> frame1;    // the constant frame before the state frame
  LeadFrames leading;          // sends the frames before the state frame instead, or nullptr
  std::array<u8, 19> start;
  AirTable<5> mode;            // c5 without the power bit
  PowerBit powerBit;
  int tempLo, tempHi;          // c6 = 2 x temp within lo..hi
  int autoTemp, dryTemp;       // c6 in mode 0 / mode 2, or -1
  AirTable<4> swing;           // ORed into c8
  bool windVerSwing;           // wind_ver 1 sets c8 bits 0-3
  TimerOn timerOn;             // minutes in c10..c12
  StateRule extra;             // further fields, or nullptr
  bool powerAnyValue;          // one power frame for every power value
  AirKeyBytes<11> keys;
};

// 691: quiet and super fan codes, the swing byte c9.
void extra691(const air_state& s, AirFrame& f, u8&) {
  u8 c8 = f[8];
  if (airOn(s.mute)) {
    c8 = static_cast<u8>((c8 & 0x0F) | 0x30);
    f[13] = 0x20;
  } else if (airOn(s.super_mode)) {
    c8 = static_cast<u8>((c8 & 0x0F) | 0xA0);
    f[13] = 0x01;
  }
  f[8] = c8;
  f[9] = s.wind_dir == 0 ? 8 : (s.wind_dir <= 3 ? 13 : 0);
}

// 694: comfort fan code, super, power saving, and the timer in half days.
void extra694(const air_state& s, AirFrame& f, u8& c5) {
  const bool super = airOn(s.super_mode);
  if (airOn(s.comfort)) f[8] = static_cast<u8>((f[8] & 0x0F) | 0xA0);
  f[13] = super ? 1 : 0;
  f[16] = airOn(s.power_saving) && !super ? 0x84 : 0x80;
  if (const int64_t t = airTimer(s); t > 0) {
    if (s.power == 1) {
      c5 = static_cast<u8>(c5 + 4);
      f[11] = airLow8(16 * t + 6);
      f[12] = airLow8(t >> 4);
    } else if (s.power == 0) {
      c5 = static_cast<u8>(c5 + 2);
      const int64_t m = 60 * (t / 60) - 720 * (t / 720);
      f[10] = airLow8(m);
      f[11] = airLow8(m >> 8);
    }
  }
}

// 694's frames before the state frame; comfort changes the first one.
void leading694(const air_state& s, AirFrames& out) {
  const bool comfortTail = airOn(s.comfort) && !airOn(s.super_mode) && airKeyFrame(s) == AirKeyFrame::None;
  out.add(std::array<u8, 8>{0x11, 0xDA, 0x27, 0x00, 0xC5, 0x00, static_cast<u8>(comfortTail ? 0x10 : 0x00),
                            static_cast<u8>(comfortTail ? 0xE7 : 0xD7)});
  out.add(std::array<u8, 8>{0x11, 0xDA, 0x27, 0x00, 0x42, 0x00, 0x00, 0x54});
}

// 714: super or sleep in c13 (sleep wins), comfort in c16.
void extra714(const air_state& s, AirFrame& f, u8&) {
  if (airOn(s.super_mode)) f[13] = 1;
  if (airOn(s.sleep)) f[13] = 4;
  if (airOn(s.comfort)) f[16] = 2;
}

bool powerBitOf(PowerBit rule, const air_state& s) {
  switch (rule) {
    case PowerBit::Always: return true;
    case PowerBit::PowerNotZero: return s.power != 0;
    case PowerBit::PowerOne: return s.power == 1;
    case PowerBit::PowerKey: return s.current_key == airkey::kPower;
  }
  return false;
}

void buildNineteen(const NineteenMember& m, const air_state& s, AirFrames& out) {
  if (m.leading != nullptr) m.leading(s, out);
  else out.add(m.frame1);
  AirFrame& f = out.add(m.start);
  u8 c5 = static_cast<u8>(m.mode(s.mode) + (powerBitOf(m.powerBit, s) ? 1 : 0));
  int c6 = 2 * airClamp(s.temp, m.tempLo, m.tempHi);
  if (s.mode == 0 && m.autoTemp >= 0) c6 = m.autoTemp;
  if (s.mode == 2 && m.dryTemp >= 0) c6 = m.dryTemp;
  f[6] = static_cast<u8>(c6);
  f[8] = static_cast<u8>(kFan(s.wind_amount) | m.swing(s.wind_dir) | (m.windVerSwing && airOn(s.wind_ver) ? 0x0F : 0));
  if (m.extra != nullptr) m.extra(s, f, c5);
  if (const int64_t t = airTimer(s); t > 0 && m.timerOn != TimerOn::None) {
    const bool on = m.timerOn == TimerOn::PowerOne ? s.power == 1 : s.power != 0;
    if (on) {
      c5 = static_cast<u8>(c5 | 4);
      f[10] = 0x00;
      f[11] = airLow8(16 * t);
      f[12] = airLow8(t >> 4);
    } else if (s.power == 0) {
      c5 = static_cast<u8>(c5 | 2);
      f[10] = airLow8(t);
      f[11] = airLow8(t >> 8);
      f[12] = 0x00;
    }
  }
  f[5] = c5;
  f[18] = airByteSum(f, 0, 17);
  const AirKeyFrame k = m.powerAnyValue ? airKeyFrameAnyPower(s) : airKeyFrame(s);
  if (const auto* v = m.keys.of(k)) airPutAt(f, kKeyPositions, *v);
}

constexpr AirTimingProfile twoFrames(const AirFrameTiming& t, int32_t gap) { return AirTimingProfile::single(t).withGap(gap); }

constexpr AirTimingProfile timing694() {
  AirTimingProfile p = AirTimingProfile::single(AirFrameTiming::markFirst(3411, 1705, 437, 420, 1278, 437));
  p.preamble = {437, -420, 437, -420, 437, -420, 437, -420, 437, -420, 437, -25108};
  p.gaps = {34500, 34466};
  p.gapCount = 2;
  return p;
}

constexpr std::array<u8, 19> kState694 = {0x11, 0xDA, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x06, 0x60, 0x00, 0x00, 0xC1, 0x00, 0x00, 0x00};
constexpr std::array<u8, 19> kState714 = {0x11, 0xDA, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
constexpr std::array<u8, 19> state744() {
  std::array<u8, 19> b = kState0220;
  b[13] = 0x10;
  return b;
}

constexpr auto kTiming733 = twoFrames(AirFrameTiming::markFirst(3474, 1750, 435, 435, 1285, 435), 9930);

// Key frames: c5 c6 c7 c8 c9 c10 c11 c12 c13 c16 c18.
constexpr std::array<NineteenMember, 7> kMembers = {{
    {508, twoFrames(AirFrameTiming::markFirst(3350, 1635, 440, 405, 1200, 440), 9930), kFrame1, nullptr, kState0220,
     airModeTable(0x00, 0x60, 0x20, 0x00, 0x30, 0x00), PowerBit::Always, 16, 30, 0xE0, -1,
     airDirTable(0x0F, 0, 0, 0, 0), false, TimerOn::None, nullptr, false,
     {{0x00, 0xE0, 0x80, 0xA0, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0xF2},
      {0x01, 0xE0, 0x80, 0xA0, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0xF3},
      {0x31, 0x34, 0x80, 0xA0, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x77},
      {0x01, 0x2C, 0x80, 0xA0, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x3F}}},
    {509, twoFrames(AirFrameTiming::spaceFirst(3568, 1685, 457, 435, 1267, 435, 457), 9930), kFrame1, nullptr,
     kState0220, airModeTable(0x00, 0x60, 0x20, 0x00, 0x30, 0x00), PowerBit::Always, 16, 30, 0xE0, -1,
     airDirTable(0x0F, 1, 2, 3, 0), false, TimerOn::None, nullptr, false,
     {{0x00, 0xE0, 0x80, 0xA2, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0xF4},
      {0x01, 0xE0, 0x80, 0xA2, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0xF5},
      {0x31, 0x34, 0x80, 0xA2, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x79},
      {0x01, 0x2C, 0x80, 0xA2, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x41}}},
    {691, twoFrames(AirFrameTiming::markFirst(3485, 1738, 430, 435, 1293, 430), 9949), kFrame1, nullptr, kState0220,
     airModeTable(0x00, 0x00, 0x20, 0x40, 0x30, 0x00), PowerBit::PowerNotZero, 16, 30, -1, -1, kSwing0F, false,
     TimerOn::PowerOne, &extra691, false,
     {{0x00, 0x32, 0x80, 0xAF, 0x08, 0x00, 0x06, 0x60, 0x00, 0x00, 0x5B},
      {0x01, 0x32, 0x80, 0xAF, 0x08, 0x00, 0x06, 0x60, 0x00, 0x00, 0x5C},
      {0x31, 0x34, 0x80, 0xAF, 0x08, 0x00, 0x06, 0x60, 0x00, 0x00, 0x8E},
      {0x41, 0x2C, 0x80, 0xAF, 0x08, 0x00, 0x06, 0x60, 0x00, 0x00, 0x96}}},
    {694, timing694(), {}, &leading694, kState694, airModeTable(0x08, 0x68, 0x28, 0x48, 0x38, 0x08), PowerBit::PowerOne,
     18, 30, -1, 0xC0, kNoSwing, true, TimerOn::None, &extra694, false,
     {{0x08, 0x32, 0x00, 0xAF, 0x00, 0x00, 0x06, 0x60, 0x00, 0x80, 0xA2},
      {0x09, 0x32, 0x00, 0xAF, 0x00, 0x00, 0x06, 0x60, 0x00, 0x80, 0xA3},
      {0x39, 0x34, 0x00, 0xAF, 0x00, 0x00, 0x06, 0x60, 0x00, 0x80, 0xD5},
      {0x49, 0x2C, 0x00, 0xAF, 0x00, 0x00, 0x06, 0x60, 0x00, 0x80, 0x0D}}},
    {714, twoFrames(AirFrameTiming::markFirst(3443, 1713, 429, 426, 1282, 429), 29627),
     {0x11, 0xDA, 0x27, 0xF0, 0x00, 0x00, 0x00, 0x02}, nullptr, kState714,
     airModeTable(0x00, 0x60, 0x20, 0x40, 0x30, 0x00), PowerBit::PowerOne, 18, 32, -1, 0xC0, kNoSwing, true,
     TimerOn::PowerOne, &extra714, false,
     {{0x00, 50, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 164},
      {0x01, 50, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 165},
      {0x31, 52, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 215},
      {0x41, 44, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 223}}},
    {733, kTiming733, kFrame1, nullptr, kState0220, airModeTable(0x00, 0x00, 0x20, 0x40, 0x30, 0x00),
     PowerBit::PowerNotZero, 16, 30, 0xE0, -1, airDirTable(15, 1, 3, 5, 0), false, TimerOn::PowerOne, nullptr, false,
     {{0x00, 0xFF, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x14},
      {0x01, 0xFF, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x15},
      {0x31, 0x34, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x7A},
      {0x41, 0x2C, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x00, 0x00, 0x82}}},
    {744, kTiming733, kFrame1, nullptr, state744(), airModeTable(0x00, 0x00, 0x20, 0x40, 0x30, 0x00),
     PowerBit::PowerKey, 16, 30, 0x32, -1, airDirTable(15, 1, 3, 5, 0), false, TimerOn::PowerNotZero, nullptr, true,
     {{},
      {0x01, 0x2C, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x10, 0x00, 0x52},
      {0x30, 0x34, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x10, 0x00, 0x89},
      {0x40, 0x2C, 0x80, 0xA3, 0x00, 0x00, 0x06, 0x60, 0x10, 0x00, 0x91}}},
}};

}  // namespace

void registerEightAndNineteenByteProtocols(AirProtocolRegistry& r) {
  for (const NineteenMember& m : kMembers) r.add(airProtocol(m.id, airMemberBuilder(&buildNineteen, m), m.timing, 0));
}

}  // namespace ir
