// SPDX-License-Identifier: GPL-3.0-or-later
// Short-lead, double-lead, bit-field, two-frame, segmented and pulse-width
// air-conditioner protocols: frames, entry counts, emission shapes and the
// checks of their fixed key frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;
using airtest::c26;
using airtest::c26With;
using airtest::framesHex;
using airtest::key;
using airtest::timingsOf;
using airtest::Tweak;

namespace {

// The ids these tests cover.
const std::vector<int> kIds = {27,  28,  70,  71,  84,  93,  97,  98,  143, 145, 151, 152, 153, 154, 155, 160, 161,
                               172, 177, 184, 197, 198, 199, 204, 229, 248, 252, 253, 259, 260, 261, 262, 264, 265};

// A state with every field 0 but the protocol.
air_state zeroState(int protocol) {
  // Only the protocol is set here. Helpers below build on this state by changing single fields, so
  // a row that names no field tests mode 0, power 0 and key 0.
  air_state s;
  s.protocol = static_cast<uint16_t>(protocol);
  return s;
}

// The state a new remote starts from.
air_state newRemote(int protocol) {
  air_state s = zeroState(protocol);
  s.temp = 26;
  s.wind_amount = 4;
  s.temp_disp = 3;
  s.light = 1;
  return s;
}

// The state is taken by value, so the caller's base stays as it was and can be reused for the next
// tweak. An empty tweak is skipped, because calling an empty function object would throw; this is
// how rows with no tweak work.
air_state with(air_state s, const Tweak& tweak) {
  if (tweak) tweak(s);
  return s;
}

// The key number is captured by value, so the tweak may outlive this call. Power is left alone: on
// a zero state the power key therefore means power 0, which is the "power off" case in the rows
// below.
Tweak keyOnly(int k) {
  return [k](air_state& s) { s.current_key = static_cast<int16_t>(k); };
}

// The bits of a frame in sending order, as '0' and '1'.
std::string sentBits(const AirFrame& f, bool msbFirst) {
  // A frame may end inside a byte, so the whole bytes and the rest are written apart. For 61 bits
  // that is 7 bytes and 5 more bits.
  std::string out;
  const int whole = f.bits / 8;
  const int rest = f.bits % 8;
  for (int i = 0; i < whole; ++i)
    for (int k = 0; k < 8; ++k) out += ((f[static_cast<size_t>(i)] >> (msbFirst ? 7 - k : k)) & 1) ? '1' : '0';
  // The bits of a partial last byte sit at its low end. Sending most significant bit first with 5
  // bits left reads shifts 4 down to 0, not 7 down to 3. With no bits left the loop does not run
  // and the byte past the whole ones is not read.
  for (int k = 0; k < rest; ++k)
    out += ((f[static_cast<size_t>(whole)] >> (msbFirst ? rest - 1 - k : k)) & 1) ? '1' : '0';
  return out;
}

// The reverse of sentBits for a slice of its output: the same bit order must be passed to both.
// "00001" gives 0x10 with the least significant bit first, but 1 with the most significant bit
// first. The text may hold at most 32 bits, since longer input would shift past the width of the
// value.
uint32_t bitsValue(const std::string& bits, bool msbFirst) {
  uint32_t v = 0;
  for (size_t i = 0; i < bits.size(); ++i) {
    const uint32_t b = bits[i] == '1' ? 1u : 0u;
    if (msbFirst)
      v = (v << 1) | b;
    else
      v |= b << i;
  }
  return v;
}

// What one state gives: the encoder's return value, the carrier it reports and the mark and space
// lengths, marks positive and spaces negative.
struct Encoded {
  int result = 0;
  uint32_t carrier = 0;
  std::vector<int32_t> entries;
};

// Runs the full encoder for its result and carrier, then asks timingsOf for the entries of the
// same state, so the entry checks do not read the array handed to the encoder.
Encoded encode(const air_state& s) {
  Encoded e;
  IrTimingArray timings;
  IrBlobBuffer blob;
  e.result = encode_air_state(s, e.carrier, timings, blob);
  // The blob writer compacts the array; take the entries from the emitter.
  e.entries = timingsOf(s);
  return e;
}

}  // namespace

