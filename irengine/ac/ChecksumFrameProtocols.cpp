// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one long frame that ends in a check byte:
// the 14-byte byte-sum family, the 12-byte byte-sum pair, the 13-byte
// nibble-sum pair and the 17-byte nibble-sum family. Every frame is sent once,
// least significant bit first.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 14 bytes, byte sum ----------------------------------------------------

enum class Fan14 : u8 {
  Standard,  // wind_dir 0: 3A 3B 3D 38 by fan (other `dirZeroOther`); else fan 2 3 5 + 10/20 for wind_dir 2/3
  Plus10,    // 10 + fan (2 6 4 4) + 08 when wind_dir is 0
  DirCode,   // fan (2 3 5) + direction 40 40 48 50; b11 04 when wind_dir is 0
};

struct Sum14Member {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  std::array<u8, 5> head;  // b0..b4
  u8 b5;
  std::array<u8, 4> b9to12;
  AirTable<5> mode;
  Fan14 fan;
  u8 dirZeroOther;          // Standard: b8 for wind_dir 0 with an unlisted fan value
  std::array<u8, 3> power;  // b6 b7 b8 of the power key (either power value)
  std::array<u8, 3> quickCool;
  std::array<u8, 3> quickHot;
};

constexpr AirTimingProfile sum14Timing(int32_t leadMark, int32_t leadSpace, int32_t firstMark, int32_t bitMark,
                                       int32_t s0, int32_t s1) {
  return AirTimingProfile::single(
      AirFrameTiming::spaceFirst(leadMark, leadSpace, firstMark, s0, s1, bitMark, bitMark));
}

constexpr auto kMode14 = airModeTable(8, 7, 2, 1, 3);
constexpr std::array<u8, 5> kHead23 = {0x23, 0xCB, 0x26, 0x01, 0x00};
constexpr std::array<u8, 5> kHead11 = {0x11, 0x11, 0x11, 0x11, 0x11};
constexpr std::array<u8, 4> kZero4 = {0, 0, 0, 0};

constexpr std::array<Sum14Member, 7> kSum14Members = {{
    {21, sum14Timing(3280, 1700, 430, 430, 430, 1180), 39500, kHead23, 0x24, kZero4, kMode14, Fan14::Standard, 0x00,
     {0x08, 0x05, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10}},
    {22, sum14Timing(3324, 1782, 419, 419, 461, 1230), 0, kHead11, 0x24, kZero4, kMode14, Fan14::Standard, 0x38,
     {0x08, 0x05, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10}},
    {23, sum14Timing(3324, 1782, 419, 419, 461, 1230), 0, kHead11, 0x04, kZero4, kMode14, Fan14::Standard, 0x38,
     {0x08, 0x05, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10}},
    {24, sum14Timing(3300, 1700, 440, 440, 420, 1167), 0, kHead23, 0x27, kZero4, kMode14, Fan14::Standard, 0x38,
     {0x08, 0x09, 0x10}, {0x03, 0x05, 0x10}, {0x01, 0x09, 0x10}},
    {25, sum14Timing(3307, 1688, 460, 440, 420, 1167), 0, kHead11, 0x24, kZero4, kMode14, Fan14::Plus10, 0x38,
     {0x08, 0x09, 0x14}, {0x03, 0x05, 0x14}, {0x01, 0x09, 0x14}},
    {178, sum14Timing(3307, 1704, 460, 440, 415, 1167), 0, {0x4C, 0x34, 0x6A, 0x00, 0x00}, 0x04,
     {0x00, 0x06, 0x00, 0x06}, airModeTable(8, 1, 2, 6, 3), Fan14::Standard, 0x38, {0x08, 0x09, 0x10},
     {0x03, 0x05, 0x10}, {0x06, 0x08, 0x10}},
    {195, sum14Timing(3300, 1700, 440, 440, 420, 1167), 0, kHead23, 0x24, kZero4, kMode14, Fan14::DirCode, 0x38,
     {0x08, 0x07, 0x48}, {0x03, 0x05, 0x48}, {0x01, 0x09, 0x48}},
}};

