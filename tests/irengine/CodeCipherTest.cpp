// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/CodeCipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

#include "CipherTestUtil.h"
#include "irengine/IrCodeBlob.h"
#include "platform/ProjectConstants.h"

using namespace ir;
using irtest::cbcBlob;
using irtest::cbcBody;
using irtest::fromHex;
using irtest::kTestKey;
using irtest::kTestReadings;
using irtest::toHex;

namespace {

// Checks CodeCipher against known values, against itself and against CBC rebuilt from single-block
// calls. Instances built with kTestKey and kTestReadings are repeatable, so their words and blobs
// can be compared exactly; default instances use the project key. A blob holds the padded body
// first and the 16-byte vector last, and cbcBlob and cbcBody make or open that layout without the
// blob functions. The generator moves on with use, so the order of calls on an instance is part of
// an expected value. Threaded cases compare sorted results, since scheduling decides which thread
// gets which word.
std::vector<uint32_t> draws(CodeCipher& c, size_t n) {
  std::vector<uint32_t> out(n);
  for (auto& v : out) v = c.random();
  return out;
}

const std::vector<uint32_t> kSeededWords = {0x9c67bb46, 0x47b4c9ce, 0x6be3a323, 0x8b16fc74,
                                            0xeeca76ce, 0x66d457f7, 0x428481fa, 0x1bda6d31};

}  // namespace

// ---------------------------------------------------------------- block cipher and key

TEST(CodeCipherBlock, Fips197VectorEnciphersAndInvertsAlsoInPlace) {
  // kTestKey, 00 to 0f, is also the key of this AES-128 example, so the expected block holds just
  // for it; the readings play no part in single blocks.
  CodeCipher c(kTestKey, kTestReadings);
  const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
  const Bytes expected = fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");

  Bytes out(16);
  c.encryptBlock(plain.data(), out.data());
  EXPECT_EQ(out, expected);
  Bytes back(16);
  c.decryptBlock(out.data(), back.data());
  EXPECT_EQ(back, plain);

  // Source and destination are the same 16 bytes here: reading the input again after part of the
  // output was written would give a different block.
  Bytes inPlace = plain;
  c.encryptBlock(inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, expected);
  c.decryptBlock(inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, plain);
}

TEST(CodeCipherUuid, Version5MatchesKnownValues) {
  struct Case {
    const Uuid* ns;
    std::string_view name;
    std::string_view expected;
  };
  const Case cases[] = {
      {&kUuidNamespaceDNS, "python.org", "886313e13b8a53729b900c9aee199e5d"},
      {&kUuidNamespaceURL, "http://python.org/", "4c565f0d3f5a5890b41b20cf47701c5e"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(toHex(ir_uuid_v5(tc.name, *tc.ns)), tc.expected);
  }
  // The pointer-and-length forms must agree with the string forms. The second check also fixes the
  // default: leaving out the namespace has to mean kUuidNamespaceURL.
  const std::string_view url = "http://python.org/";
  const auto* raw = reinterpret_cast<const uint8_t*>(url.data());
  EXPECT_EQ(uuid_v5_from_name(raw, url.size()), ir_uuid_v5(url));
  EXPECT_EQ(ir_uuid_v5(raw, url.size()), ir_uuid_v5(url, kUuidNamespaceURL));
}

TEST(CodeCipherKey, ProjectKeyIsTheVersion5UuidOfTheKeyName) {
  CodeCipher c;
  const Uuid key = c.key();
  // The key is compared with the UUID computed from the name and with the stored hex digits, so
  // changing one constant alone fails. Changing both would pass here, yet blobs made under the old
  // key would no longer decrypt.
  EXPECT_EQ(key, ir_uuid_v5(project::kCodeKeyName));
  EXPECT_EQ(toHex(key), project::kCodeKeyHex);
  EXPECT_EQ(key[6] >> 4, 5);     // version 5
  EXPECT_EQ(key[8] >> 6, 0b10);  // variant 10
}

TEST(CodeCipherKey, TestConstructorUsesTheGivenKey) {
  CodeCipher c(kTestKey, kTestReadings);
  EXPECT_EQ(c.key(), kTestKey);
}

// ---------------------------------------------------------------- generator

TEST(CodeCipherGenerator, Well1024aFromRawStateMatchesReferenceRun) {
  // State words 1 to 32 bypass the seeding, so a wrong recurrence shows here and a wrong seeding
  // in the next test. The state must not be zero throughout: the generator is linear and would
  // then give nothing but zeros.
  std::array<uint32_t, 32> state{};
  for (uint32_t k = 0; k < 32; ++k) state[k] = k + 1;
  CodeCipher c(kTestKey, kTestReadings);
  c.setGeneratorStateForTesting(state, 0);
  EXPECT_EQ(draws(c, 6),
            (std::vector<uint32_t>{0x58c982b7, 0x6cc8e0b9, 0x4001cd3b, 0x659919ef, 0xe06955c5, 0x87177fc9}));
}

TEST(CodeCipherGenerator, SeededFromReadingsAfterDiscardingThirtyTwoWords) {
  CodeCipher c(kTestKey, kTestReadings);
  EXPECT_EQ(draws(c, 8), kSeededWords);
}

TEST(CodeCipherGenerator, FourThreadsDrawExactlyTheSequentialWords) {
  constexpr size_t kThreads = 4;
  constexpr size_t kPerThread = 10000;
  CodeCipher shared(kTestKey, kTestReadings);
  CodeCipher reference(kTestKey, kTestReadings);

  // Sized before the threads start, because each thread holds a reference to its own element and
  // growing the vector would leave those references dangling.
  std::vector<std::vector<uint32_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&shared, &out = got[t]] { out = draws(shared, kPerThread); });
  for (auto& th : threads) th.join();

  std::vector<uint32_t> all;
  for (const auto& g : got) all.insert(all.end(), g.begin(), g.end());
  std::vector<uint32_t> expected = draws(reference, kThreads * kPerThread);
  // Which thread gets which word depends on scheduling, so the order is removed before comparing.
  // Sorting keeps duplicates, so a word handed out twice or lost between threads still shows.
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

