// SPDX-License-Identifier: GPL-3.0-or-later
// An on/off switch; a tap flips it and sends value-changed.
#pragma once

#include <memory>

#include "ui/kit/Control.h"

namespace ui {

// A control of fixed size that holds an on/off state and the tint of its on track; setOn changes
// the state silently, while touchEnded flips it and tells the targets.
class Switch : public Control {
 public:
  static constexpr double kWidth = 51;
  static constexpr double kHeight = 31;

  explicit Switch(Rect frame = {});

  bool isOn() const { return on_; }
  // The animated flag has no effect; the thumb is drawn at its new end at once.
  void setOn(bool on, bool animated = false);
  Color onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& c);

  // Takes the origin of the frame and replaces its size with kWidth by kHeight.
  void setFrame(const Rect& frame) override;
  Size sizeThatFits(Size) const override { return {kWidth, kHeight}; }
  void touchEnded(Point p) override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  bool on_ = false;
  Color onTint_ = Color::rgba(76 / 255.0, 217 / 255.0, 100 / 255.0, 1);
};

using SwitchPtr = std::shared_ptr<Switch>;

}  // namespace ui
