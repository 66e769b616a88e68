// SPDX-License-Identifier: GPL-3.0-or-later
// The shell the three bottom-sheet pickers share: a dimmed background over
// the whole screen and a 270-point sheet at the bottom holding an optional
// title, the wheel and the cancel and done buttons. No animation.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/View.h"

namespace ui {

class HQActionSheetPicker : public View {
 public:
  static constexpr double kSheetHeight = 270;
  static constexpr double kTitleHeight = 44;
  static constexpr double kWheelHeight = 176;
  static constexpr double kButtonTop = 220;
  static constexpr double kButtonHeight = 40;

  ~HQActionSheetPicker() override;

  // Puts the picker on the key window (front-most) / takes it off.
  void show();
  void hide();
  // Escape is the cancel button.
  bool closeForEscape() override {
    didCancelButton();
    return true;
  }

  const std::optional<std::string>& title() const { return title_; }
  const std::string& doneButtonTitle() const { return doneTitle_; }
  const std::string& cancelButtonTitle() const { return cancelTitle_; }
  ViewPtr backgroundView() const { return background_; }
  ViewPtr containerView() const { return container_; }
  std::shared_ptr<Button> doneButton() const { return done_; }
  std::shared_ptr<Button> cancelButton() const { return cancel_; }
  std::shared_ptr<View> titleLabel() const { return titleLabel_; }

 protected:
  HQActionSheetPicker();
  // Clears the sheet, stores the captions and title, and lays out again.
  void present(std::optional<std::string> title, std::string doneTitle, std::string cancelTitle);
  // The member's wheel (nullptr for none), built for `frame`.
  virtual ViewPtr buildWheel(Rect frame) = 0;
  virtual void didDoneButton() = 0;
  virtual void didCancelButton() = 0;

 private:
  std::optional<std::string> title_;
  std::string doneTitle_;
  std::string cancelTitle_;
  ViewPtr background_;
  ViewPtr container_;
  ViewPtr wheel_;
  std::shared_ptr<View> titleLabel_;
  std::shared_ptr<Button> done_;
  std::shared_ptr<Button> cancel_;
};

}  // namespace ui
