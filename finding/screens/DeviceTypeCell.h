// SPDX-License-Identifier: GPL-3.0-or-later
// A cell of the appliance-type grid ("device_type"): the type's picture, its
// name under it, and a corner badge turned by 45 degrees that only the
// smart-socket entry shows.
#pragma once

#include <memory>

#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

class DeviceTypeCell : public ui::CollectionViewCell {
 public:
  static constexpr double kBadgeAngle = 0.78539816339744830962;  // π/4
  static constexpr double kNameHeight = 22;

  explicit DeviceTypeCell(ui::Rect frame = {});

  std::shared_ptr<ui::ImageView> imageView() const { return image_; }
  std::shared_ptr<ui::Label> nameLabel() const { return name_; }
  std::shared_ptr<ui::Label> badge() const { return badge_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> badge_;
};
