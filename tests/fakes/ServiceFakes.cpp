// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/ServiceFakes.h"

#include "platform/MainQueue.h"

namespace fakes {

// Records calls made to the crash, share, push and rating services and gives back answers chosen
// by the test. The fakes' methods pass their name and arguments to RecordingService::note, which
// writes to the fake's own list and, when there is one, to the shared ServiceOrderLog. The log has
// its own mutex, so entries can be added and read from different threads. InstalledServiceFakes
// ties one log to all four fakes and registers them with the platform for as long as it lives.
void ServiceOrderLog::add(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<std::string> ServiceOrderLog::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

// Later duplicates are not found. A missing entry gives -1, which is less than every real
// position, so a test comparing two positions should also check that the first one is not -1.
int ServiceOrderLog::indexOf(const std::string& entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] == entry) return static_cast<int>(i);
  return -1;
}

void ServiceOrderLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

// The arguments go only to the fake's own list. The log gets the bare name, so "setQQ" on the
// share fake becomes "share.setQQ". A fake made without a log skips that step.
void RecordingService::note(const std::string& name, Json arguments) {
  record(name, std::move(arguments));
  if (log_) log_->add(service_ + "." + name);
}

bool FakeCrashReporter::start() {
  note("start");
  return available_;
}

void FakeShareService::setAppKey(const std::string& key) { note("setAppKey", Json{{"key", key}}); }

void FakeShareService::setWeChat(const platform::ShareWeChatConfig& config) {
  note("setWeChat", Json{{"appId", config.appId}, {"appSecret", config.appSecret}, {"url", config.url}});
}

void FakeShareService::setQQ(const platform::ShareQQConfig& config) {
  note("setQQ", Json{{"appId", config.appId},
                     {"appKey", config.appKey},
                     {"url", config.url},
                     {"allowWebView", config.allowWebView}});
}

void FakeShareService::setHideUninstalledPlatforms(bool hide) {
  note("setHideUninstalledPlatforms", Json{{"hide", hide}});
}

void FakeShareService::setSupportedOrientations(int mask) {
  // Kept apart from the recorded call so that supportedOrientations() can answer with the latest
  // mask.
  orientations_ = mask;
  note("setSupportedOrientations", Json{{"mask", mask}});
}

void FakeShareService::applicationDidBecomeActive() { note("applicationDidBecomeActive"); }

bool FakeShareService::handleOpenURL(const std::string& url) {
  note("handleOpenURL", Json{{"url", url}});
  return openAnswer_;
}

bool FakeShareService::presentShareSheet(const platform::ShareSheet& sheet) {
  // The whole sheet is kept because the recorded call holds just the size of the image, not its
  // bytes.
  sheets_.push_back(sheet);
  note("presentShareSheet", Json{{"appKey", sheet.appKey},
                                 {"text", sheet.text},
                                 {"imageBytes", sheet.image.size()},
                                 {"targets", sheet.targets}});
  return false;
}

void FakeShareService::postToMoments(const std::string& text, const std::string& imageName, const std::string& link,
                                     std::function<void(int responseCode)> completion) {
  note("postToMoments", Json{{"text", text}, {"imageName", imageName}, {"link", link}});
  // The code is copied now, so a later setMomentsResponseCode does not change a completion already
  // queued, and the lambda does not need the fake to be alive. The check matters because calling
  // an empty std::function throws.
  if (completion) platform::mainQueue().async([completion = std::move(completion), code = momentsCode_] { completion(code); });
}

void FakePushService::start(const std::string& appKey, const Json& launchOptions) {
  note("start", Json{{"appKey", appKey}, {"launchOptions", launchOptions}});
}

void FakePushService::registerForRemoteNotifications(int types, bool throughSettings) {
  note("registerForRemoteNotifications", Json{{"types", types}, {"throughSettings", throughSettings}});
}

void FakePushService::setLogEnabled(bool enabled) { note("setLogEnabled", Json{{"enabled", enabled}}); }

void FakePushService::setAutoAlert(bool enabled) { note("setAutoAlert", Json{{"enabled", enabled}}); }

void FakePushService::registerDeviceToken(const Bytes& token) {
  // Only the token's length is recorded, so a test cannot compare its bytes.
  note("registerDeviceToken", Json{{"size", token.size()}});
}

void FakePushService::didReceiveRemoteNotification(const Json& payload) {
  note("didReceiveRemoteNotification", Json{{"payload", payload}});
}

void FakePushService::sendClickReport(const Json& payload) { note("sendClickReport", Json{{"payload", payload}}); }

void FakeRatingPrompt::configure(const platform::RatingPromptConfig& config) {
  // Each call replaces the stored configuration; config() shows the last one, while the recorded
  // calls show them all.
  config_ = config;
  note("configure", Json{{"appId", config.appId},
                         {"remindButtonTitle", config.remindButtonTitle},
                         {"rateButtonTitle", config.rateButtonTitle},
                         {"cancelButtonTitle", config.cancelButtonTitle}});
}

void FakeRatingPrompt::appLaunched(bool canPromptForRating) {
  note("appLaunched", Json{{"canPromptForRating", canPromptForRating}});
}

void FakeRatingPrompt::appEnteredForeground(bool canPromptForRating) {
  note("appEnteredForeground", Json{{"canPromptForRating", canPromptForRating}});
}

// The log is the first member declared and has its own initializer, so it exists before the four
// fakes that copy its pointer. Moving it below them in the class would hand them a log that is not
// yet built.
InstalledServiceFakes::InstalledServiceFakes()
    : crash(std::make_shared<FakeCrashReporter>(log)),
      share(std::make_shared<FakeShareService>(log)),
      push(std::make_shared<FakePushService>(log)),
      rating(std::make_shared<FakeRatingPrompt>(log)) {
  platform::setCrashReporter(crash);
  platform::setShareService(share);
  platform::setPushService(push);
  platform::setRatingPrompt(rating);
}

// Clears all four registrations without checking who made them, so the lifetimes of two instances
// should not overlap. A test that kept a pointer to a fake can still read its calls afterwards.
InstalledServiceFakes::~InstalledServiceFakes() {
  platform::setCrashReporter(nullptr);
  platform::setShareService(nullptr);
  platform::setPushService(nullptr);
  platform::setRatingPrompt(nullptr);
}

}  // namespace fakes
