// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/IrCodeBlob.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "CipherTestUtil.h"

using namespace ir;
using irtest::cbcBlob;
using irtest::fromHex;
using irtest::kTestKey;
using irtest::kTestReadings;
using irtest::toHex;

namespace {

// Checks the conversion between arrays of signed durations in microseconds and enciphered blobs,
// in both directions. Positive entries are marks and negative ones spaces. The writer merges the
// entries in place, packs them into run-length bytes (top bit set for a mark, low seven bits
// counting units of 16 us) and enciphers those; the reader undoes this and closes the signal with
// a space of at least 10 ms. Since the vector changes from blob to blob, results are mostly
// compared as merged entries, deciphered bytes or entries read back.
class IrCodeBlobTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the generator starts from the same point
  // whatever ran before.
  CodeCipher cipher{kTestKey, kTestReadings};

  static IrTimingArray arrayOf(const std::vector<int32_t>& values) {
    IrTimingArray a;
    for (int32_t v : values) EXPECT_TRUE(a.push(v));
    return a;
  }
  static std::vector<int32_t> entries(const IrTimingArray& a) {
    return std::vector<int32_t>(a.entries.begin(), a.entries.begin() + std::max(a.count, 0));
  }
  // Writes and returns the blob, or an empty vector on an error.
  Bytes write(const std::vector<int32_t>& values) {
    IrTimingArray a = arrayOf(values);
    IrBlobBuffer buffer;
    const int len = ir_timings_to_blob(a, buffer, cipher);
    return len > 0 ? *ir_blob_data(buffer, len) : Bytes{};
  }
  // A blob carrying exactly these run-length bytes.
  Bytes blobOf(const Bytes& runLength) { return *cipher.blobEncrypt(runLength); }
  // 0x81 is a mark of one unit and 0x01 a space of one unit. Neighbours differ in sign, so nothing
  // merges and n bytes give n runs.
  static Bytes alternating(size_t n, bool markFirst) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = ((i % 2 == 0) == markFirst) ? 0x81 : 0x01;
    return b;
  }
};

}  // namespace

// ---------------------------------------------------------------- timing array

TEST(IrTimingArray, PushRefusesWhenFull) {
  IrTimingArray a;
  for (int i = 0; i < kIrTimingCapacity; ++i) ASSERT_TRUE(a.push(i + 1));
  EXPECT_FALSE(a.push(99));
  EXPECT_EQ(a.count, kIrTimingCapacity);
  EXPECT_EQ(a.entries.back(), kIrTimingCapacity);
  a.clear();
  EXPECT_EQ(a.count, 0);
  EXPECT_TRUE(a.push(7));
}

// ---------------------------------------------------------------- writer

