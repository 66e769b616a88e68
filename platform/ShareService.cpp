// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShareService.h"

#include "platform/MainQueue.h"
#include "platform/ServiceSlot.h"

namespace platform {

// Logs what callers ask of a sharing service and turns down what the desktop cannot do. The
// adapter's methods here hand their name, and their arguments if there are any, to the inherited
// record() as JSON. URLs and share sheets are answered false at once, while a post answers later
// through its completion. shareService() and setShareService() use the same slot, so code that
// fetched the pointer before a swap goes on using the old service.
void LinuxShareService::setAppKey(const std::string& key) { record("setAppKey", Json{{"key", key}}); }

void LinuxShareService::setWeChat(const ShareWeChatConfig& config) {
  record("setWeChat", Json{{"appId", config.appId}, {"appSecret", config.appSecret}, {"url", config.url}});
}

void LinuxShareService::setQQ(const ShareQQConfig& config) {
  record("setQQ", Json{{"appId", config.appId},
                       {"appKey", config.appKey},
                       {"url", config.url},
                       {"allowWebView", config.allowWebView}});
}

void LinuxShareService::setHideUninstalledPlatforms(bool hide) {
  record("setHideUninstalledPlatforms", Json{{"hide", hide}});
}

void LinuxShareService::setSupportedOrientations(int mask) {
  orientations_ = mask;
  record("setSupportedOrientations", Json{{"mask", mask}});
}

void LinuxShareService::applicationDidBecomeActive() { record("applicationDidBecomeActive"); }

// No sharing platform calls back on the desktop: no URL is ever ours.
bool LinuxShareService::handleOpenURL(const std::string& url) {
  record("handleOpenURL", Json{{"url", url}});
  return false;
}

// Sharing is not available here: nothing is shown and nothing pretends success.
bool LinuxShareService::presentShareSheet(const ShareSheet& sheet) {
  // The picture is recorded by its size alone, so the log shows whether one was given but not what
  // it held.
  record("presentShareSheet", Json{{"appKey", sheet.appKey},
                                   {"text", sheet.text},
                                   {"imageBytes", sheet.image.size()},
                                   {"targets", sheet.targets}});
  return false;
}

void LinuxShareService::postToMoments(const std::string& text, const std::string& imageName, const std::string& link,
                                      std::function<void(int responseCode)> completion) {
  record("postToMoments", Json{{"text", text}, {"imageName", imageName}, {"link", link}});
  // The completion goes through the main queue rather than being called here, so the caller gets
  // the same asynchronous order as with a real post. An empty function is skipped, since calling
  // it would throw.
  if (completion) mainQueue().async([completion = std::move(completion)] { completion(0); });
}

std::shared_ptr<ShareService> shareService() { return serviceSlot<ShareService, LinuxShareService>().get(); }

void setShareService(std::shared_ptr<ShareService> service) {
  serviceSlot<ShareService, LinuxShareService>().set(std::move(service));
}

}  // namespace platform
