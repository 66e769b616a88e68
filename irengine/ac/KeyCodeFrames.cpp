// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols whose frame names the pressed key in a nibble:
//   453: AA header, twelve bytes, byte sum (most significant bit first);
//   457: ten bytes and four fixed bits;
//   459: twelve bytes, decimal temperature;
//   467: D4 35, temperature and flag nibbles with complements (four bytes
//        and a nibble, five bytes for the power key; most significant first).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Keys without a code here, such as power, give 0, so a builder can combine the result into a byte
// without testing the key first.
struct KeyCodes {
  u8 tempUp, tempDown, mode, windAmount, windDir;
  constexpr u8 operator()(int key) const {
    switch (key) {
      case airkey::kTempUp: return tempUp;
      case airkey::kTempDown: return tempDown;
      case airkey::kMode: return mode;
      case airkey::kWindAmount: return windAmount;
      case airkey::kWindDir: return windDir;
      default: return 0;
    }
  }
};

// ---- 453 -------------------------------------------------------------------

constexpr auto kTiming453 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8785, 2160, 580, 540, 1650, 560, 560).msbFirst());
// b1..b11 of each key frame (b11 as sent).
constexpr AirKeyBytes<11> kKeys453 = {
    {0x03, 0x00, 0x30, 0x00, 0x03, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x00},
    {0x05, 0x00, 0xB0, 0x00, 0x13, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x82},
    {0x9B, 0x00, 0xB0, 0x00, 0x33, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x38},
    {0xA7, 0x00, 0xB0, 0x00, 0x93, 0x00, 0x06, 0x00, 0x0A, 0x00, 0xA4}};

// Sums the finished state bytes, then lets a key frame replace b1 to b11. A key frame brings its
// own b11, so the sum must not be recomputed after it.
void build453(const air_state& s, AirFrames& out) {
  static constexpr KeyCodes kKey = {0x9, 0xA, 0x8, 0xF, 0xF};
  static constexpr auto kMode = airModeTable(0x13, 0x73, 0x53, 0x93, 0x33, 0x03);
  static constexpr auto kFan = airFanTable(0x26, 0x46, 0x66, 0x06, 0x06);
  AirFrame& f = out.add(12 * 8);
  f[0] = 0xAA;
  // Subtracting 15 maps 16 to 30 degrees onto 1 to 15, which stays clear of the key nibble:
  // temperature up at 26 gives 9B.
  f[1] = static_cast<u8>((kKey(s.current_key) << 4) | (airClamp(s.temp, 16, 30) - 15));
  f[2] = s.wind_dir == 0 ? 0xF0 : 0x00;
  f[3] = 0xB0;
  f[5] = kMode(s.mode);
  f[7] = kFan(s.wind_amount);
  f[9] = 0x0A;
  f[11] = airByteSum(f, 0, 10);
  airPutKeyFrame(f, 1, kKeys453, airKeyFrame(s));
}

// ---- 457 -------------------------------------------------------------------

constexpr auto kTiming457 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8490, 4474, 608, 595, 1750, 595, 610));
constexpr AirKeyBytes<3> kKeys457 = {{0x4C, 0x03, 0x30}, {0x4C, 0x05, 0x30}, {0x85, 0x0A, 0x30}, {0xB7, 0x06, 0x30}};

// b0 holds mode and key code, b1 fan and temperature, b2 the direction. A key frame replaces just
// these three bytes, so the tail is sent in either case.
void build457(const air_state& s, AirFrames& out) {
  static constexpr KeyCodes kKey = {5, 7, 0xB, 9, 6};
  static constexpr auto kMode = airModeTable(0xC0, 0xA0, 0x90, 0xB0, 0x80, 0x00);
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0x00, 0x00);
  // Covers b3 to b10; the 84-bit frame takes just four bits of the last entry.
  static constexpr std::array<u8, 8> kTail = {0x20, 0x04, 0x20, 0x09, 0x92, 0x20, 0x39, 0x03};  // 0x03: bits 1 1 0 0
  AirFrame& f = out.add(84);
  f[0] = static_cast<u8>(kMode(s.mode) | kKey(s.current_key));
  f[1] = static_cast<u8>(kFan(s.wind_amount) | (airClamp(s.temp, 16, 30) - 16));
  f[2] = s.wind_dir == 0 ? 0x38 : 0x30;
  airPut(f, 3, kTail);
  airPutKeyFrame(f, 0, kKeys457, airKeyFrame(s));
}

