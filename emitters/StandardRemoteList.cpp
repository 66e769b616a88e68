// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/StandardRemoteList.h"

#include <cctype>
#include <limits>

#include "emitters/MVLiteRemote.h"
#include "model/MVRemote.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"

namespace emitters {
namespace {

// Keeps a JSON array in the user defaults that ties an accessory and one of its storage locations
// to a remote's id. Readers take a fresh snapshot through stored() and filter it with entryOf,
// while writers change a copy of the raw array and hand the whole of it to store. Nothing is
// cached between calls, so an entry's index can go stale with the next write, and a refused write
// leaves nothing in memory to undo.
std::optional<std::string> textMember(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// All three members must be text: a "map_id" of "3" passes, the number 3 rejects the whole entry.
std::optional<StandardRemoteEntry> entryOf(const Json& value, size_t index) {
  if (!value.is_object()) return std::nullopt;
  auto standardId = textMember(value, "standard_id");
  auto controllerId = textMember(value, "controller_id");
  auto mapId = textMember(value, "map_id");
  if (!standardId || !controllerId || !mapId) return std::nullopt;
  return StandardRemoteEntry{*standardId, *controllerId, *mapId, index};
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The list written; refused, the data manager keeps why.
bool store(const Json& list) {
  if (auto manager = MVDataManager::sharedManager()) return manager->storeSetting(StandardRemoteList::kKey, list);
  return platform::UserDefaults::standard().setObject(StandardRemoteList::kKey, list);
}

}  // namespace

// Parsed on each call while mapId stays text, so "3" and "03" are the same location here but
// different entries to record and remove.
int64_t StandardRemoteEntry::location() const { return StandardRemoteList::leadingInteger(mapId); }

int64_t StandardRemoteList::leadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The sign is consumed whichever it is; a sign with no digit after it still gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Leaves room for one more digit of up to 9, so the next line cannot overflow. Further digits
    // are dropped: twenty nines give the first eighteen.
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

Json StandardRemoteList::stored() {
  auto value = platform::UserDefaults::standard().arrayForKey(kKey);
  return value ? *value : Json::array();
}

std::vector<StandardRemoteEntry> StandardRemoteList::entries() {
  std::vector<StandardRemoteEntry> out;
  const Json list = stored();
  // The index counts the skipped entries too: with a malformed element 0, the first entry returned
  // has index 1, which is its place in the raw array.
  for (size_t i = 0; i < list.size(); ++i)
    if (auto entry = entryOf(list[i], i)) out.push_back(std::move(*entry));
  return out;
}

std::optional<StandardRemoteEntry> StandardRemoteList::entryAt(const std::string& devId, int64_t location) {
  // Text without a number reads as 0, so a lookup of 0 would match entries that name no location.
  if (location <= 0) return std::nullopt;
  for (auto& entry : entries())
    if (entry.standardId == devId && entry.location() == location) return entry;
  return std::nullopt;
}

bool StandardRemoteList::record(const std::string& devId, const std::string& remoteId, int64_t location) {
  // Works on the raw array, not on entries(), so that malformed elements are written back
  // untouched.
  Json list = stored();
  Json entry = Json::object();
  entry["standard_id"] = devId;
  entry["controller_id"] = remoteId;
  entry["map_id"] = std::to_string(location);
  const std::string mapId = entry["map_id"].get<std::string>();
  for (size_t i = 0; i < list.size(); ++i) {
    auto existing = entryOf(list[i], i);
    if (existing && existing->standardId == devId && existing->mapId == mapId) {
      // Replacing in place keeps the indexes of the other entries valid.
      list[i] = entry;
      return store(list);
    }
  }
  list.push_back(entry);
  return store(list);
}

std::optional<StandardRemoteEntry> StandardRemoteList::entryForRemote(const std::string& devId,
                                                                      const std::string& remoteId) {
  const std::string wanted = lower(remoteId);
  for (auto& entry : entries())
    if (entry.standardId == devId && lower(entry.controllerId) == wanted) return entry;
  return std::nullopt;
}

bool StandardRemoteList::remove(const StandardRemoteEntry& entry) {
  Json list = stored();
  auto same = [&entry](const Json& value, size_t i) {
    auto e = entryOf(value, i);
    return e && e->standardId == entry.standardId && e->controllerId == entry.controllerId && e->mapId == entry.mapId;
  };
  std::optional<size_t> at;
  // The index is only a hint, since the list may have changed since `entry` was read. With A, B, C
  // stored and A removed meanwhile, C's index 2 is out of range and the loop below finds it at 1.
  if (entry.index < list.size() && same(list[entry.index], entry.index)) at = entry.index;
  for (size_t i = 0; !at && i < list.size(); ++i)
    if (same(list[i], i)) at = i;
  if (!at) return true;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
  return store(list);
}

// A remote stored at two locations appears twice, once for each entry.
std::vector<std::shared_ptr<MVRemote>> StandardRemoteList::remotesOf(const std::string& devId) {
  std::vector<std::shared_ptr<MVRemote>> out;
  auto manager = MVDataManager::sharedManager();
  if (!manager) return out;
  for (const auto& entry : entries()) {
    if (entry.standardId != devId) continue;
    if (auto remote = manager->getRemote(entry.controllerId)) out.push_back(std::move(remote));
  }
  return out;
}

int32_t storeLocationForMachineType(int32_t machineType) { return MVLiteRemote::getDefaultStoreLocation(machineType); }

std::string storeLocationName(int64_t location) {
  switch (location) {
    case 1:
      return platform::localized("TV");
    case 2:
      return platform::localized("STB");
    case 3:
      return platform::localized("Air Cond");
    default:
      return "X";
  }
}

}  // namespace emitters
