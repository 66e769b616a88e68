// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of the air-conditioner encoder and the helpers protocol builders
// use to fill them.
//
// A builder turns an air_state into frames: fixed-size byte arrays with a bit
// count, in sending order. Byte k of a frame holds its bits 8k to 8k+7; when
// the bit count is not a multiple of 8, the last byte carries a field of the
// remaining n bits in its low n bits (sent least or most significant bit
// first, as the frame's timing says). Nothing here allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/air_state.h"

namespace ir {

// Key types the air-conditioner protocols react to.
namespace airkey {
inline constexpr int kPower = 800;
inline constexpr int kTempUp = 811;
inline constexpr int kTempDown = 812;
inline constexpr int kMode = 832;
inline constexpr int kWindAmount = 833;
inline constexpr int kWindHor = 834;
inline constexpr int kWindVer = 835;
inline constexpr int kWindDir = 870;
inline constexpr int kLight = 871;
inline constexpr int kSuper = 872;
inline constexpr int kSleep = 873;
inline constexpr int kFreshAir = 874;
inline constexpr int kAidHot = 875;
inline constexpr int kTimer = 876;
inline constexpr int kWet = 877;
inline constexpr int kAnion = 878;
inline constexpr int kPowerSaving = 879;
inline constexpr int kComfort = 880;
inline constexpr int kTempDisplay = 881;
inline constexpr int kQuickCool = 882;
inline constexpr int kQuickHot = 883;
}  // namespace airkey

inline constexpr int kAirMaxFrameBytes = 40;
inline constexpr int kAirMaxFrames = 8;

struct AirFrame {
  std::array<uint8_t, kAirMaxFrameBytes> bytes{};
  uint16_t bits = 0;
  // The profile frame timing this frame is sent with; -1: the one of its
  // position (for codes whose shorter frames use another bit coding).
  int8_t timing = -1;

  // Whole or partial bytes the frame sends.
  constexpr int size() const { return (bits + 7) / 8; }
  constexpr uint8_t& operator[](size_t i) { return bytes[i < bytes.size() ? i : bytes.size() - 1]; }
  constexpr uint8_t operator[](size_t i) const { return bytes[i < bytes.size() ? i : bytes.size() - 1]; }
  // The first N bytes, for routines that fill a frame of fixed length.
  template <size_t N>
  std::span<uint8_t, N> first() {
    static_assert(N <= kAirMaxFrameBytes);
    return std::span<uint8_t, N>(bytes.data(), N);
  }
  std::span<const uint8_t> sent() const { return {bytes.data(), static_cast<size_t>(size())}; }
};

struct AirFrames {
  std::array<AirFrame, kAirMaxFrames> frame{};
  int count = 0;
  // Carrier in Hz, 0 when the protocol names none. Preset from the registry
  // entry before the builder runs.
  uint32_t carrier = 0;
  // Which of its signal layouts a protocol with several (a state code, a
  // timer code, a swing code ...) sends these frames in; 0 unless the
  // builder chooses another. Read by that protocol's emitter.
  uint8_t layout = 0;

  // Appends a zeroed frame of `bits` bits (at most the frame capacity) and
  // returns it; when all frames are in use the last one is reused.
  AirFrame& add(int bits);
  // A frame of whole bytes with these values.
  AirFrame& add(std::span<const uint8_t> bytes);
  std::span<const AirFrame> sent() const { return {frame.data(), static_cast<size_t>(count)}; }
};

// ---- Builder helpers -------------------------------------------------------

// Marks an entry of a value table that takes the table's `other` code.
inline constexpr int16_t kAirOther = -1;

// Codes of the values 0 .. N-1 of one state field, and the code of any value
// the table does not list (kAirOther entries and everything past the end).
template <size_t N>
struct AirTable {
  std::array<int16_t, N> codes{};
  uint8_t other = 0;

