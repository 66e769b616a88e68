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

// Texts searched together: each upper-cased text followed by a 0 byte.
class IrDbTextRun {
 public:
  void add(std::string_view text);
  // The text with a-z upper-cased.
  void addUpper(std::string_view text);
  void reserve(size_t texts, size_t bytes);
  size_t size() const { return ends_.size(); }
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
  // also where it is part of one of `kindNames[type]` (the names the
  // interface language gives the kind, case-folded by foldCase, one a line).
  void search(const std::vector<IrDbSearchToken>& tokens, bool offline, std::vector<const IrDbSearchEntry*>& out,
              const std::vector<std::string>& kindNames = {}) const;
  // The text case-folded (any script), as kind names are compared.
  static std::string foldCase(std::string_view text);

  size_t size() const { return entries_.size(); }

 private:
  std::vector<IrDbSearchEntry> entries_;
  size_t onlineCount_ = 0;        // the leading entries searched with network
  std::vector<std::string> typeKeywords_;  // per machine type, upper-cased
  IrDbTextRun brandNames_;        // the names of the brands, each brand's in a row
  std::vector<int32_t> brandOfName_;
  size_t brandCount_ = 0;
  IrDbTextRun serials_[2];        // serialNames0, serialNames7
};

// The order the keyword search covers the kind-7 machine types in.
inline constexpr int kIrDbKeywordTypes7[10] = {1, 5, 6, 10, 3, 9, 4, 7, 8, 11};

}  // namespace ir
