// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter codec of the newer services (AES-128 CFB-128 with the vector
// appended, as Base64) and the reply step that reads a body into a record.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "irengine/CodeCipher.h"
#include "net/MVNetUtil.h"
#include "net/V2Client.h"

namespace {

// Malformed hex becomes empty bytes instead of stopping the test, so a typing slip in a vector
// shows up as a mismatch further on.
Bytes fromHex(const std::string& hex) { return MVNetUtil::dataFromHexString(hex).value_or(Bytes()); }
std::string toHex(const Bytes& bytes) { return MVNetUtil::hexString(bytes).value_or(""); }

// The text must decode to no more bytes than Key holds, because the copy doesn't check. A shorter
// text leaves the remaining key bytes zero.
ir::CodeCipher::Key keyOf(const std::string& hex) {
  const Bytes bytes = fromHex(hex);
  ir::CodeCipher::Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// Shared by the ciphers built here. Two ciphers with the same key and these readings start with
// the same generator words, which the twin comparison further down depends on.
constexpr ir::CodeCipher::Readings kReadings = {11, 22, 33, 44};
// Serves as a key in the single-block row and as the initialization vector in the CFB rows.
const char* const kFipsKey = "000102030405060708090a0b0c0d0e0f";
const char* const kCfbKey = "2b7e151628aed2a6abf7158809cf4f3c";

// The callable refers to the cipher and doesn't own it, so it must not outlive the cipher passed
// in.
MVNetUtil::BlockEncrypt blockOf(ir::CodeCipher& cipher) {
  return [&cipher](const uint8_t* in, uint8_t* out) { cipher.encryptBlock(in, out); };
}

// OpenSSL's CFB-128 of `data` under `key` and `iv`.
Bytes opensslCfb(const Bytes& key, const Bytes& iv, const Bytes& data, bool encrypt) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cfb128(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
  // EVP_CipherUpdate may write up to a block more than it is given, so the buffer gets 16 spare
  // bytes and is cut to the reported length at the end.
  Bytes out(data.size() + 16);
  int n = 0;
  int tail = 0;
  EVP_CipherUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size()));
  EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail);
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

// The codec form of raw plain bytes with a chosen vector, built by hand.
std::string sealed(ir::CodeCipher& cipher, const Bytes& plain, const Bytes& iv) {
  // Skips encodeParam so that a test can choose the vector and include bytes such as an embedded
  // NUL. CFB keeps the length and the vector goes last, so n plain bytes become n + 16 raw bytes
  // before Base64.
  Bytes out = MVNetUtil::cfb128(blockOf(cipher), iv.data(), plain.data(), plain.size(), false);
  out.insert(out.end(), iv.begin(), iv.end());
  return MVNetUtil::base64Encode(out);
}

class ParamCodecTest : public ::testing::Test {
 protected:
  // Built anew for each test, so its generator starts from the same state whatever other tests
  // have drawn.
  ir::CodeCipher cipher_{keyOf(kCfbKey), kReadings};
};

struct KnownVector {
  const char* name;
  const char* key;
  const char* iv;  // empty: a single block
  const char* input;
  const char* output;
};

TEST(ParamCodecCore, MatchesPublishedVectors) {
  // The last row is the first 20 bytes of the row before it, and its output is the first 20 bytes
  // of that output. A short final segment uses part of a keystream block and gets no padding.
  const std::vector<KnownVector> vectors = {
      {"AES-128 block", kFipsKey, "", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"CFB-128 two blocks", kCfbKey, kFipsKey,
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
       "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"},
      {"CFB-128 partial last segment", kCfbKey, kFipsKey, "6bc1bee22e409f96e93d7e117393172aae2d8a57",
       "3b3fd92eb72dad20333449f8e83cfb4ac8a64537"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.name);
    ir::CodeCipher cipher(keyOf(v.key), kReadings);
    const Bytes input = fromHex(v.input);
    // A row without a vector checks the bare block cipher, so a failure there can be told apart
    // from a fault in the chaining.
    if (std::string(v.iv).empty()) {
      Bytes out(16);
      cipher.encryptBlock(input.data(), out.data());
      EXPECT_EQ(toHex(out), v.output);
      continue;
    }
    const Bytes iv = fromHex(v.iv);
    const Bytes out = MVNetUtil::cfb128(blockOf(cipher), iv.data(), input.data(), input.size(), false);
    EXPECT_EQ(toHex(out), v.output);
    // The same encryptBlock callable serves for deciphering, because CFB runs the block cipher
    // forwards in both directions. The flag tells which side is the ciphertext that feeds the next
    // block.
    const Bytes back = MVNetUtil::cfb128(blockOf(cipher), iv.data(), out.data(), out.size(), true);
    EXPECT_EQ(back, input);
  }
}

