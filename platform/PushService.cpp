// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PushService.h"

#include "platform/ServiceSlot.h"

namespace platform {

namespace {

// Each call on the push adapter becomes one entry in the call list of ServiceCalls, holding the
// method's name and its arguments under their parameter names. pushService and setPushService
// share one slot, whose first read creates the adapter when nothing is installed. A device token
// is turned into hex text before it is recorded.
std::string hex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half goes first and a leading zero is kept: 0xa7 gives "a7" and 0x05 gives "05".
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0x0f]);
  }
  return text;
}

}  // namespace

void LinuxPushService::start(const std::string& appKey, const Json& launchOptions) {
  record("start", Json{{"appKey", appKey}, {"launchOptions", launchOptions}});
}

// Recorded only: the desktop has no push channel, so no device token follows.
void LinuxPushService::registerForRemoteNotifications(int types, bool throughSettings) {
  record("registerForRemoteNotifications", Json{{"types", types}, {"throughSettings", throughSettings}});
}

void LinuxPushService::setLogEnabled(bool enabled) { record("setLogEnabled", Json{{"enabled", enabled}}); }

void LinuxPushService::setAutoAlert(bool enabled) { record("setAutoAlert", Json{{"enabled", enabled}}); }

void LinuxPushService::registerDeviceToken(const Bytes& token) {
  record("registerDeviceToken", Json{{"token", hex(token)}});
}

void LinuxPushService::didReceiveRemoteNotification(const Json& payload) {
  record("didReceiveRemoteNotification", Json{{"payload", payload}});
}

void LinuxPushService::sendClickReport(const Json& payload) { record("sendClickReport", Json{{"payload", payload}}); }

std::shared_ptr<PushService> pushService() { return serviceSlot<PushService, LinuxPushService>().get(); }

// Must name the same pair of types as pushService, since serviceSlot keeps a separate slot for
// each pair.
void setPushService(std::shared_ptr<PushService> service) {
  serviceSlot<PushService, LinuxPushService>().set(std::move(service));
}

}  // namespace platform
