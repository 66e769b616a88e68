// SPDX-License-Identifier: GPL-3.0-or-later
// A pop tip: a rounded bubble with a short text and a small pointer, placed
// inside a host view above the view it points at (below it when there is no
// room above), kept inside the host. It comes up with one of two
// animations, slide (it glides in towards the view) or pop (it grows out of
// its pointer), drawn at random for each presentation from a replaceable
// source; dismissAnimated fades it out and takes it off.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/kit/Color.h"
#include "ui/kit/View.h"

namespace ui {

class Label;

class PopTipView : public View {
 public:
  enum class Animation { Slide = 0, Pop = 1 };
  static constexpr double kMaxWidth = 200;
  static constexpr double kPointerSize = 8;
  static constexpr double kPadding = 8;

  // The numbers the presentation animation is drawn from (tests make it
  // predictable); an empty source restores the default generator.
  static void setRandomSource(std::function<unsigned()> source);

  explicit PopTipView(std::string message);
  void didMake() override;

  const std::string& message() const { return message_; }
  void setTipColor(const Color& color);
  Color tipColor() const { return tipColor_; }
  void setTextColor(const Color& color);
  Color textColor() const;

  // Puts the tip into `host`, pointing at `target` (a view inside `host`).
  void presentPointingAtView(View& target, View& host, bool animated);
  void dismissAnimated(bool animated);

  Animation presentation() const { return presentation_; }
  bool pointsDown() const { return pointsDown_; }  // the tip is above its view
  bool isDismissed() const { return dismissed_; }
  Label& label() const { return *label_; }

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  std::string message_;
  Color tipColor_ = Color::whiteColor();
  std::shared_ptr<Label> label_;
  Animation presentation_ = Animation::Slide;
  bool pointsDown_ = true;
  bool dismissed_ = false;
  double pointerX_ = 0;  // where the pointer meets the view, in bounds coordinates
};

}  // namespace ui
