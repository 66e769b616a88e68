// SPDX-License-Identifier: GPL-3.0-or-later
// Air-conditioner protocols with a 6-byte frame 4D B2, fan byte, temperature
// and mode byte, each followed by its complement; sent twice with a lead
// before each copy (once for some wind-direction presses).
#include <array>

#include "irengine/ac/AirFamilies.h"
#include "irengine/ac/AirRegistry.h"

namespace ir {

namespace {

using u8 = uint8_t;

// Consulted only in mode 0; the other modes derive b4 from the temperature code or a constant.
enum class AutoByte : u8 {
  ByFan,     // temperature code | 0x17, 0x15, 0x13, 0x19 by wind_amount 0, 1, 2, 4 (0x10 otherwise)
  Or10,      // temperature code | 0x10
  Fixed12,   // 0x12
};

// The builder decides how many copies go out, and the emitter then picks timing for two copies or
// onceTiming for one.
struct Member4D {
  uint16_t id;
  AirTimingProfile timing;
  uint32_t carrier;
  // Mode values above 4 have no entry, so the builder checks the range before indexing.
  std::array<bool, 5> forcedFan;  // modes 0..4 whose fan byte is 0xF8
  AutoByte autoByte;
  std::array<u8, 4> powerOn;      // b2..b5
  bool dirKeyKeepsSwing;          // wind-direction press with wind_dir not 0 sends F0 0F 07 F8
  // Independent of dirKeyKeepsSwing: member 344 sends its single copy with D6 29 07 F8.
  bool dirKeyOnce;                // wind-direction press with wind_dir not 0 sends one copy
  AirFrameTiming onceTiming;      // the timing of that single copy
};

// Takes each bit as a space and mark pair and reorders them, since the library call wants both
// spaces before both marks.
constexpr AirFrameTiming spaceFirst(int32_t lm, int32_t ls, int32_t first, int32_t s0, int32_t m0, int32_t s1,
                                    int32_t m1) {
  return AirFrameTiming::spaceFirst(lm, ls, first, s0, s1, m0, m1);
}

constexpr AirFrameTiming k344First = AirFrameTiming::markFirst(4460, 4410, 568, 523, 1634, 568);
constexpr AirFrameTiming k348First = spaceFirst(4210, 4242, 538, 523, 518, 1564, 538);
constexpr AirFrameTiming k366First = spaceFirst(4310, 4242, 538, 483, 543, 1564, 560);
constexpr AirFrameTiming k388First = spaceFirst(4187, 4242, 560, 500, 540, 1533, 566);

// Works on a copy, so the base constant keeps its own lead; the bit timings carry over unchanged.
constexpr AirFrameTiming withLead(AirFrameTiming t, int32_t m, int32_t s, int32_t first) {
  t.lead = {m, s, 0, 0};
  t.firstMark = first;
  return t;
}

constexpr AirTimingProfile twice(const AirFrameTiming& first, const AirFrameTiming& second, int32_t gap) {
  return AirTimingProfile::single(first).thenFrame(second).withGap(gap);
}

constexpr std::array<Member4D, 4> kMembers = {{
    {344, twice(k344First, withLead(k344First, 4460, 4410, 0), 5373), 38500, {true, true, false, false, false},
     AutoByte::ByFan, {0xF8, 0x07, 0x13, 0xEC}, false, true, k344First},
    {348, twice(k348First, withLead(k348First, 4260, 4260, 534), 5400), 0, {true, false, true, false, false},
     AutoByte::Or10, {0xF8, 0x07, 0x12, 0xED}, false, false, k348First},
    {366, twice(k366First, withLead(k366First, 4185, 4247, 564), 5400), 0, {false, false, false, false, false},
     AutoByte::Or10, {0xF8, 0x07, 0x12, 0xED}, true, true, withLead(k366First, 4190, 4242, 564)},
    {388, twice(k388First, withLead(k388First, 4184, 4215, 564), 5400), 0, {true, false, true, false, false},
     AutoByte::Fixed12, {0xF8, 0x07, 0x12, 0xED}, true, true, k388First},
}};

// Bytes are layered: state first, then a power or quick key frame, then the wind-direction bytes,
// each later step overwriting b2..b5.
void build4D(const Member4D& m, const air_state& s, AirFrames& out) {
  static constexpr std::array<u8, 13> kTemp = {8, 0xC, 4, 6, 0xE, 0xA, 2, 3, 0xB, 9, 1, 5, 0xD};
  static constexpr auto kFan = airFanTable(0xFC, 0xFA, 0xF9, 0xFD, 0xF0);
  AirFrame f;
  f.bits = 6 * 8;
  f[0] = 0x4D;
  f[2] = (s.mode < 5 && m.forcedFan[s.mode]) ? u8{0xF8} : kFan(s.wind_amount);
  // The two range checks keep the index within 0..12. For example 25 gives index 7 and code 3,
  // which heat mode 3 turns into 0x33.
  const u8 temp = s.temp < 18 ? u8{0} : (s.temp > 30 ? u8{0xD} : kTemp[static_cast<size_t>(s.temp - 18)]);
  switch (s.mode) {
    case 0:
      // The OR matters because low bits overlap: at 26 with wind_amount 1, 0x0B | 0x15 is 0x1F,
      // while a sum would carry into the high nibble.
      if (m.autoByte == AutoByte::ByFan) f[4] = static_cast<u8>(temp | airFanTable(0x17, 0x15, 0x13, 0x19, 0x10)(s.wind_amount));
      else if (m.autoByte == AutoByte::Or10) f[4] = static_cast<u8>(temp | 0x10);
      else f[4] = 0x12;
      break;
    // Mode 1 ignores the set temperature.
    case 1: f[4] = 0x27; break;
    case 2: f[4] = static_cast<u8>(temp + 0x20); break;
    case 3: f[4] = static_cast<u8>(temp + 0x30); break;
    default: f[4] = temp; break;
  }
  // Fills b1, b3 and b5, so b0, b2 and b4 must be final here; 0x4D yields 0xB2.
  airComplementPairs(f, 0, 5);
  // Built per call because the power-on bytes differ by member. The rows already hold their
  // complements.
  const AirKeyBytes<4> keys = {{0xDE, 0x21, 0x07, 0xF8}, m.powerOn, {0xFD, 0x02, 0x0B, 0xF4}, {0xFD, 0x02, 0x3E, 0xC1}};
  airPutKeyFrame(f, 2, keys, airKeyFrame(s));
  const bool dirKey = s.current_key == airkey::kWindDir;
  if (dirKey) {
    static constexpr std::array<u8, 4> kDir = {0xD6, 0x29, 0x07, 0xF8};
    static constexpr std::array<u8, 4> kDirSwing = {0xF0, 0x0F, 0x07, 0xF8};
    airPut(f, 2, (m.dirKeyKeepsSwing && s.wind_dir != 0) ? kDirSwing : kDir);
  }
  // With wind_dir 0 the press still goes out twice, for every member.
  const int copies = (dirKey && s.wind_dir != 0 && m.dirKeyOnce) ? 1 : 2;
  for (int i = 0; i < copies; ++i) out.add(f.sent());
}

// The frame count alone selects the timing, which lets 366 use a lead for its lone copy that
// differs from both leads of the pair.
void emit4D(const Member4D& m, const AirFrames& frames, const AirTimingProfile& p, AirSignalWriter& w) {
  if (frames.count == 1) {
    w.frame(frames.frame[0], m.onceTiming);
    return;
  }
  emitAirFrames(p, frames, w);
}

}  // namespace

void registerHeader4DComplementTwiceProtocols(AirProtocolRegistry& r) {
  for (const Member4D& m : kMembers) {
    // The pointer refers to the static table, so the stored callback can use it after this
    // function returns.
    const Member4D* mp = &m;
    r.add(airProtocol(m.id, airMemberBuilder(&build4D, m), m.timing, m.carrier,
                      [mp](const AirFrames& f, const AirTimingProfile& p, AirSignalWriter& w) { emit4D(*mp, f, p, w); }));
  }
}

}  // namespace ir
