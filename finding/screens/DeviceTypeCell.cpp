// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/screens/DeviceTypeCell.h"

#include <algorithm>

#include "platform/Strings.h"
#include "ui/kit/Font.h"

// Shows a picture above a name, with a ribbon that stays hidden until the code filling the cell
// reveals it. The constructor creates the three views with empty frames, and layoutSubviews
// computes their places from the cell's current size and name. A changed name therefore needs a
// new layout pass. Border width and ribbon rotation are likewise left to the code that fills the
// cell.
DeviceTypeCell::DeviceTypeCell(ui::Rect frame) : ui::CollectionViewCell(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  setClipsToBounds(true);
  setBorderColor(ui::Color::blueColor());
  image_ = std::make_shared<ui::ImageView>(ui::Rect{});
  image_->setContentMode(ui::ContentMode::ScaleAspectFit);
  image_->setIdentifier("deviceTypeImage");
  contentView()->addSubview(image_);

  name_ = std::make_shared<ui::Label>(ui::Rect{});
  name_->setTextAlignment(ui::TextAlignment::Center);
  name_->setFont(ui::Font::system(14));
  name_->setTextColor(ui::Color::darkGrayColor());
  name_->setAdjustsFontSizeToFitWidth(true);
  name_->setIdentifier("deviceTypeName");
  contentView()->addSubview(name_);

  // A red ribbon across the top right corner.
  badge_ = std::make_shared<ui::Label>(ui::Rect{});
  badge_->setText(platform::localized("NEW"));
  badge_->setTextAlignment(ui::TextAlignment::Center);
  badge_->setFont(ui::Font::boldSystem(10));
  badge_->setTextColor(ui::Color::whiteColor());
  badge_->setBackgroundColor(ui::Color::redColor());
  badge_->setIdentifier("deviceTypeBadge");
  badge_->setHidden(true);
  contentView()->addSubview(badge_);
}

void DeviceTypeCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // The name takes one line, or two where a language writes it wider than
  // the tile; the picture yields the room.
  const double nameWidth = std::max(0.0, w - 8);
  const bool twoLines = ui::textWidth(name_->text(), name_->font()) > nameWidth;
  name_->setNumberOfLines(twoLines ? 2 : 1);
  const double nameHeight = twoLines ? std::max(kNameHeight, 2 * name_->font().lineHeight() + 2) : kNameHeight;
  // A tile of 120 by 96 with a one-line name gives min(120, 96 - 22) * 0.6 = 44.4 for the picture
  // and (96 - 22 - 44.4) / 2 = 14.8 above it. The clamps to zero keep a tile smaller than its name
  // from getting negative sizes.
  const double side = std::max(0.0, std::min(w, h - nameHeight) * 0.6);
  const double top = std::max(0.0, (h - nameHeight - side) / 2);
  image_->setFrame(ui::Rect((w - side) / 2, top, side, side));
  name_->setFrame(ui::Rect(4, top + side + 2, nameWidth, nameHeight));
  const double ribbon = 60;
  // The ribbon's centre lies 14 from the right edge and 14 from the top. Its frame reaches 16 past
  // the right edge, where the cell's clipping cuts it off.
  badge_->setFrame(ui::Rect(w - ribbon / 2 - 14, 14 - 8, ribbon, 16));
}
