// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder entry, the registry and the dispatch table.
#include "irengine/ac/AirEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../CipherTestUtil.h"
#include "AirTestUtil.h"

using namespace ir;
using airtest::c26;
using airtest::entriesOf;

namespace {

// Follows an air-conditioner state from its protocol id to carrier, timings and enciphered blob.
// The fixture's tests run encode_air_state against the built-in registry and share one timing
// array and one blob buffer between calls, so leftovers of an earlier call would show. The
// registry tests check the dispatch table, fill local registries to see what add refuses, and
// sweep extreme states through every registered protocol.
class AirEncoderTest : public ::testing::Test {
 protected:
  CodeCipher cipher{irtest::kTestKey, irtest::kTestReadings};
  IrTimingArray timings;
  IrBlobBuffer blob;

  int encode(const air_state& s, uint32_t& carrier) { return encode_air_state(s, carrier, timings, blob, cipher); }
};

// The 23 + 14 ids this build registers.
const std::vector<uint16_t> kRegistered = {1,  2,  3,  4,  5,  6,  7,  8,  9,   10,  11,  12,  13,
                                           14, 15, 16, 17, 18, 21, 22, 23, 24,  25,  31,  32,  45,
                                           47, 53, 54, 58, 178, 195, 201, 202, 203, 206, 227};

}  // namespace

TEST_F(AirEncoderTest, IdsWithoutAnEncoderGiveNoCode) {
  // Outside the dispatch table (742 and 746 included: the validity list of
  // the built-in data names them, the table does not).
  for (int id : {0, 19, 20, 742, 746, 771, 65535}) {
    SCOPED_TRACE(id);
    // Carrier, count and first blob byte start with leftovers to tell apart what a refused id
    // clears (carrier and count) from what it leaves (the blob). Callers must therefore go by the
    // returned length, not by the buffer.
    uint32_t carrier = 1234;
    timings.count = 17;
    blob.bytes[0] = 0xAB;
    EXPECT_EQ(encode(c26(id), carrier), 0);
    EXPECT_EQ(carrier, 0u);
    EXPECT_EQ(timings.count, 0);
    EXPECT_EQ(blob.bytes[0], 0xAB) << "the blob buffer keeps what it held";
    EXPECT_EQ(air_frames(c26(id)).count, 0);
    EXPECT_EQ(air_timings(c26(id)).count, 0);
  }
}

TEST_F(AirEncoderTest, CarrierIsResetByEveryCall) {
  uint32_t carrier = 0;
  ASSERT_GT(encode(c26(21), carrier), 0);
  EXPECT_EQ(carrier, 39500u);
  // Protocol 1 sets no carrier of its own; without the reset it would inherit 39500 from the call
  // before.
  ASSERT_GT(encode(c26(1), carrier), 0);
  EXPECT_EQ(carrier, 0u);
}

TEST_F(AirEncoderTest, CarrierIsStoredForKeyFramesToo) {
  uint32_t carrier = 0;
  air_state s = c26(21);
  // Key 800 with power 0 is a power-off press; it must report the same carrier as the plain state
  // in the test above.
  s.current_key = 800;
  s.power = 0;
  ASSERT_GT(encode(s, carrier), 0);
  EXPECT_EQ(carrier, 39500u);
}

TEST_F(AirEncoderTest, SameStateSameTimingsBlobsDifferOnlyByVector) {
  for (uint16_t id : kRegistered) {
    SCOPED_TRACE(id);
    const air_state s = c26(id);
    const std::vector<int32_t> first = entriesOf(air_timings(s));
    EXPECT_EQ(entriesOf(air_timings(s)), first);

    uint32_t carrier = 0;
    const int n1 = encode(s, carrier);
    ASSERT_GE(n1, 32);
    EXPECT_EQ(n1 % 16, 0);
    // Copied before the second encode, which writes into the same buffer; comparing the buffer
    // with itself would prove nothing.
    const Bytes blob1(blob.bytes.begin(), blob.bytes.begin() + n1);
    const int n2 = encode(s, carrier);
    ASSERT_EQ(n2, n1);
    const Bytes blob2(blob.bytes.begin(), blob.bytes.begin() + n2);
    EXPECT_NE(blob1, blob2);
    // The last 16 bytes must differ too, so the change reaches the end of the blob and is not
    // confined to its beginning. Deciphered, both blobs are equal again.
    EXPECT_NE(Bytes(blob1.end() - 16, blob1.end()), Bytes(blob2.end() - 16, blob2.end()));
    EXPECT_EQ(cipher.blobDecrypt(blob1).bytes, cipher.blobDecrypt(blob2).bytes);

    // The blob decodes to the timings (plus the closing space the reader adds).
    IrTimingArray back;
    const int m = ir_blob_to_timings(blob1, back, cipher);
    // More than one entry guarantees that the pop_back below has something to remove.
    ASSERT_GT(m, 1);
    std::vector<int32_t> decoded = entriesOf(back);
    decoded.pop_back();
    ASSERT_EQ(decoded.size(), first.size());
    // Durations may come back from the blob up to 8 units off, so an exact comparison would be too
    // strict.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(decoded[i], first[i], 8) << i;
  }
}

TEST_F(AirEncoderTest, KeysNoProtocolKnowsGiveTheFrameOfTheState) {
  for (uint16_t id : kRegistered) {
    SCOPED_TRACE(id);
    air_state a = c26(id);
    a.current_key = 0;
    air_state b = c26(id);
    b.current_key = 804;
    EXPECT_EQ(airtest::framesHex(a), airtest::framesHex(b));
  }
  // The loop only shows that keys 0 and 804 agree with each other. These fixed bytes pin the frame
  // itself: three pairs whose second byte is the complement of the first, such as 65 and 9A.
  air_state s = c26(1);
  s.current_key = 0;
  EXPECT_EQ(airtest::framesHex(s), "EF 10 65 9A 3C C3");
  s.current_key = 804;
  EXPECT_EQ(airtest::framesHex(s), "EF 10 65 9A 3C C3");
}

