// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of an accessory section: a remote the accessory holds
// (SDRemoteDetailCell1), the control row with add, edit, the Pindle switch
// and the alarm image (SDRemoteDetailCell2), the not-found row with its
// try-again button (SDRemoteDetailCell3) and a plain row (SDRemoteMainCell).
#pragma once

#include <memory>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

// A remote held by the accessory; while it downloads it shows a text and an
// animated transfer image at its right.
class SDRemoteDetailCell1 : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Detail1";
  static constexpr double kStateWidth = 60;
  static constexpr double kImageWidth = 33;

  SDRemoteDetailCell1();
  std::shared_ptr<ui::Label> letLable() const { return letLable_; }
  std::shared_ptr<ui::ImageView> rightImageView() const { return rightImageView_; }
  std::shared_ptr<ui::Label> stateLabel() const { return stateLabel_; }
  // The widths the transfer text and image take (60 and 33, or 0).
  double labelWidth() const { return labelWidth_; }
  double imageWidth() const { return imageWidth_; }

  void importData(bool downloading);
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> letLable_;
  std::shared_ptr<ui::ImageView> rightImageView_;
  std::shared_ptr<ui::Label> stateLabel_;
  double labelWidth_ = 0;
  double imageWidth_ = 0;
};

class SDRemoteDetailCell2Delegate {
 public:
  virtual ~SDRemoteDetailCell2Delegate() = default;
  virtual void remoteDidAdd(ui::Button& /*button*/) {}
  virtual void standardDidEdit(ui::Button& /*button*/) {}
  virtual void standardSwitch(bool /*on*/) {}
};

// The control row of a connected accessory.
class SDRemoteDetailCell2 : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Detail2";

  SDRemoteDetailCell2();
  std::shared_ptr<SDRemoteDetailCell2Delegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<SDRemoteDetailCell2Delegate>& d) { delegate_ = d; }
  // The value the Pindle button last sent; YES when the row is made.
  bool pindle() const { return pindle_; }
  std::shared_ptr<ui::ImageView> leftImageView() const { return leftImageView_; }
  std::shared_ptr<ui::Button> pindleBtn() const { return pindleBtn_; }
  std::shared_ptr<ui::Button> addBtn() const { return addBtn_; }
  std::shared_ptr<ui::Button> editBtn() const { return editBtn_; }

  void AddAction(ui::Button& button);
  void editAction(ui::Button& button);
  // Flips `pindle`, shows the image of the next press and reports the new value.
  void pindleAction();
  void layoutSubviews() override;

 private:
  std::weak_ptr<SDRemoteDetailCell2Delegate> delegate_;
  bool pindle_ = true;
  std::shared_ptr<ui::ImageView> leftImageView_;
  std::shared_ptr<ui::Button> pindleBtn_;
  std::shared_ptr<ui::Button> addBtn_;
  std::shared_ptr<ui::Button> editBtn_;
};

// The not-found row: what to check, and a try-again button the screen wires.
class SDRemoteDetailCell3 : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Detail3";
  static constexpr double kHeight = 80;

  SDRemoteDetailCell3();
  std::shared_ptr<ui::Button> reconnectBtn() const { return reconnectBtn_; }
  std::shared_ptr<ui::Label> label() const { return label_; }
  std::shared_ptr<ui::Label> tryBtn() const { return tryBtn_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Button> reconnectBtn_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::Label> tryBtn_;
};

// A plain row of an image, a text, a right image and a separator.
class SDRemoteMainCell : public ui::TableViewCell {
 public:
  SDRemoteMainCell();
  std::shared_ptr<ui::ImageView> leftImageView() const { return leftImageView_; }
  std::shared_ptr<ui::Label> leftLabel() const { return leftLabel_; }
  std::shared_ptr<ui::ImageView> rightImageView() const { return rightImageView_; }
  std::shared_ptr<ui::ImageView> seperatorImageView() const { return seperatorImageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> leftImageView_;
  std::shared_ptr<ui::Label> leftLabel_;
  std::shared_ptr<ui::ImageView> rightImageView_;
  std::shared_ptr<ui::ImageView> seperatorImageView_;
};