// ---- Frames of worked examples -------------------------------------------

TEST(AirLeadAndMultiFrame, WorkedExamples) {
  // One state with everything expected of it. The bytes are those of its frames, with " | "
  // between two frames; the entries also count leads, gaps and closing marks, so they show repeats
  // that the byte text does not.
  struct Row {
    const char* name;
    air_state state;
    std::string bytes;
    int entries;
    uint32_t carrier;
  };
  const auto zero = [](int id, const Tweak& t = nullptr) { return with(zeroState(id), t); };
  // The arguments are the mode and then the temperature. In these tests mode 0 is auto, 2 is dry
  // and 4 is cool.
  const auto fields = [](int mode, int temp) {
    return [mode, temp](air_state& s) {
      s.mode = static_cast<uint8_t>(mode);
      s.temp = static_cast<uint8_t>(temp);
    };
  };
  const auto windDirKey = [](int dir, bool power = false) {
    return [dir, power](air_state& s) {
      s.current_key = airkey::kWindDir;
      s.wind_dir = static_cast<uint8_t>(dir);
      if (power) s.power = 1;
    };
  };
  // An entry is one mark or one space. Protocol 27 sends 6 bytes: 2 lead entries, a first mark and
  // 2 for each of 48 bits make 99, and two frames with a gap between them make 199. For 84 the
  // last byte holds a flag in bit 0 and a field above it: 0x19 is field 0xC with the flag set, and
  // the dry row's 0x18 is the same field with the flag clear.
  const std::vector<Row> rows = {
      {"161 auto mode, 16", zero(161, fields(0, 16)), "83 00 00 00 06 0D 01", 109, 0},
      {"161 auto mode, 30", zero(161, fields(0, 30)), "83 00 00 00 06 0D 01", 109, 0},
      {"177 power off", zero(177, keyOnly(airkey::kPower)), "00 00 00 00 00 01 0E", 109, 0},
      {"93 temperature up", c26(93), "83 00 B8 18 00 1A 0D", 115, 0},
      {"155 temperature up", c26(155), "0E F1 4B 0F 0F A5 0F", 235, 0},
      {"259 swing key, wind_dir 0", zero(259, windDirKey(0)), "A5 A4 00 00 0C 40 00 00 95", 149, 0},
      {"259 swing key, wind_dir 1", zero(259, windDirKey(1)), "A5 85 20 00 0C 40 00 00 96", 149, 0},
      {"27 temperature up", c26(27), "4D B2 FD 02 0B F4 | 4D B2 FD 02 0B F4", 199, 39500},
      {"27 swing key, wind_dir 1", zero(27, windDirKey(1)), "4D B2 F0 0F 07 F8", 99, 39500},
      {"27 swing key, wind_dir 0", zero(27, windDirKey(0)), "4D B2 D6 29 07 F8 | 4D B2 D6 29 07 F8", 199, 39500},
      {"28 swing key, wind_dir 1", zero(28, windDirKey(1)), "4D B2 D6 29 07 F8 | 4D B2 D6 29 07 F8", 199, 0},
      {"84 dry mode clears the flag", zero(84, fields(2, 0)), "8E 43 0F 18", 131, 0},
      {"84 temp 19 sends C", zero(84, fields(0, 19)), "8E 43 0F 19", 131, 0},
      {"97 auto mode", zero(97), "93 88 F9 0F 00 20 00 00", 247, 0},
      {"143 auto mode keeps the temperature", zero(143, fields(0, 26)), "93 88 59 0F 00 00 00", 211, 0},
      {"145 auto mode keeps the temperature", zero(145, fields(0, 26)), "93 88 59 0E 00 00 00", 211, 0},
      {"152 unlisted fan", zero(152, [](air_state& s) { s.wind_amount = 3; }),
       "11 DA 27 F1 0D 00 10 | 11 DA 27 01 D3 11 F1 00 00 0E 00 00 F6", 327, 0},
      {"197 power off", zero(197, keyOnly(airkey::kPower)), "0B 10 C3 00 62 01", 179, 0},
      {"197 power on", zero(197, key(airkey::kPower, 1)), "0B 10 C3 00 62 01", 179, 0},
      {"70 swing key, wind_dir 0", zero(70, windDirKey(0)), "80 80 30 30 | 80 80 30 30 | 80 80 30 30", 201, 0},
      {"172 dry, 16", zero(172, fields(2, 16)), "D0 5D 34 95 B5 8D E4 7F 00", 144, 0},
      {"172 dry, 30", zero(172, fields(2, 30)), "D0 5D 34 95 B5 8D E4 7F 00", 144, 0},
      {"252 temperature up", c26With(252, [](air_state& s) { s.wind_dir = 1; }), "45 41 34 00 00 00 30 18", 263, 0},
      {"204 quick hot", zero(204, keyOnly(airkey::kQuickHot)), "20 84 00", 37, 0},
  };
  // Bytes, entry count and carrier are checked apart, so a failure shows whether the frame's
  // contents or its emission changed. The return value only has to reach 32, while the entry count
  // must match exactly.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(framesHex(row.state), row.bytes);
    const Encoded e = encode(row.state);
    EXPECT_GE(e.result, 32);
    EXPECT_EQ(static_cast<int>(e.entries.size()), row.entries);
    EXPECT_EQ(e.carrier, row.carrier);
  }
}

