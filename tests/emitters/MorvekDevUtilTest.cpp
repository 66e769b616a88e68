// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MorvekDevUtilFixture.h"
#include "emitters/BlueAirImageTable.h"
#include "emitters/MorvekDevUtil.h"
#include "emitters/SocketIrScramble.h"

namespace {

using namespace devformats_test;

// The device payload of plain run-length bytes, through a blob.
std::optional<Bytes> payloadOf(const Bytes& plain, int32_t carrier = 38000) {
  // The blob is made by a second cipher instance with the same key but a different seed, so each
  // conversion also shows that a blob does not depend on the instance that enciphered it.
  return MorvekDevUtil::blueIrOut(0, carrier, blobOf(plain));
}

// Durations repeated `times` times.
std::vector<int> repeated(const std::vector<int>& durations, int times) {
  std::vector<int> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), durations.begin(), durations.end());
  return out;
}

// `count` durations of two bytes each after `first`, spread so widely that
// no two pairs share a symbol (20 distinct pairs: no compressed form).
std::vector<int> spread(int first, int count) {
  std::vector<int> out = {first};
  // The values run from 130 to 130 + 4 * 39 = 286. Anything from 128 to 16383 takes two 7-bit
  // groups, which keeps the size sums in the tests simple.
  for (int i = 1; i < count; ++i) out.push_back(130 + 4 * (i % 40));
  return out;
}

// Bits 2 to 5 of the first byte hold the symbol count less one, so 0x44 means two symbols and 0x48
// three. Meaningful only for a compressed payload.
int symbolCount(const Bytes& payload) { return ((payload[0] >> 2) & 0x0F) + 1; }
bool isCompressed(const Bytes& payload) { return (payload[0] & 0x40) != 0; }

// Learned accessory timings: each duration as 7-bit groups, low group first.
Bytes learned(std::initializer_list<int64_t> durations) {
  Bytes out;
  for (int64_t d : durations) {
    // The loop body runs before its test, so a duration of 0 still produces one byte. For 400 the
    // low group is 16, written as 0x90 with the continuation bit, followed by 0x03.
    do {
      uint8_t b = static_cast<uint8_t>(d & 0x7F);
      d >>= 7;
      if (d != 0) b |= 0x80;
      out.push_back(b);
    } while (d != 0);
  }
  return out;
}

// ---------------------------------------------------------------- device payload

class DevicePayloadTest : public DevFormatTest {};

// A raw payload has four header bytes: the data length less one in ten bits, then a quarter of the
// carrier, high byte first. 0x251C is 9500, which stands for 38000 Hz. Durations follow as 7-bit
// groups, low group first, so 0xC4 0x13 is 68 + 19 * 128 = 2500, the closing space, and 0xFF 0x7F
// is 16383, the most that two groups hold.
TEST_F(DevicePayloadTest, ConvertsRunLengthCodes) {
  struct Case {
    const char* name;
    Bytes plain;
    int32_t carrier;
    Bytes expected;
  };
  Bytes spacesFirst = {0x10, 0x80, 0x7F};
  const Bytes twoPairs = runLength({100, 50, 100, 50});
  spacesFirst.insert(spacesFirst.end(), twoPairs.begin(), twoPairs.end());
  // A compressed payload counts pairs less one, and after the carrier gives the byte length of the
  // symbol table, the table itself and one 4-bit symbol number for each pair. In "near pairs share
  // a symbol" 0x44 0x0B means two symbols and 12 pairs. Marks of 100 and 101 average to 101 with
  // the half rounded up, spaces of 50 and 52 to 51, and the pair (103, 50) stays a symbol of its
  // own. With an odd pair count the last half byte is 0.
  const std::vector<Case> cases = {
      // Its compressed form [40 01 25 1C 02 64 32 00] is no shorter, so the raw form is taken.
      {"two equal pairs", twoPairs, 38000, {0x00, 0x03, 0x25, 0x1C, 0x64, 0x32, 0x64, 0x32}},
      {"leading spaces and empty marks dropped", spacesFirst, 38000, {0x00, 0x03, 0x25, 0x1C, 0x64, 0x32, 0x64, 0x32}},
      {"empty bytes inside a run",
       {0xB2, 0x00, 0xB2, 0x32, 0xE4, 0x32},
       38000,
       {0x00, 0x03, 0x25, 0x1C, 0x64, 0x32, 0x64, 0x32}},
      {"three durations get a closing space",
       runLength({100, 50, 100}),
       38000,
       {0x00, 0x04, 0x25, 0x1C, 0x64, 0x32, 0x64, 0xC4, 0x13}},
      {"a final space is cut to 2500", runLength({100, 5000}), 38000, {0x00, 0x02, 0x25, 0x1C, 0x64, 0xC4, 0x13}},
      {"a long middle space ends the signal",
       runLength({100, 20000, 100, 50}),
       38000,
       {0x00, 0x02, 0x25, 0x1C, 0x64, 0xFF, 0x7F}},
      {"a long first mark ends the signal",
       runLength({20000, 50}),
       38000,
       {0x00, 0x03, 0x25, 0x1C, 0xFF, 0x7F, 0xC4, 0x13}},
      {"a long last mark is cut",
       runLength({100, 50, 17000}),
       38000,
       {0x00, 0x05, 0x25, 0x1C, 0x64, 0x32, 0xFF, 0x7F, 0xC4, 0x13}},
      {"near pairs share a symbol",
       runLength(repeated({100, 50, 101, 52, 103, 50}, 4)),
       38000,
       {0x44, 0x0B, 0x25, 0x1C, 0x04, 0x65, 0x33, 0x67, 0x32, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01}},
      {"odd pair count",
       runLength({100, 50, 100, 50, 20, 20, 100, 50, 20, 20}),
       38000,
       {0x44, 0x04, 0x25, 0x1C, 0x04, 0x64, 0x32, 0x14, 0x14, 0x00, 0x10, 0x10}},
      {"two-byte numbers in the symbol table",
       runLength({562, 281, 35,  35, 35,  35, 35,  35, 35,  35, 35,  35, 35,  35, 35,  35, 35,
                  35,  35,  105, 35, 105, 35, 105, 35, 105, 35, 105, 35, 105, 35, 105, 35, 105}),
       0,
       {0x48, 0x10, 0x25, 0x1C, 0x08, 0xB2, 0x04, 0x99, 0x02, 0x23, 0x23,
        0x23, 0x69, 0x01, 0x11, 0x11, 0x11, 0x12, 0x22, 0x22, 0x22, 0x20}},
  };
  for (const auto& c : cases) {
    const auto payload = payloadOf(c.plain, c.carrier);
    ASSERT_TRUE(payload) << c.name;
    EXPECT_EQ(*payload, c.expected) << c.name;
  }
}

