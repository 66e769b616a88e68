// SPDX-License-Identifier: GPL-3.0-or-later
// Worked examples of the check-summed, complement-pair, repeated-frame and
// other-coding protocols, their emission written out by hand, the agreement
// of every listed key-frame check with its rule, and the merging of
// same-sign entries by the blob writer.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::entriesOf;
using airtest::hexOf;

namespace {

// Checks frame bytes, timing entries and carriers of a wide set of protocols against values worked
// out by hand. examples() builds a table of states with their expectations, and the first test
// turns each state into frames, timings and a blob and compares them. Further tests write out
// whole timing sequences, recompute the check byte of key frames from the finished frame, and read
// a blob back to see that neighbouring entries of one sign were merged. In the entries a positive
// number is a mark and a negative one a space. The constants are the current_key values that the
// cases press.
constexpr int kPower = 800, kTempUp = 811, kDir = 870, kCool = 882, kHot = 883;

// A state with every field 0 but the protocol and the ones a case names.
air_state zero(int id, const airtest::Tweak& tweak = {}) {
  air_state s;
  s.protocol = static_cast<uint16_t>(id);
  if (tweak) tweak(s);
  return s;
}
airtest::Tweak keyed(int key, int power) { return airtest::key(key, power); }
air_state c26Key(int id, int key, const airtest::Tweak& more = {}) {
  air_state s = airtest::c26(id);
  // c26 sets the auto fan (4); these examples are worked out for wind_amount 0, so it is cleared
  // before the extra tweak runs. That tweak comes last and can override any field, the key
  // included.
  s.wind_amount = 0;
  s.current_key = static_cast<int16_t>(key);
  if (more) more(s);
  return s;
}

// One row of the worked-example table. An empty check function is skipped by the runner, so a row
// may rest on its bytes, its entry count and its carrier alone. The count covers the array from
// air_timings, with lead, gaps and closing entries included.
struct Example {
  std::string name;
  air_state state;
  // Expected bytes of the frames, " | " between frames; empty: not checked.
  std::string frames;
  // Further expectations on the frames and entries.
  std::function<void(const AirFrames&, const std::vector<int32_t>&)> check;
  int entries;
  uint32_t carrier;
};

// The index of the frame comes first, then that of the byte within it. The casts keep the signed
// arguments of the callers from mixing with the unsigned subscripts.
uint8_t byteOf(const AirFrames& f, int frame, int index) { return f.frame[static_cast<size_t>(frame)][static_cast<size_t>(index)]; }

auto expectByte(int frame, int index, uint8_t value) {
  // Captures by copy because the lambda is stored in the table and runs long after this function's
  // parameters are gone.
  return [=](const AirFrames& f, const std::vector<int32_t>&) { EXPECT_EQ(byteOf(f, frame, index), value); };
}

auto lastEntries(std::vector<int32_t> tail) {
  return [tail](const AirFrames&, const std::vector<int32_t>& e) {
    // Must stay a fatal assertion: with fewer entries than the tail, the iterator arithmetic below
    // would step in front of the first entry.
    ASSERT_GE(e.size(), tail.size());
    EXPECT_EQ(std::vector<int32_t>(e.end() - static_cast<long>(tail.size()), e.end()), tail);
  };
}

auto firstEntry(int32_t v) {
  // front() needs at least one entry; the runner calls a check only when the entries are not
  // empty.
  return [v](const AirFrames&, const std::vector<int32_t>& e) { EXPECT_EQ(e.front(), v); };
}

auto endsWithSpace() {
  return [](const AirFrames&, const std::vector<int32_t>& e) { EXPECT_LT(e.back(), 0); };
}

std::vector<Example> examples() {
  std::vector<Example> v;
  v.push_back({"296 closes on 6918/7400/8816", c26Key(296, kTempUp), "", lastEntries({6918, -7400, 8816}), 101, 0});
  v.push_back({"279 bit mark by the coming bit", c26Key(279, kTempUp), "",
               [](const AirFrames& f, const std::vector<int32_t>& e) {
                 const AirFrame& fr = f.frame[0];
                 // Entries 0 and 1 are the lead, so the mark before bit i sits at 2 + 2 * i. For
                 // the last bit, i = 47, that is entry 96 and its space is 97; the three closing
                 // entries 98 to 100 make up the 101.
                 for (int i = 0; i < 48; ++i) {
                   const bool one = ((fr[static_cast<size_t>(i / 8)] >> (i % 8)) & 1) != 0;
                   EXPECT_EQ(e[static_cast<size_t>(2 + 2 * i)], one ? 507 : 508) << i;
                 }
                 EXPECT_EQ(std::vector<int32_t>(e.end() - 3, e.end()), (std::vector<int32_t>{497, -7283, 508}));
               },
               101, 0});
  // The last byte is the low byte of the sum of the others: 23 + CB + 26 + 01 + 24 + 08 + 05 + 40
  // = 186 in hex, which leaves 86. The entries are 2 for the lead, 14 * 16 for the bits and 1
  // closing mark, 227 together.
  v.push_back({"393 power on", zero(393, keyed(kPower, 1)), "23 CB 26 01 00 24 08 05 40 00 00 00 00 86", {}, 227, 0});
  for (int id : {350, 377})
    for (int dir : {0, 2}) {
      // The two ids differ in the check byte for the same key, while the loop over wind_dir
      // expects the same value for 0 and 2: the wind direction must not leak into a key frame.
      const uint8_t on = id == 350 ? 0x4B : 0x56, cool = id == 350 ? 0x4F : 0x52, hot = id == 350 ? 0x44 : 0x46;
      for (auto [key, check] : std::vector<std::pair<int, uint8_t>>{{kPower, on}, {kCool, cool}, {kHot, hot}}) {
        v.push_back({std::to_string(id) + " key frame, wind_dir " + std::to_string(dir),
                     zero(id, [=](air_state& s) { s.power = 1; s.wind_dir = static_cast<uint8_t>(dir); s.current_key = static_cast<int16_t>(key); }),
                     "",
                     [=](const AirFrames& f, const std::vector<int32_t>&) {
                       EXPECT_EQ(byteOf(f, 0, 13), 0x02);
                       EXPECT_EQ(byteOf(f, 0, 16), check);
                     },
                     275, 0});
      }
    }
  // Both ends of the temperature range are tried, since byte 7 has to stay 07 in these two modes
  // whatever temperature is set.
  for (int mode : {0, 2})
    for (int temp : {16, 30})
      v.push_back({"339 code 7 in auto and dry", zero(339, [=](air_state& s) { s.mode = static_cast<uint8_t>(mode); s.temp = static_cast<uint8_t>(temp); }),
                   "", expectByte(0, 7, 0x07), 227, 0});
  v.push_back({"301 auto b1", zero(301), "", expectByte(0, 1, 0x8F), 195, 0});
  v.push_back({"310 auto table", zero(310), "", expectByte(0, 1, 0xBC), 229, 0});
  // The counterpart of the row above: wind_dir 4 turns byte 1 from BC into 00 in the same mode.
  v.push_back({"310 auto, wind_dir 4", zero(310, [](air_state& s) { s.wind_dir = 4; }), "", expectByte(0, 1, 0x00), 229, 0});
  // A key can select a frame of another length here. Six bytes give 2 + 6 * 16 + 1 = 99 entries,
  // and the fifteen bytes of the long frame below give 2 + 15 * 16 + 1 = 243.
  v.push_back({"396 power off short frame", zero(396, keyed(kPower, 0)), "14 63 00 10 10 02", {}, 99, 0});
  v.push_back({"396 wind dir 0", zero(396, keyed(kDir, 0)), "14 63 00 10 10 6D", {}, 99, 0});
  v.push_back({"396 wind dir 1", zero(396, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }), "14 63 00 10 10 6C", {}, 99, 0});
  v.push_back({"396 long frame", c26Key(396, kTempUp), "14 63 00 10 10 FC 08 30 A0 01 01 00 00 00 2E", {}, 243, 0});
  // The temperature goes out as two decimal digits, one per nibble, so 14 becomes hex 14. Being
  // below 16 it would show up as 16 if the encoder limited the range.
  v.push_back({"323 unclamped digits", zero(323, [](air_state& s) { s.temp = 14; s.mode = 4; }), "", expectByte(0, 0, 0x14), 129, 0});
  v.push_back({"329 state carrier", c26Key(329, kTempUp), "", {}, 227, 39500});
  for (int key : {kCool, kHot, kPower})
    v.push_back({"329 key carrier", c26Key(329, key), "", {}, 227, 39500});
  // The low nibble of byte 5 holds the temperature less 16. A 31 is taken as 30 and gives 14, and
  // the 15 of the next row is taken as 16 and gives 0.
  v.push_back({"335 above 30", zero(335, [](air_state& s) { s.temp = 31; s.mode = 4; }), "",
               [](const AirFrames& f, const std::vector<int32_t>&) { EXPECT_EQ(byteOf(f, 0, 5) & 0xF, 14); }, 109, 0});
  v.push_back({"335 below 16", zero(335, [](air_state& s) { s.temp = 15; s.mode = 4; }), "",
               [](const AirFrames& f, const std::vector<int32_t>&) { EXPECT_EQ(byteOf(f, 0, 5) & 0xF, 0); }, 109, 0});
  v.push_back({"294 power off", zero(294, keyed(kPower, 0)), "80 00 00 00 00 04 03", {}, 115, 0});
  v.push_back({"387 power on", zero(387, keyed(kPower, 1)), "03 00 00 00 10 0B 00", {}, 109, 0});
  v.push_back({"340 ends with a space", c26Key(340, kTempUp), "", endsWithSpace(), 144, 0});
  v.push_back({"395 ends with a space", c26Key(395, kTempUp), "", endsWithSpace(), 98, 0});
  v.push_back({"405 ends with a space", c26Key(405, kTempUp), "", endsWithSpace(), 58, 0});
  // Three groups of 32 entries with two gaps between them make 98. Each group ends in a space, so
  // the gap at 32 and at 65 follows another negative entry instead of being added to it.
  v.push_back({"395 gap as its own entry", c26Key(395, kTempUp), "",
               [](const AirFrames&, const std::vector<int32_t>& e) {
                 ASSERT_EQ(e.size(), 98u);
                 EXPECT_EQ(e[32], -16300);
                 EXPECT_LT(e[31], 0);
                 EXPECT_EQ(e[65], -16300);
                 EXPECT_LT(e[64], 0);
               },
               98, 0});
  v.push_back({"391 bi-phase", c26Key(391, kTempUp), "",
               [](const AirFrames&, const std::vector<int32_t>& e) {
                 EXPECT_EQ(e.back(), 3300);
                 int sameSign = 0;
                 // Counts neighbours of equal sign. A bi-phase code has them wherever two
                 // half-bits of one level meet, so a count of 0 would mean that the array had
                 // already been merged.
                 for (size_t i = 1; i < e.size(); ++i) sameSign += (e[i] > 0) == (e[i - 1] > 0);
                 EXPECT_GT(sameSign, 0);
               },
               223, 0});
  v.push_back({"320 no lead", c26Key(320, kTempUp), "", firstEntry(360), 125, 0});
  v.push_back({"322 no lead", c26Key(322, kTempUp), "", firstEntry(840), 59, 0});
  // With wind_dir 1 there are three groups of 69 entries and two gaps, 3 * 69 + 2 = 209. With
  // wind_dir 0 one header is followed by three runs of 66 and an end mark, 2 + 3 * 66 + 1 = 201.
  for (int id : {314, 319, 360, 381}) {
    v.push_back({std::to_string(id) + " wind dir, three groups", zero(id, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }), "", {}, 209, 0});
    v.push_back({std::to_string(id) + " wind dir 0, one group", zero(id, keyed(kDir, 0)), "", {}, 201, 0});
  }
  v.push_back({"314 two groups", c26Key(314, kTempUp), "6A 6A 0A 0A | 04 04 36 36", {}, 271, 0});
  // The wind direction key gives 271 entries here, the length of the ordinary two-group code,
  // where the ids above switch to a layout of their own.
  v.push_back({"362 no wind dir frame", zero(362, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }), "", {}, 271, 0});
  for (int id : {344, 366, 388})
    v.push_back({std::to_string(id) + " wind dir once", zero(id, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }), "", {}, 99,
                 id == 344 ? 38500u : 0u});
  // Each second byte is the complement of the one before it: 4D and B2, D6 and 29, 07 and F8 add
  // up to FF. Two frames of 99 entries and one gap make 199.
  v.push_back({"348 wind dir twice", zero(348, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }),
               "4D B2 D6 29 07 F8 | 4D B2 D6 29 07 F8", {}, 199, 0});
  v.push_back({"366 once with its own lead", zero(366, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }),
               "4D B2 F0 0F 07 F8", [](const AirFrames&, const std::vector<int32_t>& e) {
                 EXPECT_EQ(std::vector<int32_t>(e.begin(), e.begin() + 3), (std::vector<int32_t>{4190, -4242, 564}));
               }, 99, 0});
  return v;
}

