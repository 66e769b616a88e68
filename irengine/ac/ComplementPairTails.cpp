// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols of bytes followed by their complements, closed
// by something after the last bit:
//   449: six bytes, then a space, the byte A5 without a lead and a mark;
//   456, 471, 472: six, eight or ten bytes, then a space and a closing mark;
//   479: four bytes, each frame closed by mark, space, mark; sent twice.
// Also 469 and 470, which share the closing-bits shape: six or five bytes and
// three tail bits, sent twice. Least significant bit first.
#include <array>

#include "irengine/ac/AirChecks.h"
#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Sets b1 = ~b0, b3 = ~b2 (and b5 = ~b4 when `pairs` is 3).
void complementPairs(AirFrame& f, int pairs) {
  // Odd bytes are overwritten, so the even ones must be final before this runs. Bytes from 2 *
  // pairs on are left alone, which lets a builder set its closing bytes by hand.
  for (int k = 0; k < pairs; ++k) f[static_cast<size_t>(2 * k + 1)] = airNot(f[static_cast<size_t>(2 * k)]);
}

// ---- 449 -------------------------------------------------------------------

constexpr auto kTiming449 = AirTimingProfile::single(AirFrameTiming::markFirst(6440, 7390, 430, 900, 2830, 430))
                                .thenFrame(AirFrameTiming::markFirst(0, 0, 430, 900, 2830, 430))
                                .withGap(7600);
// Each row already holds its own complements, such as 0xCF with 0x30 and 0x8F with 0x70, because
// it is put in after complementPairs has run. An edited row must keep that relation itself.
constexpr AirKeyBytes<4> kKeys449 = {{0xCF, 0x30, 0x8F, 0x70},
                                     {0xCF, 0x30, 0x87, 0x78},
                                     {0xCF, 0x30, 0x66, 0x99},
                                     {0xCF, 0x30, 0xA3, 0x5C}};

void build449(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x8F, 0x4F, 0x0F, 0xCF, 0x0F);
  static constexpr auto kMode = airModeTable(0x87, 0x04, 0x05, 0x03, 0x06, 0x00);
  AirFrame& f = out.add(6 * 8);
  // The fan codes leave bit 4 clear, so the wind_dir flag 0x10 can be merged without changing
  // them: 0x8F becomes 0x9F.
  f[0] = static_cast<u8>(kFan(s.wind_amount) | (s.wind_dir == 0 ? 0x10 : 0));
  // The temperature is sent inverted in the high nibble. Clamping to 18..30 keeps 32 - temp within
  // 14..2; 24 degrees with mode code 0x04 gives 8 and so 0x84, whose complement 0x7B lands in
  // f[3].
  f[2] = static_cast<u8>(kMode(s.mode) | ((32 - airClamp(s.temp, 18, 30)) << 4));
  complementPairs(f, 2);
  f[5] = 0xEA;
  airPutKeyFrame(f, 0, kKeys449, airKeyFrame(s));
  // The tail has to be a second frame, since kTiming449 gives only that one a lead of 0, 0. It
  // must be added after the state frame to meet that timing.
  AirFrame& tail = out.add(8);
  tail[0] = 0xA5;
}

// ---- 456 -------------------------------------------------------------------

constexpr auto kTiming456 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(6137, 7390, 863, 1400, 3560, 864, 864)).withEnd(7600, 7245);
constexpr AirKeyBytes<4> kKeys456 = {{0xF7, 0x08, 0x8F, 0x70},
                                     {0xF7, 0x08, 0x87, 0x78},
                                     {0xF0, 0x08, 0x66, 0x99},
                                     {0xF7, 0x08, 0xA3, 0x5C}};

void build456(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0xC0, 0xA0, 0x80, 0xE0, 0x00);
  static constexpr auto kSwing = airDirTable(0x1F, 0x0F, 0x17, 0x0F, 0x00);
  static constexpr auto kMode = airModeTable(0x00, 4, 5, 3, 6, 0);
  AirFrame& f = out.add(6 * 8);
  // Fan codes use the top three bits and swing codes the low five, so the OR loses nothing: 0xC0
  // with 0x1F gives 0xDF.
  f[0] = static_cast<u8>(kFan(s.wind_amount) | kSwing(s.wind_dir));
  // Mode 0 sends a fixed byte and ignores the temperature. Otherwise 17..30 maps to 15..2 in the
  // high nibble, so 25 degrees gives 0x70 plus the mode code.
  f[2] = s.mode == 0 ? 0x87 : static_cast<u8>(((32 - airClamp(s.temp, 17, 30)) << 4) | kMode(s.mode));
  complementPairs(f, 2);
  // The third pair is constant and written out with its complement, as complementPairs is asked
  // for two pairs only.
  f[4] = 0x2A;
  f[5] = 0xD5;
  airPutKeyFrame(f, 0, kKeys456, airKeyFrame(s));
}

// ---- 471 -------------------------------------------------------------------

constexpr auto kTiming471 =
    AirTimingProfile::single(AirFrameTiming::markFirst(5712, 7122, 510, 1400, 3300, 510)).withEnd(7550, 510);
