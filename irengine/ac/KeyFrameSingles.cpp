// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with one state frame (or a frame and a fixed
// companion) whose power and quick keys replace a few bytes: 491 (84 bits),
// 492 and 498 (five bytes and a check nibble, most significant bit first),
// 493 (decimal temperature, nibble-sum check), 494 (8 or 4 bytes), 497 (35
// bits), 499 (a copy with every bit inverted), 500 (31 bits, sent twice), 501
// (two 7-byte frames) and 507 (three 20-bit frames without a lead).
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 491: 10 bytes and 4 bits ------------------------------------------------

void build491(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(8, 11, 10, 8, 9, 0);
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0, 0);
  static constexpr AirKeyBytes<2> kKeys = {{0x00, 0x03}, {0x08, 0x03}, {0x09, 0x1C}, {0x08, 0x1C}};
  AirFrame& f = out.add(84);
  // The three parts use separate bits: mode in the low nibble, fan in bits 4 and 5, the direction
  // key in bit 7.
  f[0] = static_cast<u8>(kMode(s.mode) | kFan(s.wind_amount) | (s.current_key == airkey::kWindDir ? 0x80 : 0));
  const u8 t = static_cast<u8>(airClamp(s.temp, 16, 30) + 2);
  // The temperature code runs from 18 to 32, so it can need more than a nibble. At 26 degrees it
  // is 1C; mode 0 keeps just the C, and mode 2 sends 0.
  f[1] = s.mode == 0 ? static_cast<u8>(t & 0x0F) : (s.mode == 2 ? 0x00 : t);
  airPut(f, 2, std::array<u8, 9>{0x06, 0x00, 0x02, 0x00, 0x06, 0x00, 0xE9, 0x1B, 0x01});
  airPutKeyFrame(f, 0, kKeys, airKeyFrame(s));
}

// ---- 492 and 498: five bytes and a check nibble, most significant bit first --

struct CheckNibbleMember {
  // Also selects the formula in checkNibble, where any id other than 492 gets the one for 498.
  uint16_t id;
  AirTimingProfile timing;
  // The clamped temperature minus tempOffset must fit the low nibble of b1: 3 to 15 for 492, 1 to
  // 13 for 498. A larger result would run into the fan bits.
  int tempOffset, tempLo, tempHi;
  u8 autoNibble;         // mode 0 replaces the temperature nibble
  u8 swingZero, swingOther;  // b0 with the swing key
  AirKeyBytes<3> keys;   // b0 b1 c
};

// 492: 31 - the nibbles of b0 and b1; 498: 29 - (b0 & 0x0A) - the nibbles of b1.
u8 checkNibble(uint16_t id, u8 b0, u8 b1) {
  const int n1 = (b1 & 0x0F) + (b1 >> 4);
  const int c = id == 492 ? 31 - (b0 & 0x0F) - (b0 >> 4) - n1 : 29 - (b0 & 0x0A) - n1;
  // The difference can go below zero; the mask then wraps it modulo 16, so -7 becomes 9.
  return static_cast<u8>(c & 0x0F);
}

// Works out b0 and b1, derives the check nibble from them, then lets a key frame replace all
// three. The check must follow every change to b1: for 492 in mode 4 at 26 degrees with fan bits
// 0, b1 is 4D and the check is 31 - 8 - 2 - 13 - 4 = 4.
void buildCheckNibble(const CheckNibbleMember& m, const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x10, 0x20, 0x30, 0, 0);
  u8 b0 = 0x28;
  if (s.current_key == airkey::kWindDir) b0 = s.wind_dir == 0 ? m.swingZero : m.swingOther;
  u8 b1 = static_cast<u8>(kFan(s.wind_amount) | (airClamp(s.temp, m.tempLo, m.tempHi) - m.tempOffset));
  // Fan bits reach 30 at most, so adding 40 or 80 cannot carry. Mode 0 keeps the fan bits and
  // swaps only the temperature nibble.
  if (s.mode == 4) b1 = static_cast<u8>(b1 + 0x40);
  if (s.mode == 2) b1 = static_cast<u8>(b1 + 0x80);
  if (s.mode == 0) b1 = static_cast<u8>((b1 & 0xF0) | m.autoNibble);
  u8 c = checkNibble(m.id, b0, b1);
  if (const auto* v = m.keys.of(airKeyFrame(s))) {
    b0 = (*v)[0];
    b1 = (*v)[1];
    c = (*v)[2];
  }
  // The frame starts empty and the packer appends 44 bits. Its true argument has to match the
  // msbFirst timing of both members.
  AirFrame& f = out.add(0);
  AirBitPacker p(f, true);
  p.put(b0, 8);
  p.put(b1, 8);
  p.put(0, 24);
  p.put(c, 4);
  p.finish();
}