TEST(AirLeadAndMultiFrame, BitFieldsInSendingOrder) {
  struct Row {
    const char* name;
    air_state state;
    bool msbFirst;
    // Positions count bits in sending order from 0, not bits inside a byte, so a field may start
    // anywhere in a byte.
    int from, width;  // the field checked
    uint32_t value;
  };
  // Mode is last and defaults to 0, so rows that leave it out test the temperature in auto mode.
  const auto temp = [](int id, int t, int mode = 0) {
    air_state s = zeroState(id);
    s.temp = static_cast<uint8_t>(t);
    s.mode = static_cast<uint8_t>(mode);
    return s;
  };
  // For 98 the temperature goes out as decimal digits, 31 as 0x31, in a field of 7 bits. So 99,
  // written 0x99, loses its top bit and arrives as 0x19. For 248 in auto mode 20 is 0x14, and
  // without 0x10 that leaves 0x04.
  const std::vector<Row> rows = {
      {"98 temp 31: decimal digits", temp(98, 31), true, 24, 7, 0x31},
      {"98 temp 99: no clamp", temp(98, 99), true, 24, 7, 0x99 & 0x7F},
      {"248 cool 16: temperature field", temp(248, 16, 4), false, 26, 5, 0x10},
      {"248 auto 20: temperature without 10", temp(248, 20, 0), false, 26, 5, 0x04},
      {"84 temp 31: field 2", temp(84, 31), false, 25, 6, 0x2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AirFrames frames = air_frames(row.state);
    // The assertion ends the test before frame[0] is read from an empty result.
    ASSERT_GE(frames.count, 1);
    const std::string bits = sentBits(frames.frame[0], row.msbFirst);
    EXPECT_EQ(bitsValue(bits.substr(static_cast<size_t>(row.from), static_cast<size_t>(row.width)), row.msbFirst),
              row.value);
  }
  // 248 with temp 16 in cool mode sends the temperature bits 0 0 0 0 1.
  EXPECT_EQ(sentBits(air_frames(temp(248, 16, 4)).frame[0], false).substr(26), "00001");
}

TEST(AirLeadAndMultiFrame, ParityFieldsFollowTheOneBits) {
  // 98: the last six bits are 000001 exactly when the first 31 bits hold an
  // odd number of ones. 204: the last bit is 1 when the 16 before it hold an
  // even number.
  for (int t : {16, 26, 30, 31}) {
    // Changing temperature and mode together alters how many one bits the frame holds. The
    // expected parity is counted from the sent bits and not listed, so new values can be added
    // here without working anything out.
    for (int mode : {0, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "temp " << t << " mode " << mode);
      air_state s = zeroState(98);
      s.temp = static_cast<uint8_t>(t);
      s.mode = static_cast<uint8_t>(mode);
      const std::string bits98 = sentBits(air_frames(s).frame[0], true);
      // The length is asserted first because the slices below depend on it: 31 counted bits, 24
      // zero bits and 6 parity bits make 61.
      ASSERT_EQ(bits98.size(), 61u);
      const bool odd98 = std::count(bits98.begin(), bits98.begin() + 31, '1') % 2 == 1;
      EXPECT_EQ(bits98.substr(55), odd98 ? "000001" : "000000");
      EXPECT_EQ(bits98.substr(31, 24), std::string(24, '0'));

      // The same temperature and mode are reused, and only the protocol changes for the second
      // half.
      s.protocol = 204;
      const std::string bits204 = sentBits(air_frames(s).frame[0], true);
      ASSERT_EQ(bits204.size(), 17u);
      // The last bit brings the number of ones in the 17 bits to an odd total. In 20 84 00 the
      // first 16 bits hold three ones, so the last bit is 0.
      const bool even204 = std::count(bits204.begin(), bits204.begin() + 16, '1') % 2 == 0;
      EXPECT_EQ(bits204.back(), even204 ? '1' : '0');
    }
  }
}

// ---- Entry counts --------------------------------------------------------

TEST(AirLeadAndMultiFrame, EntryCountsOfTheNewRemoteState) {
  // Ids are grouped by the length of their signal. An id added to kIds needs a place here too, or
  // the count at the end of the test differs.
  const std::vector<std::pair<int, std::vector<int>>> counts = {
      {37, {204}},
      {109, {161, 177, 229}},
      {115, {93}},
      {125, {98}},
      {131, {84, 248}},
      {144, {172}},
      {149, {160, 259, 264}},
      {179, {197, 198, 199}},
      {181, {265}},
      {199, {27, 28}},
      {211, {143, 145}},
      {229, {184, 261, 262}},
      {235, {155, 260}},
      {247, {97}},
      {263, {252, 253}},
      {271, {70, 71}},
      {327, {151, 152, 153, 154}},
  };
  size_t covered = 0;
  for (const auto& [entries, ids] : counts)
    for (int id : ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(static_cast<int>(timingsOf(newRemote(id)).size()), entries);
      ++covered;
    }
  EXPECT_EQ(covered, kIds.size());
}

// ---- Every value a field can hold gives a code ----------------------------

TEST(AirLeadAndMultiFrame, OutOfRangeStatesStillGiveCodes) {
  // Each tweak puts one unusual value into a base state, and the last two groups also choose the
  // key. The 18 tweaks on two base states give 36 states for each id.
  std::vector<Tweak> tweaks;
  for (int t : {0, 15, 31, 99, 100, 255}) tweaks.push_back([t](air_state& s) { s.temp = static_cast<uint8_t>(t); });
  for (int m : {5, 255}) tweaks.push_back([m](air_state& s) { s.mode = static_cast<uint8_t>(m); });
  for (int w : {3, 255}) tweaks.push_back([w](air_state& s) { s.wind_amount = static_cast<uint8_t>(w); });
  for (int d : {4, 255}) tweaks.push_back([d](air_state& s) { s.wind_dir = static_cast<uint8_t>(d); });
  // The power value is set together with the power key, so that the choice of a power frame has to
  // deal with a value that is neither 0 nor 1.
  for (int p : {2, 255})
    tweaks.push_back([p](air_state& s) {
      s.power = static_cast<uint8_t>(p);
      s.current_key = airkey::kPower;
    });
  // These key numbers are paired with wind_dir 255, so the swing key also meets a direction far
  // above the small values used in the other tests.
  for (int k : {0, 804, -1, airkey::kWindDir})
    tweaks.push_back([k](air_state& s) {
      s.current_key = static_cast<int16_t>(k);
      s.wind_dir = 255;
    });
  for (int id : kIds)
    for (size_t i = 0; i < tweaks.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "id " << id << " case " << i);
      // Both bases are tried because a protocol may pick its frame from fields the tweak leaves
      // alone. The tweak works on a copy, so one case does not carry over to the next.
      for (const air_state& base : {newRemote(id), c26(id)}) {
        const air_state s = with(base, tweaks[i]);
        const Encoded e = encode(s);
        EXPECT_GE(e.result, 32);
        EXPECT_LE(e.entries.size(), 1024u);
        // The entries in e came from an earlier timingsOf call on the same state, so this asks for
        // the same signal twice and fails if a call leaves something behind that alters the next.
        EXPECT_EQ(e.entries, timingsOf(s));
      }
    }
}