// ---------------------------------------------------------------- initialisation

TEST(CodeCipherInit, SecondInitChangesNeitherKeyNorGenerator) {
  CodeCipher a(kTestKey, kTestReadings);
  CodeCipher b(kTestKey, kTestReadings);
  // Making a blob first moves both instances on from their seeded state. Were init to seed again,
  // the 16 words drawn from a would no longer match those from b.
  Bytes plain(5, 0x42);
  ASSERT_TRUE(a.blobEncrypt(plain).has_value());
  ASSERT_TRUE(b.blobEncrypt(plain).has_value());
  a.init();
  a.init();
  EXPECT_EQ(a.key(), kTestKey);
  EXPECT_EQ(draws(a, 16), draws(b, 16));
}

TEST(CodeCipherInit, DefaultInstanceKeepsItsKeyAcrossInits) {
  CodeCipher c;
  c.init();
  const Uuid first = c.key();
  c.init();
  EXPECT_EQ(c.key(), first);
}

TEST(CodeCipherInit, ConcurrentFirstUseInitialisesOnce) {
  // There is no init call here: the four threads race to the first use through random(). A thread
  // that got past a half-finished setup could read a key other than the project's.
  CodeCipher c;
  std::vector<Uuid> keys(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < keys.size(); ++t)
    threads.emplace_back([&c, &k = keys[t]] {
      c.random();
      k = c.key();
    });
  for (auto& th : threads) th.join();
  for (const auto& k : keys) EXPECT_EQ(toHex(k), project::kCodeKeyHex);
}

TEST(CodeCipherInit, ResetForTestingRekeysInPlace) {
  CodeCipher c;
  c.random();  // initialised with the project key and a clock seed
  c.resetForTesting(kTestKey, kTestReadings);
  EXPECT_EQ(c.key(), kTestKey);
  EXPECT_EQ(draws(c, 8), kSeededWords);
  // An init after the reset has to count as already done; running the default setup now would
  // bring back the project key.
  c.init();
  EXPECT_EQ(c.key(), kTestKey);
}

// ---------------------------------------------------------------- known-answer blobs

