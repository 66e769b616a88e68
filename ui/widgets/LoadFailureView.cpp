// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/LoadFailureView.h"

#include <algorithm>

#include "platform/Strings.h"
#include "ui/kit/Spinners.h"

namespace {

// Keeps a centred failure note over a page that waited for an answer. The note is stored nowhere
// but among the page's subviews, where shownOver finds it by type, so a page needs no field for
// it. show and askAgain both go through hide first, so that a new note or spinner does not come on
// top of an old note. fitTo only resizes; layoutSubviews then places the two labels again.
std::shared_ptr<ui::Label> noteLabel(const std::string& text, double size, ui::Color color) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setText(text);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  return label;
}

}  // namespace

LoadFailureView::LoadFailureView(const std::string& failure) : ui::View(ui::Rect{}) {
  setBackgroundColor(ui::Color::whiteColor());
  setIdentifier(kIdentifier);
  failureLabel_ = noteLabel(failure, 17, ui::Color::darkGrayColor());
  addSubview(failureLabel_);
  retryLabel_ = noteLabel(platform::localized(kRetryText), 14, ui::Color::grayColor());
  addSubview(retryLabel_);
}

void LoadFailureView::layoutSubviews() {
  ui::View::layoutSubviews();
  const ui::Rect b = bounds();
  // Leaves 20 points free on either side. A view narrower than 40 gets width 0 instead of a
  // negative one.
  const double width = std::max(0.0, b.width() - 40);
  const double failureHeight = failureLabel_->sizeThatFits({width, b.height()}).height;
  const double retryHeight = retryLabel_->sizeThatFits({width, b.height()}).height;
  // Centres both texts and the 12 point gap as one block: height 400 with texts of 40 and 20 gives
  // (400 - 40 - 12 - 20) / 2 = 164. A block taller than the view starts at 0, so the beginning of
  // the failure is not pushed off the top.
  const double top = std::max(0.0, (b.height() - failureHeight - 12 - retryHeight) / 2);
  failureLabel_->setFrame(ui::Rect(20, top, width, failureHeight));
  retryLabel_->setFrame(ui::Rect(20, failureLabel_->frame().maxY() + 12, width, retryHeight));
}

std::shared_ptr<LoadFailureView> LoadFailureView::show(ui::View& page, const std::string& failure) {
  hide(page);
  // The spinners, not the toast that may be saying the failure; nothing
  // turns on under the note.
  ui::ProgressHUD::hideSpinnersForView(&page, false);
  ui::stopSpinnersIn(page);
  auto note = ui::make<LoadFailureView>(failure);
  note->setFrame(page.bounds());
  page.addSubview(note);
  return note;
}

std::shared_ptr<ui::ProgressHUD> LoadFailureView::askAgain(ui::View& page) {
  hide(page);
  return ui::ProgressHUD::showHUDAddedTo(&page, true);
}

void LoadFailureView::hide(ui::View& page) {
  if (auto shown = shownOver(page)) shown->removeFromSuperview();
}

std::shared_ptr<LoadFailureView> LoadFailureView::shownOver(const ui::View& page) {
  // Looks at direct subviews only; a note deeper in the tree is not found.
  for (const auto& sub : page.subviews())
    if (auto note = std::dynamic_pointer_cast<LoadFailureView>(sub)) return note;
  return nullptr;
}

void LoadFailureView::fitTo(const ui::View& page) {
  if (auto note = shownOver(page)) note->setFrame(page.bounds());
}