u8 fanDir14(const Sum14Member& m, const air_state& s) {
  switch (m.fan) {
    case Fan14::Standard: {
      if (s.wind_dir == 0) return airFanTable(0x3A, 0x3B, 0x3D, 0x38, m.dirZeroOther)(s.wind_amount);
      const u8 fan = airFanTable(2, 3, 5, 0, 0)(s.wind_amount);
      return static_cast<u8>(fan + (s.wind_dir == 2 ? 0x10 : 0) + (s.wind_dir == 3 ? 0x20 : 0));
    }
    case Fan14::Plus10:
      return static_cast<u8>(0x10 + airFanTable(2, 6, 4, 4, 0)(s.wind_amount) + (s.wind_dir == 0 ? 0x08 : 0));
    case Fan14::DirCode:
      return static_cast<u8>(airFanTable(2, 3, 5, 0, 0)(s.wind_amount) +
                             airDirTable(0x40, 0x40, 0x48, 0x50, 0x00)(s.wind_dir));
  }
  return 0;
}

void buildSum14(const Sum14Member& m, const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(14 * 8);
  airPut(f, 0, m.head);
  f[5] = m.b5;
  if (s.current_key == airkey::kPower && s.power == 0) f[5] = static_cast<u8>(f[5] & ~0x04);
  f[6] = m.mode(s.mode);
  f[7] = static_cast<u8>(s.temp < 16 ? 0xF : (s.temp > 30 ? 0x1 : 31 - s.temp));
  f[8] = fanDir14(m, s);
  airPut(f, 9, m.b9to12);
  if (m.fan == Fan14::DirCode) f[11] = s.wind_dir == 0 ? 0x04 : 0x00;
  const std::array<u8, 3>* key = nullptr;
  switch (airKeyFrame(s)) {
    case AirKeyFrame::PowerOff:
    case AirKeyFrame::PowerOn: key = &m.power; break;
    case AirKeyFrame::QuickCool: key = &m.quickCool; break;
    case AirKeyFrame::QuickHot: key = &m.quickHot; break;
    case AirKeyFrame::None: break;
  }
  if (key != nullptr) {
    airPut(f, 6, *key);
    if (m.fan == Fan14::DirCode) f[11] = 0x00;
  }
  f[13] = airByteSum(f, 0, 12);
}

// ---- 12 bytes, byte sum (45, 47) -------------------------------------------

struct Sum12Member {
  uint16_t id;
  uint32_t carrier;
  u8 b1Base;
  u8 b2;
  bool directionFlagOnly;  // b5 is 01 for wind_dir 1..3, and no power information
};

constexpr std::array<Sum12Member, 2> kSum12Members = {{
    {45, 0, 0x00, 0x20, false},
    {47, 39200, 0x80, 0x60, true},
}};
constexpr auto kTiming12 =
    AirTimingProfile::single(AirFrameTiming::markFirst(2961, 4264, 454, 509, 1540, 454));

void buildSum12(const Sum12Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 2, 3, 0, 0);
  static constexpr auto kMode = airModeTable(5, 4, 3, 1, 2);
  AirFrame& f = out.add(12 * 8);
  f[0] = 0xAA;
  f[1] = static_cast<u8>(m.b1Base + (s.temp < 16 ? 0 : (s.temp > 30 ? 0xE : s.temp - 16)));
  f[2] = m.b2;
  f[3] = 0x00;
  f[4] = static_cast<u8>((kFan(s.wind_amount) & 0x3) | ((kMode(s.mode) & 0x7) << 4));
  if (m.directionFlagOnly) {
    f[5] = (s.wind_dir >= 1 && s.wind_dir <= 3) ? 0x01 : 0x00;
  } else {
    const bool off = s.current_key == airkey::kPower && s.power == 0;
    f[5] = static_cast<u8>((off ? 0x40 : 0x80) + airDirTable(1, 2, 3, 4, 0)(s.wind_dir));
  }
  f[11] = airByteSum(f, 0, 10);
}

// ---- 13 bytes, nibble sum (31, 32) -----------------------------------------

struct Nibble13Member {
  uint16_t id;
  u8 heatCode;
  u8 quickHotB5;
};

constexpr std::array<Nibble13Member, 2> kNibble13Members = {{{31, 0x9, 0x89}, {32, 0x3, 0x83}}};
constexpr auto kTiming13 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(3330, 3330, 460, 416, 1130, 440, 440));

