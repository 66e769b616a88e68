// SPDX-License-Identifier: GPL-3.0-or-later
// The names the user gave to the Bluetooth accessories, kept in the user
// default "ScanDeviceName" (identifier -> name), and the rule every accessory
// screen applies to an accessory a scan finds: a stored name replaces the
// advertised one; an unknown identifier gets its advertised name stored.
// Written without forcing a synchronise, but for a name taken off the
// remembered list, which is stored at once.
#pragma once

#include <string>
#include <vector>

#include "platform/Json.h"

class MVBlueDevice;

namespace emitters {

inline constexpr const char* kScanDeviceNameKey = "ScanDeviceName";
// The accessory names remembered from earlier connections.
inline constexpr const char* kLocalBlueDeviceListKey = "LocalBlueDeviceList";

// A copy of "ScanDeviceName", or an empty object when it is absent or not an
// object.
Json getScanDeviceNames();
void setScanDeviceNames(const Json& names);
// Applies the stored name to `device`, or stores its name under its
// identifier. A record without an identifier is left as it is.
void reconcileScanName(MVBlueDevice& device);

// The text members of "LocalBlueDeviceList", in order.
std::vector<std::string> localBlueDeviceNames();
// Removes every text member equal to `name`; other members stay. The list
// is written at once: whether it is stored (when it is not, the stored list
// stays, as MVDataManager::storeSettings keeps it).
[[nodiscard]] bool removeLocalBlueDeviceName(const std::string& name);
// Appends `name` (a new list when there is none).
void appendLocalBlueDeviceName(const std::string& name);

}  // namespace emitters