// Takes frames that are already encoded, unlike the helper of the same name in airtest, which
// starts from a state. The runner needs the same frames again for the row's check.
std::string framesHex(const AirFrames& frames) {
  std::string out;
  for (const AirFrame& f : frames.sent()) {
    if (!out.empty()) out += " | ";
    out += hexOf(f.sent());
  }
  return out;
}

}  // namespace

TEST(AirCheckedRepeatedFamilies, WorkedExamples) {
  for (const Example& ex : examples()) {
    SCOPED_TRACE(ex.name);
    const AirFrames frames = air_frames(ex.state);
    if (!ex.frames.empty()) {
      EXPECT_EQ(framesHex(frames), ex.frames);
    }
    // Starts at a value no row expects, so a carrier that the encoder leaves unwritten fails the
    // comparison.
    uint32_t carrier = 7;
    IrTimingArray timings;
    IrBlobBuffer blob;
    // Read from air_timings and not from the array passed to encode_air_state below, because the
    // blob writer compacts that one and its count would no longer match.
    const std::vector<int32_t> entries = entriesOf(air_timings(ex.state));
    EXPECT_EQ(static_cast<int>(entries.size()), ex.entries);
    // The checks index into the entries, so they are left out when there are none; the count
    // comparison above has then already failed.
    if (ex.check && !entries.empty()) ex.check(frames, entries);
    EXPECT_GE(encode_air_state(ex.state, carrier, timings, blob), 32);
    EXPECT_EQ(carrier, ex.carrier);
  }
}

