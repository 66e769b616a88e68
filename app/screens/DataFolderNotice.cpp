// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/DataFolderNotice.h"

#include <string>

#include "platform/Strings.h"
#include "ui/kit/AlertView.h"

namespace app {

// Turns a notification into an alert with an OK button, showing nothing when "text" is missing,
// empty or not a std::string.
void showDataFolderNotice(const platform::Notification& notification) {
  auto it = notification.userInfo.find("text");
  if (it == notification.userInfo.end()) return;
  // The pointer form of any_cast gives null on another type instead of throwing.
  const auto* text = std::any_cast<std::string>(&it->second);
  if (!text || text->empty()) return;
  ui::AlertView::create(platform::localized("Prompt"), *text, nullptr, platform::localized("OK"), {})->show();
}

}  // namespace app
