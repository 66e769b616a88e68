// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirFrame.h"

#include <algorithm>

namespace ir {

// Fills fixed-size frames in place and computes their check bytes. A frame comes from add, takes
// its content from airPut or AirBitPacker, and then has its sums or complements worked out over a
// byte range that clip limits to the storage, so checks must follow the last data write. Once
// kAirMaxFrames frames are in use, add wipes and returns the last one, so an earlier reference to
// it now sees the new frame. Set a frame's timing after add, which resets it to -1.
AirFrame& AirFrames::add(int bits) {
  if (count < kAirMaxFrames) ++count;
  AirFrame& f = frame[static_cast<size_t>(count - 1)];
  f = AirFrame{};
  f.bits = static_cast<uint16_t>(std::clamp(bits, 0, kAirMaxFrameBytes * 8));
  return f;
}

// Three bytes give 24 bits. Beyond 40 bytes the bit count clamps to 320 and airPut stops at the
// same limit, so the two stay in step.
AirFrame& AirFrames::add(std::span<const uint8_t> bytes) {
  AirFrame& f = add(static_cast<int>(bytes.size()) * 8);
  airPut(f, 0, bytes);
  return f;
}

namespace {

// Inclusive byte range clipped to the frame storage; empty when from > to.
bool clip(int& from, int& to) {
  from = std::max(from, 0);
  to = std::min(to, kAirMaxFrameBytes - 1);
  return from <= to;
}

}  // namespace

uint8_t airByteSum(const AirFrame& f, int from, int to) {
  unsigned sum = 0;
  if (clip(from, to))
    for (int i = from; i <= to; ++i) sum += f.bytes[static_cast<size_t>(i)];
  return static_cast<uint8_t>(sum);
}

uint8_t airNibbleSum(const AirFrame& f, int from, int to) {
  unsigned sum = 0;
  if (clip(from, to))
    for (int i = from; i <= to; ++i) {
      const uint8_t b = f.bytes[static_cast<size_t>(i)];
      // 0xB7 adds 7 + 11 = 18.
      sum += (b & 0x0Fu) + (b >> 4);
    }
  return static_cast<uint8_t>(sum);
}

uint8_t airXor(const AirFrame& f, int from, int to) {
  uint8_t x = 0;
  if (clip(from, to))
    for (int i = from; i <= to; ++i) x ^= f.bytes[static_cast<size_t>(i)];
  return x;
}

void airComplementPairs(AirFrame& f, int from, int to) {
  if (!clip(from, to)) return;
  // With from 0 and to 4, bytes 1 and 3 are written; byte 4 has no partner inside the range and
  // stays as it is.
  for (int i = from; i + 1 <= to; i += 2) f.bytes[static_cast<size_t>(i + 1)] = airNot(f.bytes[static_cast<size_t>(i)]);
}

AirKeyFrame airKeyFrame(const air_state& s) {
  switch (s.current_key) {
    case airkey::kPower:
      if (s.power == 0) return AirKeyFrame::PowerOff;
      if (s.power == 1) return AirKeyFrame::PowerOn;
      return AirKeyFrame::None;
    case airkey::kQuickCool: return AirKeyFrame::QuickCool;
    case airkey::kQuickHot: return AirKeyFrame::QuickHot;
    default: return AirKeyFrame::None;
  }
}

void airPut(AirFrame& f, int at, std::span<const uint8_t> values) {
  if (at < 0) return;
  for (size_t i = 0; i < values.size() && at + static_cast<int>(i) < kAirMaxFrameBytes; ++i)
    f.bytes[static_cast<size_t>(at) + i] = values[i];
}

// Clears bits as well as setting them, so it can overwrite preset bytes. The width must not exceed
// 32, the size of the shifted value; bits past the frame's capacity are dropped.
void AirBitPacker::put(uint32_t value, int width) {
  for (int k = 0; k < width && pos_ < kAirMaxFrameBytes * 8; ++k, ++pos_) {
    const bool one = msb_ ? ((value >> (width - 1 - k)) & 1u) != 0 : ((value >> k) & 1u) != 0;
    const int bit = msb_ ? 7 - (pos_ % 8) : pos_ % 8;
    uint8_t& b = f_.bytes[static_cast<size_t>(pos_ / 8)];
    if (one)
      b = static_cast<uint8_t>(b | (1u << bit));
    else
      b = static_cast<uint8_t>(b & ~(1u << bit));
  }
}

// Call once, after the last put: a second call would shift the partial byte again. Most
// significant first, value 5 in 3 bits is packed as 0xA0 and shifted down by 5 to 0x05. Least
// significant first, the field already sits in the low bits.
void AirBitPacker::finish() {
  f_.bits = static_cast<uint16_t>(pos_);
  const int rest = pos_ % 8;
  if (msb_ && rest != 0) {
    uint8_t& last = f_.bytes[static_cast<size_t>(pos_ / 8)];
    last = static_cast<uint8_t>(last >> (8 - rest));
  }
}

}  // namespace ir
