// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own modal pop-up: a full-screen overlay on the key window
// with a dimmed background and a white card holding an optional title, an
// optional body and an optional row of buttons.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/View.h"

namespace ui {

class JSPopupView : public View {
 public:
  using Handler = std::function<void(JSPopupView&, long index)>;
  static constexpr double kMinimumBodyWidth = 250;
  static constexpr double kTitleHeight = 44;
  static constexpr double kButtonRowHeight = 44;
  static constexpr double kModalDelay = 1.0;

  JSPopupView();
  // A pop-up whose body is a label holding `message`: 150 × 50, or wider
  // (up to the card's width) and taller as its words need.
  JSPopupView(std::optional<std::string> title, const std::string& message,
              std::optional<std::vector<std::string>> buttonTitles, Handler handler);
  static std::shared_ptr<JSPopupView> showWithTitle(std::optional<std::string> title, const std::string& message,
                                                    std::optional<std::vector<std::string>> buttonTitles,
                                                    Handler handler);

  void show();
  void dismiss();
  // Escape closes it as a tap on the dimmed background does: no button is
  // reported.
  bool closeForEscape() override {
    dismiss();
    return true;
  }
  // While shown it holds the window as an alert does (View::holdsWhatIsBehind):
  // a touch under way behind it is cancelled, no key reaches the screen.
  bool holdsWhatIsBehind() const override { return true; }
  // The tilt effect: recorded only; a desktop has nothing to follow.
  void applyMotionEffects();
  bool hasMotionEffect() const { return motionEffect_; }

  const std::optional<std::string>& customTitle() const { return title_; }
  void setCustomTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::optional<std::vector<std::string>>& buttonTitles() const { return buttonTitles_; }
  void setButtonTitles(std::optional<std::vector<std::string>> titles) { buttonTitles_ = std::move(titles); }
  ViewPtr customView() const { return customView_; }
  void setCustomView(ViewPtr view) { customView_ = std::move(view); }
  bool enableModal() const { return enableModal_; }
  void setEnableModal(bool v) { enableModal_ = v; }
  bool enableMotionEffects() const { return enableMotion_; }
  void setEnableMotionEffects(bool v) { enableMotion_ = v; }
  double backgroundAlpha() const { return backgroundAlpha_; }
  void setBackgroundAlpha(double v) { backgroundAlpha_ = v; }
  EdgeInsets padding() const { return padding_; }
  void setPadding(EdgeInsets v) { padding_ = v; }
  bool enableAnimate() const { return enableAnimate_; }
  void setEnableAnimate(bool v) { enableAnimate_ = v; }
  double animateDuration() const { return animateDuration_; }
  void setAnimateDuration(double v) { animateDuration_ = v; }
  bool autoDismiss() const { return autoDismiss_; }
  void setAutoDismiss(bool v) { autoDismiss_ = v; }
  int position() const { return position_; }
  void setPosition(int v) { position_ = v; }
  void setBtnClickedHandler(Handler handler) { handler_ = std::move(handler); }

  ViewPtr backgroundView() const { return background_; }
  ViewPtr containerView() const { return container_; }
  // The buttons of the last layout, left to right.
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  // The button of `index` pressed as a tap on it presses it (Return in a
  // field of the body confirms so).
  void buttonPressed(int index);

 private:
  void config();

  std::optional<std::string> title_;
  std::optional<std::vector<std::string>> buttonTitles_;
  ViewPtr customView_;
  bool enableModal_ = true;
  bool enableMotion_ = false;
  double backgroundAlpha_ = 0.4;
  EdgeInsets padding_{10, 10, 10, 10};
  bool enableAnimate_ = true;
  double animateDuration_ = 0.5;
  bool autoDismiss_ = true;
  int position_ = 0;
  Handler handler_;
  ViewPtr background_;
  ViewPtr container_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool motionEffect_ = false;
};

using JSPopupViewPtr = std::shared_ptr<JSPopupView>;

}  // namespace ui