TEST(CodeCipherKnownAnswer, FreshInstanceGivesReferenceBlobs) {
  CodeCipher c(kTestKey, kTestReadings);
  IrTimingArray timings;
  // The durations become 11 run-length bytes (5 for 9000, 3 for -4500, 1 for each 560), padded
  // with 5 more to 16; the vector adds 16, hence 32.
  for (int32_t v : {9000, -4500, 560, -560, 560}) timings.push(v);
  IrBlobBuffer buffer;
  const int len = ir_timings_to_blob(timings, buffer, c);
  ASSERT_EQ(len, 32);
  EXPECT_EQ(toHex(*ir_blob_data(buffer, len)),
            "20071174e91bf5f1ff7128649ad2c729fe3060b2bcd1f4b48569f7535728ca57");

  // This must stay the second blob of the instance, because its vector depends on what the first
  // one drew. Its 16 plain bytes already fill a block, so a whole block of padding follows: 16 +
  // 16 + 16 = 48.
  Bytes plain(16);
  std::iota(plain.begin(), plain.end(), 0);
  const auto blob = c.blobEncrypt(plain);
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ(toHex(*blob),
            "f5fa824ec28ac6feea4c8d486082e28e215a4a9af6b3201228f872f7205e203b"
            "66fe21ffd20bc63e17bc69937dd818d8");
}

TEST(CodeCipherKnownAnswer, EngineFunctionsUseTheEngineInstance) {
  // The engine instance is shared, so its state depends on earlier use. Resetting it first lets
  // the same two blobs come out as on a fresh instance, provided they are made in the same order.
  resetEngineCipherForTesting(kTestKey, kTestReadings);
  EXPECT_EQ(engineCipher().key(), kTestKey);

  IrTimingArray timings;
  for (int32_t v : {9000, -4500, 560, -560, 560}) timings.push(v);
  IrBlobBuffer buffer;
  const int len = ir_timings_to_blob(timings, buffer);
  ASSERT_EQ(len, 32);
  EXPECT_EQ(toHex(*ir_blob_data(buffer, len)),
            "20071174e91bf5f1ff7128649ad2c729fe3060b2bcd1f4b48569f7535728ca57");

  uint8_t raw[48] = {};
  std::iota(raw, raw + 16, 0);
  ASSERT_EQ(ir_blob_encrypt(raw, sizeof raw, 16), 48);
  EXPECT_EQ(toHex(raw),
            "f5fa824ec28ac6feea4c8d486082e28e215a4a9af6b3201228f872f7205e203b"
            "66fe21ffd20bc63e17bc69937dd818d8");
  uint8_t plain[32] = {};
  ASSERT_EQ(ir_blob_decrypt(raw, sizeof raw, plain, sizeof plain), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(plain[i], i);

  const Bytes fips = fromHex("00112233445566778899aabbccddeeff");
  uint8_t block[16];
  ir_cipher_encrypt_block(fips.data(), block);
  EXPECT_EQ(toHex(block), "69c4e0d86a7b0430d8cdb78070b4c55a");
  ir_cipher_decrypt_block(block, block);
  EXPECT_EQ(Bytes(block, block + 16), fips);

  // The blobs above have moved the generator on, so it takes another reset before the first seeded
  // words can appear again.
  resetEngineCipherForTesting(kTestKey, kTestReadings);
  ir_cipher_init();  // already set up: changes nothing
  std::vector<uint32_t> words(8);
  for (auto& w : words) w = ir_cipher_random();
  EXPECT_EQ(words, kSeededWords);
}

// ---------------------------------------------------------------- blob lengths and codes

TEST(CodeCipherBlob, PlainLengthsGiveBlobLengthsAndPadding) {
  struct Case {
    size_t plain;
    int blob;
    uint8_t pad;
  };
  // Padding fills the last block, or adds a whole one when n is a multiple of 16, so a blob takes
  // (n / 16 + 1) * 16 + 16 bytes. For 17 that is 2 * 16 + 16 = 48, with 15 bytes of padding.
  const Case cases[] = {{1, 32, 15}, {15, 32, 1}, {16, 48, 16}, {17, 48, 15}, {31, 48, 1}, {32, 64, 16}};
  CodeCipher c(kTestKey, kTestReadings);
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.plain);
    Bytes buffer(tc.plain + 32, 0xEE);
    for (size_t i = 0; i < tc.plain; ++i) buffer[i] = static_cast<uint8_t>(i * 7);
    const Bytes plain(buffer.begin(), buffer.begin() + static_cast<long>(tc.plain));
    ASSERT_EQ(c.blobEncrypt(buffer.data(), buffer.size(), tc.plain), tc.blob);
    const Bytes blob(buffer.begin(), buffer.begin() + tc.blob);

    Bytes expectedBody = plain;
    expectedBody.insert(expectedBody.end(), tc.pad, tc.pad);
    // cbcBody opens the blob block by block, so a matching mistake in blobEncrypt and blobDecrypt
    // cannot hide behind the round trip below.
    EXPECT_EQ(cbcBody(c, blob), expectedBody);

    const auto result = c.blobDecrypt(blob);
    EXPECT_EQ(result.result, static_cast<int>(tc.plain));
    EXPECT_EQ(result.bytes, plain);
  }
}

