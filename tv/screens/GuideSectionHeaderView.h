// SPDX-License-Identifier: GPL-3.0-or-later
// The section header of the guide's grids (the stations' forecasts and the
// programme catalogue): the section's title at the left (tag 101, bold 15,
// dark grey) and a blue "更多 ›" button at the right (tag 102), on the
// guide's light grey.
#pragma once

#include <memory>

#include "ui/kit/Control.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/Label.h"

class GuideSectionHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr int kTitleTag = 101;
  static constexpr int kButtonTag = 102;

  void didMake() override;
  void layoutSubviews() override;
  std::shared_ptr<ui::Label> title() const { return title_; }
  std::shared_ptr<ui::Button> more() const { return more_; }

 private:
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Button> more_;
};