TEST(AirLeadAndMultiFrame, UnnamedPowerValuesSendTheStateFrame) {
  // Where the power key has frames for power 0 and 1 only, any other power
  // value sends the frame of the state; where one frame serves every power
  // value, that frame is sent.
  struct Row {
    int id;
    // True when power 2 falls back to the state frame, false when it gets the same key frame as
    // power 1.
    bool stateFrame;
  };
  for (const Row& row : std::vector<Row>{{93, true}, {98, true}, {160, true}, {252, true}, {197, false}, {70, false}}) {
    SCOPED_TRACE(row.id);
    const air_state odd = c26With(row.id, key(airkey::kPower, 2));
    // Key 0 replaces the power key and power keeps its base value. Equality with the power 2 frame
    // therefore also means that the odd power value does not show in the state frame's bytes.
    const air_state state = c26With(row.id, [](air_state& s) { s.current_key = 0; });
    const air_state on = c26With(row.id, key(airkey::kPower, 1));
    EXPECT_EQ(framesHex(odd), framesHex(row.stateFrame ? state : on));
  }
}

// ---- Emission shapes -----------------------------------------------------

TEST(AirLeadAndMultiFrame, FieldFrameOf204WrittenOut) {
  std::vector<int32_t> expected = {1050, -14550};
  // The adjacent literals join into one string of 17 bits: the fields, and the parity bit at the
  // end. They are the bits of the frame 20 84 00 in the worked examples.
  for (char b : std::string("00100000" "10000" "100" "0")) {
    expected.push_back(1050);
    // The mark is the same for both bit values; the length of the space tells a 1 from a 0. The
    // closing mark after the loop is needed to end the last space, and brings the total to 2 + 34
    // + 1 = 37.
    expected.push_back(b == '1' ? -7150 : -2950);
  }
  expected.push_back(1050);
  EXPECT_EQ(timingsOf(with(zeroState(204), keyOnly(airkey::kQuickHot))), expected);
}

