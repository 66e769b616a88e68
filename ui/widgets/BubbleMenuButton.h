// SPDX-License-Identifier: GPL-3.0-or-later
// An expanding menu button: a home view that, when tapped, shows a column of
// buttons growing upwards from it (or downwards), and hides them again on a
// second tap or after one of them was touched.
#pragma once

#include <memory>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/View.h"

namespace ui {

class BubbleMenuButton : public View {
 public:
  enum class Direction { Up, Down };

  // `frame` is the home view's place; `homeView` fills it.
  BubbleMenuButton(Rect frame, ViewPtr homeView);
  void didMake() override;

  ViewPtr homeButtonView() const { return home_; }
  Direction direction() const { return direction_; }
  void setDirection(Direction direction) { direction_ = direction; }
  double buttonSpacing() const { return spacing_; }
  void setButtonSpacing(double spacing) { spacing_ = spacing; }

  // The buttons, nearest the home view first; each keeps its own size.
  void addButtons(const std::vector<std::shared_ptr<Button>>& buttons);
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

  bool isCollapsed() const { return collapsed_; }
  void showButtons();
  void dismissButtons();
  // A tap on the home view: shows or hides the buttons.
  void toggle();

  // The home view's place; while the buttons are shown the view grows to
  // hold them too, so touches reach them.
  Rect homeFrame() const { return homeFrame_; }
  void setHomeFrame(Rect frame);
  void layoutSubviews() override;

 private:
  void resize();

  ViewPtr home_;
  Rect homeFrame_;
  std::vector<std::shared_ptr<Button>> buttons_;
  Direction direction_ = Direction::Up;
  double spacing_ = 0;
  bool collapsed_ = true;
};

}  // namespace ui
