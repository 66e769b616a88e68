// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/ChannelIndex.h"

#include <algorithm>

#include "platform/MVStringUtil.h"

// Builds the sorted channel list and its letter sections, then answers section and row lookups
// from them. createIndex sorts the entries by channel name first, because sections store positions
// in that sorted list rather than the entries themselves. Reordering `entries` afterwards would
// make every section point at the wrong rows.
ChannelIndex ChannelIndex::createIndex(std::vector<std::shared_ptr<MVChannelNum>> entries, const Lookup& channelOf) {
  ChannelIndex index;
  // The names once per entry; sorting compares them.
  std::vector<std::pair<std::string, std::shared_ptr<MVChannelNum>>> named;
  named.reserve(entries.size());
  for (auto& entry : entries) {
    if (!entry) continue;
    auto channel = channelOf ? channelOf(entry->_channel_id) : nullptr;
    named.emplace_back(channel ? channel->localeName() : std::string(), std::move(entry));
  }
  // Stable, so entries with equal names, including those without a known channel, keep the order
  // they were given in.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<size_t> digits;
  std::vector<size_t> others;
  for (size_t i = 0; i < named.size(); ++i) {
    index.entries.push_back(named[i].second);
    if (!channelOf || !channelOf(named[i].second->_channel_id)) continue;
    const std::string latin = mvstring::toPinyin(named[i].first);
    if (latin.empty()) continue;
    const unsigned char first = static_cast<unsigned char>(latin[0]);
    if (first >= 'a' && first <= 'z') {
      const std::string key(1, static_cast<char>(first - 'a' + 'A'));
      // The key is listed only when its section does not exist yet, so this check has to come
      // before the section is created on the next line.
      if (!index.sections.count(key)) index.keys.push_back(key);
      index.sections[key].push_back(i);
    } else if (first >= 'A' && first <= 'Z') {
      const std::string key(1, static_cast<char>(first));
      if (!index.sections.count(key)) index.keys.push_back(key);
      index.sections[key].push_back(i);
    } else if (first >= '0' && first <= '9') {
      digits.push_back(i);
    } else {
      others.push_back(i);
    }
  }
  if (!digits.empty()) {
    index.sections["#"] = std::move(digits);
    index.keys.push_back("#");
  }
  if (!others.empty()) {
    index.sections["##"] = std::move(others);
    index.keys.push_back("##");
  }
  // Names are sorted by their own bytes, not by their transliteration, so the letters turn up in
  // any order.
  std::sort(index.keys.begin(), index.keys.end());
  return index;
}

size_t ChannelIndex::rowsIn(size_t section) const {
  // Out-of-range sections count 0 rows, and entryAt answers nothing for them.
  if (section >= keys.size()) return 0;
  auto it = sections.find(keys[section]);
  return it == sections.end() ? 0 : it->second.size();
}

std::shared_ptr<MVChannelNum> ChannelIndex::entryAt(size_t section, size_t row) const {
  if (section >= keys.size()) return nullptr;
  auto it = sections.find(keys[section]);
  if (it == sections.end() || row >= it->second.size()) return nullptr;
  const size_t position = it->second[row];
  return position < entries.size() ? entries[position] : nullptr;
}
