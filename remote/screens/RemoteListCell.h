// SPDX-License-Identifier: GPL-3.0-or-later
// A row of the remote list for a remote or a set-top box: a type picture on
// the left, a title and under it a smaller grey subtitle.
#pragma once

#include <memory>

#include "remote/screens/PlainRowCell.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

class RemoteListCell : public PlainRowCell {
 public:
  static constexpr const char* kReuseIdentifier = "CellID";

  RemoteListCell();

  std::shared_ptr<ui::ImageView> typeImageView() const { return typeImageView_; }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ui::Label> subtitleLabel() const { return subtitleLabel_; }

 private:
  void layoutContent(const ui::Rect& bounds) override;

  std::shared_ptr<ui::ImageView> typeImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subtitleLabel_;
};