  constexpr uint8_t operator()(int value) const {
    if (value < 0 || static_cast<size_t>(value) >= N || codes[static_cast<size_t>(value)] == kAirOther) return other;
    return static_cast<uint8_t>(codes[static_cast<size_t>(value)]);
  }
};

// wind_amount 0, 1, 2 and 4 (auto); 3 and every other value give `other`.
constexpr AirTable<5> airFanTable(int level1, int level2, int level3, int autoFan, int other = 0) {
  return {{static_cast<int16_t>(level1), static_cast<int16_t>(level2), static_cast<int16_t>(level3), kAirOther,
           static_cast<int16_t>(autoFan)},
          static_cast<uint8_t>(other)};
}
// mode 0 auto, 1 fan, 2 dry, 3 heat, 4 cool.
constexpr AirTable<5> airModeTable(int autoMode, int fan, int dry, int heat, int cool, int other = 0) {
  return {{static_cast<int16_t>(autoMode), static_cast<int16_t>(fan), static_cast<int16_t>(dry),
           static_cast<int16_t>(heat), static_cast<int16_t>(cool)},
          static_cast<uint8_t>(other)};
}
// wind_dir 0 to 3.
constexpr AirTable<4> airDirTable(int d0, int d1, int d2, int d3, int other = 0) {
  return {{static_cast<int16_t>(d0), static_cast<int16_t>(d1), static_cast<int16_t>(d2), static_cast<int16_t>(d3)},
          static_cast<uint8_t>(other)};
}

// `value` held to lo..hi.
constexpr int airClamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }

constexpr uint8_t airNot(uint8_t b) { return static_cast<uint8_t>(~b); }

// Sum modulo 256 of bytes from..to (inclusive) of a frame.
uint8_t airByteSum(const AirFrame& f, int from, int to);
// Sum modulo 256 of the low and high nibbles of bytes from..to.
uint8_t airNibbleSum(const AirFrame& f, int from, int to);
// XOR of bytes from..to.
uint8_t airXor(const AirFrame& f, int from, int to);
// Each of bytes from..to followed by its complement is written by the builder;
// this sets byte k+1 to the complement of byte k for k = from, from+2, ... < to.
void airComplementPairs(AirFrame& f, int from, int to);

// The fixed key frame a state's key selects. The power key selects one only
// for power 0 and 1; every other key, and the power key with any other power
// value, selects none (the frame of the state is sent).
enum class AirKeyFrame { None, PowerOff, PowerOn, QuickCool, QuickHot };
AirKeyFrame airKeyFrame(const air_state& s);

// Fixed bytes a protocol sends for the four key frames.
template <size_t N>
struct AirKeyBytes {
  std::array<uint8_t, N> powerOff{}, powerOn{}, quickCool{}, quickHot{};

  // The bytes for `k`, or nullptr for AirKeyFrame::None.
  constexpr const std::array<uint8_t, N>* of(AirKeyFrame k) const {
    switch (k) {
      case AirKeyFrame::PowerOff: return &powerOff;
      case AirKeyFrame::PowerOn: return &powerOn;
      case AirKeyFrame::QuickCool: return &quickCool;
      case AirKeyFrame::QuickHot: return &quickHot;
      case AirKeyFrame::None: break;
    }
    return nullptr;
  }
};

// Copies `values` into the frame from byte `at` on (stops at the frame end).
void airPut(AirFrame& f, int at, std::span<const uint8_t> values);
// Writes the key frame `k` of `keys` from byte `at`; false for None. When a
// key frame lists its own check byte, write it after computing the check so
// the listed value is the one sent.
template <size_t N>
bool airPutKeyFrame(AirFrame& f, int at, const AirKeyBytes<N>& keys, AirKeyFrame k) {
  const auto* bytes = keys.of(k);
  if (bytes == nullptr) return false;
  airPut(f, at, *bytes);
  return true;
}

// Appends fields of any width to a frame in its sending order, for frames
// that are not made of whole bytes (a 1-bit flag, a 6-bit temperature ...).
// Least significant first: field bits go out from bit 0 up. Most significant
// first: from the field's top bit down. finish() sets the frame's bit count
// and leaves a partial last byte as a low-bit field, as the emitter expects.
class AirBitPacker {
 public:
  AirBitPacker(AirFrame& f, bool msbFirst) : f_(f), msb_(msbFirst) {}
  void put(uint32_t value, int width);
  void finish();
  int bits() const { return pos_; }

 private:
  AirFrame& f_;
  bool msb_;
  int pos_ = 0;
};

}  // namespace ir
