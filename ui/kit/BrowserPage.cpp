// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/BrowserPage.h"

#include <algorithm>
#include <utility>

#include "platform/UrlOpener.h"
#include "ui/kit/AlertView.h"

namespace ui {

namespace {

// Passes an address to the platform's URL opener and turns its yes or no into text, in a note view
// or in an alert. Both routes go through handToOpener, which answers false for an empty address or
// when there is no opener. showPage stores the address and its texts before it calls openPage, so
// the button can repeat the attempt from the stored values.
constexpr const char* kNoBrowserNoteKey = platform::textKey("No browser could be opened. The page is at:\n%@");
const Color kOpenAgainBlue = Color::fromRGB255(52, 152, 219);

bool handToOpener(const std::string& url) {
  if (url.empty()) return false;
  auto opener = platform::urlOpener();
  return opener && opener->open(url);
}

}  // namespace

std::string noBrowserNote(const std::string& location) {
  return platform::format(platform::localized(kNoBrowserNoteKey), {location});
}

BrowserPageView::BrowserPageView(Rect frame) : View(frame) {
  note_ = make<Label>();
  note_->setIdentifier("noteLabel");
  note_->setNumberOfLines(0);
  note_->setTextAlignment(TextAlignment::Center);
  addSubview(note_);
  open_ = make<Button>();
  open_->setTitle(platform::localized(kOpenAgain));
  open_->setTitleColor(Color::whiteColor());
  open_->setBackgroundColor(kOpenAgainBlue);
  open_->setCornerRadius(5);
  open_->setIdentifier("openButton");
  open_->setHidden(true);
  open_->addTarget(control_event::TouchUpInside, [this](Control&) { openPage(); });
  addSubview(open_);
}

void BrowserPageView::showPage(std::string url, std::string openedNote, std::string location) {
  url_ = std::move(url);
  openedNote_ = std::move(openedNote);
  location_ = location.empty() ? url_ : std::move(location);
  open_->setHidden(url_.empty());
  // Stays as the final text when there is no address, because openPage then returns before it
  // touches the note.
  note_->setText(platform::localized(openedNote_));
  openPage();
}

bool BrowserPageView::openPage() {
  if (url_.empty()) return false;
  opened_ = handToOpener(url_);
  note_->setText(opened_ ? platform::localized(openedNote_) : noBrowserNote(location_));
  setNeedsLayout();
  // The new text may need another height, so a parent that sizes this view with heightForWidth has
  // to lay out again.
  if (auto* parent = superview()) parent->setNeedsLayout();
  return opened_;
}

double BrowserPageView::heightForWidth(double width) const {
  // A long location (a file path) takes as many lines as it needs.
  const double note = std::max(kNoteMinHeight, note_->sizeThatFits(Size{width, 0}).height);
  // A one-line note still counts as 90, which gives 90 + 20 + 44 = 154.
  return note + kGap + kButtonHeight;
}

void BrowserPageView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  const double note = std::max(kNoteMinHeight, note_->sizeThatFits(Size{width, 0}).height);
  note_->setFrame(Rect(0, 0, width, note));
  open_->setFrame(Rect(0, note + kGap, width, kButtonHeight));
}

bool openInBrowser(const std::string& url) {
  if (handToOpener(url)) return true;
  auto alert = AlertView::create(platform::localized("Prompt"), noBrowserNote(url), nullptr,
                                 platform::localized("OK"), {platform::localized(BrowserPageView::kOpenAgain)});
  // The address is captured by copy because the button can be pressed after this function has
  // returned.
  alert->setOnButton([url](AlertView& shown, int index) {
    if (index == shown.firstOtherButtonIndex()) openInBrowser(url);
  });
  alert->show();
  return false;
}

}  // namespace ui
