// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the air-conditioner encoder tests.
#pragma once

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "irengine/ac/AirEncoder.h"
#include "irengine/ac/AirRegistry.h"

namespace airtest {

// The base of the worked-example tables: on, cool, 26 degrees, wind_amount
// 0, wind_dir 0, temperature-up key, every other field 0.
inline ir::air_state cool26(int protocol) {
  ir::air_state s;
  s.protocol = static_cast<uint16_t>(protocol);
  s.power = 1;
  s.mode = 4;
  s.temp = 26;
  s.current_key = 811;
  return s;
}

// The usual state of the first tables: the same with the auto fan.
inline ir::air_state c26(int protocol) {
  ir::air_state s = cool26(protocol);
  s.wind_amount = 4;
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


inline ir::air_state cool26With(int protocol, const Tweak& tweak) {
  ir::air_state s = cool26(protocol);
  if (tweak) tweak(s);
  return s;
}

// Sets one field.
inline Tweak set(uint8_t ir::air_state::*field, int v) {
  return [field, v](ir::air_state& s) { s.*field = static_cast<uint8_t>(v); };
}
// Sets the key only.
inline Tweak press(int k) {
  return [k](ir::air_state& s) { s.current_key = static_cast<int16_t>(k); };
}
// The timer key with `minutes`, and the power when given.
inline Tweak timer(int32_t minutes) {
  return [minutes](ir::air_state& s) {
    s.current_key = 876;
    s.timer_value = minutes;
  };
}
inline Tweak timer(int32_t minutes, int power) {
  return [minutes, power](ir::air_state& s) {
    s.current_key = 876;
    s.timer_value = minutes;
    s.power = static_cast<uint8_t>(power);
  };
}
// The tweaks in order.
inline Tweak all(std::vector<Tweak> tweaks) {
  return [tweaks = std::move(tweaks)](ir::air_state& s) {
    for (const Tweak& t : tweaks) t(s);
  };
}

// A state with every field 0 but those the tweak sets (the "plain" examples).
inline Tweak plain(Tweak then) {
  return [then = std::move(then)](ir::air_state& s) {
    const uint16_t p = s.protocol;
    s = ir::air_state{};
    s.protocol = p;
    if (then) then(s);
  };
}
inline Tweak mode(int v) { return set(&ir::air_state::mode, v); }
inline Tweak temp(int v) { return set(&ir::air_state::temp, v); }
inline Tweak fan(int v) { return set(&ir::air_state::wind_amount, v); }
inline Tweak dir(int v) { return set(&ir::air_state::wind_dir, v); }
inline Tweak power(int v) { return set(&ir::air_state::power, v); }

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

// Compares frames as hex ("4D B2 | 01"), "??" in the pattern matching any
// byte.
inline bool matchesHex(const std::string& actual, const std::string& pattern) {
  std::istringstream a(actual), p(pattern);
  std::string x, y;
  while (true) {
    const bool ha = static_cast<bool>(a >> x);
    const bool hp = static_cast<bool>(p >> y);
    if (!ha || !hp) return ha == hp;
    if (y != "??" && x != y) return false;
  }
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

// The state a newly added remote starts with.
inline ir::air_state newRemote(uint16_t id) {
  ir::air_state s;
  s.protocol = id;
  s.power = 0;
  s.mode = 0;
  s.temp = 26;
  s.wind_amount = 4;
  s.wind_dir = 0;
  s.temp_disp = 3;
  s.light = 1;
  return s;
}

inline bool registered(uint16_t id) { return ir::airProtocolRegistry().find(id) != nullptr; }

inline std::string describe(const ir::air_state& s) {
  return "protocol " + std::to_string(s.protocol) + " key " + std::to_string(s.current_key) + " power " +
         std::to_string(s.power) + " mode " + std::to_string(s.mode) + " temp " + std::to_string(s.temp) + " fan " +
         std::to_string(s.wind_amount) + " dir " + std::to_string(s.wind_dir);
}

// A code, within the timing array, with the protocol's carrier, and the same
// entries on a second call.
inline void expectCode(uint32_t expectedCarrier, const ir::air_state& s) {
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  uint32_t carrier = 99;
  // The entries as written, before the blob writer compacts the array.
  const std::vector<int32_t> entries = entriesOf(ir::air_timings(s));
  EXPECT_GE(ir::encode_air_state(s, carrier, timings, blob), 32);
  EXPECT_FALSE(entries.empty());
  EXPECT_LE(entries.size(), 1024u);
  EXPECT_EQ(carrier, expectedCarrier);
  EXPECT_EQ(entriesOf(ir::air_timings(s)), entries);
}

// One worked example: the frames as sent (a partial last byte shows its
// low-bit field), the number of timing entries and the carrier.
struct FrameRow {
  const char* name;
  int protocol;
  Tweak tweak;
  std::string bytes;
  int entries;
  uint32_t carrier;
};
inline void expectFrameRow(const FrameRow& row) {
  SCOPED_TRACE(std::string(row.name) + " (protocol " + std::to_string(row.protocol) + ")");
  const ir::air_state s = c26With(row.protocol, row.tweak);
  EXPECT_EQ(framesHex(s), row.bytes);
  uint32_t carrier = 7;
  ir::IrTimingArray timings;
  ir::IrBlobBuffer blob;
  const int result = ir::encode_air_state(s, carrier, timings, blob);
  EXPECT_GE(result, 32);
  EXPECT_EQ(ir::air_timings(s).count, row.entries);
  EXPECT_EQ(carrier, row.carrier);
}

}  // namespace airtest
