// SPDX-License-Identifier: GPL-3.0-or-later
// The share service: its key, the WeChat and QQ handlers, the platform
// sheet's settings and URL callbacks. The desktop has neither platform: the
// Linux adapter keeps what it is given, answers NO to every URL and shows
// no share sheet.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ServiceCalls.h"

namespace platform {

struct ShareWeChatConfig {
  std::string appId;
  std::string appSecret;
  std::string url;
};

struct ShareQQConfig {
  std::string appId;
  std::string appKey;
  std::string url;
  bool allowWebView = false;
};

// The share sheet: the application key, the text, a PNG picture and the
// share targets in the order the sheet lists them.
struct ShareSheet {
  std::string appKey;
  std::string text;
  Bytes image;
  std::vector<std::string> targets;
};

class ShareService {
 public:
  virtual ~ShareService() = default;
  virtual void setAppKey(const std::string& key) = 0;
  virtual void setWeChat(const ShareWeChatConfig& config) = 0;
  virtual void setQQ(const ShareQQConfig& config) = 0;
  // Whether platforms whose application is not installed are left out of the sheet.
  virtual void setHideUninstalledPlatforms(bool hide) = 0;
  // The orientation mask of the share sheet (0: the sheet's own).
  virtual void setSupportedOrientations(int mask) = 0;
  virtual int supportedOrientations() const = 0;
  virtual void applicationDidBecomeActive() = 0;
  // Whether the service took the URL (a platform's callback).
  virtual bool handleOpenURL(const std::string& url) = 0;
  // Shows the share sheet; answers whether it was shown.
  virtual bool presentShareSheet(const ShareSheet& sheet) = 0;
  // Posts straight to WeChat Moments: the text, the picture of that name and
  // the link. The completion runs once on the main queue with the response
  // code, 200 meaning the post was made.
  virtual void postToMoments(const std::string& text, const std::string& imageName, const std::string& link,
                             std::function<void(int responseCode)> completion) = 0;
};

// Keeps the configuration and records every call; takes no URL.
class LinuxShareService : public ShareService, public ServiceCalls {
 public:
  void setAppKey(const std::string& key) override;
  void setWeChat(const ShareWeChatConfig& config) override;
  void setQQ(const ShareQQConfig& config) override;
  void setHideUninstalledPlatforms(bool hide) override;
  void setSupportedOrientations(int mask) override;
  int supportedOrientations() const override { return orientations_; }
  void applicationDidBecomeActive() override;
  bool handleOpenURL(const std::string& url) override;
  // The desktop has no sharing platform: records the sheet and answers NO.
  bool presentShareSheet(const ShareSheet& sheet) override;
  // The desktop has no WeChat: records the post and completes with 0 (not
  // available), never 200.
  void postToMoments(const std::string& text, const std::string& imageName, const std::string& link,
                     std::function<void(int responseCode)> completion) override;

 private:
  int orientations_ = 0;
};

// The installed service; with none set, a LinuxShareService.
std::shared_ptr<ShareService> shareService();
void setShareService(std::shared_ptr<ShareService> service);

}  // namespace platform
