// SPDX-License-Identifier: GPL-3.0-or-later
// The names the user gave to the Bluetooth accessories, kept in the user
// default "ScanDeviceName" (identifier -> name), and the rule every accessory
// screen applies to an accessory a scan finds: a stored name replaces the
// advertised one; an unknown identifier gets its advertised name stored.
// Every change is written as it is made; each answers whether it is kept
// (when it is not, the stored value stays, as MVDataManager::storeSettings
// keeps it, and lastWriteFaultText() says why).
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
[[nodiscard]] bool setScanDeviceNames(const Json& names);
// Applies the stored name to `device`, or stores its name under its
// identifier (a name that cannot be stored is shown all the same: the
// store's notice says the folder). A record without an identifier is left
// as it is. False only when its name could not be stored: it is then not
// known under the name the user gave it.
bool reconcileScanName(MVBlueDevice& device);

// The text members of "LocalBlueDeviceList", in order.
std::vector<std::string> localBlueDeviceNames();
// Removes every text member equal to `name`; other members stay. Whether
// the list is stored.
[[nodiscard]] bool removeLocalBlueDeviceName(const std::string& name);
// Appends `name` (a new list when there is none). Whether it is stored.
[[nodiscard]] bool appendLocalBlueDeviceName(const std::string& name);
// An accessory renamed: every text member equal to `from` becomes `to`, in
// its place (`to` appended when there is none), and the scan name of
// `identifier`, where it has one, becomes `to`, in one write. Whether it is
// stored.
[[nodiscard]] bool renameLocalBlueDeviceName(const std::string& from, const std::string& to,
                                             const std::string& identifier = {});

}  // namespace emitters
