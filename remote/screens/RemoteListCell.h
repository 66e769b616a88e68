// SPDX-License-Identifier: GPL-3.0-or-later
// A row of the remote list for a remote or a set-top box: a type picture on
// the left, a title and under it a smaller grey subtitle.
#pragma once

#include <memory>

#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

class RemoteListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CellID";

  RemoteListCell();

  std::shared_ptr<ui::ImageView> typeImageView() const { return typeImageView_; }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ui::Label> subtitleLabel() const { return subtitleLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> typeImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subtitleLabel_;
};
