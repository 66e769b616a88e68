// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/BrowserPageViewController.h"

#include <algorithm>
#include <utility>

#include "account/screens/AccountForm.h"

namespace {

// Wraps a single ui::BrowserPageView that does the work; loadView creates it, and the layout,
// showPage and openPage use it unchecked, so the view must be loaded before they are called.
constexpr double kMargin = 20;
constexpr double kTop = 40;

}  // namespace

void BrowserPageViewController::loadView() {
  auto root = account::form::rootView();
  page_ = ui::make<ui::BrowserPageView>();
  root->addSubview(page_);
  setView(root);
}

void BrowserPageViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  // The height follows from the width: a screen 300 wide gives the page 260 to fill.
  page_->setFrame(ui::Rect(kMargin, kTop, inner, page_->heightForWidth(inner)));
}

void BrowserPageViewController::showPage(std::string url, const std::string& note, std::string location) {
  page_->showPage(std::move(url), note, std::move(location));
}

bool BrowserPageViewController::openPage() { return page_->openPage(); }