// The third key value is sent as stored, not computed, so a changed b0 or b1 needs a new one from
// checkNibble's formula. For 498, 28 49 gives 29 - 8 - 13 = 8.
constexpr std::array<CheckNibbleMember, 2> kCheckNibbleMembers = {{
    {492, AirTimingProfile::single(AirFrameTiming::spaceFirst(8734, 4440, 538, 590, 1700, 540, 538).msbFirst()), 13,
     16, 28, 0x2, 0x2A, 0x29, {{0x20, 0x01, 12}, {0x28, 0x01, 4}, {0x28, 0x4D, 4}, {0x28, 0x09, 12}}},
    {498, AirTimingProfile::single(AirFrameTiming::spaceFirst(8734, 4418, 560, 590, 1700, 540, 560).msbFirst()), 17,
     18, 30, 0xC, 0x2A, 0x2A, {{0x20, 0x0C, 1}, {0x28, 0x09, 12}, {0x28, 0x49, 8}, {0x29, 0x05, 0}}},
}};

// ---- 493: 9 bytes, decimal temperature, nibble-sum check ---------------------

void build493(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x20, 0x40, 0x80, 0x10, 0);
  static constexpr auto kMode = airModeTable(0x0A, 4, 1, 8, 2, 0);
  static constexpr auto kSwing = airDirTable(0x78, 0x18, 0x28, 0x38, 0x08);
  // Frame positions of the four key bytes, which are not contiguous. The last is the check byte.
  static constexpr std::array<u8, 4> kPos = {1, 6, 7, 8};
  static constexpr AirKeyBytes<4> kKeys = {
      {0x1A, 0x13, 0x20, 0xB0}, {0x1A, 0x15, 0x28, 0x50}, {0x12, 0x26, 0x28, 0xF0}, {0x18, 0x22, 0x28, 0x10}};
  AirFrame& f = out.add(9 * 8);
  f[0] = 0x19;
  f[1] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[6] = airBcd(s.temp);
  f[7] = kSwing(s.wind_dir);
  // Needs b0 to b7 complete. The low nibble of the sum goes into the high nibble of b8: 19, 12, 26
  // and 28 with zeros between add up to 31, or 1F, giving F0. Key frames then overwrite b8 with a
  // stored check that follows the same rule.
  f[8] = static_cast<u8>((airNibbleSum(f, 0, 7) & 0x0F) << 4);
  if (const auto* v = kKeys.of(airKeyFrame(s))) airPutAt(f, kPos, *v);
}

// ---- 494: 8 bytes, or 4 for power off and the swing key ----------------------

void build494(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0, 0);
  static constexpr auto kMode = airModeTable(0, 7, 2, 1, 4, 0);
  const AirKeyFrame k = airKeyFrame(s);
  // These two cases send a short frame and skip the state bytes. In it each second byte is the
  // complement of the one before: 14 EB, then C1 3E or C7 38.
  if (k == AirKeyFrame::PowerOff || s.current_key == airkey::kWindDir) {
    const bool off = k == AirKeyFrame::PowerOff;
    out.add(std::array<u8, 4>{0x14, 0xEB, static_cast<u8>(off ? 0xC1 : 0xC7), static_cast<u8>(off ? 0x3E : 0x38)});
    return;
  }
  // The five bytes not listed start as zero, and b5 to b7 stay so.
  AirFrame& f = out.add(std::array<u8, 8>{0x14, 0xEB, 0x99});
  // The clamp starts at 18, so the high nibble runs from 2 to E; 26 degrees gives A0, or A8 in
  // mode 0.
  f[3] = static_cast<u8>(((airClamp(s.temp, 18, 30) - 16) << 4) + (s.mode == 0 ? 8 : 0));
  f[4] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  static constexpr AirKeyBytes<2> kKeys = {{0, 0}, {0x49, 0x00}, {0xA0, 0x04}, {0x60, 0x01}};
  airPutKeyFrame(f, 3, kKeys, k);
}

// ---- 497: 4 bytes and 3 bits -------------------------------------------------

void build497(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0, 0);
  static constexpr auto kMode = airModeTable(8, 0x0B, 0x0A, 0x0C, 9, 0);
  static constexpr AirKeyBytes<2> kKeys = {{0x00, 0x08}, {0x08, 0x09}, {0x09, 0x0A}, {0x0C, 0x06}};
  // Four whole bytes and three bits, so only the low three bits of b4 are sent.
  AirFrame& f = out.add(35);
  // Mode, fan and the direction bit do not overlap. A key frame replaces this byte whole and so
  // drops the fan and direction.
  f[0] = static_cast<u8>(kFan(s.wind_amount) | (s.wind_dir == 0 ? 0x40 : 0) | kMode(s.mode));
  f[1] = static_cast<u8>(airClamp(s.temp, 16, 30) - 16);
  f[3] = 0x50;
  f[4] = 0x2;  // the bits 0, 1, 0
  airPutKeyFrame(f, 0, kKeys, airKeyFrame(s));
}