constexpr AirKeyBytes<4> kKeys471 = {{0xF7, 0x08, 0x3F, 0xC0},
                                     {0xF7, 0x08, 0x17, 0xE8},
                                     {0xF7, 0x08, 0x55, 0xAA},
                                     {0xF7, 0x08, 0x93, 0x6C}};

void build471(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0xB0, 0xA0, 0x90, 0xF0, 0x00);
  static constexpr auto kMode = airModeTable(7, 4, 6, 3, 5, 0);
  AirFrame& f = out.add(8 * 8);
  // The parts share no bits, so the sum never carries: 0x07 + 0x08 + 0xB0 is 0xBF, and the largest
  // case, with 0xF0, is 0xFF.
  f[0] = static_cast<u8>(0x07 + (s.wind_dir == 0 ? 0x08 : 0) + kFan(s.wind_amount));
  // Clamping to 16..30 keeps 31 - temp within 15..1, which fits the high nibble; 24 degrees gives
  // 0x70 before the mode code is added.
  f[2] = static_cast<u8>(((31 - airClamp(s.temp, 16, 30)) << 4) | kMode(s.mode));
  complementPairs(f, 2);
  f[4] = 0xFF;
  f[5] = 0x00;
  f[6] = 0x1C;
  f[7] = 0xE3;
  airPutKeyFrame(f, 0, kKeys471, airKeyFrame(s));
}

// ---- 472 (key frames complemented like state frames) ------------------------

constexpr auto kTiming472 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(5730, 7122, 510, 1400, 3300, 510, 500)).withEnd(7550, 510);

// Only the even bytes are chosen here, for state and key frames alike. complementPairs must
// therefore stay after the switch, or a key frame would go out with the complements of the state
// bytes.
void build472(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0xD8, 0xD0, 0xC8, 0xC0, 0xD0, 0x00);
  static constexpr auto kFan = airFanTable(5, 3, 1, 7, 0);
  AirFrame& f = out.add(10 * 8);
  f[0] = s.wind_dir == 0 ? 0xFF : 0x7F;
  // 31 - temp stays within 1..15 and fills only the low nibble under the fixed 0xD0: 24 degrees
  // gives 0xD7.
  f[2] = static_cast<u8>(0xD0 | (31 - airClamp(s.temp, 16, 30)));
  // Mode codes are multiples of 8 and fan codes at most 7, so the two fields never overlap: 0xD8
  // with 5 gives 0xDD.
  f[4] = static_cast<u8>(kMode(s.mode) | kFan(s.wind_amount));
  switch (airKeyFrame(s)) {
    case AirKeyFrame::QuickHot: f[0] = 0x7F, f[2] = 0xD9, f[4] = 0xC7; break;
    case AirKeyFrame::QuickCool: f[0] = 0x7F, f[2] = 0xD5, f[4] = 0xD7; break;
    case AirKeyFrame::PowerOff: f[0] = 0x7F, f[2] = 0xDD, f[4] = 0xEF; break;
    case AirKeyFrame::PowerOn: f[0] = 0x7F, f[2] = 0xDE, f[4] = 0xDE; break;
    case AirKeyFrame::None: break;
  }
  complementPairs(f, 3);
  // Two constant pairs, each written with its complement, beyond the three pairs filled above.
  f[6] = 0xFF;
  f[7] = 0x00;
  f[8] = 0x2D;
  f[9] = 0xD2;
}

// ---- 479 -------------------------------------------------------------------

// Each frame: lead, 32 bits, mark 3250; then space 3196 and a lone mark of 813
// (an empty frame with only its first mark); the pair is sent twice.
constexpr AirTimingProfile kTiming479 = [] {
  // Two frames sent twice make four, so three gaps lie between them: 3196 inside each pair and
  // 13196 between the pairs.
  AirFrameTiming data;
  data.lead = {3300, 3250, 0, 0};
  data.bit = {AirBitCoding::MarkFirst, 817, 834, 792, 2450, false};
  data.trailer = 3250;
  AirFrameTiming close;
  close.firstMark = 813;
  AirTimingProfile p = AirTimingProfile::single(data).thenFrame(close).repeated(2);
  p.gaps = {3196, 13196, 3196};
  p.gapCount = 3;
  return p;
}();
constexpr AirKeyBytes<4> kKeys479 = {{0x10, 0xEF, 0xC1, 0x3E},
                                     {0x10, 0xEF, 0xC1, 0x3E},
                                     {0x1E, 0xE1, 0xCC, 0x33},
                                     {0x19, 0xE6, 0xCD, 0x32}};

