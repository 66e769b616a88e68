// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DiyMainCell.h"

#include <algorithm>

#include "remote/screens/LearningImageNames.h"
#include "ui/kit/Font.h"
#include "ui/kit/Image.h"

namespace {

constexpr double kKeyTitleSize = 12;
constexpr double kKeyTitleSmallest = 8;
// The lines a name takes on the key's picture where one line does not hold it.
constexpr int kKeyTitleLines = 3;
constexpr double kIntroMinimumSize = 9;
// The lines the name column gives a name one line does not hold.
constexpr int kIntroLines = 2;
constexpr double kCountSize = 14;
constexpr double kQualityShare = 0.6;
constexpr double kAccessoryShare = 0.3;

}  // namespace

DiyMainCell::DiyMainCell() : FourColumnCell(kReuseIdentifier) {
  keyImageBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  keyImageBtn_->setTitleColor(ui::Color::blackColor());
  keyImageBtn_->titleLabel()->setFont(ui::Font::system(kKeyTitleSize));
  keyImageBtn_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  keyImageBtn_->titleLabel()->setMinimumScaleFactor(kKeyTitleSmallest / kKeyTitleSize);
  keyImageBtn_->titleLabel()->setHasWrittenMinimum(true);
  keyImageBtn_->titleLabel()->setCutsAtTailByDesign(true);
  keyImageBtn_->setTitleEdgeInsets(ui::EdgeInsets{0, 1, 0, 1});
  // The touch goes to the row.
  keyImageBtn_->setUserInteractionEnabled(false);
  columns_[0]->addSubview(keyImageBtn_);

  introLabel_ = ui::make<ui::Label>();
  introLabel_->setTextAlignment(ui::TextAlignment::Center);
  introLabel_->setAdjustsFontSizeToFitWidth(true);
  introLabel_->setMinimumFontSize(kIntroMinimumSize);
  introLabel_->setCutsAtTailByDesign(true);
  noteFont_ = introLabel_->font();
  columns_[1]->addSubview(introLabel_);

  siginalCountLabel_ = ui::make<ui::Label>();
  siginalCountLabel_->setTextAlignment(ui::TextAlignment::Center);
  siginalCountLabel_->setTextColor(ui::Color::redColor());
  siginalCountLabel_->setFont(ui::Font::system(kCountSize));
  siginalCountLabel_->setAdjustsFontSizeToFitWidth(true);
  siginalCountLabel_->setMinimumScaleFactor(9.0 / kCountSize);
  siginalCountLabel_->setCutsAtTailByDesign(true);
  columns_[2]->addSubview(siginalCountLabel_);

  qualityImageView_ = ui::make<ui::ImageView>();
  qualityImageView_->setContentMode(ui::ContentMode::Center);
  columns_[3]->addSubview(qualityImageView_);
  accessoryImgView_ = ui::make<ui::ImageView>();
  accessoryImgView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  columns_[3]->addSubview(accessoryImgView_);
}

void DiyMainCell::setQualityImage(std::optional<int> given) {
  namespace img = remote::learning_images;
  if (!given) {
    qualityImageView_->setImage(ui::Image());
    return;
  }
  const int quality = *given;
  const char* name = quality == 0   ? img::kKeyQualityOk
                     : quality == 1 ? img::kKeyQualityWarning
                     : quality == 2 ? img::kKeyQualityError
                                    : nullptr;
  if (name) qualityImageView_->setImage(ui::Image::named(name));
}

void DiyMainCell::withDetail(bool expanded) {
  namespace img = remote::learning_images;
  accessoryImgView_->setImage(ui::Image::named(expanded ? img::kArrowDown : img::kArrowRight));
}

// A reused row starts without the pictures of the key it showed before.
void DiyMainCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  qualityImageView_->setImage(ui::Image());
  accessoryImgView_->setImage(ui::Image());
  keyImageBtn_->setBackgroundImage(ui::Image());
  keyImageBtn_->setTitle("");
  keyTitle_.clear();
  note_.clear();
}

void DiyMainCell::setKeyTitle(const std::string& title) {
  keyTitle_ = title;
  keyImageBtn_->setTitle(title);
  fitKeyTitle();
}

void DiyMainCell::setNote(const std::string& note) {
  note_ = note;
  introLabel_->setText(note);
  fitNote();
}

// The lines between words the picture holds at the largest size down to the
// smallest (one line where it holds the name as large), so that a name shows
// whole where it can; a name those lines do not hold is cut in the middle,
// never inside a word over lines.
void DiyMainCell::fitKeyTitle() {
  ui::Label& label = *keyImageBtn_->titleLabel();
  const ui::Rect room = keyImageBtn_->bounds().inset(keyImageBtn_->titleEdgeInsets());
  if (keyTitle_.empty() || room.width() <= 0 || room.height() <= 0) return;
  const ui::Font font = ui::Font::system(kKeyTitleSize);
  const auto show = [&] {
    keyImageBtn_->setTitle(label.text());
    keyImageBtn_->setNeedsLayout();
    keyImageBtn_->layoutIfNeeded();
  };
  const bool whole =
      ui::fitWholeOrCutInMiddle(label, keyTitle_, font, kKeyTitleSmallest, room.width(), room.height(), kKeyTitleLines);
  show();
  // The button lays its title out in a frame of its own: where that frame
  // would break a word, the name is cut in the middle instead.
  if (whole && !ui::drawsWholeAtWords(label)) {
    ui::showCutInMiddle(label, keyTitle_, font, kKeyTitleSmallest, room.width());
    show();
  }
}

// The name column likewise: one or two lines between words, else cut in the
// middle.
void DiyMainCell::fitNote() {
  const ui::Rect room = introLabel_->bounds();
  if (note_.empty() || room.width() <= 0 || room.height() <= 0) return;
  if (ui::fitWholeOrCutInMiddle(*introLabel_, note_, noteFont_, kIntroMinimumSize, room.width(), room.height(),
                                kIntroLines) &&
      !ui::drawsWholeAtWords(*introLabel_))
    ui::showCutInMiddle(*introLabel_, note_, noteFont_, kIntroMinimumSize, room.width());
}

void DiyMainCell::layoutColumns(double w, double h) {
  const double side = std::max(0.0, h - 2);
  keyImageBtn_->setFrame(ui::Rect((w - side) / 2, 1, side, side));
  fitKeyTitle();
  introLabel_->setFrame(ui::Rect(0, 0, w, h));
  fitNote();
  siginalCountLabel_->setFrame(ui::Rect(0, 0, w, h));
  qualityImageView_->setFrame(ui::Rect(0, 0, w * kQualityShare, h));
  accessoryImgView_->setFrame(ui::Rect(w * kQualityShare, 0, w * kAccessoryShare, h));
}