TEST(CodeCipherBlob, EncryptRefusesNothingAbsentOrTooSmallBuffers) {
  CodeCipher c(kTestKey, kTestReadings);
  struct Case {
    const char* what;
    bool nullBuffer;
    size_t capacity;
    size_t n;
  };
  // 15 bytes need 16 + 16 = 32 and 16 bytes need 32 + 16 = 48, so 31 and 47 fall one short. The
  // real buffer has 64 bytes throughout; capacity is merely what the call is told.
  const Case cases[] = {
      {"zero bytes", false, 64, 0},
      {"absent buffer", true, 64, 5},
      {"15 bytes need 32", false, 31, 15},
      {"16 bytes need 48", false, 47, 16},
      {"capacity below n", false, 10, 20},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    Bytes buffer(64, 0x5A);
    EXPECT_EQ(c.blobEncrypt(tc.nullBuffer ? nullptr : buffer.data(), tc.capacity, tc.n), kErrBlobParam);
    EXPECT_EQ(buffer, Bytes(64, 0x5A)) << "nothing written";
  }
  EXPECT_FALSE(c.blobEncrypt(std::span<const uint8_t>()).has_value());
}

TEST(CodeCipherBlob, DecryptChecksLengthBeforeDeciphering) {
  struct Case {
    size_t length;
    int expected;  // 0: passes both length checks
  };
  // Below 32, one body block plus the vector, a length is a parameter error; from there on it must
  // be a multiple of 16. 4104 is 256 * 16 + 8 and fails on the remainder. 48 passes both checks,
  // and what its padding then yields is left open.
  const Case cases[] = {{0, kErrBlobParam},   {16, kErrBlobParam},  {31, kErrBlobParam},
                        {33, kErrBlobLength}, {40, kErrBlobLength}, {47, kErrBlobLength},
                        {48, 0},              {4104, kErrBlobLength}};
  CodeCipher c(kTestKey, kTestReadings);
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.length);
    Bytes blob(tc.length, 0x33);
    Bytes out(tc.length + 1, 0x77);
    const int r = c.blobDecrypt(blob.data(), blob.size(), out.data(), out.size());
    if (tc.expected != 0) {
      EXPECT_EQ(r, tc.expected);
      EXPECT_EQ(out, Bytes(tc.length + 1, 0x77)) << "nothing written";
      EXPECT_EQ(c.blobDecrypt(blob).result, tc.expected);
    } else {
      EXPECT_NE(r, kErrBlobParam);
      EXPECT_NE(r, kErrBlobLength);
    }
  }
}

TEST(CodeCipherBlob, DecryptRefusesAbsentOrTooSmallOutput) {
  CodeCipher c(kTestKey, kTestReadings);
  const Bytes blob = *c.blobEncrypt(Bytes(20, 1));  // 48 bytes, 32 of body
  Bytes out(40, 0x77);
  EXPECT_EQ(c.blobDecrypt(nullptr, 48, out.data(), out.size()), kErrBlobParam);
  EXPECT_EQ(c.blobDecrypt(blob.data(), blob.size(), nullptr, 100), kErrBlobParam);
  // The output must have room for the 32-byte padded body although 20 bytes are plain: 31 is
  // refused and 32 is enough.
  EXPECT_EQ(c.blobDecrypt(blob.data(), blob.size(), out.data(), 31), kErrBlobParam);
  EXPECT_EQ(out, Bytes(40, 0x77)) << "nothing written";
  EXPECT_EQ(c.blobDecrypt(blob.data(), blob.size(), out.data(), 32), 20);
}

