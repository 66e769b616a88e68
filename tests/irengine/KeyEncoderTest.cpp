// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/KeyEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <numeric>
#include <vector>

#include "CipherTestUtil.h"
#include "IrFrameTestUtil.h"

using namespace ir;
using irtest::entriesOf;

namespace {

// Turns small key records into infrared signals and checks the marks (positive), spaces
// (negative), carrier and blob length that come out. A record's first byte selects the protocol.
// Tests of signal shape go through timingsOf, which encodes a one-record table without a blob; the
// others call encode_key, which also enciphers the signal. Calls without a table argument read the
// program-wide key table, so tests that replace it must put the old one back, by scope or by hand.
constexpr int kProtocols = 40;
const std::vector<int> kWithoutEncoder = {15, 23, 24, 25, 28, 39};

// Answers only for protocols 1 to kProtocols. 0 and 41 are not in the list either, so they yield
// true and callers must check the range themselves.
bool hasEncoder(int protocol) {
  return std::find(kWithoutEncoder.begin(), kWithoutEncoder.end(), protocol) == kWithoutEncoder.end();
}

// The protocol is narrowed to one byte, so it must lie in 0 to 255. The eighth byte is 0xEE in
// every record built here.
KeyRecord recordOf(int protocol, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b4 = 0, uint8_t b5 = 0,
                   uint8_t b6 = 0) {
  return {static_cast<uint8_t>(protocol), b1, b2, b3, b4, b5, b6, 0xEE};
}

class KeyEncoderTest : public ::testing::Test {
 protected:
  CodeCipher cipher{irtest::kTestKey, irtest::kTestReadings};

  // Timings of one record (key number 0 of a one-record table).
  std::vector<int32_t> timingsOf(const KeyRecord& record, int toggle = 0, int* carrierOut = nullptr) {
    const std::vector<KeyRecord> records = {record};
    IrTimingArray a;
    // Starts at -1 so that a 0 read afterwards shows the encoder stored it.
    int carrier = -1;
    const int n = encode_key_timings(KeyRecordTable(records), 0, carrier, toggle, a);
    EXPECT_EQ(n, a.count);
    if (carrierOut != nullptr) *carrierOut = carrier;
    return entriesOf(a);
  }
};

}  // namespace

TEST_F(KeyEncoderTest, Protocol1SendsTheBytesInItsOrderLeastSignificantBitFirst) {
  std::vector<int32_t> expected = {8947, -4436};
  // The bytes go out as b3, b4, b1, b2. 0x56 is 01010110, so its spaces from bit 0 up are short,
  // long, long, short, long, short, long, short.
  for (uint8_t byte : {0x56, 0x78, 0x12, 0x34}) {
    for (int i = 0; i < 8; ++i) {
      expected.push_back(574);
      expected.push_back(((byte >> i) & 1) != 0 ? -1635 : -534);
    }
  }
  // Stop mark, gap, a second lead with a shorter space, and a last mark: 2 + 4 * 16 + 5 = 71
  // entries.
  expected.insert(expected.end(), {574, -39567, 8945, -2220, 574});
  ASSERT_EQ(expected.size(), 71u);

  int carrier = -1;
  EXPECT_EQ(timingsOf(recordOf(1, 0x12, 0x34, 0x56, 0x78), 0, &carrier), expected);
  EXPECT_EQ(carrier, 0);

  const std::vector<KeyRecord> records = {recordOf(1, 0x12, 0x34, 0x56, 0x78)};
  IrBlobBuffer blob;
  const int len = encode_key(KeyRecordTable(records), 0, carrier, 0, blob, cipher);
  // Must stop the test on failure, because the result of ir_blob_data for this length is
  // dereferenced below.
  ASSERT_GT(len, 0);
  IrTimingArray back;
  EXPECT_EQ(ir_blob_to_timings(*ir_blob_data(blob, len), back, cipher), 72);  // and the closing space
}

TEST_F(KeyEncoderTest, Protocol5FrameLastsTheSameWhateverTheData) {
  const uint8_t values[][3] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x12, 0x01, 0x80}, {0xA5, 0xF0, 0x0F}};
  for (const auto& v : values) {
    const std::vector<int32_t> t = timingsOf(recordOf(5, v[0], 0, v[1], v[2]));
    // Lead, 32 bits, stop mark and the gap.
    ASSERT_GT(t.size(), 68u);
    // Entries 0-1 are the lead, 2-65 the bits, 66 the stop mark and 67 the gap. One bits and zero
    // bits differ in length, so the gap has to absorb the difference for the sum to stay at
    // 107680.
    ASSERT_LT(t[67], 0);
    int64_t total = 0;
    for (size_t i = 0; i <= 67; ++i) total += std::abs(t[i]);
    EXPECT_EQ(total, 107680) << int(v[1]) << " " << int(v[2]);
  }
}

