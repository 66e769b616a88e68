// SPDX-License-Identifier: GPL-3.0-or-later
// What the offline keyword search reads, prepared once from the tables: the
// remotes it covers in their answer order, and their type keywords, brand
// names and serial names upper-cased and laid end to end so that one pass
// over each finds every text holding a word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "irengine/IrDbTables.h"

namespace ir {

// A keyword word and its pinyin ("" when the same as the word).
struct IrDbSearchToken {
  std::string text;
  std::string pinyin;
};

// One remote the keyword search covers: a serial slot of a variant.
struct IrDbSearchEntry {
  uint8_t kind = 0;
  uint8_t listType = 0;     // the machine type of the collection that holds it
  uint8_t machineType = 0;  // the group's
  uint8_t source = 0;
  uint16_t group = 0;
  uint16_t variantKey = 0;
  uint16_t slot = 0;
  int32_t brand = -1;    // the brand row; -1: a row past the table, which matches every word
  uint32_t serial = 0;   // the serial index (1-based) into its kind's names
};

// The names the interface language gives each kind, by machine type
// (case-folded by IrDbSearchIndex::foldCase, a kind's names one a line), and
// where a keyword word may match them: from the start of a name or of one of
// its words (the word-boundary pieces that are not blank), up to the end of a
// whole written character (a grapheme cluster, not split after a Thai or Lao
// leading vowel). A short keyword never matches the inside of another kind's
// name.
class IrDbKindNames {
 public:
  IrDbKindNames() = default;
  IrDbKindNames(std::vector<std::string> names);  // NOLINT: made from the plain list

  const std::vector<std::string>& names() const { return names_; }
  bool empty() const { return names_.empty(); }
  // The bytes of the longest type's names.
  size_t longest() const;
  // Whether a name of `type`, or one of its words, begins with `folded`.
  bool begins(size_t type, std::string_view folded) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<uint32_t>> starts_;  // per type: byte offsets where a name or a word begins
  std::vector<std::vector<char>> ends_;        // per type and byte offset: a whole character ends there
};

// Texts searched together: each upper-cased text followed by a 0 byte.
class IrDbTextRun {
 public:
  void add(std::string_view text);
  // The text with a-z upper-cased.
  void addUpper(std::string_view text);
  void reserve(size_t texts, size_t bytes);
  size_t size() const { return ends_.size(); }
  std::string_view text(size_t i) const;
  // Sets found[i] for every text i that contains `needle`.
  void mark(std::string_view needle, std::vector<char>& found) const;

 private:
  std::string bytes_;
  std::vector<uint32_t> ends_;  // offset of each text's 0 byte
};

class IrDbSearchIndex {
 public:
  IrDbSearchIndex() = default;
  explicit IrDbSearchIndex(const IrDbTables& tables);

  // The remotes whose type keywords, brand names or serial name hold each
  // token (as text or pinyin, a plain substring), in the search's order: the
  // air conditioners of kind 0, then, offline only, the kind-7 remotes of
  // TV, set-top box, DVD, IPTV, fan, amplifier, projector, camera, IR switch
  // and OTT box. No token: every covered remote. A token is a type's word
  // also where one of `kindNames` of the type, or one of its words, begins
  // with it (case-folded).
  void search(const std::vector<IrDbSearchToken>& tokens, bool offline, std::vector<const IrDbSearchEntry*>& out,
              const IrDbKindNames& kindNames = {}) const;
  // The remotes searched (their positions in the search's order): every
  // covered one offline, else the leading air conditioners.
  std::vector<uint32_t> covered(bool offline) const;
  // Keeps in `left` (ascending positions) the remotes `token` is found for,
  // as search does; whether any is left.
  bool narrow(const IrDbSearchToken& token, std::vector<uint32_t>& left, const IrDbKindNames& kindNames = {}) const;
  // No word of more letters (characters other than nonspacing marks) is
  // found: not as text (each letter at least a byte of it), not as pinyin
  // (the transliteration drops only nonspacing marks and composes at most a
  // few letters into one), not at the start of a kind name.
  size_t mostLetters(const IrDbKindNames& kindNames = {}) const;
  static size_t letters(std::string_view word);
  // The text case-folded (any script), as kind names are compared.
  static std::string foldCase(std::string_view text);

  size_t size() const { return entries_.size(); }

 private:
  std::vector<IrDbSearchEntry> entries_;
  size_t onlineCount_ = 0;        // the leading entries searched with network
  size_t longestText_ = 0;        // bytes of the longest type keywords, brand or serial name
  std::vector<std::string> typeKeywords_;  // per machine type, upper-cased
  IrDbTextRun brandNames_;        // the names of the brands, each brand's in a row
  std::vector<int32_t> brandOfName_;
  std::vector<uint32_t> namesOfBrand_;  // per brand and one past: its first name in brandNames_
  size_t brandCount_ = 0;
  IrDbTextRun serials_[2];        // serialNames0, serialNames7
};

// The order the keyword search covers the kind-7 machine types in.
inline constexpr int kIrDbKeywordTypes7[10] = {1, 5, 6, 10, 3, 9, 4, 7, 8, 11};

}  // namespace ir
