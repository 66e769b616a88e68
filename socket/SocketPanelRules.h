// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions of the socket panel, apart from its views: what a heartbeat
// or a switch-status answer changes on a socket (and so which of its views
// need a refresh), whether a firmware upgrade is due, which sensor reading is
// the temperature, how the open and edited sections follow removals, and the
// newest firmware known to the process.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletHeartBeatData.h"
#include "socket/MVWiFiSocketOutletSensorData.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"

namespace socketpanel {

// Connection states of a socket on the panel.
enum ConnectState : int32_t {
  kNotConnected = 0,
  kUnreachable = 1,
  kConnecting = 2,
  kSwitching = 3,
  kPowerOn = 4,
  kPowerOff = 5,
};

// What a change touches, to refresh only those views; bits combine.
enum Mask : uint32_t {
  kMaskHeader = 1,       // connection look, name and address
  kMaskUsb = 2,          // the card's USB switch
  kMaskRepeat = 4,       // the card's repeat switch
  kMaskTemperature = 8,  // the card's temperature; the socket is stored too
};

// "No section".
inline constexpr int64_t kNoSection = std::numeric_limits<int64_t>::max();

// Applies the streams of one heartbeat to the socket in order: 1302 power
// (and with it state 4 or 5), 1301 USB, 1303 repeat, 300 temperature in
// tenths (compared in whole tenths, so 236 against 23.6 is no change); other
// streams are ignored. Answers the mask of what changed.
uint32_t applyHeartbeat(MVWiFiSocketOutlet& socket, const std::vector<std::shared_ptr<MVWiFiSocketOutletHeartBeatData>>& data);

// Applies a switch-status answer: each of power, USB and repeat that is
// reported (not -1) and differs; then, with the power off, state 5 and the
// header. Answers the mask of what changed.
uint32_t applySwitchStatus(MVWiFiSocketOutlet& socket, const MVWiFiSocketOutletSwitchStatus& status);

// A firmware upgrade is due when 1 <= versionCode < latest.
bool needsFirmwareUpgrade(int32_t versionCode, int32_t latestVersion);

// The temperature in degrees of the newest type-1 reading (a later reading
// wins only when strictly later; readings whose time does not parse are
// left out); nothing when there is none.
std::optional<float> newestTemperature(const std::vector<std::shared_ptr<MVWiFiSocketOutletSensorData>>& readings);

// The socket a cloud answer lists: state 0, token, bound remote, group, and
// the product's name when the listed name is empty. Nothing for an entry
// without a device token (it could not be stored).
std::shared_ptr<MVWiFiSocketOutlet> socketFromAuthDevice(const MVWiFiSocketOutletAuthDevice& device);

// A section index after section `removed` left the list: unchanged before
// it, one less after it, none when it was the removed one.
int64_t sectionAfterRemoval(int64_t section, int64_t removed);

// Whether `section` names one of `count` sections.
bool isValidSection(int64_t section, size_t count);

// The newest firmware known to the process: version 30 and our default
// address until the socket cloud answers with a version >= 1 and an address.
struct Firmware {
  static int32_t latestFirmwareVersion();
  static std::string latestFirmwareUrl();
  // Takes a "upgrade" answer; anything but 10000 with both values changes nothing.
  static void takeAnswer(int32_t code, int32_t version, const std::optional<std::string>& url);
  static void resetForTesting();
};

}  // namespace socketpanel
