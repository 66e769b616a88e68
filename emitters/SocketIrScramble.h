// SPDX-License-Identifier: GPL-3.0-or-later
// The byte scramble of the smart socket's infrared payloads, both ways.
//
// The plain bytes are taken in runs of 7 (the last run filled with zeros);
// each run becomes a group of 8 bytes: one random filler byte at the
// position the group number picks from a table, and the 7 bytes XORed with
// a key stream. Each group's key stream starts from a chain value mixed with
// the group's filler, and the chain carries on from group to group through
// the scrambled bytes, so equal runs look different from group to group and
// from call to call. The table, start value and mixing parameters live in
// platform/ProjectConstants.h; both sides of the socket link use this module.
//
// Every call keeps its state on its own stack, so calls may overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/Types.h"

namespace ir {
class CodeCipher;
}

class SocketIrScramble {
 public:
  static constexpr size_t kRunLength = 7;
  static constexpr size_t kGroupLength = 8;

  // Bytes of the scrambled form of `plainLength` bytes: 8 x ceil(n / 7).
  static size_t scrambledLength(size_t plainLength);

  // Scrambles `plain`, taking each group's filler byte from `nextFiller`.
  static Bytes scramble(std::span<const uint8_t> plain, const std::function<uint8_t()>& nextFiller);
  // The same with filler bytes drawn from a code cipher's generator.
  static Bytes scramble(std::span<const uint8_t> plain, ir::CodeCipher& fillerSource);

  // The first `plainLength` plain bytes of a scrambled body; nothing when the
  // body holds fewer than scrambledLength(plainLength) bytes. Bytes after
  // those groups are not read.
  static std::optional<Bytes> unscramble(std::span<const uint8_t> body, size_t plainLength);
};
