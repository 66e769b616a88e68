// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emitters/SocketIrScramble.h"
#include "irengine/CodeCipher.h"
#include "platform/ProjectConstants.h"

namespace {

// Checks that SocketIrScramble turns each seven plain bytes, or a shorter last part, into a group
// of eight with one filler byte, and that unscramble reverses it. The helper here makes the plain
// bytes, while a counter or a CodeCipher supplies the fillers. The plain length is handed to
// unscramble separately, since the body is always whole groups.
Bytes sample(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 37 + 5);
  return out;
}

// Filler bytes counting up from `start`.
auto counting(uint8_t start) {
  // The lambda keeps its own counter and wraps from 255 to 0; every call of counting starts a new
  // sequence.
  return [next = start]() mutable { return next++; };
}

TEST(SocketIrScrambleTest, GroupsOfEightPerSevenBytes) {
  // For 901 bytes, 128 full groups take 896 and the remaining 5 need one more: 129 groups of 8 are
  // 1032.
  const std::vector<std::pair<size_t, size_t>> cases = {{0, 0},  {1, 8},   {6, 8},   {7, 8},
                                                        {8, 16}, {14, 16}, {15, 24}, {901, 1032}};
  for (const auto& [plain, scrambled] : cases) {
    EXPECT_EQ(SocketIrScramble::scrambledLength(plain), scrambled) << plain;
    EXPECT_EQ(SocketIrScramble::scramble(sample(plain), counting(0)).size(), scrambled) << plain;
  }
}

TEST(SocketIrScrambleTest, UnscrambleRestoresThePlainBytes) {
  for (const size_t n : {1, 5, 7, 8, 13, 14, 15, 64, 100, 901}) {
    const Bytes plain = sample(n);
    const Bytes body = SocketIrScramble::scramble(plain, counting(static_cast<uint8_t>(n)));
    EXPECT_EQ(SocketIrScramble::unscramble(body, n), plain) << n;
    // A shorter plain length reads only the groups it needs.
    EXPECT_EQ(SocketIrScramble::unscramble(body, n / 2), Bytes(plain.begin(), plain.begin() + n / 2)) << n;
  }
}

TEST(SocketIrScrambleTest, FillerSitsAtItsTablePosition) {
  // Ten groups go past the eight table entries, so groups 8 and 9 use the first two positions
  // again.
  const Bytes plain = sample(7 * 10);
  const Bytes body = SocketIrScramble::scramble(plain, counting(0x40));
  for (size_t g = 0; g < 10; ++g) {
    EXPECT_EQ(body[8 * g + project::kSocketIrFillerPositions[g % 8]], 0x40 + g) << "group " << g;
  }
}

TEST(SocketIrScrambleTest, FillerChangesEveryFollowingGroup) {
  // Equal runs do not give equal groups, and another filler gives another body.
  const Bytes zeros(21, 0);
  // 21 zeros fill exactly three groups, so the differences come from the fillers, not from a short
  // last group.
  const Bytes body = SocketIrScramble::scramble(zeros, counting(0));
  EXPECT_NE(Bytes(body.begin(), body.begin() + 8), Bytes(body.begin() + 8, body.begin() + 16));

  const Bytes other = SocketIrScramble::scramble(zeros, counting(1));
  for (size_t g = 0; g < 3; ++g) {
    EXPECT_NE(Bytes(body.begin() + 8 * g, body.begin() + 8 * g + 8),
              Bytes(other.begin() + 8 * g, other.begin() + 8 * g + 8))
        << "group " << g;
  }
  EXPECT_EQ(SocketIrScramble::unscramble(other, zeros.size()), zeros);
}

TEST(SocketIrScrambleTest, FillerFromACipherGenerator) {
  ir::CodeCipher cipher(ir::CodeCipher::Key{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4});
  const Bytes plain = sample(30);
  const Bytes first = SocketIrScramble::scramble(plain, cipher);
  // The same cipher object continues where the first call left it, so equal plain bytes get other
  // fillers and another body.
  const Bytes second = SocketIrScramble::scramble(plain, cipher);
  EXPECT_NE(first, second);
  EXPECT_EQ(SocketIrScramble::unscramble(first, plain.size()), plain);
  EXPECT_EQ(SocketIrScramble::unscramble(second, plain.size()), plain);
}

TEST(SocketIrScrambleTest, ShortBodyGivesNothing) {
  const Bytes body = SocketIrScramble::scramble(sample(14), counting(0));
  // 14 bytes need two groups, 16 bytes; with 15 there is no result at all, not a partial one.
  EXPECT_FALSE(SocketIrScramble::unscramble(Bytes(body.begin(), body.end() - 1), 14));
  EXPECT_FALSE(SocketIrScramble::unscramble(Bytes(), 1));
  // A plain length of 0 needs no group, so an empty body succeeds with empty bytes.
  EXPECT_EQ(SocketIrScramble::unscramble(Bytes(), 0), Bytes());
}

}  // namespace
