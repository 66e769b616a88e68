// SPDX-License-Identifier: GPL-3.0-or-later
// A button with its picture above its title: in a content rectangle w wide
// and h high the picture is a square of 0.8 h centred at the top, and the
// title takes the full width from 0.7 h to the bottom.
#pragma once

#include "ui/kit/Control.h"

class DIYButton : public ui::Button {
 public:
  explicit DIYButton(ui::Rect frame = {});
  void layoutSubviews() override;
};
