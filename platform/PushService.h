// SPDX-License-Identifier: GPL-3.0-or-later
// The push service. The desktop has no push channel: registration never
// yields a device token and no payload ever arrives; the Linux adapter
// records what it is asked.
#pragma once

#include <memory>
#include <string>

#include "platform/ServiceCalls.h"
#include "platform/Types.h"

namespace platform {

// Remote-notification types: badge 1, sound 2, alert 4.
inline constexpr int kRemoteNotificationTypesAll = 7;

class PushService {
 public:
  virtual ~PushService() = default;
  virtual void start(const std::string& appKey, const Json& launchOptions) = 0;
  // Registration for the types, through user-notification settings (with no
  // categories) or directly.
  virtual void registerForRemoteNotifications(int types, bool throughSettings) = 0;
  virtual void setLogEnabled(bool enabled) = 0;
  virtual void setAutoAlert(bool enabled) = 0;
  virtual void registerDeviceToken(const Bytes& token) = 0;
  virtual void didReceiveRemoteNotification(const Json& payload) = 0;
  // Reports that the user opened the alert of a payload.
  virtual void sendClickReport(const Json& payload) = 0;
};

class LinuxPushService : public PushService, public ServiceCalls {
 public:
  void start(const std::string& appKey, const Json& launchOptions) override;
  void registerForRemoteNotifications(int types, bool throughSettings) override;
  void setLogEnabled(bool enabled) override;
  void setAutoAlert(bool enabled) override;
  void registerDeviceToken(const Bytes& token) override;
  void didReceiveRemoteNotification(const Json& payload) override;
  void sendClickReport(const Json& payload) override;
};

// The installed service; with none set, a LinuxPushService.
std::shared_ptr<PushService> pushService();
void setPushService(std::shared_ptr<PushService> service);

}  // namespace platform
