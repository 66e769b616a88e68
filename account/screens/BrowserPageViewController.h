// SPDX-License-Identifier: GPL-3.0-or-later
// A web page of the account screens that opens in the desktop browser (the
// application has no browser engine): the screen says so in a note and offers
// to open the page again. Each page screen gives its address, its note and
// where the page is. When no browser could be opened, the note says so and
// shows where the page is instead.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/BrowserPage.h"
#include "ui/kit/ViewController.h"

class BrowserPageViewController : public ui::ViewController {
 public:
  void loadView() override;
  void viewDidLayoutSubviews() override;

  // Hands the page's address to the URL opener and shows the note of the
  // outcome; nothing without a page. Answers whether it was opened.
  bool openPage();

  // The page's address; empty when there is none.
  const std::string& pageUrl() const { return page_->pageUrl(); }
  std::shared_ptr<ui::Label> noteLabel() const { return page_->noteLabel(); }
  std::shared_ptr<ui::Button> openButton() const { return page_->openButton(); }

 protected:
  // Shows the note (a string-table key) and opens the page; without an
  // address the button is hidden and nothing opens. `location` is where the
  // page is, for a person to find it (its file, or its address).
  void showPage(std::string url, const std::string& note, std::string location);

 private:
  std::shared_ptr<ui::BrowserPageView> page_;
};
