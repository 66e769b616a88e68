// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols 288, 299, 321, 328, 336, 341 and 342: one
// frame behind a long lead mark, each with its own value tables (321 and 328
// send theirs twice). Least significant bit first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Gives 0 to 14, since the clamp runs before the subtraction: 25 gives 9, and anything above 30
// gives 14. The result therefore fits in four bits and cannot be negative when 321 and 336 build a
// byte from it.
int t16(const air_state& s) { return airClamp(s.temp, 16, 30) - 16; }

// Shared by 299 and 321, which both shift it into bits 4-7 of b1, so a change here alters two
// protocols. 288 uses the reversed order in kFanUp.
constexpr auto kFanDown = airFanTable(3, 2, 1, 0, 0);
constexpr auto kFanUp = airFanTable(1, 2, 3, 0, 0);
// mode 1..4 -> 3, 2, 4, 1; auto and others 0.
constexpr auto kMode3241 = airModeTable(0, 3, 2, 4, 1, 0);

// ---- 288 (twelve bytes, key code in b0) ------------------------------------

constexpr auto kTiming288 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8668, 4336, 637, 540, 1455, 617, 637));
// The first two rows are the same, so these two key frames go out identical.
constexpr AirKeyBytes<3> kKeys288 = {{0x00, 0xFF, 0x00}, {0x00, 0xFF, 0x00}, {0x13, 0x26, 0x00},
                                     {0x84, 0x22, 0x00}};  // b0 b8 b9

// Fills the low nibble of b0 beside the mode code in bits 4-7. The codes must stay below 16, or
// they would run into the mode.
u8 keyCode288(const air_state& s) {
  switch (s.current_key) {
    case airkey::kTempUp: return 3;
    case airkey::kTempDown: return 4;
    case airkey::kMode: return 1;
    case airkey::kWindAmount: return 5;
    case airkey::kWindDir: return s.wind_dir == 0 ? 12 : 13;
    default: return 0;
  }
}

// Builds the frame from the state first, then lets a key frame replace b0, b8 and b9. The fixed b1
// and b11 stay in both cases, and there is no check byte to bring up to date.
void build288(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x00, 0x40, 0x20, 0x80, 0x10, 0x00);
  AirFrame& f = out.add(12 * 8);
  f[0] = static_cast<u8>(kMode(s.mode) | keyCode288(s));
  f[1] = 0x12;
  // Mode 0 carries no temperature: 0xFF takes the place of the digits.
  f[8] = s.mode == 0 ? u8{0xFF} : airDecimalDigits(s.temp);
  // The fan code is at most 3, so adding 0x40 for wind_dir 0 cannot carry: code 2 gives 0x42.
  f[9] = static_cast<u8>(kFanUp(s.wind_amount) + (s.wind_dir == 0 ? 0x40u : 0u));
  f[11] = 0x19;
  if (const auto* key = kKeys288.of(airKeyFrameAnyPower(s))) {
    f[0] = (*key)[0];
    f[8] = (*key)[1];
    f[9] = (*key)[2];
  }
}

// ---- 299 (eight bytes, byte sum) -------------------------------------------

constexpr auto kTiming299 = AirTimingProfile::single(AirFrameTiming::markFirst(8667, 2001, 548, 557, 1211, 548));
// The fourth value already counts the fixed b3: 0x80 + 0x00 + 0x1B + 0x80 is 0x11B, whose low byte
// is the listed 0x1B. Changing a row or b3 means working out these values again.
constexpr AirKeyBytes<4> kKeys299 = {{0x00, 0x00, 0x1A, 0x9A}, {0x80, 0x00, 0x1B, 0x1B}, {0x80, 0x01, 0x1A, 0x1B},
                                     {0x80, 0x04, 0x16, 0x1A}};  // b0 b1 b2 b7

// The sum in b7 is taken from the state's bytes. A key frame then replaces b0 to b2 and brings its
// own b7, as the sum is not taken a second time.
void build299(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(8 * 8);
  f[0] = s.wind_dir == 0 ? 0xA0 : 0x80;
  f[1] = static_cast<u8>((kFanDown(s.wind_amount) << 4) | kMode3241(s.mode));
  // Values outside 16 to 30 get the end codes whatever the mode. Inside the range, mode 0 also
  // sets bits 2 and 3: 25 gives 0x19 in the other modes and 0x1D in mode 0.
  if (s.temp < 16)
    f[2] = 0x10;
  else if (s.temp > 30)
    f[2] = 0x1E;
  else
    f[2] = static_cast<u8>((s.mode == 0 ? 0x1Cu : 0x10u) | static_cast<unsigned>(s.temp - 16));
  f[3] = 0x80;
  f[7] = airByteSum(f, 0, 6);
  if (const auto* key = kKeys299.of(airKeyFrame(s))) {
    airPut(f, 0, std::span<const u8>(key->data(), 3));
    f[7] = (*key)[3];
  }
}

