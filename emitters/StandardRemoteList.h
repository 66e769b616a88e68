// SPDX-License-Identifier: GPL-3.0-or-later
// What the accessory screens share about the remotes stored in the Bluetooth
// accessories: the user default "StandardRemoteList", an array of
// {"standard_id": the accessory's devId, "controller_id": the remote's id,
// "map_id": the storage location as decimal text}, one entry per accessory
// and location.
//
// An entry that is not an object, or lacks one of the three members as text,
// is skipped by every reader and left where it is in the stored array. The
// list is written as it is changed; each change answers whether it is kept
// (refused, the list stays as stored and the data manager's lastWriteFault()
// says why), for the screen to show what the list holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

class MVRemote;

namespace emitters {

struct StandardRemoteEntry {
  std::string standardId;
  std::string controllerId;
  std::string mapId;
  // The entry's position in the stored array.
  size_t index = 0;
  // "map_id" read as its leading integer (0 when there is none).
  int64_t location() const;
};

class StandardRemoteList {
 public:
  static constexpr const char* kKey = "StandardRemoteList";

  // The stored array; an absent key or a value that is not an array reads
  // as an empty one.
  static Json stored();
  // The well-formed entries, in stored order.
  static std::vector<StandardRemoteEntry> entries();
  // The first entry of accessory `devId` whose location is `location`
  // (none for a location of 0 or less).
  static std::optional<StandardRemoteEntry> entryAt(const std::string& devId, int64_t location);
  static bool isLocationInUse(const std::string& devId, int64_t location) {
    return entryAt(devId, location).has_value();
  }
  // Records a download: the first entry with the same "standard_id" and
  // "map_id" (compared as text) is replaced in place, else the entry is
  // appended. False when it could not be written: the list stays as stored.
  [[nodiscard]] static bool record(const std::string& devId, const std::string& remoteId, int64_t location);
  // The first entry of accessory `devId` for the remote id, compared
  // ignoring case.
  static std::optional<StandardRemoteEntry> entryForRemote(const std::string& devId, const std::string& remoteId);
  // Removes `entry` when the stored array still holds it at its position,
  // else the first equal entry (none: nothing to do). False when the change
  // could not be written: the list stays as stored.
  [[nodiscard]] static bool remove(const StandardRemoteEntry& entry);
  // The remotes accessory `devId` holds, in entry order, read through the
  // store; an entry whose remote is gone is skipped (and kept).
  static std::vector<std::shared_ptr<MVRemote>> remotesOf(const std::string& devId);

  // The leading integer of a text ("3", " 4x" -> 3, 4; "x" -> 0).
  static int64_t leadingInteger(const std::string& text);
};

// The storage location of the accessory chosen for a machine type: 1 TV,
// 2 set-top box (types 5, 10, 11), 3 air conditioner (type 2), 4 other.
int32_t storeLocationForMachineType(int32_t machineType);
// The name of a location in messages: "TV", "STB" and "Air Cond" from the
// string table, "X" (and anything else) as it stands.
std::string storeLocationName(int64_t location);

}  // namespace emitters
