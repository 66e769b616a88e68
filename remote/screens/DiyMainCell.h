// SPDX-License-Identifier: GPL-3.0-or-later
// The learning screen's key row: four equal columns — the key's picture (a
// square button that takes no touches, titled only for a user-defined key),
// its name, its signal count, and its worst quality with the open or closed
// mark. White, no selection look.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "remote/screens/PlainRowCell.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

class DiyMainCell : public FourColumnCell {
 public:
  static constexpr const char* kReuseIdentifier = "Main";

  DiyMainCell();

  std::shared_ptr<ui::Button> keyImageBtn() const { return keyImageBtn_; }
  std::shared_ptr<ui::Label> introLabel() const { return introLabel_; }
  std::shared_ptr<ui::Label> siginalCountLabel() const { return siginalCountLabel_; }
  std::shared_ptr<ui::ImageView> qualityImageView() const { return qualityImageView_; }
  std::shared_ptr<ui::ImageView> accessoryImgView() const { return accessoryImgView_; }
  // The name on the key's picture (a user-defined key's; empty for others).
  void setKeyTitle(const std::string& title);
  // The key's name in the name column.
  void setNote(const std::string& note);

  // 0 good, 1 fair, 2 poor; any other value leaves the picture; none (a key
  // without a code) shows no picture.
  void setQualityImage(std::optional<int> quality);
  // The open (down) or closed (right) mark.
  void withDetail(bool expanded);

  void prepareForReuse() override;

 private:
  void layoutColumns(double columnWidth, double height) override;
  void fitKeyTitle();
  void fitNote();

  std::shared_ptr<ui::Button> keyImageBtn_;
  std::shared_ptr<ui::Label> introLabel_;
  std::shared_ptr<ui::Label> siginalCountLabel_;
  std::shared_ptr<ui::ImageView> qualityImageView_;
  std::shared_ptr<ui::ImageView> accessoryImgView_;
  // The texts as given; the labels show them whole or cut to their room.
  std::string keyTitle_;
  std::string note_;
  ui::Font noteFont_;
};
