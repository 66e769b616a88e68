// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/MVExactMatchPageInfo.h"

#include <unordered_set>

namespace {

using Marks = std::optional<std::vector<std::shared_ptr<MVMatchedIrMark>>>;

// The marks of a list of maps, each distinct mark once, in first-seen order.
Marks markSet(const Json& value) {
  // A value that is not a list leaves the field unset, while an empty list gives an empty set.
  if (!value.is_array()) return std::nullopt;
  std::vector<std::shared_ptr<MVMatchedIrMark>> out;
  std::unordered_set<std::shared_ptr<MVMatchedIrMark>, MVModelHash, MVModelEqual> seen;
  for (const auto& mark : MVMatchedIrMark::objectsWithDictionaryArray(value)) {
    if (seen.insert(mark).second) out.push_back(mark);
  }
  return out;
}

// The numbers of a list, each distinct number once; other items are dropped.
std::optional<Json> numberSet(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  Json out = Json::array();
  for (const auto& item : value) {
    if (!item.is_number()) continue;
    bool known = false;
    // Compares with everything kept so far, which keeps the first-seen order: [3, "x", 5, 3]
    // becomes [3, 5].
    for (const auto& have : out) known = known || have == item;
    if (!known) out.push_back(item);
  }
  return out;
}

}  // namespace

Json MVExactMatchPageInfo::toJsonObject(unsigned options) const {
  Json json = MVMatchPageInfo::toJsonObject(options);
  // The inherited fields are written by the base call, so these keys can only be taken out after
  // it.
  json.erase("keyword");
  json.erase("match_diy");
  json.erase("page_index");
  return json;
}

void MVExactMatchPageInfo::setObject(const Json& value, const std::string& key) {
  // Only these three keys need reading into sets; the others, the record's own plain numbers
  // included, go to the base class.
  if (key == "okMarks") {
    _okMarks = markSet(value);
  } else if (key == "wrongMarks") {
    _wrongMarks = markSet(value);
  } else if (key == "failedKeys") {
    _failedKeys = numberSet(value);
  } else {
    MVMatchPageInfo::setObject(value, key);
  }
}

MV_MODEL_FIELDS(MVExactMatchPageInfo, std::nullopt, MV_FIELD(_remote_source), MV_FIELD(_next_key), MV_FIELD(_okMarks),
                MV_FIELD(_wrongMarks), MV_FIELD(_failedKeys))
