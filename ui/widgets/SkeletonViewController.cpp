// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SkeletonViewController.h"

#include <algorithm>

#include "ui/kit/NavigationController.h"

namespace ui {

// Shows a class name and a detail text in two centred labels and keeps a log of the operations
// sent to it. loadView() creates the labels and viewDidLayoutSubviews() places them. The texts
// live in members of their own, so they can be set or read before the view exists.
SkeletonViewController::SkeletonViewController(std::string className) : className_(std::move(className)) {
  setTitle(className_);
}

std::string SkeletonViewController::message() const { return className_ + ": comes with a later issue"; }

void SkeletonViewController::setDetail(std::string detail) {
  detail_ = std::move(detail);
  // Before loadView() there is no label; the stored text is picked up when the label is made.
  if (detailLabel_) detailLabel_->setText(detail_);
}

void SkeletonViewController::record(const std::string& operation, Json arguments) {
  operations_.push_back({operation, std::move(arguments)});
}

bool SkeletonViewController::received(const std::string& operation) const {
  // Matches the name exactly and ignores the arguments; repeated operations each have their own
  // entry.
  for (const auto& op : operations_)
    if (op.name == operation) return true;
  return false;
}

void SkeletonViewController::viewWillAppear(bool animated) { revealNavigationBar(*this, animated); }

void SkeletonViewController::loadView() {
  auto root = ui::screenView(Color::whiteColor());

  messageLabel_ = ui::make<Label>();
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setTextColor(Color::darkGrayColor());
  messageLabel_->setText(message());
  messageLabel_->setIdentifier("skeletonMessage");
  root->addSubview(messageLabel_);

  detailLabel_ = ui::make<Label>();
  detailLabel_->setNumberOfLines(0);
  detailLabel_->setTextAlignment(TextAlignment::Center);
  detailLabel_->setTextColor(Color::grayColor());
  detailLabel_->setFont(Font::system(14));
  detailLabel_->setText(detail_);
  detailLabel_->setIdentifier("skeletonDetail");
  root->addSubview(detailLabel_);
  setView(root);
  // Gives the labels their first frames. It has to follow setView(), since the layout returns
  // early while no view is loaded.
  viewDidLayoutSubviews();
}

void SkeletonViewController::viewDidLayoutSubviews() {
  if (!isViewLoaded() || !messageLabel_) return;
  const Rect bounds = view()->bounds();
  const double width = std::max(0.0, bounds.width() - 40);
  // In a view 320 by 600 both labels are 280 wide, the message from 220 to 280 and the detail from
  // 280 to 340.
  messageLabel_->setFrame(Rect(20, bounds.height() / 2 - 80, width, 60));
  detailLabel_->setFrame(Rect(20, bounds.height() / 2 - 20, width, 60));
}

}  // namespace ui