TEST(ParamCodecCore, AgreesWithOpenSslInBothDirections) {
  const Bytes key = fromHex(kCfbKey);
  ir::CodeCipher cipher(keyOf(kCfbKey), kReadings);
  // The fixed seed repeats the same data on each run. Lengths 1 to 100 reach each remainder modulo
  // 16, with up to six whole blocks in front.
  std::mt19937 random(7);
  for (size_t length = 1; length <= 100; ++length) {
    SCOPED_TRACE(length);
    Bytes iv(16);
    Bytes data(length);
    for (auto& b : iv) b = static_cast<uint8_t>(random());
    for (auto& b : data) b = static_cast<uint8_t>(random());
    const Bytes ours = MVNetUtil::cfb128(blockOf(cipher), iv.data(), data.data(), data.size(), false);
    EXPECT_EQ(ours, opensslCfb(key, iv, data, true));
    // The random data is taken as ciphertext here, so deciphering is compared with OpenSSL
    // directly and not merely as the inverse of our own enciphering.
    EXPECT_EQ(MVNetUtil::cfb128(blockOf(cipher), iv.data(), data.data(), data.size(), true),
              opensslCfb(key, iv, data, false));
  }
}

TEST_F(ParamCodecTest, EmptyAndAbsentTextPassThrough) {
  // Empty and absent must stay distinct, and neither gains a vector: enciphering the empty text
  // would otherwise give 16 raw bytes.
  EXPECT_EQ(MVNetUtil::encodeParam(std::string(), cipher_), std::string());
  EXPECT_EQ(MVNetUtil::encodeParam(std::nullopt, cipher_), std::nullopt);
  EXPECT_EQ(MVNetUtil::decodeParam(std::string(), cipher_), std::string());
  EXPECT_EQ(MVNetUtil::decodeParam(std::nullopt, cipher_), std::nullopt);
}

TEST_F(ParamCodecTest, EncodingAddsTheVectorAndRoundTrips) {
  // Chosen around the block size: one byte, exactly one block, two blocks and a byte, and
  // multi-byte UTF-8. With no padding the raw sizes for 1, 16 and 33 bytes are 17, 32 and 49.
  const std::vector<std::string> texts = {"a", R"({"user_id":42})", std::string(16, 'x'), std::string(33, 'y'),
                                          "\xE5\x9C\xB0\xE5\x9D\x80 caf\xC3\xA9"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto first = MVNetUtil::encodeParam(text, cipher_);
    const auto second = MVNetUtil::encodeParam(text, cipher_);
    ASSERT_TRUE(first && second);
    const auto raw = MVNetUtil::base64Decode(*first);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), text.size() + 16);
    EXPECT_NE(*first, *second);  // a new vector every time
    // Both texts are decoded after the second encoding, so decoding has to take the vector from
    // the text itself and not from the generator's present state.
    EXPECT_EQ(MVNetUtil::decodeParam(first, cipher_), text);
    EXPECT_EQ(MVNetUtil::decodeParam(second, cipher_), text);
  }
}