// ---- 499: 4 bytes, then the same bytes inverted ------------------------------

void build499(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0xB0, 0xA0, 0x90, 0x80, 0);
  static constexpr auto kMode = airModeTable(4, 0, 0, 6, 2, 0);
  static constexpr AirKeyBytes<2> kKeys = {{0x04, 0xBE}, {0x84, 0xB0}, {0x82, 0xB4}, {0x86, 0xAC}};
  AirFrame& f = out.add(4 * 8);
  f[0] = 0x66;
  f[1] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode) | (s.wind_dir == 0 ? 8 : 0));
  // Doubling leaves bit 0 clear and 128 sets bit 7: 26 degrees gives 180, or B4.
  f[2] = static_cast<u8>(2 * airClamp(s.temp, 16, 30) + 128);
  // Must come before the inverted copy is made, or the second frame would still carry the state
  // bytes and no longer match the first.
  airPutKeyFrame(f, 1, kKeys, airKeyFrame(s));
  // A bit sent with the other bit's space is the complemented bit.
  AirFrame& g = out.add(4 * 8);
  // Reads the first frame through out, so it does not depend on f still being valid after the
  // second add.
  for (int i = 0; i < 4; ++i) g[static_cast<size_t>(i)] = airNot(out.frame[0][static_cast<size_t>(i)]);
}

// ---- 500: 31 bits, sent twice ------------------------------------------------

void build500(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x41, 0x42, 0x43, 0x40, 0x40);
  static constexpr auto kSwing = airDirTable(0x0F, 0x1F, 0x2F, 0x3F, 0x0F);
  static constexpr AirKeyBytes<4> kKeys = {
      {0x86, 0x60, 0x2F, 10}, {0x8E, 0x60, 0x2F, 12}, {0x4E, 0x40, 0x2F, 6}, {0x4E, 0x40, 0x2F, 10}};
  // The last value falls as the temperature rises, from 12 at 20 degrees to 2 at 30, and so fits
  // the six bits it is packed into.
  std::array<u8, 4> v = {static_cast<u8>(s.mode == 4 ? 0x4E : 0x8E), kFan(s.wind_amount), kSwing(s.wind_dir),
                         static_cast<u8>(32 - airClamp(s.temp, 20, 30))};
  // Only mode 2 clears this bit, and a key frame sets it again whatever the mode.
  u8 flag = s.mode == 2 ? 0 : 1;
  if (const auto* k = kKeys.of(airKeyFrame(s))) {
    v = *k;
    flag = 1;
  }
  // The single flag bit puts the last field off a byte boundary, hence the packer: 8 + 8 + 8 + 1 +
  // 6 = 31 bits. One frame is added here; the timing profile repeats it.
  AirFrame& f = out.add(0);
  AirBitPacker p(f, false);
  p.put(v[0], 8);
  p.put(v[1], 8);
  p.put(v[2], 8);
  p.put(flag, 1);
  p.put(v[3], 6);
  p.finish();
}

// ---- 501: two 7-byte frames --------------------------------------------------

void build501(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x19, 0x00, 0x20, 0x30, 0x10, 0x00);
  static constexpr auto kFan = airFanTable(7, 6, 5, 4, 0);
  static constexpr AirKeyBytes<3> kKeys = {
      {0x15, 0xEA, 0x24}, {0x17, 0xE8, 0x34}, {0x1A, 0xE5, 0x04}, {0x36, 0xC9, 0x04}};  // b3 b4 fan
  // The direction key sends one fixed frame and none of the state.
  if (s.current_key == airkey::kWindDir) {
    out.add(std::array<u8, 7>{0x28, 0x61, 0x9D, 0x08, 0xF7, 0xFF, 0x00});
    return;
  }
  u8 b3 = static_cast<u8>(kMode(s.mode) | (airClamp(s.temp, 16, 30) - 16));
  u8 b4 = airNot(b3);
  u8 fan = kFan(s.wind_amount);
  // A key frame supplies b3 with its complement b4, but only the plain fan byte. The fan
  // complement is formed below, after this step, so it fits either source: 24 is followed by DB.
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    b3 = (*v)[0];
    b4 = (*v)[1];
    fan = (*v)[2];
  }
  out.add(std::array<u8, 7>{0x28, 0x61, 0x3D, b3, b4, 0xFF, 0x00});
  out.add(std::array<u8, 7>{0x28, 0x61, 0x6D, fan, airNot(fan), 0x91, 0x6E});
}

