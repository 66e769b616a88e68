// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DIYButton.h"

#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

// Replaces the base button's side-by-side placing of picture and title with a stacked one, setting
// both frames again on each layout pass.
DIYButton::DIYButton(ui::Rect frame) : ui::Button(frame, ui::Button::Type::Custom) {}

void DIYButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  const ui::Rect b = bounds();
  const double h = b.height();
  const double side = 0.8 * h;
  imageView()->setFrame(ui::Rect((b.width() - side) / 2, 0, side, side));
  titleLabel()->setFrame(ui::Rect(0, 0.7 * h, b.width(), 0.3 * h));
}