TEST_F(IrCodeBlobTest, WriterMergesRoundsAndCompacts) {
  struct Case {
    const char* what;
    std::vector<int32_t> in;
    int expectedLen;
    std::vector<int32_t> compacted;
    std::string plainHex;
  };
  // Full bytes stand for 127 * 16 = 2032 us and the rest is rounded to whole units: 900 gives (900
  // + 8) / 16 = 56, or b8, and -2040 gives 7f and then 01 for the remaining 8. A leading 0 counts
  // as a space, so it joins a following space but stays as an entry before a mark. Rounding does
  // not touch the merged array: -5 yields no byte and yet remains in it.
  const Case cases[] = {
      {"reference frame", {9000, -4500, 560, -560, 560}, 32, {9000, -4500, 560, -560, 560}, "ffffffffb77f7f1ba323a3"},
      {"zero skipped, same sign merged", {600, 0, 300, -500}, 32, {900, -500}, "b81f"},
      {"leading 0 before a mark stays as a duration", {0, 500, -300}, 32, {0, 500, -300}, "9f13"},
      {"leading 0 before a space merges", {0, -300, 500}, 32, {-300, 500}, "139f"},
      {"trailing zeros dropped", {560, 0, 0}, 32, {560}, "a3"},
      {"whole units, rests and halves up", {2032, -2040, 4071, -24, 23}, 32, {2032, -2040, 4071, -24, 23}, "ff7f01ffff0281"},
      {"below 8 us vanishes, neighbours meet", {560, -5, 560}, 32, {560, -5, 560}, "a3a3"},
      {"sixteen bytes take a whole padding block", {560, -560, 560, -560, 560, -560, 560, -560,
                                                    560, -560, 560, -560, 560, -560, 560, -560},
       48, {560, -560, 560, -560, 560, -560, 560, -560, 560, -560, 560, -560, 560, -560, 560, -560},
       "a323a323a323a323a323a323a323a323"},
      {"no byte at all", {5, -5}, kErrBlobParam, {5, -5}, ""},
      {"only zeros", {0, 0, 0}, kErrBlobParam, {}, ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    IrTimingArray a = arrayOf(tc.in);
    IrBlobBuffer buffer;
    const int len = ir_timings_to_blob(a, buffer, cipher);
    EXPECT_EQ(len, tc.expectedLen);
    // The array is compacted even when the call returns an error, as {5, -5} and the zeros show.
    EXPECT_EQ(entries(a), tc.compacted);
    if (len > 0) {
      const auto plain = cipher.blobDecrypt(*ir_blob_data(buffer, len));
      EXPECT_EQ(toHex(plain.bytes), tc.plainHex);
    }
  }
}

// Encoder output is mostly long alternating stretches of one-byte durations,
// broken by leads, gaps, zeros and same-sign neighbours; every break, at
// every position, must give what the entry-by-entry rule gives.
TEST_F(IrCodeBlobTest, WriterMatchesTheEntryRuleAroundEveryBreak) {
  struct Expected {
    std::vector<int32_t> merged;
    Bytes bytes;
  };
  auto byRule = [](const std::vector<int32_t>& in) {
    Expected x;
    auto close = [&x](int64_t d) {
      x.merged.push_back(static_cast<int32_t>(d));
      const uint8_t polarity = d > 0 ? 0x80 : 0x00;
      int64_t m = d < 0 ? -d : d;
      // The loop leaves at most 2031, and (2031 + 8) / 16 = 127 still fits the seven bits beside
      // the polarity. A rest below 8 rounds to 0 and adds no byte.
      for (; m >= 2032; m -= 2032) x.bytes.push_back(polarity | 0x7F);
      if ((m + 8) / 16 != 0) x.bytes.push_back(static_cast<uint8_t>(polarity | ((m + 8) / 16)));
    };
    // Needs at least one entry, which the generator of the codes below ensures. The first entry
    // opens the run even when it is 0; later zeros are skipped.
    int64_t run = in[0];
    for (size_t k = 1; k < in.size(); ++k) {
      if (in[k] == 0) continue;
      if ((in[k] > 0) == (run > 0)) {
        run += in[k];
      } else {
        close(run);
        run = in[k];
      }
    }
    if (run != 0) close(run);
    return x;
  };
  // Around one byte, eight and sixteen full bytes, and longer gaps.
  const int32_t breaks[] = {0, 7, 8, 2031, 2032, 4071, 9000, 16263, 16264, 18295, 18296, 20000, 34543, 34544, 60000};
  // The fixed seed makes a failure repeatable. Values are reduced with % because mt19937 gives the
  // same words on every platform, while the standard distributions need not.
  std::mt19937 rng(7);
  for (int iteration = 0; iteration < 3000; ++iteration) {
    // Some codes long enough to run past the most bytes a blob carries.
    const size_t n = 1 + rng() % (iteration % 4 == 0 ? 1024 : 120);
    std::vector<int32_t> in(n);
    const bool markFirst = rng() % 2 == 0;
    for (size_t i = 0; i < n; ++i) {
      const bool mark = (i % 2 == 0) == markFirst;
      // 8 to 2031 are the durations that take exactly one byte; the breaks below add lengths that
      // take none or several. 16263, for instance, is eight full bytes and a rest of 7 that
      // vanishes, while 16264 takes a ninth byte.
      int32_t v = static_cast<int32_t>(8 + rng() % 2024);
      if (rng() % 12 == 0) v = breaks[rng() % std::size(breaks)];
      const bool flip = rng() % 25 == 0;  // a same-sign neighbour
      in[i] = (mark != flip) ? v : -v;
    }
    SCOPED_TRACE(::testing::PrintToString(in));
    const Expected x = byRule(in);
    IrTimingArray a = arrayOf(in);
    IrBlobBuffer buffer;
    const int len = ir_timings_to_blob(a, buffer, cipher);
    EXPECT_EQ(entries(a), x.merged);
    // The limit applies to the packed bytes and not to the entries, so a short code with long gaps
    // can be refused too. The merged array was compared before this branch because it must be
    // right either way.
    if (x.bytes.empty() || x.bytes.size() > static_cast<size_t>(kIrMaxRunLengthBytes)) {
      EXPECT_EQ(len, kErrBlobParam);
      EXPECT_FALSE(timingsToBlob(in, cipher));
      continue;
    }
    ASSERT_GT(len, 0);
    EXPECT_EQ(cipher.blobDecrypt(*ir_blob_data(buffer, len)).bytes, x.bytes);
    const auto viaSpan = timingsToBlob(in, cipher);
    ASSERT_TRUE(viaSpan);
    EXPECT_EQ(cipher.blobDecrypt(*viaSpan).bytes, x.bytes);
  }
}

TEST_F(IrCodeBlobTest, WriterRefusesAnEmptyCountWhateverTheEntries) {
  // The entries stay in place while count is changed, so a writer that looked at them instead of
  // count would produce a blob.
  IrTimingArray a = arrayOf({9000, -4500, 560});
  a.count = 0;
  IrBlobBuffer buffer;
  EXPECT_EQ(ir_timings_to_blob(a, buffer, cipher), kErrBlobParam);
  a.count = -3;
  EXPECT_EQ(ir_timings_to_blob(a, buffer, cipher), kErrBlobParam);
}

TEST_F(IrCodeBlobTest, ConvenienceWriterMatchesTheArrayWriter) {
  const std::vector<int32_t> frame = {9000, -4500, 560, -560, 560};
  const auto viaSpan = timingsToBlob(frame, cipher);
  ASSERT_TRUE(viaSpan);
  // The known answer holds for the first blob of a new cipher; another blob made before it would
  // change the vector and with it the whole string.
  EXPECT_EQ(toHex(*viaSpan), "20071174e91bf5f1ff7128649ad2c729fe3060b2bcd1f4b48569f7535728ca57");
  EXPECT_FALSE(timingsToBlob(std::vector<int32_t>{}, cipher));
  EXPECT_FALSE(timingsToBlob(std::vector<int32_t>{5, -5}, cipher));
  // The 560s would merge into a single mark, so what is refused here is the number of entries, one
  // more than an array takes.
  EXPECT_FALSE(timingsToBlob(std::vector<int32_t>(kIrTimingCapacity + 1, 560), cipher));
}

TEST(IrBlobData, CopiesOnlyAValidPrefix) {
  IrBlobBuffer buffer;
  for (size_t i = 0; i < buffer.bytes.size(); ++i) buffer.bytes[i] = static_cast<uint8_t>(i);
  struct Case {
    int len;
    bool present;
  };
  // Errors are negative, so a writer's result can be passed in directly and gives no data. The
  // upper bound is the buffer's 1024 bytes.
  for (const Case tc : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{32, true}, Case{1024, true},
                        Case{1025, false}, Case{INT_MAX, false}}) {
    SCOPED_TRACE(tc.len);
    const auto data = ir_blob_data(buffer, tc.len);
    ASSERT_EQ(data.has_value(), tc.present);
    if (data) {
      EXPECT_EQ(*data, Bytes(buffer.bytes.begin(), buffer.bytes.begin() + tc.len));
    }
  }
}