TEST(AirLeadAndMultiFrame, SignalEndsAndSeparators) {
  // 93: after the check, the trailer, space 3600, mark 491 and three 0 bits.
  const std::vector<int32_t> t93 = timingsOf(c26(93));
  ASSERT_EQ(t93.size(), 115u);
  // With 115 entries the slice starts at index 106. That entry is compared with itself, so its
  // length is left open here, and the next check only asks that it be a mark.
  EXPECT_EQ(std::vector<int32_t>(t93.end() - 9, t93.end()),
            (std::vector<int32_t>{t93[106], -3600, 491, -488, 491, -488, 491, -488, 491}));
  EXPECT_GT(t93[106], 0);

  // 252: a mark of 1500 after each run of 64 bits, the gap between.
  const std::vector<int32_t> t252 = timingsOf(newRemote(252));
  // Lead and 64 bits fill indexes 0 to 129, the closing mark is 130, the gap 131, and the second
  // run starts at 132.
  ASSERT_EQ(t252.size(), 263u);
  EXPECT_EQ(t252[0], 7617);
  EXPECT_EQ(t252[130], 1500);
  EXPECT_EQ(t252[131], -30321);
  EXPECT_EQ(t252[132], 7617);
  EXPECT_EQ(t252[262], 1500);

  // 172: no lead, and the last entry is a space.
  const std::vector<int32_t> t172 = timingsOf(newRemote(172));
  ASSERT_EQ(t172.size(), 144u);
  // With no lead, entry 0 already belongs to the first bit, so either of the two mark lengths may
  // stand there. Nine bytes of 8 bits give exactly 144 entries, which is why the signal ends with
  // a space.
  EXPECT_TRUE(t172[0] == 2806 || t172[0] == 1145);
  EXPECT_LT(t172.back(), 0);

  // 84: the mark after each frame's 31st bit is 365.
  const std::vector<int32_t> t84 = timingsOf(newRemote(84));
  // Each frame takes 2 + 31 * 2 + 1 = 65 entries, so its closing mark is at 64, the gap at 65 and
  // the next lead at 66. The count of two below shows that no other entry has the length 365.
  ASSERT_EQ(t84.size(), 131u);
  EXPECT_EQ(t84[64], 365);
  EXPECT_EQ(t84[65], -8586);
  EXPECT_EQ(t84[66], 4800);
  EXPECT_EQ(t84[130], 365);
  EXPECT_EQ(std::count(t84.begin(), t84.end(), 365), 2);

  // 155: the second frame comes after the gap with both leads again.
  const std::vector<int32_t> t155 = timingsOf(c26(155));
  // One frame is 4 lead entries, 112 for 7 bytes and a closing mark, 117 in all. Two of them
  // around the gap at index 117 make 235. The last check compares both frames entry by entry.
  ASSERT_EQ(t155.size(), 235u);
  const std::vector<int32_t> leads = {3092, -3392, 3092, -4252};
  EXPECT_EQ(std::vector<int32_t>(t155.begin(), t155.begin() + 4), leads);
  EXPECT_EQ(t155[116], 523);
  EXPECT_EQ(t155[117], -41527);
  EXPECT_EQ(std::vector<int32_t>(t155.begin() + 118, t155.begin() + 122), leads);
  EXPECT_EQ(std::vector<int32_t>(t155.begin(), t155.begin() + 117),
            std::vector<int32_t>(t155.begin() + 118, t155.end()));

  // 28: the second frame has a lead and first mark of its own.
  const std::vector<int32_t> t28 = timingsOf(newRemote(28));
  // The first frame ends at index 98. Lead and first mark of the second differ slightly from those
  // of the first, so the second cannot be written as a plain copy.
  ASSERT_EQ(t28.size(), 199u);
  EXPECT_EQ(std::vector<int32_t>(t28.begin(), t28.begin() + 3), (std::vector<int32_t>{4310, -4242, 538}));
  EXPECT_EQ(t28[99], -5238);
  EXPECT_EQ(std::vector<int32_t>(t28.begin() + 100, t28.begin() + 103), (std::vector<int32_t>{4360, -4247, 564}));

  // 151: the 7-byte header frame (115 entries), the gap, then 13 bytes.
  const std::vector<int32_t> t151 = timingsOf(newRemote(151));
  // The header takes 3 + 7 * 16 = 115 entries and the 13 bytes 3 + 13 * 16 = 211; with the gap
  // that is 327.
  ASSERT_EQ(t151.size(), 327u);
  EXPECT_EQ(t151[115], -30300);
  EXPECT_EQ(t151[116], 5000);
}