TEST_F(DevicePayloadTest, ResolvesCarriers) {
  struct Case {
    int32_t carrier;
    int32_t hz;
  };
  // Small numbers act as indexes: 3 and 29 have carriers of their own, while 30, 255 and negative
  // numbers fall back to 38000. From 256 the number is taken as hertz, even where that makes an
  // odd carrier.
  const std::vector<Case> cases = {
      {0, 38000}, {3, 36000}, {29, 45000}, {30, 38000}, {255, 38000}, {256, 256}, {-5, 38000}, {40000, 40000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MorvekDevUtil::resolveCarrier(c.carrier), c.hz) << c.carrier;
    const auto payload = payloadOf(runLength({100, 50}), c.carrier);
    ASSERT_TRUE(payload) << c.carrier;
    // The header stores a quarter of the carrier, high byte first: index 3 gives 36000, a quarter
    // is 9000, and the bytes are 0x23 and 0x28.
    EXPECT_EQ((*payload)[2], ((c.hz / 4) >> 8) & 0xFF) << c.carrier;
    EXPECT_EQ((*payload)[3], (c.hz / 4) & 0xFF) << c.carrier;
  }
}

TEST_F(DevicePayloadTest, NoPayloadForUnusableBlobs) {
  // The length of 48 is that of a well-formed blob, two cipher blocks and a 16-byte vector, so the
  // refusal has to come from deciphering and not from a length check.
  const Bytes random48(48, 0x5A);
  ir::CodeCipher otherKey(ir::CodeCipher::Key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {5, 6, 7, 8});
  // Well formed in itself and readable under its own key; the unit's cipher has to notice that the
  // key differs.
  const auto foreign = otherKey.blobEncrypt(runLength({100, 50}));
  ASSERT_TRUE(foreign);
  struct Case {
    const char* name;
    std::optional<Bytes> blob;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt},       {"empty", Bytes{}},
      {"too short", Bytes(31, 1)},     {"undecipherable", random48},
      {"under another key", *foreign}, {"only spaces", blobOf(Bytes{0x10, 0x7F, 0x80, 0x00})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(MorvekDevUtil::blueIrOut(0, 38000, c.blob)) << c.name;
    EXPECT_FALSE(MorvekDevUtil::socketIrOut(38000, c.blob)) << c.name;
    // The marker byte shows that a refused blob leaves the caller's buffer untouched as well as
    // returning 0.
    Bytes out = {0xEE};
    EXPECT_EQ(ir::ir_blob_to_device_payload(out, 38000, c.blob.value_or(Bytes())), 0u) << c.name;
    EXPECT_EQ(out, Bytes{0xEE}) << c.name;
  }
}

TEST_F(DevicePayloadTest, AppendsAtTheWriteOffset) {
  Bytes out = {0xAB, 0xCD};
  // The return value is the number of bytes added, four of header and four of data, not the new
  // size of the buffer. The two bytes already present stay in front.
  const size_t n = ir::ir_blob_to_device_payload(out, 38000, blobOf(runLength({100, 50, 100, 50})));
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(out, (Bytes{0xAB, 0xCD, 0x00, 0x03, 0x25, 0x1C, 0x64, 0x32, 0x64, 0x32}));
}

