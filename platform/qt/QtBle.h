// SPDX-License-Identifier: GPL-3.0-or-later
// The Bluetooth LE central over Qt Bluetooth (BlueZ on Linux); see
// platform/Ble.h.
//
// - Discovery: QBluetoothDeviceDiscoveryAgent with the LE method. The name
//   is passed on untouched (the accessory's begins with a space).
// - Identifier: a version-5 UUID of the upper-case MAC address text, so the
//   same device keeps its identifier across runs.
// - State from QBluetoothLocalDevice: no adapter 2, powered off 4, otherwise
//   5; 3 after an operation failed for lack of permission.
// - Connections and characteristics: QLowEnergyController and
//   QLowEnergyService. Qt's property flags map 1:1 onto read 0x02, write
//   without response 0x04, write 0x08, notify 0x10 and indicate 0x20.
//   Notifications are switched by writing the client configuration
//   descriptor; writes are always with response.
// - Events are posted to the main queue in arrival order, except that a
//   notification arriving while a write on that peripheral is unconfirmed is
//   held until the write's confirmation (or its error) was delivered.
//
// Make the platform on the Qt main thread after the application object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Ble.h"

namespace platform {

namespace qtble {

// Property bits of Qt's characteristic property flags (as an int).
uint32_t propertyBits(int qtFlags);
// The central state of an adapter: 2 without one, 4 powered off (host mode
// 0), otherwise 5.
int centralStateFor(bool adapterValid, int hostMode);
// The identifier of a device address: a version-5 UUID text of the address
// in upper case, itself upper case.
std::string identifierForAddress(std::string_view address);

}  // namespace qtble

// The Qt Bluetooth platform, or a NoBlePlatform when the program was built
// without the adapter.
std::shared_ptr<BlePlatform> makeQtBlePlatform();

}  // namespace platform