TEST(CodeCipherBlob, PaddingRulesOnHandBuiltBlobs) {
  auto body = [](size_t size, std::initializer_list<uint8_t> tail) {
    Bytes b(size, 0xA5);
    std::copy(tail.begin(), tail.end(), b.end() - static_cast<long>(tail.size()));
    return b;
  };
  auto runOf = [](size_t size, size_t run, uint8_t value) {
    Bytes b(size, 0x11);
    std::fill(b.end() - static_cast<long>(run), b.end(), value);
    return b;
  };
  struct Case {
    const char* what;
    Bytes body;
    int expected;
  };
  // The last byte p gives the padding length: it must lie between 1 and the body length, and the
  // last p bytes must equal p. It may exceed a block, so twenty bytes of 20 in a 32-byte body
  // leave 12 plain bytes. A body that is padding throughout gives length 0, which is a success and
  // not an error.
  const Case cases[] = {
      {"last byte 0", body(16, {0x00}), kErrBlobPadding},
      {"last byte above the body length", runOf(16, 16, 17), kErrBlobPadding},
      {"short pad run", body(32, {0x09, 0x03, 0x03}), kErrBlobPadding},
      {"pad run broken far from the end", [] {
         Bytes b(32, 16);
         // The last byte, 16, claims indexes 16 to 31, so this spoils the first byte of the run;
         // checking just the tail would let it pass.
         b[16] = 15;
         return b;
       }(), kErrBlobPadding},
      {"whole block of 16", runOf(32, 16, 16), 16},
      {"body that is all padding", runOf(16, 16, 16), 0},
      {"seventeen bytes of 17", runOf(48, 17, 17), 48 - 17},
      {"twenty bytes of 20 in 32", runOf(32, 20, 20), 12},
      {"thirty-two bytes of 32", runOf(32, 32, 32), 0},
  };
  CodeCipher c(kTestKey, kTestReadings);
  const Bytes iv = fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    const Bytes blob = cbcBlob(c, tc.body, iv);
    EXPECT_EQ(cbcBody(c, blob), tc.body);
    const auto r = c.blobDecrypt(blob);
    EXPECT_EQ(r.result, tc.expected);
    if (tc.expected >= 0) {
      EXPECT_EQ(r.bytes, Bytes(tc.body.begin(), tc.body.begin() + tc.expected));
      EXPECT_EQ(static_cast<int>(blob.size()) - 16 - tc.body.back(), tc.expected);
    } else {
      EXPECT_TRUE(r.bytes.empty());
    }
  }
}

// ---------------------------------------------------------------- blob properties

TEST(CodeCipherBlob, SameBytesEncryptDifferentlyAndDecryptBack) {
  CodeCipher c(kTestKey, kTestReadings);
  const Bytes plain = fromHex("ffffffffb77f7f1ba323a3");
  const auto a = c.blobEncrypt(plain);
  const auto b = c.blobEncrypt(plain);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(c.blobDecrypt(*a).bytes, plain);
  EXPECT_EQ(c.blobDecrypt(*b).bytes, plain);
}

TEST(CodeCipherBlob, InPlaceMatchesOutOfPlace) {
  CodeCipher c(kTestKey, kTestReadings);
  for (size_t n : {1u, 15u, 16u, 100u, 1007u}) {
    SCOPED_TRACE(n);
    Bytes plain(n);
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 31 + 7);
    Bytes blob = *c.blobEncrypt(plain);
    Bytes separate(blob.size() - 16);
    const int r1 = c.blobDecrypt(blob.data(), blob.size(), separate.data(), separate.size());
    // This call must come after the separate one, since it overwrites the blob. In place, a
    // ciphertext block is still needed for the block after it, so it has to be kept before plain
    // bytes replace it.
    const int r2 = c.blobDecrypt(blob.data(), blob.size(), blob.data(), blob.size());
    EXPECT_EQ(r1, static_cast<int>(n));
    EXPECT_EQ(r2, r1);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), separate.begin()));
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), blob.begin()));
  }
}

