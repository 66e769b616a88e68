// SPDX-License-Identifier: GPL-3.0-or-later
// A row of the remote search: the appliance picture on the left, the brand
// and model names with the model number under them, and the author in a
// column on the right.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

class RemoteSearchCell : public ui::TableViewCell {
 public:
  // The background of the rows of the logged-in user's own remotes.
  static ui::Color ownRemoteColor() { return ui::Color::fromRGB255(236, 240, 241); }
  static constexpr double kMargin = 4;
  static constexpr double kImageLeft = 15;
  static constexpr double kAuthorWidth = 100;

  RemoteSearchCell(Style style, const std::string& reuseIdentifier);

  std::shared_ptr<ui::ImageView> typeImageView() const { return typeImageView_; }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_; }
  std::shared_ptr<ui::Label> subtitleLabel() const { return subtitleLabel_; }
  std::shared_ptr<ui::Label> authorLabel() const { return authorLabel_; }

  void layoutSubviews() override;

 private:
  void setupSubView();
  void setupLayout();

  std::shared_ptr<ui::ImageView> typeImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> subtitleLabel_;
  std::shared_ptr<ui::Label> authorLabel_;
};
