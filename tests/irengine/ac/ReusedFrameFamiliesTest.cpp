// SPDX-License-Identifier: GPL-3.0-or-later
// Protocols 719 to 765 that send the frame of an older family (C0, C3, 56,
// 6A, the mode-in-b0 frame, the double-lead A5 frame, the 28-bit 88 frame and
// the five one-byte frames): the bytes of worked states with their entry
// counts, and each emission path that is more than "lead, bits, trailer".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AirTestUtil.h"

using namespace ir;

namespace {

using StateSetup = airtest::Tweak;

// Builds a setup that writes one field and the key. The lambda captures by value, so it can be
// stored in the static table after this call has returned. Each setup made here also writes
// current_key, so when several are combined the one applied last decides the key; that is why the
// heat assist row puts kAidHot at the end.
StateSetup field(uint8_t air_state::*f, int v, int key = airkey::kTempUp) {
  return [f, v, key](air_state& s) {
    s.*f = static_cast<uint8_t>(v);
    s.current_key = static_cast<int16_t>(key);
  };
}
// frames is the expected text of framesHex: hex bytes parted by spaces, with a bar between
// separate frames as in the 730 rows. entries counts the timing array of the whole code, not of
// one frame. A null setup adds no change to the base state.
struct Example {
  int id;
  std::string what;
  StateSetup setup;
  std::string frames;
  int entries;
};

const std::vector<Example>& examples() {
  // The last byte can be checked by hand in many rows. For 724, 765 and 757 it is the low byte of
  // the sum of the others: A5 + 81 + 20 + 0C = 152, sent as 52. For 725, 732 and 753 it is the sum
  // of all hex digits before it: 5+6+7+6+2+2 = 28, or 1C. For 762 the digits after 88 are summed
  // and the low four bits kept: A+1+2+C = 19 hex, sent as 9; the 12C in that row is the timer, 300
  // minutes.
  static const std::vector<Example> rows = {
      {719, "swing off", field(&air_state::wind_ver, 0, airkey::kWindVer), "D1 2E", 35},
      {719, "swing value 2", field(&air_state::wind_ver, 2, airkey::kWindVer), "C0 11", 35},
      {719, "power off", airtest::key(airkey::kPower, 0), "C0 A1 1A 84", 67},
      {719, "quick cool", airtest::key(airkey::kQuickCool), "C0 01 1A 24", 67},
      {719, "dry drops the fan, sleep adds 8", airtest::all({field(&air_state::mode, 2), field(&air_state::sleep, 1)}),
       "C0 1A 1A 0B", 67},
      {720, "temperature up", nullptr, "C0 11 1A 14", 67},
      {720, "power 2 sends the power frame", airtest::key(airkey::kPower, 2), "C0 81 1A A4", 67},
      {720, "timer 90", airtest::timer(90, 1), "80 00 FF 01 7F", 83},
      {720, "sleep ignored in fan mode", airtest::all({field(&air_state::mode, 1), field(&air_state::sleep, 1)}),
       "C0 13 1A 12", 67},
      {724, "power off", airtest::key(airkey::kPower, 0), "C3 07 E0 00 A0 00 00 00 00 00 E0 05 2F", 211},
      {724, "timer 90, power 0", airtest::timer(90, 0), "C3 97 E0 00 61 00 20 00 00 80 E0 0D 28", 211},
      {765, "timer 90", airtest::timer(90, 1), "C3 97 00 00 61 1E 20 00 00 60 00 0D 66", 211},
      {765, "light", field(&air_state::light, 1), "C3 97 00 00 60 00 20 00 00 20 00 15 0F", 211},
      {765, "quick cool", airtest::key(airkey::kQuickCool), "C3 97 00 00 40 00 20 00 00 20 00 00 DA", 211},
      {725, "temperature up", nullptr, "56 76 00 00 22 00 00 00 00 00 00 00 00 00 1C", 243},
      {725, "power off", airtest::key(airkey::kPower, 0), "56 74 00 00 30 C0 00 00 00 00 00 00 00 00 25", 243},
      {725, "timer 90", airtest::timer(90, 1), "56 76 00 00 26 00 10 00 00 00 01 00 00 00 22", 243},
      {732, "temperature up", nullptr, "6A 76 73 00 22 80 01 00 34", 147},
      {732, "quick hot has no key frame", airtest::key(airkey::kQuickHot), "6A 76 73 00 22 80 01 00 34", 147},
      {732, "power on", airtest::key(airkey::kPower, 1), "6A 76 73 00 20 80 01 00 32", 147},
      {753, "temperature up", nullptr, "6A 76 41 00 22 80 00 00 2E", 147},
      {753, "power 0 clears 40 of the swing code", field(&air_state::power, 0), "6A 76 41 00 22 40 00 00 2A", 147},
      {753, "timer 90", airtest::timer(90, 1), "6A 76 41 01 26 80 00 00 33", 147},
      {753, "quick hot", airtest::key(airkey::kQuickHot), "6A 72 41 00 40 45 00 00 2B", 147},
      {736, "temperature up", nullptr, "08 1B 0B 10 0C", 83},
      {736, "timer 90", airtest::timer(90, 1), "08 1B 1B 10 0C", 83},
      {736, "timer 12 hours, power 0", airtest::timer(720, 0), "00 1B 2B 21 0C", 83},
      {736, "sleep", field(&air_state::sleep, 1), "08 1B 8B 80 0C", 83},
      {736, "quick hot", airtest::key(airkey::kQuickHot), "0B 17 03 10 0C", 83},
      {757, "power on", airtest::key(airkey::kPower, 1), "A5 81 20 00 0C 00 00 00 52", 149},
      {757, "heat assist with comfort",
       airtest::all({field(&air_state::mode, 3), field(&air_state::comfort, 1),
                     field(&air_state::aid_hot, 1, airkey::kAidHot)}),
       "A5 AB 00 00 EC C0 60 00 5C", 149},
      {762, "super", field(&air_state::super_mode, 1), "88 10 08 09", 59},
      {762, "timer 300", airtest::timer(300, 1), "88 A1 2C 09", 59},
      {762, "horizontal swing key", airtest::key(airkey::kWindHor), "88 10 00 01", 59},
      {762, "power on", airtest::key(airkey::kPower, 1), "88 01 85 0E", 59},
      {730, "timer 90", airtest::timer(90, 1), "18 | 27 | D1 | 9A | 72", 99},
      {730, "timer 1000, power 0", airtest::timer(1000, 0), "18 | 27 | EF | 9A | 72", 99},
      {730, "power off", airtest::key(airkey::kPower, 0), "18 | 27 | F0 | 80 | 70", 99},
  };
  return rows;
}

}  // namespace