void buildNibble13(const Nibble13Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(1, 2, 4, 8, 0);
  const auto mode = airModeTable(0, 2, 4, m.heatCode, 6);
  AirFrame& f = out.add(13 * 8);
  const std::array<u8, 5> head = {0x4D, 0x75, 0xB2, 0x8A, 0x0F};
  airPut(f, 0, head);
  if (s.mode == 0) {
    f[5] = 0x87;
    f[6] = 0x00;
  } else {
    f[5] = static_cast<u8>((kFan(s.wind_amount) << 4) | (mode(s.mode) & 0x0F));
    f[6] = static_cast<u8>(2 * airClamp(s.temp, 16, 30) - 13);
  }
  f[11] = s.current_key == airkey::kPower ? 0x08 : (s.current_key == airkey::kWindDir ? 0x20 : 0x00);
  switch (airKeyFrame(s)) {
    case AirKeyFrame::PowerOff:
    case AirKeyFrame::PowerOn: f[5] = 0x87; f[6] = 0x00; break;
    case AirKeyFrame::QuickHot: f[5] = m.quickHotB5; f[6] = 0x1F; break;
    case AirKeyFrame::QuickCool: f[5] = 0x86; f[6] = 0x27; break;
    case AirKeyFrame::None: break;
  }
  f[12] = airNibbleSum(f, 5, 11);
}

// ---- 17 bytes, nibble sum (53, 54, 58) -------------------------------------

struct Nibble17Member {
  uint16_t id;
  AirTimingProfile timing;
  AirTable<5> modeBits;  // b5 bits 6-7
  u8 b5Always;           // OR-ed into b5 (54: bit 7)
  u8 b7, b7Heat;
  bool twoDirections;    // b13: 1 for wind_dir 0, 2 otherwise (54)
  AirKeyBytes<4> keys;   // b5..b8
  u8 keyB13;
};

constexpr AirTimingProfile nibble17Timing(int32_t leadSpace, int32_t firstMark) {
  return AirTimingProfile::single(AirFrameTiming::spaceFirst(3351, leadSpace, firstMark, 433, 1245, 440, 461));
}

constexpr std::array<Nibble17Member, 3> kNibble17Members = {{
    {53, nibble17Timing(1581, 461), airModeTable(0x00, 0x00, 0xC0, 0x40, 0x80, 0x00), 0x00, 0xF5, 0xE1, false,
     {{0x01, 0x10, 0xF5, 0x03}, {0x02, 0x12, 0xF5, 0x23}, {0x80, 0x2C, 0xF5, 0x23}, {0x40, 0x24, 0xE1, 0x23}}, 0x03},
    {54, nibble17Timing(1581, 461), airModeTable(0x80, 0x80, 0xC0, 0xC0, 0x80, 0x80), 0x80, 0xF5, 0xF5, true,
     {{0x01, 0x12, 0xF5, 0x03}, {0x02, 0x14, 0xF5, 0x23}, {0x80, 0x2C, 0xF5, 0x23}, {0x40, 0x24, 0xE1, 0x23}}, 0x02},
    {58, nibble17Timing(1604, 440), airModeTable(0x80, 0x00, 0xC0, 0x40, 0x80, 0x00), 0x00, 0x77, 0x42, false,
     {{0x81, 0x1E, 0x77, 0x03}, {0x82, 0x1F, 0x77, 0x23}, {0x80, 0x2C, 0x77, 0x23}, {0x40, 0x24, 0x42, 0x23}}, 0x03},
}};

void buildNibble17(const Nibble17Member& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x08, 0x0C, 0x04, 0x00, 0x00);
  AirFrame& f = out.add(17 * 8);
  const std::array<u8, 5> head = {0x40, 0x00, 0x14, 0x80, 0x43};
  airPut(f, 0, head);
  f[5] = static_cast<u8>(kFan(s.wind_amount) | m.modeBits(s.mode) | m.b5Always);
  f[6] = static_cast<u8>(2 * airClamp(s.temp, 16, 30) - 8);
  f[7] = s.mode == 3 ? m.b7Heat : m.b7;
  f[8] = 0x23;
  f[10] = 0x68;
  u8 dir = m.twoDirections ? (s.wind_dir == 0 ? 1 : 2) : airDirTable(1, 2, 3, 4, 0)(s.wind_dir);
  if (s.current_key == airkey::kWindDir) dir = static_cast<u8>(dir + 8);
  f[13] = dir;
  if (airPutKeyFrame(f, 5, m.keys, airKeyFrame(s))) f[13] = m.keyB13;
  f[16] = static_cast<u8>(airNibbleSum(f, 0, 15) - 8);
}

}  // namespace

void registerChecksumFrameProtocols(AirProtocolRegistry& r) {
  for (const Sum14Member& m : kSum14Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSum14, m), m.timing, m.carrier));
  for (const Sum12Member& m : kSum12Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildSum12, m), kTiming12, m.carrier));
  for (const Nibble13Member& m : kNibble13Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildNibble13, m), kTiming13, 0));
  for (const Nibble17Member& m : kNibble17Members)
    r.add(airProtocol(m.id, airMemberBuilder(&buildNibble17, m), m.timing, 0));
}

}  // namespace ir
