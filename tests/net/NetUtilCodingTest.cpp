// SPDX-License-Identifier: GPL-3.0-or-later
// Hexadecimal text, SHA-1, Base64, record ids and data folders of MVNetUtil.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "net/MVNetUtil.h"
#include "net/Sha1.h"
#include "support/TempDir.h"

namespace {

// Given a std::string, the view keeps embedded NULs. Given a C string, it ends at the first one.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// ---------------------------------------------------------------- hexadecimal

TEST(NetUtilHex, ReadsPairsSkippingHexPrefixes) {
  struct Case {
    std::string text;
    // nullopt means the text is refused, which differs from an empty result.
    std::optional<Bytes> expected;
  };
  // Digits are taken two at a time, and "0x" is skipped where a pair would start. "1A0x2B"
  // therefore gives 1A and 2B, while "10x2" splits into "10" and "x2", where x counts as 0 and the
  // byte is 02. Three non-digit bytes make one pair and one lone digit, hence two zero bytes. The
  // NUL literal before "12" is split because "\012" would be a single octal escape.
  const std::vector<Case> cases = {
      {"0x1A2b", Bytes{0x1A, 0x2B}},
      {"ABC", Bytes{0xAB, 0x0C}},  // a last lone digit is a byte of its own
      {"zz", Bytes{0x00}},         // characters that are not digits count as 0
      {"1A0x2B", Bytes{0x1A, 0x2B}},
      {"10x2", Bytes{0x10, 0x02}},  // "0x" at an odd position is read as digits
      {"00ff", Bytes{0x00, 0xFF}},
      {"0XfF", Bytes{0xFF}},
      {"0xF", Bytes{0x0F}},
      {"7", Bytes{0x07}},
      {"\xE6\xB5\xB7", Bytes{0x00, 0x00}},  // bytes above 127 count as 0 too
      {std::string("1a\0ff", 5), Bytes{0x1A}},  // read up to the first NUL
      {"0x", std::nullopt},
      {"0x0X0x", std::nullopt},
      {"", std::nullopt},
      {std::string("\0" "12", 3), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MVNetUtil::dataFromHexString(c.text), c.expected) << c.text;
}

TEST(NetUtilHex, WritesLowerCasePairs) {
  EXPECT_EQ(MVNetUtil::hexString(Bytes{0x00, 0xFF}), "00ff");
  EXPECT_EQ(MVNetUtil::hexString(Bytes{0xAB, 0x0C, 0x7F}), "ab0c7f");
  // No bytes give nullopt rather than an empty string, so callers that want text add value_or, as
  // the random test below does.
  EXPECT_EQ(MVNetUtil::hexString(Bytes{}), std::nullopt);
  const uint8_t one = 0x5A;
  EXPECT_EQ(MVNetUtil::hexString(&one, 1), "5a");
  EXPECT_EQ(MVNetUtil::hexString(&one, 0), std::nullopt);
  // A null pointer is refused even though the length is not zero.
  EXPECT_EQ(MVNetUtil::hexString(nullptr, 4), std::nullopt);
}

// Covers all 256 values, so each digit appears in both the high and the low position. Two digits a
// byte make 512 characters.
TEST(NetUtilHex, EveryByteSurvivesARoundTrip) {
  Bytes all(256);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
  const auto hex = MVNetUtil::hexString(all);
  ASSERT_TRUE(hex.has_value());
  EXPECT_EQ(hex->size(), 512u);
  EXPECT_EQ(MVNetUtil::dataFromHexString(*hex), all);
}

// ---------------------------------------------------------------- SHA-1

TEST(NetUtilSha1, MatchesKnownDigests) {
  struct Case {
    std::string text;
    const char* hex;
  };
  // The lengths are 3, 0, 56 and 1000000 bytes. At 56 bytes the end marker and the 8-byte length
  // no longer fit into the 64-byte block (56 + 1 + 8 = 65), so the padding spills into a second
  // one.
  const std::vector<Case> cases = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  // The text, container and pointer forms must agree, both as raw digest and as hex.
  for (const auto& c : cases) {
    const Bytes data = bytesOf(c.text);
    EXPECT_EQ(MVNetUtil::sha1hexString(c.text), c.hex);
    EXPECT_EQ(MVNetUtil::sha1hex(data), c.hex);
    EXPECT_EQ(MVNetUtil::sha1hex(data.data(), data.size()), c.hex);
    const Bytes digest = MVNetUtil::sha1(data);
    EXPECT_EQ(digest.size(), 20u);
    EXPECT_EQ(MVNetUtil::hexString(digest), c.hex);
    EXPECT_EQ(MVNetUtil::sha1(data.data(), data.size()), digest);
  }
}

TEST(NetUtilSha1, TextIsReadUpToItsFirstNul) {
  // The seven characters hash like "abc" alone, because the text form stops at the NUL.
  EXPECT_EQ(MVNetUtil::sha1hexString(std::string("abc\0def", 7)), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Bytes are taken whole, NUL included.
  EXPECT_NE(MVNetUtil::sha1hex(bytesOf(std::string("abc\0def", 7))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // A null pointer with length 0 counts as the empty message, unlike hexString, which refuses it.
  EXPECT_EQ(MVNetUtil::sha1hex(nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(NetUtilSha1, IncrementalPiecesEqualTheOneShotDigest) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(2016);
  Bytes data(5000);
  for (auto& byte : data) byte = static_cast<uint8_t>(random());
  const Bytes expected = MVNetUtil::sha1(data);

  // Sizes around the 64-byte block: 63 leaves a block one byte short, 64 fills it exactly and 65
  // carries one byte over. 4999 leaves a final piece of one byte.
  for (const size_t piece : {size_t{1}, size_t{3}, size_t{63}, size_t{64}, size_t{65}, size_t{4999}}) {
    // Each piece size starts from a fresh context, since the context carries the running state
    // between updates.
    Sha1Context context;
    for (size_t offset = 0; offset < data.size(); offset += piece)
      sha1_update(context, data.data() + offset, std::min(piece, data.size() - offset));
    Bytes digest(20);
    ASSERT_TRUE(sha1_finish(context, digest.data()));
    EXPECT_EQ(digest, expected) << "pieces of " << piece;
  }
}

// ---------------------------------------------------------------- Base64

TEST(NetUtilBase64, EncodesTheRfc4648Vectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  // One byte left over gives two "=" and two bytes give one, so the list passes through each
  // remainder twice.
  const std::vector<Case> cases = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    const Bytes data = bytesOf(c.plain);
    EXPECT_EQ(MVNetUtil::base64EncodeString(c.plain), c.encoded);
    EXPECT_EQ(MVNetUtil::base64EncodeData(data), c.encoded);
    EXPECT_EQ(MVNetUtil::base64Encode(data), c.encoded);
    EXPECT_EQ(MVNetUtil::base64Encode(data.data(), data.size()), c.encoded);
    // The empty text is left out because the decoder refuses "" instead of returning no bytes.
    if (!data.empty()) {
      EXPECT_EQ(MVNetUtil::base64Decode(c.encoded), data) << c.encoded;
    }
  }
  // A null pointer gives an empty text here even with a length of 3, where hexString gives
  // nullopt.
  EXPECT_EQ(MVNetUtil::base64Encode(nullptr, 3), "");
  // Encoding stops at the NUL, so this is the text of "fo".
  EXPECT_EQ(MVNetUtil::base64EncodeString(std::string("fo\0o", 4)), "Zm8=");
}

TEST(NetUtilBase64, DecoderToleratesLineBreaksAndRefusesEverythingElse) {
  struct Case {
    std::string text;
    // An empty string means accepted but without bytes, nullopt means refused. The cases rely on
    // this difference.
    std::optional<std::string> expected;
  };
  // Incomplete groups are dropped without an error: "Zm9vYg" yields "foo" from its first four
  // characters and nothing from the last two. Blanks pass before a line break or at the end, but
  // not before another character.
  const std::vector<Case> cases = {
      {"QQ==", "A"},
      {"QQ==\n", "A"},
      {"QQ==  ", "A"},
      {"Zm9v\r\nYmFy", "foobar"},
      {"Zm9v\nYmFy\n", "foobar"},
      {"Zm9v  \r\nYm\nFy", "foobar"},  // blanks directly before a line break
      {"QQ", ""},                      // an incomplete group gives no bytes
      {"Zm9vYg", "foo"},
      {"  \n \r\n ", ""},              // blanks and line breaks only
      {"QQ ==", std::nullopt},         // a blank before another character
      {"Zm9v YmFy", std::nullopt},
      {"Q===", std::nullopt},
      {"QQ=A", std::nullopt},
      {"QQ==\nQQ==", std::nullopt},    // more than two "=" in all
      {"QQ\t==", std::nullopt},
      {"\r", std::nullopt},
      {"Zm9v\rYmFy", std::nullopt},
      {"Zm9v\xC3\xA9", std::nullopt},  // bytes above 127
      {"-_8=", std::nullopt},          // the URL-safe alphabet is not accepted
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::string> expected = c.expected;
    // Keeps absent and empty apart while turning bytes into text that a failure message can show.
    auto asText = [](const std::optional<Bytes>& b) -> std::optional<std::string> {
      if (!b) return std::nullopt;
      return textOf(*b);
    };
    // None of the cases contains a NUL, so the text forms and the byte forms must give the same
    // answer.
    const Bytes raw = bytesOf(c.text);
    EXPECT_EQ(asText(MVNetUtil::base64Decode(c.text)), expected) << c.text;
    EXPECT_EQ(asText(MVNetUtil::base64DecodeString(c.text)), expected) << c.text;
    EXPECT_EQ(asText(MVNetUtil::base64DecodeData(raw)), expected) << c.text;
    EXPECT_EQ(asText(MVNetUtil::base64Decode(raw.data(), raw.size())), expected) << c.text;
  }
}

TEST(NetUtilBase64, TextStopsAtNulButDataDoesNot) {
  // The length of 9 takes in both halves and the NUL between them.
  const std::string withNul("Zm9v\0Zm9v", 9);
  EXPECT_EQ(MVNetUtil::base64DecodeString(withNul), bytesOf("foo"));
  // In data the NUL is a character outside the alphabet, so the whole input is refused instead of
  // being cut after "foo".
  EXPECT_EQ(MVNetUtil::base64DecodeData(bytesOf(withNul)), std::nullopt);
  EXPECT_EQ(MVNetUtil::base64Decode(nullptr, 8), std::nullopt);
}

// ---------------------------------------------------------------- bad input

TEST(NetUtilBadInput, ArbitraryBytesGiveDefinedResults) {
  // The seed is fixed, so a failing round can be reproduced. Lengths run from 0 to 79 bytes.
  std::mt19937 random(110);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 80, '\0');
    for (auto& c : text) c = static_cast<char>(random());
    if (round % 3 == 0) {
      // Mostly alphabet characters, so that the decoder gets past its first byte.
      static constexpr char kSome[] = "QUJDZm9v=\n\r 0x";
      // Subtracting 1 keeps the literal's closing NUL out of the choice, so these texts are not
      // cut short by one.
      for (auto& c : text) c = kSome[random() % (sizeof kSome - 1)];
    }
    const Bytes raw = bytesOf(text);

    if (auto bytes = MVNetUtil::dataFromHexString(text)) {
      // Each output byte uses up at least one character, and a lone last digit is the tightest
      // case: one character, one byte.
      EXPECT_LE(bytes->size(), text.size());
    }
    if (auto decoded = MVNetUtil::base64DecodeData(raw)) {
      EXPECT_LE(decoded->size(), text.size());
    }
    (void)MVNetUtil::base64DecodeString(text);
    EXPECT_EQ(MVNetUtil::sha1hexString(text).size(), 40u);
    (void)MVNetUtil::parseDateString(text);

    // Any bytes come back from their Base64 and hex texts.
    if (!raw.empty()) {
      EXPECT_EQ(MVNetUtil::base64Decode(MVNetUtil::base64EncodeData(raw)), raw);
      EXPECT_EQ(MVNetUtil::dataFromHexString(MVNetUtil::hexString(raw).value_or("")), raw);
    }
  }
}

// ---------------------------------------------------------------- ids

TEST(NetUtilIds, NewStringIdIsARandomVersion4Uuid) {
  // Holds the ids made so far, so that a repeat is noticed at once.
  std::unordered_set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    const std::string id = MVNetUtil::newStringId();
    ASSERT_EQ(id.size(), 32u);
    for (char c : id) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
    // Without dashes the version digit is at index 12 and the variant digit at index 16. The
    // variant bits 10 leave the values 8, 9, a and b for that digit.
    ASSERT_EQ(id[12], '4') << id;
    ASSERT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;  // variant 10
    // insert reports false in second when the id is already in the set.
    ASSERT_TRUE(seen.insert(id).second) << "repeated " << id;
  }
}

// ---------------------------------------------------------------- folders

TEST(NetUtilFolders, FollowTheDataHome) {
  // Declared before the environment guard and so destroyed after it: the folder outlives the
  // variable that points to it.
  testing_support::TempDir home;
  testing_support::ScopedEnv env("MORVEK_HOME", home.str().c_str());
  EXPECT_EQ(std::filesystem::path(MVNetUtil::documentDirectory()), home.path());
  EXPECT_EQ(std::filesystem::path(MVNetUtil::cacheDirectory()), home.path() / "Caches");
}

}  // namespace

// Compares the keys first, then passes a blob from one cipher to the other, which shows that the
// blob layout is shared as well.
TEST(NetUtilCipher, SharesTheProjectKeyWithTheEngine) {
  EXPECT_EQ(MVNetUtil::cipher().key(), ir::engineCipher().key());
  const Bytes plain{1, 2, 3, 4, 5};
  auto blob = MVNetUtil::cipher().blobEncrypt(plain);
  ASSERT_TRUE(blob.has_value());
  auto back = ir::engineCipher().blobDecrypt(*blob);
  EXPECT_EQ(back.result, 5);
  EXPECT_EQ(back.bytes, plain);
}
