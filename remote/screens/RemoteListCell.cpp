// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/RemoteListCell.h"

#include <algorithm>

#include "ui/kit/Font.h"

namespace {

// Builds the picture and two labels of a row once and places them again at each layout from the
// row's height and width. The insets here are the only fixed distances; the picture's side follows
// the row, and the labels start to the right of it.
constexpr double kImageInset = 8;
constexpr double kImageLeft = 15;
constexpr double kTextGap = 15;
constexpr double kRightInset = 8;
constexpr double kTitleSize = 20;
constexpr double kSubtitleSize = 12;

}  // namespace

RemoteListCell::RemoteListCell() : PlainRowCell(kReuseIdentifier) {
  typeImageView_ = ui::make<ui::ImageView>();
  typeImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  titleLabel_ = ui::make<ui::Label>();
  titleLabel_->setFont(ui::Font::system(kTitleSize));
  titleLabel_->setTextAlignment(ui::TextAlignment::Left);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  // A long title may shrink from 20 to 10 points before it is cut; the subtitle below may go from
  // 12 to 7.2.
  titleLabel_->setMinimumScaleFactor(0.5);
  titleLabel_->setCutsAtTailByDesign(true);
  subtitleLabel_ = ui::make<ui::Label>();
  subtitleLabel_->setFont(ui::Font::system(kSubtitleSize));
  subtitleLabel_->setTextColor(ui::Color::fromWhite(2.0 / 3.0));
  subtitleLabel_->setTextAlignment(ui::TextAlignment::Left);
  subtitleLabel_->setAdjustsFontSizeToFitWidth(true);
  subtitleLabel_->setMinimumScaleFactor(0.6);
  subtitleLabel_->setHasWrittenMinimum(true);
  subtitleLabel_->setCutsAtTailByDesign(true);
  contentView()->addSubview(typeImageView_);
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(subtitleLabel_);
}

// The picture is a square as high as the row less its insets; the title
// starts at the picture's top, the subtitle fills what is left below it.
void RemoteListCell::layoutContent(const ui::Rect& b) {
  // In a row 60 high and 320 wide the side is 44, the text starts at 15 + 44 + 15 = 74 and is 320
  // - 74 - 8 = 238 wide.
  const double side = std::max(0.0, b.height() - 2 * kImageInset);
  typeImageView_->setFrame(ui::Rect(kImageLeft, kImageInset, side, side));
  const double left = kImageLeft + side + kTextGap;
  const double width = std::max(0.0, b.width() - left - kRightInset);
  // The title never grows past the inner height, so in a low row the subtitle's height falls to
  // zero, not below.
  const double titleHeight = std::min(titleLabel_->font().lineHeight(), std::max(0.0, b.height() - 2 * kImageInset));
  titleLabel_->setFrame(ui::Rect(left, kImageInset, width, titleHeight));
  const double subtitleTop = kImageInset + titleHeight;
  subtitleLabel_->setFrame(
      ui::Rect(left, subtitleTop, width, std::max(0.0, b.height() - kImageInset - subtitleTop)));
}
