// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/EmitterInUse.h"

#include "emitters/MVIrSender.h"
#include "emitters/MVSocketIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/ScanDeviceNames.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "store/MVDataManager.h"

namespace emitters {

namespace {

// Answers which emitter the sender currently holds and what it is called, and posts the sender's
// notification when that emitter is renamed. emitterInUse() and both rename functions look the
// device up afresh through the store and the sender. A missing store, sender or device travels
// down as null and ends as kind none, not connected, with an empty name.
std::shared_ptr<MVIrDevice> deviceInUse() {
  auto store = MVDataManager::sharedManager();
  auto sender = store ? store->irSender() : nullptr;
  return sender ? sender->device() : nullptr;
}

// The socket the emitter in use sends through, or null.
std::shared_ptr<MVWiFiSocketOutlet> socketInUse() {
  auto device = deviceInUse();
  auto socketDevice = device && device->deviceType() == 4 ? std::dynamic_pointer_cast<MVSocketIrDevice>(device) : nullptr;
  return socketDevice ? socketDevice->currentDevice() : nullptr;
}

}  // namespace

std::string accessoryName(const MVBlueDevice& accessory) {
  const Json names = getScanDeviceNames();
  // An empty identifier is not looked up, and a remembered value that is not a string is passed
  // over; both end in the accessory's own name.
  auto it = accessory.identifier.empty() ? names.end() : names.find(accessory.identifier);
  return it != names.end() && it->is_string() ? it->get<std::string>() : accessory.name;
}

EmitterInUse emitterInUse() {
  EmitterInUse in;
  auto device = deviceInUse();
  if (!device) return in;
  in.connected = device->isConnected();
  switch (device->deviceType()) {
    case 3: {
      in.kind = EmitterInUse::Kind::accessory;
      // The accessory it is connected or connecting to.
      auto manager = std::dynamic_pointer_cast<MorvekBlueStd>(device);
      auto record = manager ? manager->getBlueDevice() : nullptr;
      if (record) in.name = accessoryName(*record);
      break;
    }
    case 4: {
      in.kind = EmitterInUse::Kind::socket;
      auto socket = socketInUse();
      if (socket) in.name = socket->_name.value_or(std::string());
      break;
    }
    default:
      in.kind = EmitterInUse::Kind::dongle;
      break;
  }
  return in;
}

int64_t storedDongleKind() { return platform::UserDefaults::standard().integerForKey("DeviceType"); }

void socketRenamed(const std::string& token, const std::string& name) {
  auto socket = socketInUse();
  // An empty token is refused before the comparison, so it cannot match a socket whose own token
  // is empty.
  if (!socket || token.empty() || socket->_token != token) return;
  // Stored before the post, so that a screen reading emitterInUse() in answer finds the new name.
  socket->_name = name;
  MVIrSender::postEmitterInUse();
}

void accessoryRenamed() {
  auto device = deviceInUse();
  if (device && device == std::static_pointer_cast<MVIrDevice>(MorvekBlueStd::getDevice())) MVIrSender::postEmitterInUse();
}

}  // namespace emitters
