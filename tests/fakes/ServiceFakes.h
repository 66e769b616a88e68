// SPDX-License-Identifier: GPL-3.0-or-later
// Recording fakes of the outside-service stand-ins (crash reporting, share,
// push, rating prompt). Each keeps its calls in order; fakes given the same
// ServiceOrderLog also write "<service>.<call>" into it, so a test can see
// the order of calls across services (and add marks of its own).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CrashReporter.h"
#include "platform/PushService.h"
#include "platform/RatingPrompt.h"
#include "platform/ServiceCalls.h"
#include "platform/ShareService.h"

namespace fakes {

class ServiceOrderLog {
 public:
  void add(std::string entry);
  std::vector<std::string> entries() const;
  // The position of the first entry equal to `entry`, or -1.
  int indexOf(const std::string& entry) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The common part: records a call in the fake's own list and in the log.
class RecordingService : public platform::ServiceCalls {
 public:
  RecordingService(std::string service, std::shared_ptr<ServiceOrderLog> log)
      : service_(std::move(service)), log_(std::move(log)) {}
  const std::shared_ptr<ServiceOrderLog>& log() const { return log_; }

 protected:
  void note(const std::string& name, Json arguments = Json::object());

 private:
  std::string service_;
  std::shared_ptr<ServiceOrderLog> log_;
};

class FakeCrashReporter final : public platform::CrashReporter, public RecordingService {
 public:
  explicit FakeCrashReporter(std::shared_ptr<ServiceOrderLog> log = nullptr) : RecordingService("crash", std::move(log)) {}
  bool start() override;
  bool isAvailable() const override { return available_; }
  // What start() and isAvailable() answer (false by default).
  void setAvailable(bool available) { available_ = available; }

 private:
  bool available_ = false;
};

class FakeShareService final : public platform::ShareService, public RecordingService {
 public:
  explicit FakeShareService(std::shared_ptr<ServiceOrderLog> log = nullptr) : RecordingService("share", std::move(log)) {}
  void setAppKey(const std::string& key) override;
  void setWeChat(const platform::ShareWeChatConfig& config) override;
  void setQQ(const platform::ShareQQConfig& config) override;
  void setHideUninstalledPlatforms(bool hide) override;
  void setSupportedOrientations(int mask) override;
  int supportedOrientations() const override { return orientations_; }
  void applicationDidBecomeActive() override;
  bool handleOpenURL(const std::string& url) override;
  // What handleOpenURL answers (false by default).
  void setHandleOpenURLAnswer(bool answer) { openAnswer_ = answer; }
  // Keeps the sheet; answers NO, as the desktop adapter does.
  bool presentShareSheet(const platform::ShareSheet& sheet) override;
  // The sheets asked for, in order, with their arguments.
  const std::vector<platform::ShareSheet>& sheets() const { return sheets_; }
  // Records the post and completes on the main queue with the scripted code
  // (0 by default, as on the desktop).
  void postToMoments(const std::string& text, const std::string& imageName, const std::string& link,
                     std::function<void(int responseCode)> completion) override;
  void setMomentsResponseCode(int code) { momentsCode_ = code; }

 private:
  int orientations_ = 0;
  int momentsCode_ = 0;
  bool openAnswer_ = false;
  std::vector<platform::ShareSheet> sheets_;
};

class FakePushService final : public platform::PushService, public RecordingService {
 public:
  explicit FakePushService(std::shared_ptr<ServiceOrderLog> log = nullptr) : RecordingService("push", std::move(log)) {}
  void start(const std::string& appKey, const Json& launchOptions) override;
  void registerForRemoteNotifications(int types, bool throughSettings) override;
  void setLogEnabled(bool enabled) override;
  void setAutoAlert(bool enabled) override;
  void registerDeviceToken(const Bytes& token) override;
  void didReceiveRemoteNotification(const Json& payload) override;
  void sendClickReport(const Json& payload) override;
};

class FakeRatingPrompt final : public platform::RatingPrompt, public RecordingService {
 public:
  explicit FakeRatingPrompt(std::shared_ptr<ServiceOrderLog> log = nullptr) : RecordingService("rating", std::move(log)) {}
  void configure(const platform::RatingPromptConfig& config) override;
  void appLaunched(bool canPromptForRating) override;
  void appEnteredForeground(bool canPromptForRating) override;
  bool hasPrompted() const override { return false; }
  const platform::RatingPromptConfig& config() const { return config_; }

 private:
  platform::RatingPromptConfig config_;
};

// Makes the four fakes on one shared log and installs them; the destructor
// puts the Linux adapters back.
class InstalledServiceFakes {
 public:
  InstalledServiceFakes();
  ~InstalledServiceFakes();
  InstalledServiceFakes(const InstalledServiceFakes&) = delete;
  InstalledServiceFakes& operator=(const InstalledServiceFakes&) = delete;

  std::shared_ptr<ServiceOrderLog> log = std::make_shared<ServiceOrderLog>();
  std::shared_ptr<FakeCrashReporter> crash;
  std::shared_ptr<FakeShareService> share;
  std::shared_ptr<FakePushService> push;
  std::shared_ptr<FakeRatingPrompt> rating;
};

}  // namespace fakes