TEST(AirRegistry, DispatchTableHas346AscendingIds) {
  EXPECT_TRUE(std::is_sorted(kAirDispatchIds.begin(), kAirDispatchIds.end()));
  // is_sorted accepts equal neighbours, so the count of distinct ids is what exposes a duplicate.
  EXPECT_EQ(std::set<uint16_t>(kAirDispatchIds.begin(), kAirDispatchIds.end()).size(), 346u);
  EXPECT_EQ(kAirDispatchIds.front(), 1);
  EXPECT_EQ(kAirDispatchIds.back(), 770);
  // 19, 20, 26 and 100 lie between the first and last id, so membership cannot be replaced by a
  // range test.
  for (int id : {19, 20, 26, 100, 771}) EXPECT_FALSE(airInDispatchTable(id)) << id;
}

TEST(AirRegistry, EveryRegisteredIdIsInTheDispatchTable) {
  const std::vector<uint16_t> ids = airProtocolRegistry().ids();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (uint16_t id : ids) EXPECT_TRUE(airInDispatchTable(id)) << id;
  // Checks presence only: the registry may hold more ids than kRegistered lists.
  for (uint16_t id : kRegistered) EXPECT_NE(airProtocolRegistry().find(id), nullptr) << id;
}

TEST(AirRegistry, RefusesIdsOutsideTheTableDuplicatesAndEmptyBuilders) {
  AirProtocolRegistry r;
  auto builder = [](const air_state&, AirFrames& out) { out.add(8); };
  EXPECT_FALSE(r.add(airProtocol(19, builder)));
  // A refused entry must not occupy its id: the next call adds 35 successfully, and only the one
  // after it is a duplicate.
  EXPECT_FALSE(r.add(airProtocol(35, nullptr)));
  EXPECT_TRUE(r.add(airProtocol(35, builder)));
  EXPECT_FALSE(r.add(airProtocol(35, builder)));
  EXPECT_TRUE(r.add(airProtocol(1, builder)));
  // Ids come back ascending although 35 went in before 1.
  EXPECT_EQ(r.ids(), (std::vector<uint16_t>{1, 35}));
}

TEST(AirRegistry, CustomEmitterAndBuilderWithoutFrames) {
  AirProtocolRegistry r;
  r.add(airProtocol(
      35, [](const air_state&, AirFrames& out) { out.add(std::vector<uint8_t>{0xA5}); }, {}, 38000,
      [](const AirFrames& frames, const AirTimingProfile&, AirSignalWriter& w) {
        // This emitter replaces the profile-driven output and reads the frame directly: byte 0xA5
        // becomes a space of 165.
        w.mark(1000);
        w.space(frames.frame[0][0]);
        w.mark(500);
      }));
  // A state for which the protocol gives no code.
  r.add(airProtocol(36, [](const air_state&, AirFrames&) {}, {}, 41000));

  IrTimingArray t;
  uint32_t carrier = 0;
  EXPECT_EQ(air_write_timings(r, c26(35), carrier, t), 3);
  EXPECT_EQ(entriesOf(t), (std::vector<int32_t>{1000, -0xA5, 500}));
  EXPECT_EQ(carrier, 38000u);

  IrBlobBuffer blob;
  // The declared 41000 must not appear for a builder that adds no frame. Carrier and array still
  // hold 38000 and three entries from the call above, and both have to be cleared.
  EXPECT_EQ(encode_air_state(r, c26(36), carrier, t, blob), 0);
  EXPECT_EQ(carrier, 0u);
  EXPECT_EQ(t.count, 0);
}

TEST(AirRegistry, AnyStateStaysInsideFramesAndTheArray) {
  // Extreme values in every field: each protocol still writes a bounded
  // signal that starts with a mark and ends with one, except the few whose
  // signal ends with the space of its last bit.
  const std::set<uint16_t> endsWithSpace = {172, 340, 395, 405};
  for (const AirProtocol& p : airProtocolRegistry().protocols()) {
    for (int v : {0, 1, 2, 3, 5, 7, 15, 31, 99, 128, 255}) {
      air_state s;
      s.protocol = p.id;
      for (uint8_t& field : s.values) field = static_cast<uint8_t>(v);
      for (int k : {0, 800, 811, 870, 876, 882, 883, -1, 32767}) {
        s.current_key = static_cast<int16_t>(k);
        // Runs from -50 at v = 0 to 3265 at v = 255, so negative times and times beyond a day of
        // 1440 minutes are covered; the click count is zero or negative.
        s.timer_value = v * 13 - 50;
        s.click_count = -v;
        const IrTimingArray t = air_timings(s);
        // States that have no code by design.
        if ((p.id == 740 && s.mode == 1) || (p.id == 737 && (s.mode == 3 || k == 883))) {
          // The exempt states are asserted too: if one of them starts to give a signal, this
          // condition has to change with it.
          ASSERT_EQ(t.count, 0) << p.id;
          continue;
        }
        ASSERT_GT(t.count, 0) << p.id;
        ASSERT_LE(t.count, kIrTimingCapacity);
        ASSERT_GT(t.entries[0], 0);
        // The count is known to be above zero here, so the index cannot go below the first entry.
        const int32_t last = t.entries[static_cast<size_t>(t.count - 1)];
        if (endsWithSpace.count(p.id)) {
          ASSERT_LT(last, 0) << p.id;
        } else {
          ASSERT_GT(last, 0) << p.id;
        }
      }
    }
  }
}