TEST(AirLeadAndMultiFrame, FourSegmentSignals) {
  // Segment 1 and 2 (66 entries each), then lead, mark and gap, segments 3
  // and 4, and the closing lead with the end mark.
  for (int id : {70, 71}) {
    SCOPED_TRACE(id);
    const std::vector<int32_t> t = timingsOf(newRemote(id));
    ASSERT_EQ(t.size(), 271u);
    EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 2), (std::vector<int32_t>{3455, -3456}));
    // Index 132 follows two segments of 66 entries. The third segment starts at 136, and its lead
    // space is the one place here where 70 and 71 differ, by a single unit. The fourth follows 66
    // entries later, at 202.
    EXPECT_EQ(std::vector<int32_t>(t.begin() + 132, t.begin() + 138),
              (std::vector<int32_t>{3455, -3456, 886, -14609, 3455, id == 70 ? -3455 : -3456}));
    EXPECT_EQ(t[202], 3455);
    EXPECT_EQ(t[203], -3456);
    EXPECT_EQ(std::vector<int32_t>(t.end() - 3, t.end()), (std::vector<int32_t>{3455, -3456, 886}));
  }
  // The three-segment swing code: three leads with 32 bits, closing lead, end mark.
  air_state s = zeroState(70);
  s.current_key = airkey::kWindDir;
  const std::vector<int32_t> t = timingsOf(s);
  // Three segments of 66 entries and a closing lead with its mark make 201. Each segment starts at
  // a multiple of 66, and the loop below checks the space of each lead.
  ASSERT_EQ(t.size(), 201u);
  for (size_t at : {0u, 66u, 132u}) EXPECT_EQ(t[at + 1], -3456) << at;
  EXPECT_EQ(std::vector<int32_t>(t.end() - 3, t.end()), (std::vector<int32_t>{3455, -3456, 886}));
  // 71 with wind_dir 2: A2 A2 32 32 in three segments.
  s.protocol = 71;
  // The swing key set for 70 above is still in the state, so only protocol and direction need to
  // change.
  s.wind_dir = 2;
  EXPECT_EQ(framesHex(s), "A2 A2 32 32 | A2 A2 32 32 | A2 A2 32 32");
  EXPECT_EQ(timingsOf(s).size(), 201u);
}

