// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/SocketIrScramble.h"

#include <array>

#include "irengine/CodeCipher.h"
#include "platform/ProjectConstants.h"

namespace {

// Turns plain bytes into scrambled groups and back, with scramble() and unscramble() following the
// same chain of state. In each group the chain XORed with the filler seeds a key, stepKey()
// advances it before every byte, and nextChain() derives the next group's chain. That chain
// depends only on the filler and the scrambled bytes, which both directions have at hand. Groups
// must therefore be handled in order from the first, and a change to one direction needs its
// mirror in the other.
constexpr size_t kRun = SocketIrScramble::kRunLength;
constexpr size_t kGroup = SocketIrScramble::kGroupLength;

// The filler position table must place the filler inside the group, and
// each group keeps the filler at exactly one position.
constexpr bool fillerPositionsValid() {
  for (const uint8_t p : project::kSocketIrFillerPositions) {
    if (p >= kGroup) return false;
  }
  return true;
}
// With a position of 8 or more the filler would never be written, and the copy loop in scramble()
// would read scrambled[7], one past the end.
static_assert(fillerPositionsValid(), "filler positions lie inside a group of 8");
// An odd multiplier maps the 256 key values to 256 different ones. An even one would merge some:
// times 2, both 0 and 128 give 0 modulo 256.
static_assert(project::kSocketIrScrambleMultiplier % 2 == 1, "the key step must be a permutation");

uint8_t stepKey(uint8_t key) {
  return static_cast<uint8_t>(key * project::kSocketIrScrambleMultiplier + project::kSocketIrScrambleIncrement);
}

// Bits pushed out on the left return on the right: 0x81 rotated by 1 gives 0x03.
uint8_t rotateLeft(uint8_t value, int bits) {
  bits &= 7;
  if (bits == 0) return value;
  return static_cast<uint8_t>((value << bits) | (value >> (8 - bits)));
}

// The chain after one group: rotated, then mixed with the filler and every
// scrambled byte of the group.
uint8_t nextChain(uint8_t chain, uint8_t filler, const std::array<uint8_t, kRun>& scrambled) {
  uint8_t next = static_cast<uint8_t>(rotateLeft(chain, project::kSocketIrChainRotation) ^ filler);
  for (const uint8_t b : scrambled) next = static_cast<uint8_t>(next + b);
  return next;
}

// The positions repeat every 8 groups, so group 9 uses the same one as group 1.
size_t fillerPosition(size_t group) { return project::kSocketIrFillerPositions[group % kGroup]; }

}  // namespace

// Rounds up to whole runs: 15 bytes give (15 + 6) / 7 = 3 groups, so 24 bytes; 0 gives 0.
size_t SocketIrScramble::scrambledLength(size_t plainLength) { return (plainLength + kRun - 1) / kRun * kGroup; }

Bytes SocketIrScramble::scramble(std::span<const uint8_t> plain, const std::function<uint8_t()>& nextFiller) {
  Bytes out;
  try {
    const size_t groups = (plain.size() + kRun - 1) / kRun;
    out.resize(groups * kGroup);
    uint8_t chain = project::kSocketIrScrambleStart;
    for (size_t g = 0; g < groups; ++g) {
      // Called once per group, in group order; without a function every filler is 0.
      const uint8_t filler = nextFiller ? nextFiller() : 0;
      uint8_t key = static_cast<uint8_t>(chain ^ filler);
      std::array<uint8_t, kRun> scrambled{};
      for (size_t i = 0; i < kRun; ++i) {
        const size_t at = g * kRun + i;
        // The padding zeros are scrambled like data, so the output does not tell the plain length
        // and unscramble() has to be given it.
        const uint8_t b = at < plain.size() ? plain[at] : 0;
        key = stepKey(key);
        scrambled[i] = static_cast<uint8_t>(b ^ key);
      }
      uint8_t* group = out.data() + g * kGroup;
      const size_t slot = fillerPosition(g);
      for (size_t pos = 0, i = 0; pos < kGroup; ++pos) {
        // `i` advances only off the filler's slot, so the 7 scrambled bytes fill the other
        // positions in order.
        group[pos] = pos == slot ? filler : scrambled[i++];
      }
      chain = nextChain(chain, filler, scrambled);
    }
  } catch (...) {
    // An empty result therefore means either empty input or a failure.
    out.clear();
  }
  return out;
}

Bytes SocketIrScramble::scramble(std::span<const uint8_t> plain, ir::CodeCipher& fillerSource) {
  // Uses bits 24 to 31 of the generator's value as the filler.
  return scramble(plain, [&fillerSource] { return static_cast<uint8_t>(fillerSource.random() >> 24); });
}

std::optional<Bytes> SocketIrScramble::unscramble(std::span<const uint8_t> body, size_t plainLength) {
  // This check keeps every group read below inside the body, including the padded last one.
  if (body.size() < scrambledLength(plainLength)) return std::nullopt;
  try {
    Bytes out;
    out.reserve(plainLength);
    uint8_t chain = project::kSocketIrScrambleStart;
    for (size_t g = 0; out.size() < plainLength; ++g) {
      const uint8_t* group = body.data() + g * kGroup;
      const size_t slot = fillerPosition(g);
      const uint8_t filler = group[slot];
      std::array<uint8_t, kRun> scrambled{};
      for (size_t pos = 0, i = 0; pos < kGroup; ++pos) {
        if (pos != slot) scrambled[i++] = group[pos];
      }
      uint8_t key = static_cast<uint8_t>(chain ^ filler);
      for (size_t i = 0; i < kRun; ++i) {
        key = stepKey(key);
        // Drops the padding of the last run once enough bytes are out.
        if (out.size() < plainLength) out.push_back(static_cast<uint8_t>(scrambled[i] ^ key));
      }
      chain = nextChain(chain, filler, scrambled);
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}