namespace {

// Mark-first bits, most significant first, as the pulse-width frame writes them.
void appendBits(std::vector<int32_t>& v, const std::string& bits, int32_t m0, int32_t s0, int32_t m1, int32_t s1) {
  // The characters are taken in sending order. Mark and space both depend on the bit, so each
  // value has its own pair of lengths.
  for (char c : bits) {
    v.push_back(c == '1' ? m1 : m0);
    v.push_back(c == '1' ? -s1 : -s0);
  }
}

}  // namespace

TEST(AirCheckedRepeatedFamilies, EmissionWrittenOutByHand) {
  {
    SCOPED_TRACE("405");
    std::vector<int32_t> want = {4141, -9658, 4141, -958};
    // 27 bits of two entries after the four of the lead give 58. The string ends in 0, so the code
    // closes with the 0 bit's space, -918.
    appendBits(want, "000000110001010100110101010", 239, 918, 1277, 913);
    const auto got = airtest::timingsOf(c26Key(405, kTempUp));
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 58u);
    EXPECT_EQ(got.back(), -918);
  }
  {
    SCOPED_TRACE("322");
    std::vector<int32_t> want;
    const std::vector<std::string> groups = {"011111101", "010001010", "001010010"};
    // Only the space carries the bit here, with a mark of 840 on both sides. A group of nine bits
    // takes 1 + 9 * 2 = 19 entries, and three groups with two gaps come to 59.
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) want.push_back(-40050);
      want.push_back(840);
      for (char c : groups[g]) {
        want.push_back(c == '1' ? -7200 : -3200);
        want.push_back(840);
      }
    }
    EXPECT_EQ(want.size(), 59u);
    EXPECT_EQ(airtest::timingsOf(c26Key(322, kTempUp)), want);
  }
  {
    SCOPED_TRACE("314 layout");
    // Two groups: H1 A H A H T gap | H2 B H B H3 end.
    const auto e = airtest::timingsOf(c26Key(314, kTempUp));
    ASSERT_EQ(e.size(), 271u);
    // A and B are 32 bits each, 64 entries, so with its two-entry header every block is 66 long.
    // The steps from 132 to 136 cover the header, the mark 892 and the gap -14000 between the
    // groups.
    for (size_t at : {0u, 66u, 132u, 136u, 202u, 268u}) {
      EXPECT_EQ(e[at], 3455) << at;
      EXPECT_EQ(e[at + 1], -3430) << at;
    }
    EXPECT_EQ(e[134], 892);
    EXPECT_EQ(e[135], -14000);
    EXPECT_EQ(e[270], 890);
    // Wind direction, three groups: header, A', pair, 890, gap.
    const auto d = airtest::timingsOf(zero(314, [](air_state& s) { s.current_key = kDir; s.wind_dir = 1; }));
    ASSERT_EQ(d.size(), 209u);
    for (size_t g = 0; g < 3; ++g) {
      const size_t at = g * 70;
      EXPECT_EQ(d[at], 3481);
      // Only the first group opens with the space -3430; the repeats use -3426, so the groups are
      // not plain copies of each other.
      EXPECT_EQ(d[at + 1], g == 0 ? -3430 : -3426);
      EXPECT_EQ(d[at + 66], 3455);
      EXPECT_EQ(d[at + 67], -3456);
      EXPECT_EQ(d[at + 68], 890);
      if (g < 2) {
        EXPECT_EQ(d[at + 69], -14000);
      }
    }
    // Wind direction 0, one group: header, then A' and a pair three times, end mark.
    const auto o = airtest::timingsOf(zero(314, keyed(kDir, 0)));
    ASSERT_EQ(o.size(), 201u);
    EXPECT_EQ(o[0], 3481);
    EXPECT_EQ(o[1], -3430);
    for (size_t at : {66u, 132u, 198u}) {
      EXPECT_EQ(o[at], 3455) << at;
      EXPECT_EQ(o[at + 1], -3456) << at;
    }
    EXPECT_EQ(o[200], 890);
  }
}

