// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/screens/BrowserPageViewController.h"

#include <algorithm>
#include <utility>

#include "account/screens/AccountForm.h"
#include "account/screens/NoBrowserAlert.h"
#include "platform/Strings.h"
#include "platform/UrlOpener.h"

namespace {

namespace form = account::form;

constexpr double kMargin = 20;
constexpr double kTop = 40;
constexpr double kNoteMinHeight = 90;
constexpr double kButtonHeight = 44;
constexpr double kGap = 20;

}  // namespace

void BrowserPageViewController::loadView() {
  auto root = form::rootView();
  note_ = ui::make<ui::Label>();
  note_->setIdentifier("noteLabel");
  note_->setNumberOfLines(0);
  note_->setTextAlignment(ui::TextAlignment::Center);
  open_ = form::mainButton(platform::textKey("Open again"), "openButton");
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  open_->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control&) {
    if (auto self = std::dynamic_pointer_cast<BrowserPageViewController>(weak.lock())) self->openPage();
  });
  root->addSubview(note_);
  root->addSubview(open_);
  setView(root);
}

void BrowserPageViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double inner = std::max(0.0, bounds.width() - 2 * kMargin);
  // A long location (a file path) takes as many lines as it needs.
  const double noteHeight = std::max(kNoteMinHeight, note_->sizeThatFits(ui::Size{inner, 0}).height);
  note_->setFrame(ui::Rect(kMargin, kTop, inner, noteHeight));
  open_->setFrame(ui::Rect(kMargin, kTop + noteHeight + kGap, inner, kButtonHeight));
}

void BrowserPageViewController::showPage(std::string url, const std::string& note, std::string location) {
  pageUrl_ = std::move(url);
  openedNote_ = note;
  location_ = std::move(location);
  note_->setText(platform::localized(note));
  open_->setHidden(pageUrl_.empty());
  openPage();
}

bool BrowserPageViewController::openPage() {
  if (pageUrl_.empty()) return false;
  auto opener = platform::urlOpener();
  const bool opened = opener && opener->open(pageUrl_);
  note_->setText(opened ? platform::localized(openedNote_)
                        : platform::format(platform::localized(account::kNoBrowserNote), {location_}));
  if (isViewLoaded()) view()->setNeedsLayout();
  return opened;
}