// ---- Fixed key frames against their check rules ----------------------------

TEST(AirLeadAndMultiFrame, FixedKeyFramesCarryTheirChecks) {
  // Both rules cover the bytes before the last and keep the low 8 bits of the total. ByteSum adds
  // whole bytes: A5 + C0 = 165, sent as 65. NibbleSum adds both halves of each byte: 45 45 3B
  // gives 4 + 5 + 4 + 5 + 3 + 11 = 32, sent as 20.
  enum Rule { ByteSum, NibbleSum };
  struct Row {
    int id;
    int key;
    int power;
    std::string bytes;
    Rule rule;
  };
  // A changed byte needs a new check byte in the same row. 160 and 264 differ only in the power-on
  // frame: 21 against C1 in the second byte moves the check from C6 to 66.
  const std::vector<Row> rows = {
      {160, airkey::kPower, 0, "A5 C0 00 00 00 00 00 00 65", ByteSum},
      {160, airkey::kPower, 1, "A5 21 00 00 00 00 00 00 C6", ByteSum},
      {160, airkey::kQuickCool, 1, "A5 A6 20 00 00 00 20 00 8B", ByteSum},
      {160, airkey::kQuickHot, 1, "A5 67 20 00 00 00 60 00 8C", ByteSum},
      {264, airkey::kPower, 0, "A5 C0 00 00 00 00 00 00 65", ByteSum},
      {264, airkey::kPower, 1, "A5 C1 00 00 00 00 00 00 66", ByteSum},
      {264, airkey::kQuickCool, 1, "A5 A6 20 00 00 00 20 00 8B", ByteSum},
      {264, airkey::kQuickHot, 1, "A5 67 20 00 00 00 60 00 8C", ByteSum},
      {259, airkey::kPower, 0, "A5 20 20 00 0C 00 00 00 F1", ByteSum},
      {259, airkey::kPower, 1, "A5 41 20 00 0C 00 00 00 12", ByteSum},
      {259, airkey::kQuickCool, 1, "A5 A6 20 00 0C 00 20 00 97", ByteSum},
      {259, airkey::kQuickHot, 1, "A5 67 20 00 0C 00 60 00 98", ByteSum},
      {265, airkey::kPower, 0, "A6 30 20 00 00 A0 00 00 00 00 96", ByteSum},
      {265, airkey::kPower, 1, "A6 11 20 00 00 A0 00 00 00 00 77", ByteSum},
      {265, airkey::kQuickCool, 1, "A6 A1 20 00 00 A0 20 00 00 00 27", ByteSum},
      {265, airkey::kQuickHot, 1, "A6 61 20 00 00 A0 40 00 00 00 07", ByteSum},
      {184, airkey::kPower, 0, "A6 68 E0 00 00 A0 00 00 00 80 00 00 05 13", ByteSum},
      {184, airkey::kPower, 1, "A6 88 E0 00 40 A0 00 00 00 80 00 00 05 73", ByteSum},
      {184, airkey::kQuickCool, 1, "A6 A8 E0 00 40 A0 00 20 00 80 00 00 02 B0", ByteSum},
      {184, airkey::kQuickHot, 1, "A6 68 E0 00 40 A0 00 80 00 80 00 00 01 CF", ByteSum},
      {261, airkey::kPower, 0, "A6 34 E0 00 00 A0 00 00 00 00 00 00 05 5F", ByteSum},
      {261, airkey::kPower, 1, "A6 14 E0 00 40 A0 00 00 00 00 00 00 05 7F", ByteSum},
      {261, airkey::kQuickCool, 1, "A6 A4 00 00 40 A0 00 20 00 00 00 00 06 50", ByteSum},
      {261, airkey::kQuickHot, 1, "A6 64 00 00 40 A0 00 80 00 00 00 00 06 70", ByteSum},
      {262, airkey::kPower, 0, "A6 44 E0 00 00 A0 00 00 00 80 00 00 05 EF", ByteSum},
      {262, airkey::kPower, 1, "A6 64 E0 00 40 A0 00 00 00 80 00 00 05 4F", ByteSum},
      {262, airkey::kQuickCool, 1, "A6 A4 00 00 40 A0 00 20 00 80 00 00 01 CB", ByteSum},
      {262, airkey::kQuickHot, 1, "A6 64 00 00 40 A0 00 80 00 80 00 00 01 EB", ByteSum},
      {252, airkey::kPower, 0, "45 45 3B 00 00 00 00 20", NibbleSum},
      {252, airkey::kPower, 1, "45 45 37 00 00 00 30 1F", NibbleSum},
      {252, airkey::kQuickCool, 1, "45 41 34 00 00 00 30 18", NibbleSum},
      {252, airkey::kQuickHot, 1, "45 42 2C 00 00 00 30 20", NibbleSum},
      {253, airkey::kPower, 0, "A4 45 31 00 00 C0 00 27", NibbleSum},
      {253, airkey::kPower, 1, "A4 45 2F 00 00 30 00 2B", NibbleSum},
      {253, airkey::kQuickCool, 1, "A4 41 34 00 00 30 00 1D", NibbleSum},
      {253, airkey::kQuickHot, 1, "A4 42 2C 00 00 30 00 25", NibbleSum},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.id << " key " << row.key << " power " << row.power);
    // The frame is fixed: a state far from the listed bytes still sends it.
    const air_state s = c26With(row.id, [&row](air_state& st) {
      st.current_key = static_cast<int16_t>(row.key);
      st.power = static_cast<uint8_t>(row.power);
      st.mode = 3;
      st.temp = 18;
      st.wind_amount = 1;
      st.wind_dir = 2;
    });
    const AirFrames frames = air_frames(s);
    ASSERT_EQ(frames.count, 1);
    const AirFrame& f = frames.frame[0];
    EXPECT_EQ(airtest::hexOf(f.sent()), row.bytes);
    // The bytes were already compared with the list; from here the check is worked out again from
    // the sent frame, so a mistake copied into both the table and the protocol would still show.
    const int last = f.size() - 1;
    unsigned sum = 0;
    for (int i = 0; i < last; ++i) {
      const uint8_t b = f[static_cast<size_t>(i)];
      sum += row.rule == ByteSum ? b : (b & 0xFu) + (b >> 4);
    }
    EXPECT_EQ(sum & 0xFFu, f[static_cast<size_t>(last)]);
  }
}
