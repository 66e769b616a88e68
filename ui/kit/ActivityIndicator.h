// SPDX-License-Identifier: GPL-3.0-or-later
// The spinning activity indicator.
#pragma once

#include <memory>

#include "ui/kit/View.h"

namespace ui {

// A view whose spinning state lives in the base view's animation under kSpinKey, so isAnimating()
// asks for it there instead of keeping a second flag that could disagree.
class ActivityIndicator : public View {
 public:
  enum class Style { WhiteLarge = 0, White = 1, Gray = 2 };
  explicit ActivityIndicator(Style style = Style::White);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return hasAnimation(kSpinKey); }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool v);
  Color color() const { return color_; }
  void setColor(const Color& c);
  Style style() const { return style_; }

  Size sizeThatFits(Size) const override;
  void draw(Painter& painter, const Rect& rect) override;

  static constexpr const char* kSpinKey = "spin";

 private:
  Style style_;
  Color color_;
  // While true, stopAnimating() also hides the view; otherwise its still spokes remain.
  bool hidesWhenStopped_ = true;
};

}  // namespace ui
