// SPDX-License-Identifier: GPL-3.0-or-later
// The learning screen's code row: the code's quality picture in the first
// column, the second empty, the code's description and length in the third,
// and a delete button filling the fourth (the rest of the row) that tells
// the weak delegate on touch-down.
#pragma once

#include <memory>

#include "remote/screens/PlainRowCell.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

class DiyDetailCell;

class DiyDetailCellDelegate {
 public:
  virtual ~DiyDetailCellDelegate() = default;
  virtual void diyDetailCellSiginalDidRemove(DiyDetailCell& /*cell*/) {}
};

class DiyDetailCell : public FourColumnCell {
 public:
  static constexpr const char* kReuseIdentifier = "Detail";

  DiyDetailCell();

  std::shared_ptr<ui::ImageView> siginalImageView() const { return siginalImageView_; }
  std::shared_ptr<ui::Label> siginalLengthLabel() const { return siginalLengthLabel_; }
  std::shared_ptr<ui::Button> delBtn() const { return delBtn_; }
  std::shared_ptr<DiyDetailCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<DiyDetailCellDelegate>& delegate) { delegate_ = delegate; }

  // 0 good, 1 fair, 2 poor; any other value leaves the picture.
  void setSiginalImage(int quality);
  // The delete button's action: tells the delegate.
  void delSiginal();

  void prepareForReuse() override;

 private:
  void layoutColumns(double columnWidth, double height) override;

  std::shared_ptr<ui::ImageView> siginalImageView_;
  std::shared_ptr<ui::Label> siginalLengthLabel_;
  std::shared_ptr<ui::Button> delBtn_;
  std::weak_ptr<DiyDetailCellDelegate> delegate_;
};
