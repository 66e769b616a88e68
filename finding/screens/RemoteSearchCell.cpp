// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/RemoteSearchCell.h"

#include <algorithm>

#include "ui/kit/Font.h"

namespace {

std::shared_ptr<ui::Label> makeLabel(double points, double smallest, ui::TextAlignment alignment) {
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::system(points));
  label->setTextAlignment(alignment);
  label->setNumberOfLines(1);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(smallest / points);
  // Each column's smallest size is the row's design, the subtitle's 8 too.
  label->setHasWrittenMinimum(true);
  label->setCutsAtTailByDesign(true);
  return label;
}

}  // namespace

RemoteSearchCell::RemoteSearchCell(Style style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  setBackgroundColor(ownRemoteColor());
  setupSubView();
}

void RemoteSearchCell::setupSubView() {
  typeImageView_ = ui::make<ui::ImageView>();
  typeImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  typeImageView_->setIdentifier("typeImageView");
  contentView()->addSubview(typeImageView_);

  nameLabel_ = makeLabel(16, 10, ui::TextAlignment::Left);
  nameLabel_->setIdentifier("nameLabel");
  contentView()->addSubview(nameLabel_);

  subtitleLabel_ = makeLabel(11, 8, ui::TextAlignment::Left);
  subtitleLabel_->setTextColor(ui::Color::lightGrayColor());
  subtitleLabel_->setIdentifier("subtitleLabel");
  contentView()->addSubview(subtitleLabel_);

  authorLabel_ = makeLabel(16, 9, ui::TextAlignment::Right);
  authorLabel_->setIdentifier("authorLabel");
  contentView()->addSubview(authorLabel_);
}

void RemoteSearchCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  contentView()->setFrame(bounds());
  setupLayout();
}

// The picture a square as tall as the row less the margins; the author
// column at the right edge; the name from the picture's top between them and
// the model number under it down to the bottom margin.
void RemoteSearchCell::setupLayout() {
  const double w = contentView()->bounds().width();
  const double h = contentView()->bounds().height();
  const double side = std::max(0.0, h - 2 * kMargin);
  typeImageView_->setFrame(ui::Rect(kImageLeft, kMargin, side, side));
  // Right-aligned text keeps the margin from the edge as well.
  authorLabel_->setFrame(ui::Rect(std::max(0.0, w - kAuthorWidth), kMargin, std::max(0.0, kAuthorWidth - kMargin), side));
  const double textLeft = kImageLeft + side + kMargin;
  const double textWidth = std::max(0.0, w - kAuthorWidth - textLeft);
  const double nameHeight = side / 2;
  nameLabel_->setFrame(ui::Rect(textLeft, kMargin, textWidth, nameHeight));
  subtitleLabel_->setFrame(ui::Rect(textLeft, kMargin + nameHeight, textWidth, std::max(0.0, side - nameHeight)));
}
