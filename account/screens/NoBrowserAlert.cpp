// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/NoBrowserAlert.h"

#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "ui/kit/AlertView.h"

namespace account {

// Tries to open a page and, when there is no opener, no URL or no success, shows an alert instead.
// "Open again" calls back into openPageOrSayWhere, so each further failure brings up a new alert.
bool openPageOrSayWhere(const std::string& url) {
  auto opener = platform::urlOpener();
  if (opener && !url.empty() && opener->open(url)) return true;
  showNoBrowserAlert(url);
  return false;
}

void showNoBrowserAlert(const std::string& url) {
  auto alert = ui::AlertView::create("", platform::format(platform::localized(kNoBrowserNote), {url}), nullptr,
                                     platform::localized("OK"), {platform::localized("Open again")});
  // The handler keeps its own copy of the URL, as the caller's string may be gone when a button is
  // pressed.
  alert->setOnButton([url](ui::AlertView& shown, int index) {
    if (index == shown.firstOtherButtonIndex()) openPageOrSayWhere(url);
  });
  alert->show();
}

}  // namespace account