TEST_F(DevicePayloadTest, EqualMagnitudesGroupInOrderOfAppearance) {
  // (100, 101) and (101, 100) have the same mark² + space²; (103, 101) is
  // close enough to the second but not to the first. Whichever appears first
  // leads the group, so the result depends only on the signal.
  struct Case {
    std::vector<int> cycle;
    int symbols;
  };
  // A mark 2 units away still joins here, one 3 units away does not. With (100, 101) leading, 103
  // is 3 away and starts a second symbol; with (101, 100) leading it is 2 away and joins.
  const std::vector<Case> cases = {
      {{100, 101, 101, 100, 103, 101}, 2},
      {{101, 100, 100, 101, 103, 101}, 1},
  };
  for (const auto& c : cases) {
    const auto payload = payloadOf(runLength(repeated(c.cycle, 4)));
    ASSERT_TRUE(payload);
    ASSERT_TRUE(isCompressed(*payload));
    EXPECT_EQ(symbolCount(*payload), c.symbols);
    EXPECT_EQ(payloadOf(runLength(repeated(c.cycle, 4))), payload);
  }
}

// A symbol number is 4 bits wide, so sixteen symbols are the most a compressed payload can refer
// to; one more forces the raw form.
TEST_F(DevicePayloadTest, SeventeenSymbolsFallBackToTheRawForm) {
  for (const int distinct : {16, 17}) {
    std::vector<int> cycle;
    for (int i = 0; i < distinct; ++i) {
      // Marks 5 units apart are too far from each other to share a symbol, so the number of
      // symbols equals distinct.
      cycle.push_back(10 + 5 * i);
      cycle.push_back(20);
    }
    // Two rounds are needed for compression to pay. For 16 symbols the raw form takes 4 + 64 = 68
    // bytes, the compressed one 4 + 1 + 32 + 16 = 53.
    const auto payload = payloadOf(runLength(repeated(cycle, 2)));
    ASSERT_TRUE(payload) << distinct;
    EXPECT_EQ(isCompressed(*payload), distinct == 16) << distinct;
    if (distinct == 16) {
      EXPECT_EQ(symbolCount(*payload), 16);
    }
  }
}

TEST_F(DevicePayloadTest, RawFormStopsAtTheDataLimit) {
  struct Case {
    int first;  // a 1-byte first duration makes the data end on 897 bytes
    size_t size;
  };
  // Durations are added until the data reaches 896 bytes. Two-byte durations hit that exactly
  // after 448, giving 900 with the header. With a one-byte first duration, 448 durations make 895,
  // so one more is taken and the data ends on 897.
  for (const auto& c : std::vector<Case>{{130, 900}, {100, 901}}) {
    const auto payload = payloadOf(runLength(spread(c.first, 800)));
    ASSERT_TRUE(payload);
    EXPECT_FALSE(isCompressed(*payload));
    EXPECT_EQ(payload->size(), c.size);
    EXPECT_LE(payload->size(), MorvekDevUtil::kMaxDevicePayload);
    // The shift binds tighter than the bitwise or, so this joins the two low bits of the first
    // byte with the second byte. For 896 data bytes the value is 895, or 0x37F.
    const size_t last = ((*payload)[0] & 0x03) << 8 | (*payload)[1];
    EXPECT_EQ(last + 1, c.size - 4);
  }
}

TEST_F(DevicePayloadTest, BlobOverFourKilobytesConvertsWhole) {
  // 2100 pairs: 4200 run-length bytes, a 4224-byte blob whose vector is its
  // last 16 bytes. Collection stops after 1022 durations.
  const Bytes longPlain = runLength(repeated({20, 20}, 2100));
  const Bytes longBlob = blobOf(longPlain);
  ASSERT_GT(longBlob.size(), 4096u);
  const auto payload = MorvekDevUtil::blueIrOut(0, 38000, longBlob);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload, payloadOf(runLength(repeated({20, 20}, 511))));
  EXPECT_EQ((*payload)[0], 0x41);  // compressed, one symbol, 511 pairs
  // 511 pairs are stored as 510, or 0x1FE: the high bit sits in the first byte, the rest here.
  EXPECT_EQ((*payload)[1], 0xFE);
  // Four header bytes, one table length, two table bytes and 511 half bytes rounded up to 256
  // bytes.
  EXPECT_EQ(payload->size(), 263u);
}

// ---------------------------------------------------------------- learned signals

class LearnedSignalTest : public DevFormatTest {};

TEST_F(LearnedSignalTest, AccessoryTimingsBecomeRunLengthBytes) {
  struct Case {
    const char* name;
    Bytes input;
    Bytes expected;
  };
  // 31 bytes of 127 and one of 126 make 4063 units, or 65008 us at 16 us a unit. One unit less is
  // 64992 us, so the end of a signal lies between the two.
  Bytes longSpace = {0x8A};  // mark 10, then a space of 4063 units: the signal ends there
  longSpace.insert(longSpace.end(), 31, 0x7F);
  longSpace.push_back(0x7E);
  Bytes shorterSpace = longSpace;  // a space of 4062 units: the signal goes on
  shorterSpace.back() = 0x7D;
  shorterSpace.push_back(0x8A);
  // A run is split into bytes of at most 127 units: 400 is three times 127 and 19, hence three
  // 0xFF and 0x93. A bad duration does not spoil the ones before it; they are kept and reading
  // stops there.
  const std::vector<Case> cases = {
      {"a mark of 400 units", {0x90, 0x03}, {0xFF, 0xFF, 0xFF, 0x93}},
      {"mark and space", learned({127, 254, 5}), {0xFF, 0x7F, 0x7F, 0x85}},
      {"a space of 4063 units ends the signal", learned({10, 4063, 10, 10}), longSpace},
      {"a space of 4062 units does not", learned({10, 4062, 10}), shorterSpace},
      {"a duration cut short is dropped", {0x0A, 0x05, 0x90}, {0x8A, 0x05}},
      {"a fourth group is malformed and ends the signal", {0x0A, 0x05, 0x81, 0x81, 0x81, 0x01, 0x05}, {0x8A, 0x05}},
  };
  for (const auto& c : cases) {
    const auto result = MorvekDevUtil::blueIrIn(37000, c.input);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->_freq, 37000) << c.name;
    EXPECT_EQ(plainOf(result->_data), c.expected) << c.name;
  }
}

