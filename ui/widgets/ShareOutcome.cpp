// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ShareOutcome.h"

#include "platform/ProjectConstants.h"
#include "ui/kit/View.h"
#include "ui/widgets/MVImageUtil.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace ui {

// Turns a share request into either a sheet or a toast. shareScreenPicture() gathers key, text,
// PNG data and targets, and presentShareSheet() passes them to the platform's service; a missing
// service and a refused sheet both end in sayNothingShared() and false.
const std::vector<std::string>& screenShareTargets() {
  // Built on the first call and kept from then on, so the returned reference stays valid for
  // callers that hold it.
  static const std::vector<std::string> targets = {"wxsession", "wxtimeline", "wxfavorite", "sina",     "tencent",
                                                   "renren",    "qq",         "qzone",      "douban",   "facebook",
                                                   "twitter",   "instagram",  "whatsapp",   "line",     "email"};
  return targets;
}

void sayNothingShared(View* host) { showToast(platform::localized(kNothingSharedText), host, kShareToastSeconds); }

bool presentShareSheet(const platform::ShareSheet& sheet, View* host) {
  auto service = platform::shareService();
  if (service && service->presentShareSheet(sheet)) return true;
  sayNothingShared(host);
  return false;
}

bool shareScreenPicture(View& screen, View* host) {
  platform::ShareSheet sheet;
  sheet.appKey = std::string(project::kAnalyticsAppKey);
  sheet.text = platform::localized("I am now using WexoRemote");
  sheet.image = MVImageUtil::captureScreen(screen.frame().size).pngData();
  sheet.targets = screenShareTargets();
  return presentShareSheet(sheet, host);
}

}  // namespace ui
