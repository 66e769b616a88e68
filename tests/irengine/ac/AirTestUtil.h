// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the air-conditioner encoder tests.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "irengine/ac/AirEncoder.h"

namespace airtest {

// The usual state of the tables: on, cool, 26 degrees, auto fan, swing,
// temperature-up key, every other field 0.
inline ir::air_state c26(int protocol) {
  ir::air_state s;
  s.protocol = static_cast<uint16_t>(protocol);
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  s.wind_amount = 4;
  s.wind_dir = 0;
  s.current_key = 811;
  return s;
}

using Tweak = std::function<void(ir::air_state&)>;

inline ir::air_state c26With(int protocol, const Tweak& tweak) {
  ir::air_state s = c26(protocol);
  if (tweak) tweak(s);
  return s;
}

// Sets the key and the power.
inline Tweak key(int k, int power = 1) {
  return [k, power](ir::air_state& s) {
    s.current_key = static_cast<int16_t>(k);
    s.power = static_cast<uint8_t>(power);
  };
}

// "EF 10 65 9A" from bytes.
template <typename Container>
std::string hexOf(const Container& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// All frames of a state, bytes in sending order, frames separated by " | ".
inline std::string framesHex(const ir::air_state& s) {
  const ir::AirFrames frames = ir::air_frames(s);
  std::string out;
  for (const ir::AirFrame& f : frames.sent()) {
    if (!out.empty()) out += " | ";
    out += hexOf(f.sent());
  }
  return out;
}

inline std::vector<int32_t> entriesOf(const ir::IrTimingArray& t) {
  return {t.entries.begin(), t.entries.begin() + (t.count < 0 ? 0 : t.count)};
}

inline std::vector<int32_t> timingsOf(const ir::air_state& s, uint32_t* carrier = nullptr) {
  return entriesOf(ir::air_timings(s, carrier));
}

// Expected entries of mark-first bits over bytes sent least significant bit first.
inline void appendMarkFirstBits(std::vector<int32_t>& v, const std::vector<uint8_t>& bytes, int32_t mark, int32_t s0,
                                int32_t s1) {
  for (uint8_t b : bytes)
    for (int k = 0; k < 8; ++k) {
      v.push_back(mark);
      v.push_back(((b >> k) & 1) != 0 ? -s1 : -s0);
    }
}

}  // namespace airtest