// ---------------------------------------------------------------- reader

TEST_F(IrCodeBlobTest, WriteThenReadRoundsAndClosesTheSignal) {
  struct Case {
    const char* what;
    std::vector<int32_t> in;
    std::vector<int32_t> out;
  };
  // Reading gives whole units back: 9000 is 563 units, or 9008, and -4500 is 281 units, or -4496.
  // A signal ending in a mark gets a space of 10000 appended, while one ending in a shorter space
  // has that space lengthened instead. When -5 vanishes, the two marks of 560 become neighbours
  // and are read as one of 1120.
  const Case cases[] = {
      {"reference frame", {9000, -4500, 560, -560, 560}, {9008, -4496, 560, -560, 560, -10000}},
      {"long last space stays", {560, -20000}, {560, -20000}},
      {"short last space becomes 10 ms", {560, -5000}, {560, -10000}},
      {"last space of exactly 10 ms stays", {560, -10000}, {560, -10000}},
      {"vanished space merges its neighbours", {560, -5, 560}, {1120, -10000}},
      {"leading space kept", {-700, 560}, {-704, 560, -10000}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    const Bytes blob = write(tc.in);
    ASSERT_FALSE(blob.empty());
    IrTimingArray back;
    const int count = ir_blob_to_timings(blob, back, cipher);
    EXPECT_EQ(count, static_cast<int>(tc.out.size()));
    EXPECT_EQ(entries(back), tc.out);
  }
}

TEST_F(IrCodeBlobTest, ReaderChecksLengthBeforeDeciphering) {
  struct Case {
    const char* what;
    Bytes blob;
    int expected;
  };
  // The multiple of 16 is checked before the upper limit: 1041 is a length error, but 1056 and
  // 4112 are parameter errors for being too long. 1030 plain bytes pad to 1040 and the vector
  // makes 1056, so even a well-formed blob of that size is refused. A body of nothing but padding
  // decrypts correctly and is still a parameter error here.
  const Case cases[] = {
      {"empty", {}, kErrBlobParam},
      {"16 bytes", Bytes(16, 1), kErrBlobParam},
      {"31 bytes", Bytes(31, 1), kErrBlobParam},
      {"33 bytes", Bytes(33, 1), kErrBlobLength},
      {"40 bytes", Bytes(40, 1), kErrBlobLength},
      {"1041 bytes", Bytes(1041, 1), kErrBlobLength},
      {"valid 1056-byte blob", blobOf(alternating(1030, true)), kErrBlobParam},
      {"4112 bytes", Bytes(4112, 1), kErrBlobParam},
      {"no plain bytes", cbcBlob(cipher, Bytes(16, 16), Bytes(16, 0x42)), kErrBlobParam},
      {"bad padding", cbcBlob(cipher, Bytes(16, 0), Bytes(16, 0x42)), kErrBlobPadding},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    IrTimingArray t;
    // The entry put in beforehand would disappear if the reader cleared or filled the array before
    // finding the error.
    t.push(123);
    EXPECT_EQ(ir_blob_to_timings(tc.blob, t, cipher), tc.expected);
    EXPECT_EQ(entries(t), std::vector<int32_t>{123}) << "timings untouched on an error";
  }
}

TEST_F(IrCodeBlobTest, ReaderAcceptsTheLongestBlobAndStopsAtTheRunLimit) {
  struct Case {
    const char* what;
    Bytes runLength;
    size_t blobLength;
    int count;
    std::vector<std::pair<int, int32_t>> at;  // (index, entry)
  };
  // At most 1022 runs are kept, leaving one entry for the closing space, so the count ends at
  // 1023. With 1022 runs the last is a space and is itself lengthened to -10000. With 1023 the
  // reader stops after the same space, which keeps its -16, and the closing space follows at index
  // 1022.
  const Case cases[] = {
      {"1010 runs in a 1040-byte blob", alternating(1010, true), 1040, 1010,
       {{0, 16}, {1008, 16}, {1009, -10000}}},
      {"1022 runs end with a short space", alternating(1022, true), 1040, 1022,
       {{1020, 16}, {1021, -10000}}},
      {"1023 runs stop at 1022", alternating(1023, true), 1040, 1023,
       {{0, 16}, {1020, 16}, {1021, -16}, {1022, -10000}}},
      {"1023 runs from a space stop at 1022", alternating(1023, false), 1040, 1023,
       {{0, -16}, {1021, 16}, {1022, -10000}}},
      {"one long mark", Bytes(1007, 0xFF), 1024, 2, {{0, 1007 * 2032}, {1, -10000}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    const Bytes blob = blobOf(tc.runLength);
    ASSERT_EQ(blob.size(), tc.blobLength);
    IrTimingArray t;
    ASSERT_EQ(ir_blob_to_timings(blob, t, cipher), tc.count);
    EXPECT_EQ(t.count, tc.count);
    for (const auto& [index, value] : tc.at) EXPECT_EQ(t.entries[static_cast<size_t>(index)], value) << index;
  }
}

// ---------------------------------------------------------------- writer bounds

TEST_F(IrCodeBlobTest, WriterStopsAtTheBufferSize) {
  auto alternatingTimings = [](int n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i % 2 == 0 ? 560 : -560;
    return v;
  };
  struct Case {
    const char* what;
    std::vector<int32_t> in;
    int expected;
  };
  // 1007 bytes take one byte of padding and the vector: 1008 + 16 = 1024, which fills the buffer.
  // 1008 bytes need a whole padding block and would reach 1040. The extreme values cannot be
  // negated or added up in 32 bits, and they must end in an error and not in a wrapped, short
  // duration.
  const Case cases[] = {
      {"1007 bytes from 1007 entries", alternatingTimings(1007), 1024},
      {"1008 bytes from 1008 entries", alternatingTimings(1008), kErrBlobParam},
      {"1007 bytes from one mark", {1007 * 2032}, 1024},
      {"1008 bytes from one mark", {1008 * 2032}, kErrBlobParam},
      {"INT32_MAX", {INT32_MAX}, kErrBlobParam},
      {"INT32_MIN", {INT32_MIN}, kErrBlobParam},
      {"extremes alternating", {INT32_MIN, INT32_MAX, INT32_MIN}, kErrBlobParam},
      {"long merged run", std::vector<int32_t>(1024, INT32_MAX), kErrBlobParam},
      {"long merged space", std::vector<int32_t>(1024, INT32_MIN), kErrBlobParam},
  };
  // The guard lies behind the buffer in the same object, so bytes written past the end would
  // change its 0xCC.
  struct Guarded {
    IrBlobBuffer buffer;
    std::array<uint8_t, 64> guard;
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    IrTimingArray a = arrayOf(tc.in);
    Guarded g;
    g.guard.fill(0xCC);
    EXPECT_EQ(ir_timings_to_blob(a, g.buffer, cipher), tc.expected);
    for (uint8_t b : g.guard) ASSERT_EQ(b, 0xCC) << "written past the buffer";
    EXPECT_GE(a.count, 1);
    EXPECT_LE(a.count, static_cast<int>(tc.in.size()));
  }
}

// ---------------------------------------------------------------- bad input

TEST_F(IrCodeBlobTest, RandomBlobsGiveOnlyLegalResults) {
  std::mt19937 rng(20160517);
  auto legal = [](int r, const IrTimingArray& t) {
    if (r == kErrBlobParam || r == kErrBlobLength || r == kErrBlobPadding) return true;
    // A successful read ends in a space of at least 10 ms and has at most 1022 runs plus that
    // space. The count must equal the result, which also catches entries left over when t is used
    // again.
    return r >= 0 && r <= 1023 && t.count == r && (r == 0 || t.entries[static_cast<size_t>(r - 1)] <= -10000);
  };
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const size_t length = rng() % 1101;
    Bytes bytes(length);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    IrTimingArray t;
    // Raw bytes mostly fail early; enciphered ones reach the decoder.
    const int raw = ir_blob_to_timings(bytes, t, cipher);
    ASSERT_TRUE(legal(raw, t)) << "raw length " << length << " result " << raw;
    // No blob can be made from zero bytes, so blobOf would have nothing to return.
    if (length > 0) {
      const Bytes blob = blobOf(bytes);
      const int decoded = ir_blob_to_timings(blob, t, cipher);
      ASSERT_TRUE(legal(decoded, t)) << "plain length " << length << " result " << decoded;
      if (blob.size() <= static_cast<size_t>(kIrMaxReadableBlob)) {
        ASSERT_GE(decoded, 1);
      }
    }
  }
}

TEST_F(IrCodeBlobTest, RandomTimingsGiveOnlyLegalResults) {
  std::mt19937 rng(1451703845);
  // Values around the rounding limit of 8 and the full byte of 2032, with both 32-bit extremes,
  // come up for about a quarter of the entries.
  const int32_t specials[] = {0, 1, -1, 7, -8, 8, 2032, -2032, INT32_MAX, INT32_MIN};
  for (int iteration = 0; iteration < 2000; ++iteration) {
    IrTimingArray a;
    const int n = static_cast<int>(rng() % 1025);
    for (int i = 0; i < n; ++i) {
      const uint32_t pick = rng() % 4;
      int32_t v = pick == 0   ? specials[rng() % std::size(specials)]
                  : pick == 1 ? static_cast<int32_t>(rng())
                              : static_cast<int32_t>(rng() % 4001) - 2000;
      a.push(v);
    }
    IrBlobBuffer buffer;
    const int len = ir_timings_to_blob(a, buffer, cipher);
    ASSERT_TRUE(len == kErrBlobParam || (len >= 32 && len <= 1024 && len % 16 == 0)) << len;
    ASSERT_GE(a.count, 0);
    ASSERT_LE(a.count, n);
    if (len > 0) {
      IrTimingArray back;
      // A blob from the writer carries at least one run-length byte, so reading it back must give
      // at least one entry.
      ASSERT_GE(ir_blob_to_timings(*ir_blob_data(buffer, len), back, cipher), 1);
    }
  }
}
