// SPDX-License-Identifier: GPL-3.0-or-later
// The emitter in use as the screens that name it read it: which kind it is
// and the name it goes by. Every screen that names the emitter in use (the
// drawer's device line, the settings menu's Device row, the emitter list's
// check marks) reads it here, so that none of them names another emitter;
// each says the dongle in its own words. The screens look again at each
// MVIrSender::kEmitterInUseNotification, which is also posted when the
// emitter in use is renamed (emitterInUseRenamed()).
#pragma once

#include <cstdint>
#include <string>

class MVBlueDevice;

namespace emitters {

struct EmitterInUse {
  // By the emitter's device type: 3 the accessory, 4 a smart socket, any
  // other the audio dongle.
  enum class Kind { none, dongle, accessory, socket };
  Kind kind = Kind::none;
  bool connected = false;
  // The accessory's or the socket's name; empty for the dongle, and for an
  // accessory or socket emitter that names none.
  std::string name;
};

// The sender's emitter in use.
EmitterInUse emitterInUse();
// The name the accessory goes by: the one remembered for its identifier,
// else its own.
std::string accessoryName(const MVBlueDevice& accessory);

// The dongle's kind stored under "DeviceType" (0 when absent).
int64_t storedDongleKind();

// The socket of `token` has been renamed `name`: the emitter in use, when it
// sends through that socket, takes the name and the screens that name the
// emitter are told. Nothing happens for another socket.
void socketRenamed(const std::string& token, const std::string& name);
// The accessory in use has been renamed (its record already holds the new
// name): the screens that name the emitter are told. Nothing happens when
// the accessory is not the emitter in use.
void accessoryRenamed();

}  // namespace emitters
