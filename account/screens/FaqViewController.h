// SPDX-License-Identifier: GPL-3.0-or-later
// The frequently-asked-questions page shipped with the application, in the
// interface language. The page opens in the desktop browser; the screen says
// so (or, when no browser could be opened, shows the page's file) and offers
// to open it again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/screens/BrowserPageViewController.h"

class FaqViewController : public BrowserPageViewController {
 public:
  // The language code of an interface-language index; "en" for one outside
  // the table.
  static std::string languageCode(int32_t index);
  // The resource "faq-<code>.html" of the index, else "faq-en.html"; nothing
  // when neither is shipped.
  static std::optional<std::string> pagePath(int32_t index);

  void viewDidLoad() override;
};
