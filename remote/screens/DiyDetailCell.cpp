// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DiyDetailCell.h"

#include <algorithm>

#include "remote/screens/LearningImageNames.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"

namespace {

constexpr double kLengthSize = 12;
constexpr double kImageShare = 0.9;

}  // namespace

DiyDetailCell::DiyDetailCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
  setSelectionStyle(SelectionStyle::None);
  setBackgroundColor(ui::Color::whiteColor());
  for (auto* v : {&v1_, &v2_, &v3_, &v4_}) {
    *v = ui::make<ui::View>();
    contentView()->addSubview(*v);
  }
  siginalImageView_ = ui::make<ui::ImageView>();
  siginalImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  v1_->addSubview(siginalImageView_);

  siginalLengthLabel_ = ui::make<ui::Label>();
  siginalLengthLabel_->setTextAlignment(ui::TextAlignment::Center);
  siginalLengthLabel_->setTextColor(ui::Color::lightGrayColor());
  siginalLengthLabel_->setFont(ui::Font::system(kLengthSize));
  siginalLengthLabel_->setAdjustsFontSizeToFitWidth(true);
  siginalLengthLabel_->setMinimumScaleFactor(2.0 / 3.0);
  v3_->addSubview(siginalLengthLabel_);

  delBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  delBtn_->setImage(ui::Image::named(remote::learning_images::kKeyQualityError));
  delBtn_->setIdentifier("delSiginal");
  // The button lives inside this cell, so the cell outlives its actions.
  delBtn_->addTarget(ui::control_event::TouchDown, [this](ui::Control&) { delSiginal(); });
  v4_->addSubview(delBtn_);
}

std::shared_ptr<ui::View> DiyDetailCell::column(int index) const {
  switch (index) {
    case 0:
      return v1_;
    case 1:
      return v2_;
    case 2:
      return v3_;
    case 3:
      return v4_;
    default:
      return nullptr;
  }
}

void DiyDetailCell::setSiginalImage(int quality) {
  namespace img = remote::learning_images;
  const char* name = quality == 0   ? img::kCodeOk
                     : quality == 1 ? img::kCodeWarning
                     : quality == 2 ? img::kCodeError
                                    : nullptr;
  if (name) siginalImageView_->setImage(ui::Image::named(name));
}

void DiyDetailCell::delSiginal() {
  if (auto d = delegate_.lock()) d->diyDetailCellSiginalDidRemove(*this);
}

// A reused row starts without the picture of the code it showed before.
void DiyDetailCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  siginalImageView_->setImage(ui::Image());
}

void DiyDetailCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  contentView()->setFrame(bounds());
  const ui::Rect b = contentView()->bounds();
  const double w = b.width() / 4;
  const double h = b.height();
  v1_->setFrame(ui::Rect(0, 0, w, h));
  v2_->setFrame(ui::Rect(w, 0, w, h));
  v3_->setFrame(ui::Rect(2 * w, 0, w, h));
  v4_->setFrame(ui::Rect(3 * w, 0, std::max(0.0, b.width() - 3 * w), h));
  const double imageWidth = w * kImageShare;
  siginalImageView_->setFrame(ui::Rect((w - imageWidth) / 2, 0, imageWidth, h));
  siginalLengthLabel_->setFrame(ui::Rect(0, 0, w, h));
  delBtn_->setFrame(v4_->bounds());
}