TEST(AirCheckedRepeatedFamilies, KeyFrameChecksAgreeWithTheirRules) {
  using Rule = std::function<int(const AirFrame&)>;
  auto nib = [](const AirFrame& f, int from, int to) {
    // Adds up the two hex digits of each byte, with both ends of the range included.
    int n = 0;
    for (int i = from; i <= to; ++i) n += (f[static_cast<size_t>(i)] >> 4) + (f[static_cast<size_t>(i)] & 0xF);
    return n;
  };
  auto sum = [](const AirFrame& f, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; ++i) n += f[static_cast<size_t>(i)];
    return n;
  };
  auto ones = [](const AirFrame& f, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; ++i) n += std::popcount(static_cast<unsigned>(f[static_cast<size_t>(i)]));
    return n;
  };
  // A rule computes in plain int and may go below zero; rule and byte are compared under the mask,
  // which wraps the result. With 3 set bits the rule of 316 gives 2 - 48 = -46, and masked with FF
  // that is D2.
  struct RuleRow {
    std::vector<int> ids;
    int checkByte;
    int mask;
    Rule rule;
  };
  // Each rule reads the finished frame, so it shows how the listed check values hang together. For
  // the frame 03 00 00 00 10 0B 00 of 387 it gives 15 - 3 - (1 + 11) = 0, the low nibble of byte
  // 6.
  const std::vector<RuleRow> rows = {
      {{332, 404}, 12, 0xFF, [&](const AirFrame& f) { return nib(f, 5, 11); }},
      {{350, 377}, 16, 0xFF, [&](const AirFrame& f) { return nib(f, 0, 15) - 8; }},
      {{291, 301, 373}, 11, 0xFF, [&](const AirFrame& f) { return sum(f, 0, 10); }},
      {{310}, 13, 0xFF, [&](const AirFrame& f) { return sum(f, 0, 12); }},
      {{396}, 14, 0xFF, [&](const AirFrame& f) { return 208 - f[8] - f[9] - f[10]; }},
      {{343}, 5, 0xFF, [&](const AirFrame& f) { return 3 + ones(f, 1, 4); }},
      {{316}, 1, 0xFF, [&](const AirFrame& f) { return 2 - 16 * ones(f, 2, 6); }},
      {{323}, 7, 0x0F, [&](const AirFrame& f) { return nib(f, 0, 7) - (f[7] & 0xF); }},
      {{294, 378, 399}, 6, 0x0F, [&](const AirFrame& f) { return 15 - ((f[0] & 3) | 8) - nib(f, 1, 5); }},
      {{335, 387}, 6, 0x0F, [&](const AirFrame& f) { return 15 - f[0] - nib(f, 2, 5); }},
  };
  for (const RuleRow& row : rows)
    for (int id : row.ids)
      for (auto [key, power] : std::vector<std::pair<int, int>>{{kPower, 0}, {kPower, 1}, {kCool, 1}, {kHot, 1}}) {
        const air_state s = c26Key(id, key, [p = power](air_state& st) { st.power = static_cast<uint8_t>(p); });
        const AirFrames frames = air_frames(s);
        ASSERT_EQ(frames.count, 1) << id;
        const AirFrame& f = frames.frame[0];
        // Also keeps the index below inside the frame: the six-byte frames of 396 have no byte 14.
        if (f.size() <= row.checkByte) continue;  // a short frame without a check
        SCOPED_TRACE(std::to_string(id) + " key " + std::to_string(key) + " power " + std::to_string(power));
        EXPECT_EQ(f[static_cast<size_t>(row.checkByte)] & row.mask, row.rule(f) & row.mask);
      }
}