TEST_F(KeyEncoderTest, Protocol12ParityMark) {
  struct Case {
    uint8_t b3, b1;
    int32_t parity;
  };
  // An odd number of ones in b3 and b1 together gives the long mark, an even number the short one:
  // 7 and 0xFF hold 3 + 8 = 11 ones, so 1230; 3 and 0 hold two, so 410.
  for (const Case& c : {Case{1, 0, 1230}, Case{3, 0, 410}, Case{0, 0x01, 1230}, Case{7, 0xFF, 1230}, Case{0, 0, 410}}) {
    const std::vector<int32_t> t = timingsOf(recordOf(12, c.b1, 0, c.b3));
    // 11 bits of mark and space, then the parity mark and the gap; four times.
    ASSERT_EQ(t.size(), 96u);
    // Each copy takes 11 * 2 + 2 = 24 entries, so copy k has its parity mark at 24k + 22 and its
    // gap at 24k + 23.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(t[24 * k + 22], c.parity) << int(c.b3) << " " << int(c.b1);
      EXPECT_EQ(t[24 * k + 23], -32435);
    }
  }
}

TEST_F(KeyEncoderTest, ToggleChangesOnlyTheToggleBit) {
  // b3 has bits 3 and 5 clear, so toggle 1 changes them.
  const uint8_t b1 = 0x5A, b2 = 0x3C, b3 = 0x81, b4 = 0x42, b5 = 0x99, b6 = 0x66;
  // Entries that differ between toggle 0 and 1.
  const std::map<int, std::vector<size_t>> toggled = {
      {4, {4, 5}},     // third bi-phase bit: halves swap
      {10, {3, 27}},   // second bit's space, in both copies
      {22, {9, 35}},   // fifth bit's space, in both copies
      {33, {10, 11}},  // the toggle symbol after lead and four bits
  };
  for (int p = 1; p <= kProtocols; ++p) {
    if (!hasEncoder(p)) continue;
    SCOPED_TRACE(testing::Message() << "protocol " << p);
    const std::vector<int32_t> a = timingsOf(recordOf(p, b1, b2, b3, b4, b5, b6), 0);
    const std::vector<int32_t> b = timingsOf(recordOf(p, b1, b2, b3, b4, b5, b6), 1);
    ASSERT_EQ(a.size(), b.size());
    std::vector<size_t> differing;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) differing.push_back(i);
    // A protocol missing from the map must ignore the toggle completely. Where a signal holds two
    // copies, the same bit has to change in both: protocol 10 repeats after 24 entries, hence 3
    // and 27.
    const auto it = toggled.find(p);
    EXPECT_EQ(differing, it != toggled.end() ? it->second : std::vector<size_t>{});
  }
}

TEST_F(KeyEncoderTest, CarrierPerProtocol) {
  const std::map<int, int> carriers = {{4, 39200}, {12, 39500}, {19, 56000}, {22, 33000},
                                       {26, 41900}, {36, 56000}, {40, 37400}};
  std::vector<KeyRecord> records;
  // Record p holds protocol p, so the key number used below is also the protocol number; 0 and 41
  // are the neighbours just outside the range.
  for (int p = 0; p <= kProtocols + 1; ++p) records.push_back(recordOf(p, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66));
  const KeyRecordTable table(records);
  for (int p = 0; p <= kProtocols + 1; ++p) {
    SCOPED_TRACE(testing::Message() << "protocol " << p);
    // Every call starts from carrier 0, whatever the previous one set.
    int carrier = 12345;
    IrBlobBuffer blob;
    const int len = encode_key(table, p, carrier, 0, blob, cipher);
    const auto it = carriers.find(p);
    EXPECT_EQ(carrier, it != carriers.end() ? it->second : 0);
    // The range test is needed because hasEncoder is true for 0 and 41 as well.
    const bool codes = p >= 1 && p <= kProtocols && hasEncoder(p);
    if (codes) {
      EXPECT_GT(len, 0);
      EXPECT_EQ(len % 16, 0);
    } else {
      EXPECT_EQ(len, 0);
    }
  }
}