// ---- 321 (five bytes sent twice, complement of the sum) --------------------

constexpr auto kTiming321 =
    AirTimingProfile::single(AirFrameTiming::markFirst(8184, 4686, 640, 560, 1755, 640)).withGap(50000).repeated(2);
// The last value is the complement of the low byte of the sum of the first three: 0x40 + 0x80 +
// 0x1B is 0xDB, which gives 0x24.
constexpr AirKeyBytes<4> kKeys321 = {{0x40, 0x80, 0x1B, 0x24}, {0x40, 0x80, 0x1B, 0x24}, {0x40, 0x01, 0x1A, 0xA4},
                                     {0x40, 0x04, 0x16, 0xA5}};  // b0..b3

// The order matters: state bytes, then the wind-direction key, then the check over b0 to b2, and
// last the key frame, whose row holds a finished check.
void build321(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(5 * 8);
  f[0] = 0x40;
  f[1] = static_cast<u8>((kFanDown(s.wind_amount) << 4) | kMode3241(s.mode));
  f[2] = static_cast<u8>(0x10 + t16(s));
  // Replaces the mode and fan byte but keeps the temperature. Both pairs add up to 0xFF, so the
  // check depends on b2 alone: 25 degrees gives b2 0x19, a sum of 0x118 and a check of 0xE7.
  if (s.current_key == airkey::kWindDir) {
    f[0] = s.wind_dir == 0 ? 0x50 : 0x51;
    f[1] = s.wind_dir == 0 ? 0xAF : 0xAE;
  }
  f[3] = airNot(airByteSum(f, 0, 2));
  airPutKeyFrame(f, 0, kKeys321, airKeyFrameAnyPower(s));
}

// ---- 328 (four bytes sent twice) -------------------------------------------

constexpr auto kTiming328 =
    AirTimingProfile::single(AirFrameTiming::markFirst(4650, 2230, 600, 540, 1700, 600)).withGap(8350).repeated(2);
// b0 b1 b2, temperature code, mode bits.
constexpr AirKeyBytes<5> kKeys328 = {{0x0D, 0xC1, 0x5E, 2, 0}, {0x1D, 0xC1, 0x5E, 8, 0}, {0x9D, 0x80, 0x5E, 6, 2},
                                     {0x1D, 0x81, 0x5E, 10, 0}};

// The temperature code and mode bits are kept in variables until the end, so that the state and
// the key frames share the one line that packs b3.
void build328(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(3, 5, 7, 1, 0);
  static constexpr auto kSwing = airDirTable(0x1E, 0x3E, 0x5E, 0x7E, 0x0E);
  const bool cool = s.mode == 4;
  AirFrame& f = out.add(4 * 8);
  f[0] = cool ? 0x9D : 0x1D;
  // Mode 4 lowers the byte by one: fan code 3 gives 0x82 there and 0x83 in the other modes.
  f[1] = static_cast<u8>((0x80u | kFan(s.wind_amount)) - (cool ? 1u : 0u));
  f[2] = kSwing(s.wind_dir);
  // The code falls as the temperature rises: 20 gives 12, 25 gives 7 and 30 gives 2. Values
  // outside that range are held at the end codes.
  int tempCode = s.temp < 20 ? 12 : (s.temp > 30 ? 2 : 32 - s.temp);
  int modeBits = cool ? 2 : 0;
  if (const auto* key = kKeys328.of(airKeyFrame(s))) {
    airPut(f, 0, std::span<const u8>(key->data(), 3));
    tempCode = (*key)[3];
    modeBits = (*key)[4];
  } else if (s.current_key == airkey::kPower) {
    // Reached when no key frame applies. It marks the power key on top of the fan code, so 0x83
    // becomes 0xC3.
    f[1] = static_cast<u8>(f[1] + 0x40u);
  }
  // Must come after the key frame has had its chance to change both parts. Code 7 in mode 4 gives
  // (7 << 2) | 2, which is 0x1E.
  f[3] = static_cast<u8>(((tempCode & 0x3F) << 2) | modeBits);
}

// ---- 336 (four bytes) ------------------------------------------------------

constexpr auto kTiming336 = AirTimingProfile::single(AirFrameTiming::markFirst(4000, 2123, 990, 969, 3108, 990));
constexpr AirKeyBytes<2> kKeys336 = {{0x00, 0x08}, {0x03, 0x0A}, {0x03, 0x0A}, {0x03, 0x06}};  // b1 b3