// ---- 507: three 20-bit frames without a lead ---------------------------------

void build507(const air_state& s, AirFrames& out) {
  // Settles b0, b1 and a nibble, then derives the middle frame from them. Key frames are applied
  // before that, so all three frames agree.
  static constexpr auto kFan = airFanTable(0x10, 0x90, 0x50, 0xD0, 0);
  static constexpr AirKeyBytes<3> kKeys = {{0x62, 0xF9, 10}, {0x62, 0xF5, 6}, {0x72, 0xEA, 1}, {0x72, 0xD9, 1}};
  const bool swingKey = s.current_key == airkey::kWindDir;
  const bool powerKey = s.current_key == airkey::kPower;
  u8 b0 = swingKey ? 0x32 : (powerKey ? 0x62 : 0x72);
  // Below 16 degrees this stays 15, the same code as 16. From 16 to 30 the low nibble of 15 - temp
  // is mirrored: 26 gives -11, masked to 5 (0101), mirrored to A (1010).
  u8 temp = 15;
  if (s.temp > 30)
    temp = 1;
  else if (s.temp >= 16)
    temp = airMirror4(static_cast<unsigned>(15 - s.temp) & 0x0Fu);
  u8 b1 = static_cast<u8>(kFan(s.wind_amount) | temp);
  // This has to be an addition: the fan codes already have bit 4 set, so OR would change nothing,
  // while 10 + 10 carries to 20.
  if (s.mode == 4) b1 = static_cast<u8>(b1 + 16);
  if (s.mode == 0) b1 = static_cast<u8>(b1 + 32);
  // Mode 2 discards fan and temperature. The direction key is applied after it and still sets the
  // low nibble, giving CF.
  if (s.mode == 2) b1 = 0xC7;
  if (swingKey) b1 = static_cast<u8>(b1 | 0x0F);
  u8 m = 1;
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    b0 = (*v)[0];
    b1 = (*v)[1];
    m = (*v)[2];
  }
  const std::array<u8, 3> first = {b0, b1, m};
  // b0 is subtracted from 251 and not inverted: 62 becomes 99, where inversion would give 9D. The
  // other two are plain complements, the last one within four bits.
  const std::array<u8, 3> second = {static_cast<u8>(251 - b0), airNot(b1), static_cast<u8>(m ^ 0x0F)};
  for (const auto* v : {&first, &second, &first}) {
    AirFrame& f = out.add(20);
    airPut(f, 0, *v);
  }
}

constexpr auto kTiming491 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8560, 4366, 562, 539, 1600, 539, 562));
constexpr auto kTiming493 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(4920, 2220, 460, 460, 899, 440, 440)).withEnd(21450, 5000);
constexpr auto kTiming494 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8760, 4528, 540, 540, 1600, 540, 560));
constexpr auto kTiming497 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(8591, 4334, 560, 540, 1592, 540, 560));
constexpr auto kTiming499 =
    AirTimingProfile::single(AirFrameTiming::markFirst(8971, 4582, 574, 597, 1667, 574).msbFirst()).withGap(41005);
// build500 adds a single frame; the second copy comes from repeated(2).
constexpr auto kTiming500 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(4850, 2286, 333, 920, 2000, 370, 370))
        .withGap(8863)
        .repeated(2);
constexpr auto kTiming501 =
    AirTimingProfile::single(AirFrameTiming::markFirst(3500, 1700, 360, 480, 1430, 360)).withGap(11000);
// The zero lead values leave out the lead. The frames after the first have a profile of their own,
// with a first mark of 410 in place of 413.
constexpr auto kTiming507 = AirTimingProfile::single(AirFrameTiming::spaceFirst(0, 0, 413, 1537, 3480, 409, 400))
                                .thenFrame(AirFrameTiming::spaceFirst(0, 0, 410, 1537, 3480, 409, 400))
                                .withGap(66034);

}  // namespace

void registerKeyFrameSingleProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(491, &build491, kTiming491));
  // One builder serves both members; each registration binds its own table row, which also
  // supplies the id and timing.
  for (const CheckNibbleMember& m : kCheckNibbleMembers)
    r.add(airProtocol(m.id, airMemberBuilder(&buildCheckNibble, m), m.timing));
  r.add(airProtocol(493, &build493, kTiming493));
  r.add(airProtocol(494, &build494, kTiming494));
  r.add(airProtocol(497, &build497, kTiming497));
  r.add(airProtocol(499, &build499, kTiming499));
  r.add(airProtocol(500, &build500, kTiming500, 38500));
  r.add(airProtocol(501, &build501, kTiming501));
  r.add(airProtocol(507, &build507, kTiming507));
}

}  // namespace ir
