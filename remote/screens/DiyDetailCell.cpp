// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DiyDetailCell.h"

#include "remote/screens/LearningImageNames.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"

namespace {

// Fills three of the four columns of the base class with a picture, a text label and a delete
// button. The parts are made once in the constructor and sized in layoutColumns. A press on the
// button runs delSiginal, which passes the cell itself, not a row number, to the delegate.
constexpr double kLengthSize = 12;
constexpr double kImageShare = 0.9;

}  // namespace

DiyDetailCell::DiyDetailCell() : FourColumnCell(kReuseIdentifier) {
  siginalImageView_ = ui::make<ui::ImageView>();
  siginalImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  columns_[0]->addSubview(siginalImageView_);

  siginalLengthLabel_ = ui::make<ui::Label>();
  siginalLengthLabel_->setTextAlignment(ui::TextAlignment::Center);
  siginalLengthLabel_->setTextColor(ui::Color::lightGrayColor());
  siginalLengthLabel_->setFont(ui::Font::system(kLengthSize));
  siginalLengthLabel_->setAdjustsFontSizeToFitWidth(true);
  // Lets the text shrink from 12 to 8 points at the smallest.
  siginalLengthLabel_->setMinimumScaleFactor(2.0 / 3.0);
  siginalLengthLabel_->setHasWrittenMinimum(true);
  siginalLengthLabel_->setCutsAtTailByDesign(true);
  columns_[2]->addSubview(siginalLengthLabel_);

  delBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  delBtn_->setImage(ui::Image::named(remote::learning_images::kKeyQualityError));
  delBtn_->setIdentifier("delSiginal");
  // The button lives inside this cell, so the cell outlives its actions.
  delBtn_->addTarget(ui::control_event::TouchDown, [this](ui::Control&) { delSiginal(); });
  columns_[3]->addSubview(delBtn_);
}

void DiyDetailCell::setSiginalImage(int quality) {
  namespace img = remote::learning_images;
  const char* name = quality == 0   ? img::kCodeOk
                     : quality == 1 ? img::kCodeWarning
                     : quality == 2 ? img::kCodeError
                                    : nullptr;
  // With a quality such as 3 no name is chosen and the present picture stays; on a reused row that
  // is the empty one set by prepareForReuse.
  if (name) siginalImageView_->setImage(ui::Image::named(name));
}

void DiyDetailCell::delSiginal() {
  // The delegate is held weakly: once it is gone, a press does nothing.
  if (auto d = delegate_.lock()) d->diyDetailCellSiginalDidRemove(*this);
}

// A reused row starts without the picture of the code it showed before.
void DiyDetailCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  siginalImageView_->setImage(ui::Image());
}

void DiyDetailCell::layoutColumns(double w, double h) {
  const double imageWidth = w * kImageShare;
  // Centres the picture: a column 100 wide gives it a width of 90 and a left edge of 5.
  siginalImageView_->setFrame(ui::Rect((w - imageWidth) / 2, 0, imageWidth, h));
  siginalLengthLabel_->setFrame(ui::Rect(0, 0, w, h));
  // The fourth column need not be w wide, so the button takes that column's own bounds.
  delBtn_->setFrame(columns_[3]->bounds());
}