TEST(AirReusedFrames, WorkedExamples) {
  for (const Example& e : examples()) {
    SCOPED_TRACE(std::to_string(e.id) + " " + e.what);
    const air_state s = airtest::cool26With(e.id, e.setup);
    EXPECT_EQ(airtest::framesHex(s), e.frames);
    // Neither 0 nor a carrier used here, so the check below shows that the encoder itself writes
    // 0.
    uint32_t carrier = 99;
    IrTimingArray timings;
    IrBlobBuffer blob;
    EXPECT_GE(encode_air_state(s, carrier, timings, blob), 32);
    EXPECT_EQ(carrier, 0u);
    // With one lead the count is 2 for the lead, 2 per bit and 1 closing mark: 4 bytes give 2 + 64
    // + 1 = 67 and 13 bytes give 211. The 28 bits of 762 give 2 + 56 + 1 = 59, as its last byte
    // holds only four bits.
    EXPECT_EQ(airtest::timingsOf(s).size(), static_cast<size_t>(e.entries));
  }
}

// The 4-byte frame of 719/720 is sent mark-first; its 2- and 5-byte codes
// space-first behind the same lead.
TEST(AirReusedFrames, ShortAndTimerCodesChangeTheBitCoding) {
  const std::vector<int32_t> frame = airtest::timingsOf(airtest::cool26(719));
  ASSERT_EQ(frame.size(), 67u);
  // Marks are positive and spaces negative. After the two lead entries comes the first bit as a
  // mark and then a space.
  EXPECT_EQ(std::vector<int32_t>(frame.begin(), frame.begin() + 4), (std::vector<int32_t>{8721, -4293, 578, -522}));
  EXPECT_EQ(frame.back(), 578);

  const std::vector<int32_t> timerCode = airtest::timingsOf(airtest::cool26With(720, airtest::timer(90, 1)));
  ASSERT_EQ(timerCode.size(), 83u);
  // The entry right after the lead tells the two codings apart: 569 here, 578 in the 4-byte frame.
  // Five bytes account for the 83 entries, 2 + 80 + 1.
  EXPECT_EQ(timerCode[2], 569);
}