TEST_F(ParamCodecTest, TheVectorIsOneBlockOfFourLittleEndianGeneratorWords) {
  // Same key and readings as the untouched cipher_, so the twin can replay the generator words
  // encodeParam is about to draw. An earlier draw from either cipher would put the two out of
  // step.
  ir::CodeCipher twin(keyOf(kCfbKey), kReadings);
  Bytes expected(16);
  for (int w = 0; w < 4; ++w) {
    const uint32_t word = twin.random();
    // Lowest byte first: a word 0x11223344 is stored as 44 33 22 11.
    for (int b = 0; b < 4; ++b) expected[4 * w + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  // The generator words aren't used as they are: enciphering them, here in place, gives the
  // vector.
  twin.encryptBlock(expected.data(), expected.data());

  const auto encoded = MVNetUtil::encodeParam(std::string("hello"), cipher_);
  ASSERT_TRUE(encoded);
  const Bytes raw = MVNetUtil::base64Decode(*encoded).value_or(Bytes());
  // Five bytes of "hello" and 16 of the vector.
  ASSERT_EQ(raw.size(), 21u);
  EXPECT_EQ(Bytes(raw.end() - 16, raw.end()), expected);
  // With the vector known, the whole text can be predicted. This also pins the order of ciphertext
  // and vector.
  EXPECT_EQ(*encoded, sealed(twin, Bytes{'h', 'e', 'l', 'l', 'o'}, expected));
}

TEST_F(ParamCodecTest, TextNotInTheCodecFormComesBackUnchanged) {
  // A text counts as enciphered from 17 raw bytes on: 16 hold just a vector and 5 not even that.
  // The JSON and HTML rows contain characters outside the Base64 alphabet. Such texts must come
  // back as they are, so that plain replies remain readable.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"plain JSON", R"({"errcode":10000,"data":[1,2]})"},
      {"Base64 of 16 bytes", MVNetUtil::base64Encode(Bytes(16, 0xAB))},
      {"Base64 of 5 bytes", MVNetUtil::base64Encode(Bytes(5, 0x01))},
      {"not Base64", "<html>oops</html>"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MVNetUtil::decodeParam(text, cipher_), text);
  }
}

TEST_F(ParamCodecTest, DecipheredBytesAreCutAtNulAndMustBeUtf8) {
  const Bytes iv = fromHex(kFipsKey);
  EXPECT_EQ(MVNetUtil::decodeParam(sealed(cipher_, Bytes{'a', 'b', 0, 'c', 'd'}, iv), cipher_), std::string("ab"));
  // 0xFF can't occur in UTF-8. A text that has the codec form but deciphers to invalid bytes gives
  // no value, unlike a text without that form, which is handed back.
  EXPECT_EQ(MVNetUtil::decodeParam(sealed(cipher_, Bytes{'o', 'k', 0xFF, 0xFE}, iv), cipher_), std::nullopt);
  // A text that begins with NUL has nothing to encipher.
  const std::string nulFirst("\0x", 2);
  // Both bytes are compared, so the input must come back whole and not cut to an empty string at
  // its NUL.
  EXPECT_EQ(MVNetUtil::encodeParam(nulFirst, cipher_), nulFirst);
}

TEST_F(ParamCodecTest, RandomCiphertextGivesTextOrAbsent) {
  std::mt19937 random(99);
  ir::CodeCipher other(keyOf(kFipsKey), kReadings);
  // Starts at the shortest form that holds ciphertext, one byte and the vector. Steps of 7 vary
  // the length of the last partial block.
  for (size_t length = 17; length < 200; length += 7) {
    Bytes raw(length);
    for (auto& b : raw) b = static_cast<uint8_t>(random());
    const auto decoded = MVNetUtil::decodeParam(MVNetUtil::base64Encode(raw), cipher_);
    if (decoded) {
      // An upper bound and not an exact size, because a NUL among the deciphered bytes shortens
      // the text.
      EXPECT_LE(decoded->size(), length - 16);
    }
  }
  // No integrity check: another key deciphers to other bytes (or absent).
  const auto encoded = MVNetUtil::encodeParam(std::string(R"({"a":1})"), cipher_);
  EXPECT_NE(MVNetUtil::decodeParam(encoded, other), std::optional<std::string>(R"({"a":1})"));
}

TEST(ParamCodecShared, EncodesFromSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::vector<std::vector<std::optional<std::string>>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop variable goes on changing. Each thread appends
    // to its own inner vector and the outer one keeps its size, so the results need no lock. No
    // cipher is passed, so all the threads go through the default one.
    threads.emplace_back([t, &results] {
      for (int i = 0; i < kEach; ++i)
        results[t].push_back(MVNetUtil::encodeParam(R"({"thread":)" + std::to_string(t) + ",\"i\":" +
                                                    std::to_string(i) + "}"));
    });
  }
  // The results may be read only after the joins; until then the threads are still appending.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i)
      EXPECT_EQ(MVNetUtil::decodeParam(results[t][i]),
                R"({"thread":)" + std::to_string(t) + ",\"i\":" + std::to_string(i) + "}");
}

