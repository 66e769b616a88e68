// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols sending most significant bit first: the 8-byte
// frame followed by its bit-inverted copy, the 36-bit bi-phase frame sent
// three times, the 5-byte frame sent twice and the 27-bit pulse-width frame.
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// ---- 8 bytes, then the same 8 bytes inverted --------------------------------

constexpr AirTimingProfile kTimingInverted =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(1949, 1152, 393, 368, 1189, 393, 393).msbFirst())
        .withGap(20119);

// The frame is built completely in a local before anything is added, because the second frame is
// the inverse of its final bytes, key bytes included.
void buildInverted(const air_state& s, AirFrames& out) {
  AirFrame f;
  // Set by hand because this frame is a local and does not come from out.add, which takes the bit
  // count.
  f.bits = 8 * 8;
  f[0] = 0x14;
  if (s.mode == 0) {
    // In mode 0 b1 depends on wind_dir alone, so the set temperature is not sent.
    f[1] = airDirTable(0x8A, 0x86, 0x88, 0x8A, 0x80)(s.wind_dir);
  } else {
    // Clamping keeps the temperature code within 0..14, so it cannot spill into the mode nibble:
    // mode code 0xB at 25 degrees gives 0xB9.
    f[1] = static_cast<u8>((airModeTable(0, 0xB, 0xD, 0x8, 0x9)(s.mode) << 4) | (airClamp(s.temp, 16, 30) - 16));
  }
  f[2] = AirTable<5>{{0x3F, 0x3F, 0x1F}, 0x0F}(s.wind_amount);
  f[3] = 0xFF;
  f[4] = 0xFF;
  f[5] = 0xFC;
  f[7] = 0x08;
  static constexpr AirKeyBytes<2> kKeys = {{0x03, 0x0F}, {0x81, 0x0F}, {0x9A, 0x0F}, {0x86, 0x0F}};
  airPutKeyFrame(f, 1, kKeys, airKeyFrame(s));
  out.add(f.sent());
  AirFrame& inv = out.add(8 * 8);
  // Covers all eight bytes, constants too: 0x14 in b0 goes out as 0xEB in the second frame.
  for (int i = 0; i < 8; ++i) inv[static_cast<size_t>(i)] = airNot(f[static_cast<size_t>(i)]);
}

// ---- 36 bits, bi-phase, three times ------------------------------------------

constexpr AirTimingProfile kTimingBiPhase = [] {
  AirFrameTiming t;
  t.lead = {3000, 2915, 0, 0};
  t.bit = {AirBitCoding::BiPhase, 992, 915, 992, 915, true};
  // The builder adds a single frame; the three sendings come from repeated(3) here.
  return AirTimingProfile::single(t).repeated(3).withEnd(0, 3300);
}();

void buildBiPhase(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(36);
  f[0] = static_cast<u8>(airModeTable(0x30, 0x50, 0x40, 0x20, 0x10)(s.mode) |
                         AirTable<5>{{8, 4, 0, 0, 12}, 0}(s.wind_amount));
  // The fan codes are multiples of 4, so bit 0 is still clear and adding 1 cannot carry.
  if (s.current_key == airkey::kWindDir && s.wind_dir != 0) f[0] = static_cast<u8>(f[0] + 1);
  // The doubled temperature code runs 0..28 and stays below the 0x80 flag: 25 degrees with
  // wind_dir 0 gives 18 + 0x80 = 0x92.
  f[1] = static_cast<u8>(2 * (airClamp(s.temp, 16, 30) - 16) + (s.wind_dir == 0 ? 0x80 : 0));
  f[4] = 0x2;  // the closing bits 0, 0, 1, 0
  static constexpr AirKeyBytes<2> kKeys = {{0xBC, 0x75}, {0xBC, 0x54}, {0x1C, 0x12}, {0x2C, 0x0C}};
  airPutKeyFrame(f, 0, kKeys, airKeyFrame(s));
}

// ---- 5 bytes, twice -----------------------------------------------------------

constexpr AirTimingProfile kTimingTwice5 =
    AirTimingProfile::single(AirFrameTiming::spaceFirst(1907, 1843, 316, 943, 1983, 316, 316).msbFirst())
        .withGap(1893)
        .repeated(2);

void buildTwice5(const air_state& s, AirFrames& out) {
  AirFrame& f = out.add(5 * 8);
  f[0] = 0x01;
  // Counting from 15 gives codes 1..15, which leaves bit 4 free for the wind flag: 25 degrees with
  // wind_dir 0 gives 0x1A.
  f[1] = static_cast<u8>((s.wind_dir == 0 ? 0x10 : 0) | (airClamp(s.temp, 16, 30) - 15));
  f[2] = static_cast<u8>(AirTable<5>{{0x10, 0x30, 0, 0, 0x20}, 0}(s.wind_amount) |
                         airModeTable(0xC, 0xA, 0x9, 0xB, 0x8)(s.mode));
  static constexpr AirKeyBytes<2> kKeys = {{0x05, 0x24}, {0x03, 0x2C}, {0x0B, 0x28}, {0x07, 0x2B}};
  airPutKeyFrame(f, 1, kKeys, airKeyFrame(s));
  // Must stay after the key bytes are put in, since they replace b2 and b3 has to repeat the value
  // really sent.
  f[3] = f[2];
}

// ---- 27 bits, pulse width ------------------------------------------------------

constexpr AirTimingProfile kTiming27 = [] {
  AirFrameTiming t;
  t.lead = {4141, 9658, 4141, 958};
  t.bit = {AirBitCoding::MarkFirst, 239, 918, 1277, 913, true};
  return AirTimingProfile::single(t);
}();

// The frame holds b0 (8 bits), b1 (8), the low 3 bits of b2 and b3 (8),
// packed in sending order.
void buildBits27(const air_state& s, AirFrames& out) {
  u8 b0 = static_cast<u8>((s.wind_dir == 0 ? 0 : 0x20) | airFanTable(3, 2, 1, 0, 0)(s.wind_amount));
  u8 b1 = static_cast<u8>(airClamp(s.temp, 16, 30) - 5);
  u8 b2 = airModeTable(0, 3, 2, 4, 1)(s.mode);
  static constexpr AirKeyBytes<3> kKeys = {{0x60, 0x01, 5}, {0x20, 0x02, 0}, {0x20, 0x15, 1}, {0x20, 0x11, 4}};
  // Key values replace the locals before packing, because once packed the fields no longer line up
  // with whole bytes.
  if (const auto* v = kKeys.of(airKeyFrame(s))) {
    b0 = (*v)[0];
    b1 = (*v)[1];
    b2 = (*v)[2];
  }
  // Opened with length 0 because the packer appends the fields bit by bit: 8 + 8 + 3 + 8 = 27.
  AirFrame& f = out.add(0);
  AirBitPacker p(f, true);
  p.put(b0, 8);
  p.put(b1, 8);
  p.put(b2 & 7u, 3);
  p.put(0xAA, 8);
  p.finish();
}

}  // namespace

void registerRepeatedMsbFrameProtocols(AirProtocolRegistry& r) {
  r.add(airProtocol(333, &buildInverted, kTimingInverted));
  r.add(airProtocol(391, &buildBiPhase, kTimingBiPhase));
  r.add(airProtocol(397, &buildTwice5, kTimingTwice5));
  r.add(airProtocol(405, &buildBits27, kTiming27));
}

}  // namespace ir
