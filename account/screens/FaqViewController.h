// SPDX-License-Identifier: GPL-3.0-or-later
// The frequently-asked-questions page shipped with the application, in the
// interface language. The page opens in the desktop browser; the screen says
// so and offers to open it again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class FaqViewController : public ui::ViewController {
 public:
  // The language code of an interface-language index; "en" for one outside
  // the table.
  static std::string languageCode(int32_t index);
  // The resource "faq-<code>.html" of the index, else "faq-en.html"; nothing
  // when neither is shipped.
  static std::optional<std::string> pagePath(int32_t index);

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // Hands the page's file address to the URL opener.
  void openPage();

  // The file address of the page; empty when there is none.
  const std::string& pageUrl() const { return pageUrl_; }
  std::shared_ptr<ui::Label> noteLabel() const { return note_; }
  std::shared_ptr<ui::Button> openButton() const { return open_; }

 private:
  std::shared_ptr<ui::Label> note_;
  std::shared_ptr<ui::Button> open_;
  std::string pageUrl_;
};