// ---- 459 -------------------------------------------------------------------

constexpr auto kTiming459 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8780, 4490, 670, 600, 1792, 566, 587));
constexpr AirKeyBytes<2> kKeys459 = {{0x00, 0xFF}, {0x00, 0xFF}, {0x14, 0x26}, {0x85, 0x22}};  // b0, b8 (b9 0)

void build459(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x00, 0x40, 0x20, 0x80, 0x10, 0x00);
  static constexpr KeyCodes kKey = {4, 5, 2, 6, 0xE};
  static constexpr auto kFan = airFanTable(3, 2, 1, 0, 0);
  AirFrame& f = out.add(12 * 8);
  u8 key = kKey(s.current_key);
  // The direction key has two codes, E while wind_dir is nonzero and F when it is 0. b9 also marks
  // wind_dir 0, but whichever key was pressed.
  if (s.current_key == airkey::kWindDir && s.wind_dir == 0) key = 0xF;
  f[0] = static_cast<u8>(kMode(s.mode) | key);
  f[1] = 0x12;
  f[3] = 0x10;
  f[8] = s.mode == 0 ? 0xFF : airBcd(s.temp);
  f[9] = static_cast<u8>(kFan(s.wind_amount) + (s.wind_dir == 0 ? 0x20 : 0));
  f[11] = 0x33;
  // Null means no key frame applies and the state bytes stand. b0 and b8 are not adjacent, so they
  // are copied singly, and b9 is cleared to drop the fan and direction computed above.
  const auto* k = kKeys459.of(airKeyFrameAnyPower(s));
  if (k != nullptr) {
    f[0] = (*k)[0];
    f[8] = (*k)[1];
    f[9] = 0x00;
  }
}

// ---- 467 -------------------------------------------------------------------

constexpr auto kTiming467 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(5833, 2910, 587, 600, 1792, 566, 587).msbFirst());

// The low nibble of b2 is the temperature and the high nibble of b3 its complement; the low nibble
// of b3 is the flags and b4 their complement. b3 reads b2, so b2 comes first. Outside mode 0, 26
// degrees with flags 5 gives D4 35 A5 A5 A.
void build467(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0, 1, 2, 1, 0);
  const int temp = airClamp(s.temp, 16, 30);
  // The codes wrap within one nibble: 16 to 20 degrees become 11 to 15, and 21 to 30 become 0 to
  // 9.
  const unsigned t = temp <= 20 ? static_cast<unsigned>(temp - 5) : static_cast<unsigned>(temp - 21);
  const unsigned flags = kFan(s.wind_amount) + (s.mode <= 2 ? 4u : 0u);
  const AirKeyFrame k = airKeyFrame(s);
  const bool power = k == AirKeyFrame::PowerOff || k == AirKeyFrame::PowerOn;
  AirFrame& f = out.add(power ? 44 : 36);
  f[0] = 0xD4;
  f[1] = 0x35;
  f[2] = s.mode == 0 ? 0xAF : static_cast<u8>(0xA0 | t);
  f[3] = static_cast<u8>(((~f[2] & 0xFu) << 4) | flags);
  f[4] = static_cast<u8>(~flags & 0xFu);
  // These values bypass the complement step above, so each must keep the pairing itself: A7 85 AF
  // 0 reads 7/8, 5/A, F/0. b5 is written just for the power frames, which were given 44 bits.
  switch (k) {
    case AirKeyFrame::QuickHot: f[2] = 0xA1, f[3] = 0xE1, f[4] = 0xE; break;
    case AirKeyFrame::QuickCool: f[2] = 0xA5, f[3] = 0xA1, f[4] = 0xE; break;
    case AirKeyFrame::PowerOn: f[2] = 0xA7, f[3] = 0x85, f[4] = 0xAF, f[5] = 0x0; break;
    case AirKeyFrame::PowerOff: f[2] = 0xA5, f[3] = 0xA5, f[4] = 0xA0, f[5] = 0xF; break;
    case AirKeyFrame::None: break;
  }
}

}  // namespace

void registerKeyCodeFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(453, &build453, kTiming453));
  r.add(airProtocol(457, &build457, kTiming457));
  r.add(airProtocol(459, &build459, kTiming459));
  r.add(airProtocol(467, &build467, kTiming467));
}

}  // namespace ir
