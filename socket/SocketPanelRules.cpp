// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/SocketPanelRules.h"

#include <cmath>

#include "net/MVNetUtil.h"
#include "platform/ProjectConstants.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"

namespace socketpanel {

namespace {

// Any non-zero value counts as on, including -1, so callers with an "unknown" value must sort it
// out first, as applySwitchStatus does.
bool differs(bool current, int32_t value) { return current != (value != 0); }

struct FirmwareState {
  int32_t version = project::kDefaultSocketFirmwareVersion;
  std::string url{project::kDefaultSocketFirmwareUrl};
};

FirmwareState& firmware() {
  static FirmwareState state;
  return state;
}

}  // namespace

uint32_t applyHeartbeat(MVWiFiSocketOutlet& socket,
                        const std::vector<std::shared_ptr<MVWiFiSocketOutletHeartBeatData>>& data) {
  uint32_t mask = 0;
  // Each stream is compared with what earlier ones in the same list left behind. On a socket that
  // is off, power 1 followed by 0 ends with power off but still sets the header bit.
  for (const auto& stream : data) {
    if (!stream) continue;
    switch (stream->_id) {
      case 1302:
        if (differs(socket._power, stream->_value)) {
          socket._power = stream->_value != 0;
          // The connection state follows only a change of power; a heartbeat repeating the known
          // value leaves it alone.
          socket._connectState = socket._power ? kPowerOn : kPowerOff;
          mask |= kMaskHeader;
        }
        break;
      case 1301:
        if (differs(socket._usb, stream->_value)) {
          socket._usb = stream->_value != 0;
          mask |= kMaskUsb;
        }
        break;
      case 1303:
        if (differs(socket._repeat, stream->_value)) {
          socket._repeat = stream->_value != 0;
          mask |= kMaskRepeat;
        }
        break;
      case 300:
        // A float cannot hold 23.6 exactly, so the stored temperature is rounded back to whole
        // tenths before comparing; otherwise an unchanged reading could count as a change.
        if (stream->_value != std::lround(static_cast<double>(socket._deviceTemp) * 10.0)) {
          socket._deviceTemp = static_cast<float>(stream->_value / 10.0);
          mask |= kMaskTemperature;
        }
        break;
      default:
        break;
    }
  }
  return mask;
}

uint32_t applySwitchStatus(MVWiFiSocketOutlet& socket, const MVWiFiSocketOutletSwitchStatus& status) {
  uint32_t mask = 0;
  // The -1 test has to guard differs(), which would take an unread switch for one that is on.
  if (status._power != -1 && differs(socket._power, status._power)) {
    socket._power = status._power != 0;
    mask |= kMaskHeader;
  }
  if (status._usb != -1 && differs(socket._usb, status._usb)) {
    socket._usb = status._usb != 0;
    mask |= kMaskUsb;
  }
  if (status._repeat != -1 && differs(socket._repeat, status._repeat)) {
    socket._repeat = status._repeat != 0;
    mask |= kMaskRepeat;
  }
  // Tested on the resulting power and not on a change, so the header bit is set on each call that
  // leaves the socket off, even when the answer changed nothing.
  if (!socket._power) {
    socket._connectState = kPowerOff;
    mask |= kMaskHeader;
  }
  return mask;
}

bool needsFirmwareUpgrade(int32_t versionCode, int32_t latestVersion) {
  // With 30 as the latest, 29 is due, 30 is not, and 0 or a negative version is never due.
  return versionCode >= 1 && versionCode < latestVersion;
}

std::optional<float> newestTemperature(const std::vector<std::shared_ptr<MVWiFiSocketOutletSensorData>>& readings) {
  std::shared_ptr<MVWiFiSocketOutletSensorData> newest;
  std::optional<Date> newestAt;
  for (const auto& reading : readings) {
    if (!reading || reading->_type != 1 || !reading->_at) continue;
    const auto at = MVNetUtil::parseDateString(*reading->_at);
    if (!at) continue;
    // The strict comparison keeps the earlier list entry when two readings carry the same time.
    if (!newestAt || *at > *newestAt) {
      newest = reading;
      newestAt = at;
    }
  }
  if (!newest) return std::nullopt;
  // Readings are in tenths: 236 becomes 23.6.
  return static_cast<float>(newest->_value * 0.1);
}

std::shared_ptr<MVWiFiSocketOutlet> socketFromAuthDevice(const MVWiFiSocketOutletAuthDevice& device) {
  if (!device._device_token || device._device_token->empty()) return nullptr;
  auto socket = std::make_shared<MVWiFiSocketOutlet>();
  socket->_connectState = kNotConnected;
  socket->_token = device._device_token;
  socket->_id = device._remote_id;
  socket->_group = device._group;
  socket->_name = device._device_name;
  // Only an empty name is replaced; an absent one stays absent.
  if (socket->_name && socket->_name->empty()) socket->_name = MVWiFiSocketOutletResponseUtil::kProductName;
  return socket;
}

int64_t sectionAfterRemoval(int64_t section, int64_t removed) {
  // kNoSection is the largest integer, so it must be caught before the subtraction, which would
  // turn it into an ordinary-looking index. After removing 2, section 1 stays 1, 2 becomes none
  // and 5 becomes 4.
  if (section == kNoSection || section < removed) return section;
  if (section == removed) return kNoSection;
  return section - 1;
}

bool isValidSection(int64_t section, size_t count) {
  return section >= 0 && section != kNoSection && static_cast<uint64_t>(section) < count;
}

int32_t Firmware::latestFirmwareVersion() { return firmware().version; }
std::string Firmware::latestFirmwareUrl() { return firmware().url; }

void Firmware::takeAnswer(int32_t code, int32_t version, const std::optional<std::string>& url) {
  // Version and address are replaced together or not at all, so they come from the same answer.
  // The new version is not compared with the held one, so a lower number also replaces it.
  if (code != 10000 || version < 1 || !url || url->empty()) return;
  firmware().version = version;
  firmware().url = *url;
}

void Firmware::resetForTesting() { firmware() = FirmwareState{}; }

}  // namespace socketpanel
