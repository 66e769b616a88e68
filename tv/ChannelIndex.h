// SPDX-License-Identifier: GPL-3.0-or-later
// The alphabetical index of the channel configuration: a configuration's
// channel numbers sorted by channel name, and the sections of the index
// strip. A section's key is the first letter, in capitals, of the name's
// Latin transliteration ("A" to "Z"); names whose transliteration starts with
// a digit fall under "#", any other start under "##". Keys are in plain text
// order, so "#" and "##" come before "A".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tv/MVChannelNum.h"
#include "tv/MVTvChannel.h"

class ChannelIndex {
 public:
  using Lookup = std::function<std::shared_ptr<MVTvChannel>(int32_t channelId)>;

  // The entries, sorted by the `localeName` of their channels (plain text
  // order; an entry whose channel is unknown sorts as the empty name).
  std::vector<std::shared_ptr<MVChannelNum>> entries;
  // The section keys in display order.
  std::vector<std::string> keys;
  // Key to the positions in `entries` of that section, in entry order.
  std::map<std::string, std::vector<size_t>> sections;

  // Entries whose channel is unknown, or whose name transliterates to
  // nothing, are in `entries` but in no section.
  static ChannelIndex createIndex(std::vector<std::shared_ptr<MVChannelNum>> entries, const Lookup& channelOf);

  // The entry at a row of a section, or nothing.
  std::shared_ptr<MVChannelNum> entryAt(size_t section, size_t row) const;
  size_t rowsIn(size_t section) const;
};