// ---------------------------------------------------------------- reply step

struct ReplyCase {
  const char* name;
  std::string body;
  // When false, errcode and data are placeholders that the test doesn't compare.
  bool readable;
  int32_t errcode;
  std::optional<Json> data;
};

TEST(ReplyStep, ReadsOnlyJsonObjects) {
  // Valid JSON isn't enough: arrays, numbers and null are refused because a record needs an
  // object. Within an object a missing or null errcode reads as 0, and a missing or null data as
  // no value. The enciphered row shows that a body is deciphered before it is parsed.
  const std::vector<ReplyCase> cases = {
      {"array", "[1,2]", false, 0, std::nullopt},
      {"number", "10000", false, 0, std::nullopt},
      {"null", "null", false, 0, std::nullopt},
      {"HTML page", "<html><body>502</body></html>", false, 0, std::nullopt},
      {"empty body", "", false, 0, std::nullopt},
      {"not UTF-8", "{\"errcode\":\"\xFF\"}", false, 0, std::nullopt},
      {"full", R"({"errcode":10000,"data":{"gold":5}})", true, 10000, Json{{"gold", 5}}},
      {"data missing", R"({"errcode":10901})", true, 10901, std::nullopt},
      {"data null", R"({"errcode":10000,"data":null})", true, 10000, std::nullopt},
      {"errcode missing", R"({"data":"x"})", true, 0, Json("x")},
      {"errcode null, extra members", R"({"errcode":null,"data":[],"msg":"m"})", true, 0, Json::array()},
      {"enciphered", MVNetUtil::encodeParam(std::string(R"({"errcode":10000,"data":120})")).value_or(""), true,
       10000, Json(120)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = V2Client::readReply(Bytes(c.body.begin(), c.body.end()));
    // Has to be fatal: a reply expected but absent, or the reverse, would make the checks below
    // meaningless.
    ASSERT_EQ(reply.has_value(), c.readable);
    if (!reply) continue;
    EXPECT_EQ(reply->errcode(), c.errcode);
    EXPECT_EQ(reply->data(), c.data);
  }
}

TEST(ReplyStep, NewRecordIsEmpty) {
  const MVHttpResponse response;
  EXPECT_EQ(response.errcode(), 0);
  EXPECT_FALSE(response.data().has_value());
}

TEST(ReplyStep, RequestFieldsCarryTheEncipheredArgument) {
  // No argument means no form field at all, not a "params" field with empty text.
  EXPECT_TRUE(V2Client::requestFields(std::nullopt).empty());
  const auto fields = V2Client::requestFields(Json{{"province_id", ""}});
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].first, "params");
  // Compared after decoding, since the vector makes the enciphered text differ from call to call.
  // The empty province_id must survive as a member.
  EXPECT_EQ(MVNetUtil::decodeParam(fields[0].second), std::string(R"({"province_id":""})"));
}

TEST(ReplyStep, ContentTypesAreComparedWithoutParameters) {
  const std::vector<std::string> accepted = {"application/json", "application/xml", "text/plain"};
  // Anything after the semicolon and the case of letters are ignored, but the type must match as a
  // whole: "application/jsonp" is refused although it begins with an accepted type.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"application/json", true},  {"application/json; charset=utf-8", true}, {"Text/Plain;charset=UTF-8", true},
      {"application/xml", true},   {"text/html", false},                       {"application/jsonp", false},
      {"", false},
  };
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(V2Client::acceptsContentType(type, accepted, false), expected);
  }
  // The last argument decides about a reply without a content type: the same empty text is refused
  // in the table, where the flag is false.
  EXPECT_TRUE(V2Client::acceptsContentType("", accepted, true));
}

}  // namespace
