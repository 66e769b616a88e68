// SPDX-License-Identifier: GPL-3.0-or-later
// The carrier emoji table, generated at build time (tools/emojigen) from the
// Unicode Consortium's EmojiSources.txt: UTF-8 texts, the Unicode emoji first
// and the SoftBank private-use code point second, sorted by the Unicode side.
#pragma once

#include <cstddef>

namespace emoji_table {

struct EmojiPair {
  const char* unicode;
  const char* softbank;
};

extern const EmojiPair kPairs[];
extern const size_t kPairCount;

}  // namespace emoji_table