void build479(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x80, 0x40, 0x20, 0x10, 0x00);
  static constexpr auto kMode = airModeTable(0xC9, 0xCD, 0xCB, 0xCD, 0xCC, 0xC0);
  AirFrame& f = out.add(4 * 8);
  // Modes 0 and 2 send no temperature. Elsewhere temp - 13 is masked to the low nibble so that it
  // can't spill into the fan bits above: 24 gives 11, while 30 gives 17 and is sent as 1.
  const unsigned temp = s.mode == 0 || s.mode == 2 ? 0u : static_cast<unsigned>(airClamp(s.temp, 16, 30) - 13) & 0xFu;
  f[0] = static_cast<u8>(kFan(s.wind_amount) | temp);
  f[2] = kMode(s.mode);
  // This replaces both state bytes, fan and temperature included, and has to come before
  // complementPairs so that f[1] and f[3] match the new values.
  if (s.current_key == airkey::kWindDir && s.wind_dir != 0) {
    f[0] = 0xE0;
    f[2] = 0xD0;
  }
  complementPairs(f, 2);
  airPutKeyFrame(f, 0, kKeys479, airKeyFrameAnyPower(s));
  // The empty frame must follow the data frame, because it takes the second timing of kTiming479
  // and so yields the closing mark.
  out.add(0);
}

// ---- 469, 470 (sent twice) -------------------------------------------------

constexpr auto kTiming469 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(5880, 1960, 485, 645, 1880, 464, 464))
        .thenFrame(AirFrameTiming::spaceFirst(5800, 1960, 485, 645, 1880, 464, 464))
        .withGap(9700);
constexpr AirKeyBytes<2> kKeys469 = {{0x88, 0xD8}, {0x88, 0xD8}, {0x83, 0x53}, {0x81, 0x98}};  // b1 b2

void build469(const air_state& s, AirFrames& out) {
  static constexpr auto kMode = airModeTable(0x88, 0x84, 0x82, 0x81, 0x83, 0x80);
  static constexpr auto kFan = airFanTable(13, 11, 9, 8, 0);
  static constexpr auto kSwing = airDirTable(14, 9, 10, 11, 0);
  // 51 bits are six whole bytes and three bits of a seventh.
  AirFrame& f = out.add(51);
  f[0] = airPowerOffFrame(s) ? 0x90 : 0x93;
  f[1] = kMode(s.mode);
  // Inverted temperature goes high and the fan code low: 24 degrees gives 7, and with fan code 13
  // the byte is 0x7D.
  f[2] = static_cast<u8>(((31 - airClamp(s.temp, 16, 30)) << 4) | kFan(s.wind_amount));
  f[3] = kSwing(s.wind_dir);
  // The key table covers bytes 1 and 2 only, so a key frame also needs its swing byte fixed here,
  // whatever wind_dir holds.
  if (airPutKeyFrame(f, 1, kKeys469, airKeyFrame(s))) f[3] = 0x0A;
  // The repeat is a frame of its own because its lead mark is 5800 and not 5880, which repeating a
  // single timing, as 470 does, could not express.
  out.add(0) = f;
}

constexpr auto kTiming470 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(4171, 1781, 610, 590, 1800, 590, 610)).withGap(8350).repeated(2);
constexpr AirKeyBytes<2> kKeys470 = {{0x0B, 0xC3}, {0x0B, 0xC3}, {0x0E, 0x53}, {0x06, 0x93}};  // b0 b2

void build470(const air_state& s, AirFrames& out) {
  static constexpr auto kFan = airFanTable(0x30, 0x20, 0x10, 0x00, 0x00);
  static constexpr auto kMode = airModeTable(0x0A, 0x0A, 0x0A, 0x06, 0x0E, 0x00);
  static constexpr auto kSwing = airDirTable(0x6E, 0x62, 0x64, 0x66, 0x60);
  // 43 bits are five whole bytes and three bits of a sixth.
  AirFrame& f = out.add(43);
  f[0] = static_cast<u8>(kFan(s.wind_amount) | kMode(s.mode));
  f[1] = 0x10;
  // The low nibble is always 3 and the high one is 31 - temp, so 24 degrees gives 0x73.
  f[2] = static_cast<u8>(0x03 | ((31 - airClamp(s.temp, 16, 30)) << 4));
  f[4] = kSwing(s.wind_dir);
  f[5] = 0x01;  // the bits 1, 0, 0
  // The two key bytes belong at 0 and 2, which are not adjacent, so they are looked up and placed
  // by hand. A null result keeps the state bytes; otherwise the swing byte is fixed too.
  const auto* key = kKeys470.of(airKeyFrameAnyPower(s));
  if (key != nullptr) {
    f[0] = (*key)[0];
    f[2] = (*key)[1];
    f[4] = 0x64;
  }
}

}  // namespace

// Each entry ties a builder to the timing written for its frame count and order, so the two must
// change together. 469 and 470 are added by the separate function below.
void registerComplementPairTailProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(449, &build449, kTiming449));
  r.add(airProtocol(456, &build456, kTiming456));
  r.add(airProtocol(471, &build471, kTiming471));
  r.add(airProtocol(472, &build472, kTiming472));
  r.add(airProtocol(479, &build479, kTiming479));
}

void registerTwiceSentTailBitProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(469, &build469, kTiming469));
  r.add(airProtocol(470, &build470, kTiming470));
}

}  // namespace ir