TEST(CodeCipherBlob, BlobOfOneInstanceDecryptsInAnother) {
  const Bytes plain = fromHex("a323a3a323a3");
  {
    CodeCipher maker(kTestKey, kTestReadings);
    // Decrypting takes the vector from the end of the blob, so the reader's different readings do
    // not matter and the key alone has to match.
    CodeCipher reader(kTestKey, {9, 8, 7, 6});
    const auto r = reader.blobDecrypt(*maker.blobEncrypt(plain));
    EXPECT_EQ(r.result, 6);
    EXPECT_EQ(r.bytes, plain);
  }
  {
    CodeCipher maker;
    CodeCipher reader;
    const auto r = reader.blobDecrypt(*maker.blobEncrypt(plain));
    EXPECT_EQ(r.bytes, plain);
    CodeCipher other(kTestKey, kTestReadings);  // another key fails the padding (almost surely)
    EXPECT_NE(other.blobDecrypt(*maker.blobEncrypt(plain)).bytes, plain);
  }
}

TEST(CodeCipherBlob, LongBlobsWorkWhole) {
  CodeCipher c(kTestKey, kTestReadings);
  Bytes plain(5000);
  // Mixing in i >> 8 keeps the pattern from repeating after 256 bytes. 5000 is 8 over a multiple
  // of 16, so 8 bytes of padding and 16 of vector give 5024.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i ^ (i >> 8));
  const auto blob = c.blobEncrypt(plain);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->size(), 5024u);
  const auto r = c.blobDecrypt(*blob);
  EXPECT_EQ(r.result, 5000);
  EXPECT_EQ(r.bytes, plain);
}

// ---------------------------------------------------------------- reuse

// The contexts carry their chaining from one call to the next: every blob of
// a long mixed run, from several threads at once, must still be plain CBC
// from its own vector, read back, and use the vectors a fresh instance makes.
TEST(CodeCipherReuse, ManyCallsFromManyThreadsGiveFreshInstanceBlobs) {
  constexpr size_t kThreads = 4;
  constexpr size_t kPerThread = 300;
  CodeCipher shared(kTestKey, kTestReadings);
  auto plainOf = [](size_t t, size_t i) {
    Bytes plain(1 + (t * 131 + i * 37) % 700);
    for (size_t k = 0; k < plain.size(); ++k) plain[k] = static_cast<uint8_t>(k * 13 + i + t);
    return plain;
  };

  struct Made {
    Bytes plain, blob;
    int decrypted = 0;
    Bytes back;
  };
  // Each thread appends to its own list, and the outer vector has its full size before they start.
  // The workers just record; the checks wait for the join.
  std::vector<std::vector<Made>> made(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      uint8_t block[16] = {};
      for (size_t i = 0; i < kPerThread; ++i) {
        Made m;
        m.plain = plainOf(t, i);
        m.blob = *shared.blobEncrypt(m.plain);
        const auto r = shared.blobDecrypt(m.blob);
        m.decrypted = r.result;
        m.back = r.bytes;
        shared.encryptBlock(block, block);  // single blocks in between
        shared.decryptBlock(block, block);
        made[t].push_back(std::move(m));
      }
    });
  for (auto& th : threads) th.join();

  CodeCipher reference(kTestKey, kTestReadings);
  std::vector<Bytes> vectors, expectedVectors;
  for (size_t t = 0; t < kThreads; ++t) {
    for (const Made& m : made[t]) {
      SCOPED_TRACE(m.plain.size());
      ASSERT_EQ(m.decrypted, static_cast<int>(m.plain.size()));
      ASSERT_EQ(m.back, m.plain);
      const Bytes vector(m.blob.end() - 16, m.blob.end());
      Bytes body = m.plain;
      const size_t pad = 16 - body.size() % 16;
      body.insert(body.end(), pad, static_cast<uint8_t>(pad));
      // Rebuilds the blob from the vector it carries; chaining left over from another call would
      // change the first block and fail here.
      ASSERT_EQ(m.blob, cbcBlob(reference, body, vector));
      vectors.push_back(vector);
      // The reference makes as many blobs as the threads did, 4 * 300 = 1200, so both sides use
      // the same run of vectors. Which blob got which vector depends on scheduling, hence the
      // sorting below.
      const Bytes fresh = *reference.blobEncrypt(m.plain);
      expectedVectors.emplace_back(fresh.end() - 16, fresh.end());
    }
  }
  std::sort(vectors.begin(), vectors.end());
  std::sort(expectedVectors.begin(), expectedVectors.end());
  EXPECT_EQ(vectors, expectedVectors);
}