TEST(AirCheckedRepeatedFamilies, BlobWriterMergesSameSignEntries) {
  for (int id : {391, 395}) {
    SCOPED_TRACE(id);
    const air_state s = c26Key(id, kTempUp);
    const std::vector<int32_t> written = airtest::timingsOf(s);
    // The runs the writer should keep: neighbours of one sign added up.
    std::vector<int32_t> runs;
    // Rebuilds the expected merge independently of the writer. In 395 the space at entry 31 and
    // the gap of -16300 after it become one run.
    for (int32_t e : written) {
      if (!runs.empty() && (runs.back() > 0) == (e > 0)) runs.back() += e;
      else runs.push_back(e);
    }
    // Makes sure that the state really has neighbours of one sign; without them the test would
    // pass with nothing merged.
    ASSERT_LT(runs.size(), written.size());
    uint32_t carrier = 0;
    IrTimingArray timings;
    IrBlobBuffer blob;
    const int len = encode_air_state(s, carrier, timings, blob);
    ASSERT_GE(len, 32);
    IrTimingArray back;
    // The span covers just the len bytes that were written, not the whole buffer.
    const int n = ir_blob_to_timings(std::span<const uint8_t>(blob.bytes.data(), static_cast<size_t>(len)), back);
    ASSERT_GT(n, 0);
    const std::vector<int32_t> read = entriesOf(back);
    ASSERT_LT(read.size(), written.size());
    // Every run but the last keeps its sign and its length within the 16 us unit.
    ASSERT_GE(read.size(), runs.size() - 1);
    // The bound is written as i + 1 to leave out the last run without subtracting from an unsigned
    // size. The size check above keeps read[i] in range.
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
      EXPECT_EQ(read[i] > 0, runs[i] > 0) << i;
      EXPECT_NEAR(read[i], runs[i], 16) << i;
    }
  }
}