TEST_F(KeyEncoderTest, NoCodeForKeysOutsideTheTableOrProtocolsWithoutEncoder) {
  std::vector<KeyRecord> records;
  for (int p : kWithoutEncoder) records.push_back(recordOf(p, 1, 2, 3, 4));
  records.push_back(recordOf(0, 1, 2, 3, 4));
  records.push_back(recordOf(41, 1, 2, 3, 4));
  records.push_back(recordOf(255, 1, 2, 3, 4));
  records.push_back(recordOf(4, 1, 2, 3, 4));  // a carrier-setting protocol last
  // The braces matter: with parentheses this line would declare a function taking a parameter
  // called records, and no table would be installed.
  ScopedKeyRecordTable scope{KeyRecordTable(records)};

  // Ten records give last = 9, so the refused keys are 0 to 8, then 10 and -1.
  const long long last = static_cast<long long>(records.size()) - 1;
  std::vector<long long> keys;
  for (long long k = 0; k < last; ++k) keys.push_back(k);
  keys.push_back(last + 1);  // one past the last record
  keys.push_back(-1);
  for (long long key : keys) {
    // A nonzero start shows that a refused key still resets the carrier; likewise the two entries
    // put in the array below must be gone afterwards.
    int carrier = 777;
    IrBlobBuffer blob;
    EXPECT_EQ(encode_key(key, carrier, 0, blob, cipher), 0) << key;
    EXPECT_EQ(carrier, 0) << key;
    IrTimingArray a = irtest::arrayOf({1, -2});
    EXPECT_EQ(encode_key_timings(keyRecordTable(), key, carrier, 1, a), 0);
    EXPECT_EQ(a.count, 0);
  }
  int carrier = 0;
  IrBlobBuffer blob;
  // The same table does encode its last record, so the refusals above come from the keys and
  // protocols, not from the table.
  EXPECT_GT(encode_key(last, carrier, 0, blob, cipher), 0);
  EXPECT_EQ(carrier, 39200);
}

TEST_F(KeyEncoderTest, SignalLengthsAndEndings) {
  // Entries written (before merging) and whether the signal ends on a mark.
  struct Case {
    int protocol;
    size_t entries;
    bool endsOnMark;
  };
  // One row for each of the 34 protocols with an encoder. Strict alternation from a first mark
  // would end odd counts on a mark and even counts on a space; 4, 16 and 33 depart from that, so
  // the ending is listed separately.
  const Case cases[] = {
      {1, 71, true},   {2, 51, true},   {3, 67, true},   {4, 28, true},   {5, 73, true},   {6, 91, true},
      {7, 199, true},  {8, 65, true},   {9, 75, true},   {10, 47, true},  {11, 127, true}, {12, 96, false},
      {13, 95, true},  {14, 103, true}, {16, 17, false},  {17, 55, true},  {18, 75, true},  {19, 102, false},
      {20, 99, true},  {21, 69, true},  {22, 51, true},  {26, 65, true},  {27, 89, true},  {29, 87, true},
      {30, 83, true},  {31, 63, true},  {32, 271, true}, {33, 44, true}, {34, 199, true}, {35, 55, true},
      {36, 103, true}, {37, 135, true}, {38, 73, true},  {40, 95, true},
  };
  size_t longest = 0;
  for (const Case& c : cases) {
    // With b1 = 0x01 the last bi-phase bit is a "1" for 4 (space, mark) and a
    // "0" for 33 (space, mark); the last slot of 16 (bit 4 of b1) is a space.
    const std::vector<int32_t> t = timingsOf(recordOf(c.protocol, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06));
    EXPECT_EQ(t.size(), c.entries) << "protocol " << c.protocol;
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back() > 0, c.endsOnMark) << "protocol " << c.protocol;
    longest = std::max(longest, t.size());
  }
  // Exact equality, not an upper bound: protocol 32 sets the maximum with 271 entries, and a
  // longer signal needs the constant raised with it.
  EXPECT_EQ(longest, static_cast<size_t>(kKeyEncoderMaxEntries));
}

TEST_F(KeyEncoderTest, ProgramTableIsUsedOutsideScopes) {
  // Static storage keeps the records alive beyond this test body, independent of how long a table
  // refers to them.
  static const std::vector<KeyRecord> program = {recordOf(22, 0x15)};
  static const std::vector<KeyRecord> fixture = {recordOf(1, 0x15), recordOf(1, 0x16)};
  const KeyRecordTable before = keyRecordTable();
  installKeyRecordTable(KeyRecordTable(program));
  {
    ScopedKeyRecordTable scope{KeyRecordTable(fixture)};
    EXPECT_EQ(keyRecordTable().size(), 2u);
  }
  EXPECT_EQ(keyRecordTable().size(), 1u);
  int carrier = 0;
  IrBlobBuffer blob;
  EXPECT_GT(encode_key(0, carrier, 0, blob, cipher), 0);
  EXPECT_EQ(carrier, 33000);
  // Puts back the table saved at the start. The checks above are all EXPECT, which carry on after
  // a failure; a failing ASSERT would return early and leave this table to later tests.
  installKeyRecordTable(before);
}