// 765's mark after a bit depends on that bit, the last one included.
TEST(AirReusedFrames, MarkAfterEachBitFollowsTheBit) {
  struct Row {
    StateSetup setup;
    int32_t lastMark;
  };
  // Check bytes 66 and 0F (last bit 0).
  const std::vector<Row> rows = {{airtest::timer(90, 1), 550}, {field(&air_state::light, 1), 550}};
  for (const Row& r : rows) {
    const air_state s = airtest::cool26With(765, r.setup);
    const std::vector<int32_t> t = airtest::timingsOf(s);
    ASSERT_EQ(t.size(), 211u);
    // 590 is the mark between the lead and the first bit; it belongs to no bit. From there each
    // bit is a space followed by its mark, so 13 bytes make 3 + 208 = 211 entries.
    EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 3), (std::vector<int32_t>{8912, -4473, 590}));
    // Bits go out low bit first, so the top bit of the check byte comes last. It is 0 in both 66
    // and 0F, hence 550; a 1 would end on 580, as the first two bits below show.
    EXPECT_EQ(t.back(), r.lastMark);
    // C3 = 1100 0011 sent low bit first: 1, 1, 0, ...
    EXPECT_EQ(std::vector<int32_t>(t.begin() + 3, t.begin() + 9), (std::vector<int32_t>{-1680, 580, -1680, 580, -540, 550}));
  }
}

// 757: two leads, then the first mark and the bits top bit first.
TEST(AirReusedFrames, DoubleLeadMostSignificantBitFirst) {
  const std::vector<int32_t> t = airtest::timingsOf(airtest::cool26(757));
  // Four lead entries, the first mark and 72 bits of two entries each: 4 + 1 + 144 = 149.
  ASSERT_EQ(t.size(), 149u);
  // A5 = 1010 0101 from the top bit.
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 9),
            (std::vector<int32_t>{3049, -3048, 3025, -4330, 576, -1670, 576, -570, 576}));
}

// 730: five frames of one byte, each behind its own lead, 40300 between.
TEST(AirReusedFrames, FiveOneByteFramesWithGaps) {
  const std::vector<int32_t> t = airtest::timingsOf(airtest::cool26(730));
  ASSERT_EQ(t.size(), 99u);
  for (int k = 0; k < 5; ++k) {
    // A frame takes 3 entries for lead and first mark and 16 for its eight bits; the gap makes 20,
    // so the frames start at 0, 20, 40, 60 and 80.
    const size_t at = static_cast<size_t>(k) * 20;
    EXPECT_EQ(std::vector<int32_t>(t.begin() + static_cast<long>(at), t.begin() + static_cast<long>(at) + 3),
              (std::vector<int32_t>{1040, -10815, 1040}))
        << k;
    // No gap follows the last frame. The array therefore ends at 99 entries, and reading t[99]
    // would run past its end.
    if (k < 4) {
      EXPECT_EQ(t[at + 19], -40300) << k;
    }
  }
}

// Key frames send their check byte as listed.
TEST(AirReusedFrames, KeyFrameChecksAsListed) {
  // index is the position of the check byte, the last one of the frame: 12 for 724 and 765, 14 for
  // 725, 3 for 762 and 8 for the others.
  struct Row {
    int id;
    StateSetup key;
    int index;
    uint8_t value;
  };
  const std::vector<Row> rows = {
      {724, airtest::key(airkey::kPower, 1), 12, 0x4F}, {724, airtest::key(airkey::kQuickHot), 12, 0x3A},
      {765, airtest::key(airkey::kPower, 0), 12, 0x6F}, {765, airtest::key(airkey::kQuickHot), 12, 0x1A},
      {725, airtest::key(airkey::kQuickHot), 14, 0x15}, {725, airtest::key(airkey::kQuickCool), 14, 0x1A},
      {732, airtest::key(airkey::kPower, 0), 8, 0x2E},  {732, airtest::key(airkey::kQuickCool), 8, 0x36},
      {753, airtest::key(airkey::kPower, 0), 8, 0x2C},  {753, airtest::key(airkey::kPower, 1), 8, 0x31},
      {757, airtest::key(airkey::kQuickHot), 8, 0x98},  {757, airtest::key(airkey::kPower, 0), 8, 0x51},
      {762, airtest::key(airkey::kPower, 0), 3, 0x1},   {762, airtest::key(airkey::kQuickHot), 3, 0x8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // The same check byte is expected in heat, cool and mode 0 alike, with sleep and power saving
    // on: these key frames must not take over anything from those fields.
    for (int mode : {0, 3, 4}) {
      air_state s = airtest::cool26With(r.id, r.key);
      // Set after the key setup has run, so these values hold whatever the setup wrote.
      s.mode = static_cast<uint8_t>(mode);
      s.sleep = 1;
      s.power_saving = 1;
      EXPECT_EQ(air_frames(s).frame[0][static_cast<size_t>(r.index)], r.value);
    }
  }
}