void build336(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x40, 0x80, 0xC0, 0, 0);
  AirFrame& f = out.add(4 * 8);
  f[0] = 0x69;
  // The steps below are additions that carry, so they cannot be turned into ORs. With fan bits
  // 0x40, wind_dir 0 and mode 1 the byte goes 0x43, 0x52, 0x72. The largest total is 0xF2, which
  // still fits in a byte.
  unsigned b1 = kFan(s.wind_amount) | 0x03u;
  if (s.wind_dir == 0) b1 += 0x0F;
  if (s.mode == 1) b1 += 0x20;
  if (s.mode == 2) b1 += 0x10;
  f[1] = static_cast<u8>(b1);
  f[3] = static_cast<u8>(t16(s));
  if (const auto* key = kKeys336.of(airKeyFrame(s))) {
    f[1] = (*key)[0];
    f[3] = (*key)[1];
  }
}

// ---- 341 (23 CB 06, ten bytes and four bits, byte sum) ---------------------

constexpr auto kTiming341 = AirTimingProfile::single(AirFrameTiming::markFirst(4362, 2204, 549, 557, 1665, 549));

// Has no key-frame table: apart from the power-off code in b3, every key sends the plain state.
void build341(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xE9, 0x69, 0xA9, 0x29, 0xE9, 0x09);
  static constexpr auto kAutoDir = airDirTable(kAirOther, 0x50, 0x70, 0x90, 0x00);
  static constexpr auto kAutoFan = airFanTable(0x78, 0x98, 0xB8, 0x58, 0x98);
  // Ten full bytes and the low four bits of b10. As bits go out lowest first, the 12 stored there
  // is sent as 0, 0, 1, 1.
  AirFrame& f = out.add(84);
  f[0] = 0x23;
  f[1] = 0xCB;
  f[2] = 0x06;
  f[3] = (s.current_key == airkey::kPower && s.power == 0) ? u8{0xE8} : kMode(s.mode);
  // The high nibble falls from 15 at 16 degrees to 1 at 30, so 25 gives 0x60, or 0x68 with
  // wind_dir 0.
  f[4] = static_cast<u8>(((31 - airClamp(s.temp, 16, 30)) << 4) | (s.wind_dir == 0 ? 8 : 0));
  // Mode 0 replaces the temperature byte with a fan code when wind_dir is 0 and with a direction
  // code up to 3. A wind_dir above 3 keeps the temperature value from above.
  if (s.mode == 0) {
    if (s.wind_dir == 0)
      f[4] = kAutoFan(s.wind_amount);
    else if (s.wind_dir <= 3)
      f[4] = kAutoDir(s.wind_dir);
  }
  f[5] = s.wind_amount == 0 ? 0x70 : 0x30;
  // Covers b3 to b8 and leaves out the header, so it has to follow the last write to those bytes.
  f[9] = airByteSum(f, 3, 8);
  f[10] = 12;  // the bits 0, 0, 1, 1 as sent
}

// ---- 342 (three bytes and their complements, carrier 38500) ----------------

constexpr auto kTiming342 =
    AirTimingProfile::single(AirFrameTiming::markFirst(5886, 7040, 463, 1481, 3554, 463)).withEnd(7515, 463);
constexpr AirKeyBytes<2> kKeys342 = {{0x00, 0x80}, {0x00, 0x80}, {0x00, 0xAB}, {0x00, 0xC7}};  // b1 b2

// Settles b0 to b2 first, key frame included, and derives the second half from them last.
void build342(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x20, 0x10, 0x00, 0x00, 0x00);
  static constexpr auto kFanSwing = airFanTable(0x60, 0x50, 0x40, 0x40, 0x40);
  static constexpr auto kMode = airModeTable(0x81, 0xB0, 0x90, 0xC0, 0xA0, 0x00);
  AirFrame& f = out.add(6 * 8);
  f[0] = 0x0A;
  f[1] = s.wind_dir == 0 ? kFanSwing(s.wind_amount) : kFan(s.wind_amount);
  // The clamp starts at 17 here, giving codes 2 to 15. The mode 0 code has bit 0 set, so even
  // codes come out one higher: 25 degrees is code 10 but sends 0x8B.
  f[2] = static_cast<u8>(kMode(s.mode) | (airClamp(s.temp, 17, 30) - 15));
  airPutKeyFrame(f, 1, kKeys342, airKeyFrame(s));
  // Runs after the key frame so that b3 to b5 mirror what is really sent. The fixed 0x0A gives
  // 0xF5.
  for (int i = 0; i < 3; ++i) f[static_cast<size_t>(3 + i)] = airNot(f[static_cast<size_t>(i)]);
}

}  // namespace

// The last argument is the carrier: 342 passes its own value, the others pass 0.
void registerLongLeadSingleFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(288, &build288, kTiming288, 0));
  r.add(airProtocol(299, &build299, kTiming299, 0));
  r.add(airProtocol(321, &build321, kTiming321, 0));
  r.add(airProtocol(328, &build328, kTiming328, 0));
  r.add(airProtocol(336, &build336, kTiming336, 0));
  r.add(airProtocol(341, &build341, kTiming341, 0));
  r.add(airProtocol(342, &build342, kTiming342, 38500));
}

}  // namespace ir