TEST_F(LearnedSignalTest, AccessoryTimingsWithoutSignal) {
  // Here the cut or malformed duration is the very first, so there is nothing before it to keep
  // and the result is empty.
  for (const auto& input :
       std::vector<std::optional<Bytes>>{std::nullopt, Bytes{}, Bytes{0x90}, Bytes{0x81, 0x81, 0x81, 0x01}}) {
    EXPECT_FALSE(MorvekDevUtil::blueIrIn(38000, input));
  }
}

TEST_F(LearnedSignalTest, LongestDurationStaysInsideTheOutput) {
  // 2^21 - 1 units, the largest three groups hold: 16513 bytes of 127, and
  // nothing after it because the output has passed 1024 bytes.
  const auto result = MorvekDevUtil::blueIrIn(38000, Bytes{0xFF, 0xFF, 0x7F, 0x05, 0x05});
  ASSERT_TRUE(result);
  const auto plain = plainOf(result->_data);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->size(), 16513u);
  // 2097151 is exactly 16513 times 127, so there is no shorter byte at the end. The size limit is
  // applied between durations, which is why one duration can run past it whole.
  EXPECT_TRUE(std::all_of(plain->begin(), plain->end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(LearnedSignalTest, QualityFromMarkWidths) {
  // Units of 16 us: 35 = 560 us, 105 = 1680 us, 562 = 8992 us, 281 = 4496 us.
  struct Case {
    Bytes input;
    int32_t quality;
  };
  // Every other value is a mark. The first case has mark widths of 560 and 1680 us, two clusters
  // and quality 0; 8992 makes a third and gives 1, 4496 a fourth and gives 2. A fifth width
  // changes nothing.
  const std::vector<Case> cases = {
      {learned({35, 35, 105, 35, 35, 35}), 0},
      {learned({35, 35, 105, 35, 562, 281}), 1},
      {learned({35, 35, 105, 35, 562, 281, 281, 35}), 2},
      {learned({35, 35, 105, 35, 562, 281, 281, 35, 1000, 35}), 2},
  };
  for (const auto& c : cases) {
    const auto result = MorvekDevUtil::blueIrIn(38000, c.input);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->_quality, c.quality);
  }
}

TEST(MarkClusterTest, NearWidthsJoinAndFarWidthsStartClusters) {
  struct Case {
    std::vector<int64_t> widths;
    int clusters;
    int32_t quality;
  };
  // A width joins a cluster unless the cluster's average is less than five times the difference.
  // 673 is 113 away from 560, and 5 x 113 = 565 exceeds 560, so it starts a second cluster. No
  // clusters at all rate 2, the same as four.
  const std::vector<Case> cases = {
      {{}, 0, 2},         {{560, 672}, 1, 0},  // 560 is not less than 5 x 112
      {{560, 673}, 2, 0}, {{560, 1680, 8992}, 3, 1}, {{560, 1680, 8992, 4496, 100}, 4, 2},  // never more than four
  };
  for (const auto& c : cases) {
    ir::IrMarkClusters clusters;
    for (const int64_t w : c.widths) ir::ir_mark_cluster_add(clusters, w);
    EXPECT_EQ(clusters.count, c.clusters);
    EXPECT_EQ(ir::ir_mark_quality(clusters), c.quality);
  }
  ir::IrMarkClusters joined;
  for (const int64_t w : {560, 570, 571}) ir::ir_mark_cluster_add(joined, w);
  EXPECT_EQ(joined.clusters[0].count, 3);
  // The average is rounded to the nearest whole number by adding half the count, here 1, before
  // dividing.
  EXPECT_EQ(joined.clusters[0].average, 567);  // (1701 + 1) / 3
}

// ---------------------------------------------------------------- smart socket

uint8_t fixedFiller() {
  // The sequence carries on from call to call and from test to test, so the filler in a reply
  // depends on what ran before. Checks therefore compare unscrambled content and never the
  // scrambled bytes.
  static uint8_t next = 0x11;
  next = static_cast<uint8_t>(next * 5 + 1);
  return next;
}

// Describes one learned reply. The two optional lengths stay unset for a correct reply and are set
// to put a false length in the header.
struct ReplyFields {
  explicit ReplyFields(Bytes p) : plain(std::move(p)) {}
  Bytes plain;
  uint16_t time = 1000;
  uint16_t cycles = 38;
  std::optional<uint16_t> bodyLength;
  std::optional<uint16_t> plainLength;
  uint8_t tag = 102;
};

Bytes socketReply(const ReplyFields& f) {
  const Bytes body = SocketIrScramble::scramble(f.plain, fixedFiller);
  const uint16_t b = f.bodyLength.value_or(static_cast<uint16_t>(body.size()));
  const uint16_t d = f.plainLength.value_or(static_cast<uint16_t>(f.plain.size()));
  // The header is the tag and four 16-bit numbers, low byte first: body length B, time, cycles and
  // plain length D. Overriding B or D changes the header alone; the body that follows keeps its
  // real size.
  Bytes out = {f.tag,
               static_cast<uint8_t>(b & 0xFF),
               static_cast<uint8_t>(b >> 8),
               static_cast<uint8_t>(f.time & 0xFF),
               static_cast<uint8_t>(f.time >> 8),
               static_cast<uint8_t>(f.cycles & 0xFF),
               static_cast<uint8_t>(f.cycles >> 8),
               static_cast<uint8_t>(d & 0xFF),
               static_cast<uint8_t>(d >> 8)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

class SocketFormatTest : public DevFormatTest {};

TEST_F(SocketFormatTest, LearnedReplyBecomesACode) {
  const Bytes plain = runLength({35, 35, 105, 35, 35, 35});
  const auto result = MorvekDevUtil::socketIrIn(socketReply(ReplyFields(plain)));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->_freq, 38000);
  EXPECT_EQ(result->_quality, 0);
  EXPECT_EQ(plainOf(result->_data), plain);

  // Bytes after the body are not read.
  Bytes trailing = socketReply(ReplyFields(plain));
  trailing.insert(trailing.end(), {1, 2, 3});
  const auto again = MorvekDevUtil::socketIrIn(trailing);
  ASSERT_TRUE(again);
  EXPECT_EQ(plainOf(again->_data), plain);
}

TEST_F(SocketFormatTest, CarrierFromCyclesAndTime) {
  struct Case {
    uint16_t time;
    uint16_t cycles;
    int32_t carrier;
  };
  // The carrier is cycles times a million divided by the time in microseconds, rounded down, so 1
  // cycle in 3 us gives 333333. A time of 0 gives 0 instead of a division. In the last case the
  // product is 65,535,000,000, which does not fit in 32 bits.
  const std::vector<Case> cases = {{1000, 38, 38000}, {0, 50, 0}, {3, 1, 333333}, {65535, 65535, 1000000}};
  for (const auto& c : cases) {
    ReplyFields fields(runLength({35, 35, 105, 35, 35}));
    fields.time = c.time;
    fields.cycles = c.cycles;
    const auto result = MorvekDevUtil::socketIrIn(socketReply(fields));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->_freq, c.carrier) << c.time << " us, " << c.cycles << " cycles";
  }
}

TEST_F(SocketFormatTest, QualityCountsWholeMarkRuns) {
  struct Case {
    Bytes plain;
    int32_t quality;
  };
  // Without the closing 281 the last case would have three mark widths and quality 1. No space
  // follows that run, so it has to be counted when the bytes run out.
  const std::vector<Case> cases = {
      // 300 units across three bytes is one mark of 4800 us.
      {runLength({300, 35, 300, 35, 300}), 0},
      {runLength({35, 35, 105, 35, 562, 35}), 1},
      {runLength({35, 35, 105, 35, 562, 35, 281}), 2},  // the last run counts when it is a mark
  };
  for (const auto& c : cases) {
    const auto result = MorvekDevUtil::socketIrIn(socketReply(ReplyFields(c.plain)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->_quality, c.quality);
  }
}

TEST_F(SocketFormatTest, MalformedRepliesGiveNothing) {
  const Bytes plain = runLength({35, 35, 105, 35, 35, 35, 35, 35});  // 8 bytes, two groups
  const Bytes valid = socketReply(ReplyFields(plain));
  // The unchanged reply has to be accepted first; otherwise the refusals below would say nothing
  // about the one field each of them alters.
  ASSERT_TRUE(MorvekDevUtil::socketIrIn(valid));

  // Builds a fresh reply for each case and applies a single change, so the cases cannot affect one
  // another.
  auto withFields = [&](auto change) {
    ReplyFields fields(plain);
    change(fields);
    return socketReply(fields);
  };
  struct Case {
    const char* name;
    std::optional<Bytes> reply;
  };
  // A reply must satisfy several length rules at once. In the last case both B and D are 8, so D
  // is not above B, yet one 8-byte group carries less than eight plain bytes and the body is
  // refused.
  const std::vector<Case> cases = {
      {"missing", std::nullopt},
      {"12 bytes", Bytes(valid.begin(), valid.begin() + 12)},
      {"wrong first byte", withFields([](ReplyFields& f) { f.tag = 101; })},
      {"D of 3", withFields([](ReplyFields& f) { f.plainLength = 3; })},
      {"D of 4 gives too few bytes", withFields([](ReplyFields& f) { f.plainLength = 4; })},
      {"B of 0", withFields([](ReplyFields& f) { f.bodyLength = 0; })},
      {"B past the received bytes", withFields([](ReplyFields& f) { f.bodyLength = 17; })},
      {"D above B", withFields([](ReplyFields& f) {
         f.bodyLength = 8;
         f.plainLength = 9;
       })},
      {"D needs more groups than B holds", withFields([](ReplyFields& f) {
         f.bodyLength = 8;
         f.plainLength = 8;
       })},
  };
  for (const auto& c : cases) EXPECT_FALSE(MorvekDevUtil::socketIrIn(c.reply)) << c.name;
}

TEST_F(SocketFormatTest, PayloadUnscramblesToTheDevicePayload) {
  // One signal of each form: the first stays raw at 8 bytes, the second has 60 pairs of two
  // symbols and compresses to 4 + 1 + 6 + 30 = 41.
  for (const Bytes& plain : {runLength({100, 50, 100, 50}), runLength(repeated({562, 281, 35, 105}, 30))}) {
    const Bytes blob = blobOf(plain);
    const auto device = MorvekDevUtil::blueIrOut(0, 3, blob);
    const auto socket = MorvekDevUtil::socketIrOut(3, blob);
    ASSERT_TRUE(device);
    ASSERT_TRUE(socket);
    // The leading two bytes, low byte first, give the length before scrambling. The bytes that
    // follow are longer because of the filler, so unscramble needs this number to know where the
    // payload ends.
    const size_t length = (*socket)[0] | (*socket)[1] << 8;
    EXPECT_EQ(length, device->size());
    EXPECT_EQ(socket->size(), 2 + SocketIrScramble::scrambledLength(length));
    EXPECT_EQ(SocketIrScramble::unscramble(std::span<const uint8_t>(*socket).subspan(2), length), device);
  }
}

// ---------------------------------------------------------------- remote images

class RemoteImageTest : public DevFormatTest {
 protected:
  // Device payload of a code, as the image carries it.
  static Bytes payload(const Bytes& blob, int32_t carrier = 38000) {
    return MorvekDevUtil::blueIrOut(0, carrier, blob).value_or(Bytes());
  }
  static size_t offsetAt(const Bytes& image, size_t index) {
    const size_t n = image[1];
    // An image starts with the kind and the number of codes n, then n location bytes, then n
    // offsets of two bytes, high byte first. With two codes the offsets begin at byte 4.
    return static_cast<size_t>(image[2 + n + 2 * index]) << 8 | image[3 + n + 2 * index];
  }
  // The codes of an image, cut at their offsets.
  static std::vector<Bytes> codesOf(const Bytes& image) {
    std::vector<Bytes> out;
    const size_t n = image[1];
    for (size_t i = 0; i < n; ++i) {
      const size_t from = offsetAt(image, i);
      // No length is stored for a code: it reaches to the next offset, and the last one to the end
      // of the image.
      const size_t to = i + 1 < n ? offsetAt(image, i + 1) : image.size();
      out.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(from),
                       image.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
  }
  static Bytes locationsOf(const Bytes& image) { return Bytes(image.begin() + 2, image.begin() + 2 + image[1]); }
};

TEST_F(RemoteImageTest, KeepsTheFirstKeyOfEachValidLocation) {
  const Bytes a = blobOf(runLength({100, 50}));
  const Bytes b = blobOf(runLength({200, 50}));
  const Bytes c = blobOf(runLength({300, 50}));
  const Bytes d = blobOf(runLength({400, 50}));
  auto remote = liteRemote(
      1, 0,
      {liteKey(48, {liteCode(d)}), liteKey(2, {liteCode(a)}), liteKey(2, {liteCode(b)}), liteKey(3, {liteCode(c)})});
  const auto image = MorvekDevUtil::buildBlueRemote(0, 0, remote, BlueAirImageTable());
  ASSERT_TRUE(image);
  EXPECT_EQ((*image)[0], 0);
  // Location 3 is not valid and is dropped. Of the two keys at location 2 the one listed first
  // wins, so sorting must keep the order of keys with equal locations.
  EXPECT_EQ(locationsOf(*image), (Bytes{2, 48}));
  EXPECT_EQ(codesOf(*image), (std::vector<Bytes>{payload(a), payload(d)}));
  // Offsets count from the start of the image: two leading bytes, then one location byte and two
  // offset bytes for each code.
  EXPECT_EQ(offsetAt(*image, 0), 3u * 2 + 2);
  EXPECT_EQ(remote->extra_flag & MVLiteRemote::kExtraFlagNumberLayer, 1u);
  // The remote's keys were sorted in place.
  EXPECT_EQ((*remote->keys)[0]->location, 2);
}

TEST_F(RemoteImageTest, NumberLayerFlagOnlyForNumberLocations) {
  auto remote = liteRemote(1, 0, {liteKey(4, {liteCode(blobOf(runLength({100, 50})))})});
  // A bit already set, and unrelated to the number layer, has to survive the build.
  remote->extra_flag = 0x10;
  ASSERT_TRUE(MorvekDevUtil::buildBlueRemote(0, 0, remote, BlueAirImageTable()));
  EXPECT_EQ(remote->extra_flag, 0x10u);
}

TEST_F(RemoteImageTest, ToggleHalfGetsBitSeven) {
  const Bytes first = blobOf(runLength({100, 50}));
  const Bytes second = blobOf(runLength({150, 50}));
  const Bytes third = blobOf(runLength({250, 50}));
  // Unsorted on purpose: the second half of the pair (mark 2) is listed first.
  auto remote = liteRemote(5, 0, {liteKey(5, {liteCode(second, 2), liteCode(first, 1), liteCode(third, 3)})});
  const auto image = MorvekDevUtil::buildBlueRemote(0, 0, remote, BlueAirImageTable());
  ASSERT_TRUE(image);
  // The code with mark 1 goes to the plain location and the one with mark 2 to the same location
  // with bit 7 set, 0x85. The code with mark 3 gets no entry.
  EXPECT_EQ(locationsOf(*image), (Bytes{0x05, 0x85}));
  EXPECT_EQ(codesOf(*image), (std::vector<Bytes>{payload(first), payload(second)}));
}

TEST_F(RemoteImageTest, OffsetsAreBigEndian) {
  const Bytes big = blobOf(runLength(spread(130, 300)));
  auto remote = liteRemote(1, 0, {liteKey(4, {liteCode(big)}), liteKey(5, {liteCode(big)})});
  const auto image = MorvekDevUtil::buildBlueRemote(0, 0, remote, BlueAirImageTable());
  ASSERT_TRUE(image);
  // The first payload is 4 + 300 * 2 = 604 bytes, so the second code starts at 612, or 0x264. An
  // offset above 255 is needed for a swapped byte order to show.
  const size_t second = 8 + payload(big).size();
  ASSERT_GT(second, 255u);
  EXPECT_EQ((*image)[4], 0);
  EXPECT_EQ((*image)[5], 8);
  EXPECT_EQ((*image)[6], second >> 8);
  EXPECT_EQ((*image)[7], second & 0xFF);
}

TEST_F(RemoteImageTest, StaysWithinFourKilobytes) {
  const Bytes big = blobOf(runLength(spread(130, 800)));  // a 900-byte payload
  ASSERT_EQ(payload(big).size(), 900u);
  std::vector<std::shared_ptr<MVLiteKey>> keys;
  for (const int32_t location : {2, 4, 5, 6, 7, 9}) keys.push_back(liteKey(location, {liteCode(big)}));
  const Bytes small = blobOf(runLength({100, 50}));
  keys.push_back(liteKey(10, {liteCode(small)}));  // after the first code that does not fit: left out too
  const auto image = MorvekDevUtil::buildBlueRemote(0, 0, liteRemote(1, 0, keys), BlueAirImageTable());
  ASSERT_TRUE(image);
  EXPECT_LE(image->size(), MorvekDevUtil::kMaxImageLength);
  // Four codes make 2 + 12 + 3600 = 3614 bytes. A fifth would bring the image to 4517, over four
  // kilobytes.
  EXPECT_EQ(locationsOf(*image), (Bytes{2, 4, 5, 6}));
  EXPECT_EQ(image->size(), 2 + 3 * 4 + 4 * 900u);
}

TEST_F(RemoteImageTest, CodesThatDoNotConvertAreLeftOut) {
  const Bytes good = blobOf(runLength({100, 50}));
  auto remote = liteRemote(1, 0,
                           {liteKey(2, {liteCode(blobOf(Bytes{0x10, 0x20}))}), liteKey(4, {liteCode(Bytes(48, 7))}),
                            liteKey(5, {liteCode(good)})});
  const auto image = MorvekDevUtil::buildBlueRemote(0, 0, remote, BlueAirImageTable());
  ASSERT_TRUE(image);
  EXPECT_EQ(locationsOf(*image), Bytes{5});

  auto noneConverts = liteRemote(2, 2, {liteKey(2, {liteCode(Bytes(48, 7))})});
  // Codes with data that fail to convert still give an image, with the kind and a count of 0. This
  // differs from a remote whose codes have no data, which gives no image.
  EXPECT_EQ(MorvekDevUtil::buildBlueRemote(0, 0, noneConverts, BlueAirImageTable()), (Bytes{2, 0}));
}

TEST_F(RemoteImageTest, RemotesWithoutAnImage) {
  const Bytes code = blobOf(runLength({100, 50}));
  struct Case {
    const char* name;
    std::shared_ptr<MVLiteRemote> remote;
    int32_t version;
  };
  // Each case breaks one requirement. Kinds 1 and 2 belong to machine type 2, and that type
  // accepts no other kind; the location, key-map version and data checks apply besides.
  const std::vector<Case> cases = {
      {"missing", nullptr, 0},
      {"no keys", liteRemote(1, 0, {}), 0},
      {"keys without codes", liteRemote(1, 0, {liteKey(4, {})}), 0},
      {"codes without data", liteRemote(1, 0, {liteKey(4, {liteCode(std::nullopt)})}), 0},
      {"only invalid locations", liteRemote(1, 0, {liteKey(3, {liteCode(code)}), liteKey(0, {liteCode(code)})}), 0},
      {"another key-map version", liteRemote(1, 0, {liteKey(4, {liteCode(code)})}), 1},
      {"air conditioner of kind 0", liteRemote(2, 0, {liteKey(4, {liteCode(code)})}), 0},
      {"air conditioner of kind 3", liteRemote(2, 3, {liteKey(4, {liteCode(code)})}), 0},
      {"kind 2 on another machine", liteRemote(1, 2, {liteKey(4, {liteCode(code)})}), 0},
      {"kind 1 on another machine", liteRemote(1, 1, {liteKey(4, {liteCode(code)})}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(MorvekDevUtil::buildBlueRemote(0, c.version, c.remote, BlueAirImageTable())) << c.name;
  }
  // The same code at the same location is accepted when type 2 meets kind 2, so the refusals above
  // come from the combination and not from the code.
  const auto noScreenAir =
      MorvekDevUtil::buildBlueRemote(0, 0, liteRemote(2, 2, {liteKey(4, {liteCode(code)})}), BlueAirImageTable());
  ASSERT_TRUE(noScreenAir);
  EXPECT_EQ((*noScreenAir)[0], 2);
}

TEST_F(RemoteImageTest, ValidKeyLocations) {
  const std::vector<int32_t> valid = {2,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 18, 21,
                                      22, 23, 24, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
  // Starts below zero and goes beyond 127, so negative numbers and locations with bit 7 already
  // set are tried as well.
  for (int32_t location = -1; location <= 130; ++location) {
    const bool expected = std::find(valid.begin(), valid.end(), location) != valid.end();
    EXPECT_EQ(MorvekDevUtil::isValidBlueKeyLocation(0, location), expected) << location;
    EXPECT_FALSE(MorvekDevUtil::isValidBlueKeyLocation(1, location)) << location;
  }
}

TEST_F(RemoteImageTest, ProtocolFromRemoteId) {
  struct Case {
    std::optional<std::string> id;
    int32_t protocol;
  };
  // Dashes and underscores are skipped and sixteen hexadecimal digits must remain, with 0 first, 0
  // fourth and 2 fifth. Digits ten to twelve are 1B0, which is 432. Anything else gives 0, meaning
  // that the id names no protocol.
  const std::vector<Case> cases = {
      {"0AB02CDEF1B0B345", 432},
      {"0ab02cdef1b0b345", 432},
      {"0AB0-2CDE_F1B0-B345", 432},
      {"0AB02CDEF1B0B3456", 0},  // 17 digits
      {"0AB02CDEFgB0B345", 0},   // not hexadecimal
      {"0AB02CDEF1B0B34", 0},    // 15 digits
      {"1AB02CDEF1B0B345", 0},   // first digit
      {"0AB12CDEF1B0B345", 0},   // fourth digit
      {"0AB03CDEF1B0B345", 0},   // fifth digit
      {"0AB02CDEF1B0 B345", 0},  // a space
      {"", 0},
      {std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MorvekDevUtil::protocolFromRemoteId(c.id), c.protocol) << c.id.value_or("(none)");
  }
}

TEST_F(RemoteImageTest, AirConditionerByProtocolTakesItsImage) {
  Bytes image432(300);
  Bytes image12(208);
  // The two images differ in length and in filling, so taking the wrong one cannot pass unnoticed.
  for (size_t i = 0; i < image432.size(); ++i) image432[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < image12.size(); ++i) image12[i] = static_cast<uint8_t>(i * 3 + 1);
  BlueAirImageTable table;
  ASSERT_TRUE(table.insert(432, *MorvekDevUtil::cipher().blobEncrypt(image432)));
  ASSERT_TRUE(table.insert(12, *MorvekDevUtil::cipher().blobEncrypt(image12)));

  struct Case {
    std::optional<std::string> id;
    int32_t protocol;
    std::optional<Bytes> expected;
  };
  // A protocol read from the id takes precedence over the remote's own field, so the first case
  // gets image 432 despite its 12. An id that does not parse falls back to the field, and a
  // protocol absent from the table gives nothing.
  const std::vector<Case> cases = {
      {"0AB02CDEF1B0B345", 12, image432}, {"0AB02CDEF1B0B3456", 12, image12}, {"0AB02CDEFgB0B345", 12, image12},
      {std::nullopt, 12, image12},        {std::nullopt, 13, std::nullopt},   {std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    auto remote = liteRemote(2, 1, {liteKey(4, {liteCode(blobOf(runLength({100, 50})))})});
    remote->_id = c.id;
    remote->protocol = c.protocol;
    // The result is the deciphered table entry as it stands; the remote's key and its code do not
    // appear in it.
    EXPECT_EQ(MorvekDevUtil::buildBlueRemote(0, 0, remote, table), c.expected) << c.id.value_or("(none)");
  }
}

TEST_F(RemoteImageTest, ShippedTableHasNoAirConditionerImages) {
  for (const int32_t protocol : {1, 12, 432, 770}) {
    auto remote = liteRemote(2, 1, {liteKey(4, {liteCode(blobOf(runLength({100, 50})))})});
    remote->protocol = protocol;
    // Called without a table, buildBlueRemote uses the shipped one.
    EXPECT_FALSE(MorvekDevUtil::buildBlueRemote(0, 0, remote)) << protocol;
  }
  // Keyed remotes do not need the table.
  EXPECT_TRUE(
      MorvekDevUtil::buildBlueRemote(0, 0, liteRemote(1, 0, {liteKey(4, {liteCode(blobOf(runLength({100, 50})))})})));
}

}  // namespace
