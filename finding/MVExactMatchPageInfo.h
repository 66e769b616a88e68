// SPDX-License-Identifier: GPL-3.0-or-later
// One question of the key-by-key exact match.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "finding/MVMatchPageInfo.h"
#include "finding/MVMatchedIrMark.h"

class MVExactMatchPageInfo : public MVMatchPageInfo {
 public:
  int32_t _remote_source = 0;
  // The key type to test next; negative for none.
  int32_t _next_key = 0;
  // Codes that worked, and codes that failed for the key under test (sets, kept as lists).
  std::optional<std::vector<std::shared_ptr<MVMatchedIrMark>>> _okMarks;
  std::optional<std::vector<std::shared_ptr<MVMatchedIrMark>>> _wrongMarks;
  std::optional<Json> _failedKeys;  // list of key types

  // The exact-match question is never paged and names no keyword: its JSON
  // leaves out "keyword", "match_diy" and "page_index".
  Json toJsonObject(unsigned options = 0) const override;
  // "okMarks" and "wrongMarks" read a list of {"key_type", "ir_mark"} maps
  // into a set of marks (equal marks kept once, first seen first);
  // "failedKeys" reads a list of numbers into a set of numbers.
  void setObject(const Json& value, const std::string& key) override;

  MV_MODEL(MVExactMatchPageInfo, MVMatchPageInfo)
};
