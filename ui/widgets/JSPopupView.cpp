// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/JSPopupView.h"

#include <algorithm>

#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "ui/kit/Animator.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Label.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {
// Builds a modal card from the fields as they stand when show() is called, animates it in and
// reports button presses by index. show() first runs config(), which stacks title, body and
// buttons from the top down and puts the pop-up over the key window, then moves the card to its
// starting place. Title, body, buttons and padding must therefore be set before show(). A press
// goes through buttonPressed() to the handler and then, if autoDismiss_ is set, to dismiss().
const Color kRuleColor = Color::fromWhite(0.9, 1);

Size screenSize() {
  const auto profile = platform::deviceProfile();
  return {profile.width, profile.height};
}

}  // namespace

JSPopupView::JSPopupView() : View(Rect{}) {}

JSPopupView::JSPopupView(std::optional<std::string> title, const std::string& message,
                         std::optional<std::vector<std::string>> buttonTitles, Handler handler)
    : JSPopupView() {
  title_ = std::move(title);
  buttonTitles_ = std::move(buttonTitles);
  handler_ = std::move(handler);
  auto label = std::make_shared<Label>(Rect(0, 0, 150, 50));
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::Center);
  label->setTextColor(Color::blackColor());
  label->setText(message);
  // A message longer than the 150 × 50 body takes the card's width, then
  // the lines its words need.
  const ui::Size oneLine = label->sizeThatFits(Size(0, 0));
  // The width stays between 150 and 240. A text 300 wide on one line gives 304, cut to 240, and a
  // wrapped height of 60 becomes 72; a text 100 wide gets the minimum of 150.
  const double width = std::clamp(oneLine.width + 4, 150.0, kMinimumBodyWidth - 10);
  const double height = std::max(50.0, label->sizeThatFits(Size(width, 0)).height + 12);
  label->setFrame(Rect(0, 0, width, height));
  customView_ = label;
}

std::shared_ptr<JSPopupView> JSPopupView::showWithTitle(std::optional<std::string> title, const std::string& message,
                                                        std::optional<std::vector<std::string>> buttonTitles,
                                                        Handler handler) {
  auto popup = std::make_shared<JSPopupView>(std::move(title), message, std::move(buttonTitles), std::move(handler));
  // show() can't be called from the constructor: config() uses shared_from_this, which needs the
  // shared_ptr made above.
  popup->show();
  return popup;
}

void JSPopupView::config() {
  const Size screen = screenSize();
  setFrame(Rect(0, 0, screen.width, screen.height));

  background_ = std::make_shared<View>(bounds());
  background_->setBackgroundColor(Color::fromWhite(0, backgroundAlpha_));
  addSubview(background_);
  if (enableModal_) {
    // Taps in the first second after showing do nothing.
    std::weak_ptr<View> weakSelf = weak_from_this();
    std::weak_ptr<View> weakBackground = background_;
    // The recognizer is attached only when the delay ends, so earlier taps find none. If the
    // pop-up or this background is gone by then, nothing is attached.
    platform::mainQueue().after(static_cast<int64_t>(kModalDelay * 1000), [weakSelf, weakBackground] {
      auto self = std::static_pointer_cast<JSPopupView>(weakSelf.lock());
      auto background = weakBackground.lock();
      if (!self || !background) return;
      // Held weakly because the pop-up owns the background, which holds the recognizer; a strong
      // pointer would close a cycle.
      std::weak_ptr<View> weakPopup = self;
      background->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakPopup](GestureRecognizer&) {
        if (auto popup = std::static_pointer_cast<JSPopupView>(weakPopup.lock())) popup->dismiss();
      }));
    });
  }

  // Starts empty, since the card's height is known only once its rows are stacked; the frame is
  // set at the end.
  container_ = std::make_shared<View>(Rect{});
  // A notice about a field on the card keeps clear of the whole card.
  container_->setKeepsNoticesClear(true);
  container_->setIdentifier("popupCard");
  container_->setBackgroundColor(Color::whiteColor());
  container_->setCornerRadius(position_ == 0 ? 5 : 0);
  container_->setShadow(Color::blackColor(), 10, 0.7, Size{10, 10});
  addSubview(container_);

  const double bodyWidth = customView_ ? customView_->frame().width() : 0;
  // With the default padding a body 150 wide gives max(150, 250) + 10 + 10 = 270.
  const double w = std::max(bodyWidth, kMinimumBodyWidth) + padding_.left + padding_.right;
  // y is the top of the next row. With a title, a body 50 high and buttons it goes 0, 55, 105,
  // 106, 150, and the last value becomes the card's height.
  double y = 0;
  if (title_) {
    auto label = std::make_shared<Label>(Rect(0, 0, w, kTitleHeight));
    label->setFont(Font::boldSystem(16));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(*title_);
    // A long title takes a second line, then ends in an ellipsis, at its
    // own size.
    label->setNumberOfLines(2);
    container_->addSubview(label);
    auto rule = std::make_shared<View>(Rect(0, kTitleHeight, w, 1));
    rule->setBackgroundColor(kRuleColor);
    container_->addSubview(rule);
    y = kTitleHeight + 1 + padding_.bottom;
  }
  if (customView_) {
    const Rect f = customView_->frame();
    customView_->removeFromSuperview();
    // The body keeps its own size and is only centred across the card.
    customView_->setFrame(Rect(w / 2 - f.width() / 2, y, f.width(), f.height()));
    container_->addSubview(customView_);
    y += f.height();
  }
  auto rule = std::make_shared<View>(Rect(0, y, w, 1));
  rule->setBackgroundColor(kRuleColor);
  container_->addSubview(rule);
  y += 1;

  buttons_.clear();
  if (buttonTitles_) {
    const auto n = static_cast<double>(buttonTitles_->size());
    // The one-point dividers are taken off first: two buttons on a card 270 wide get 134.5 each,
    // the second starting at 135.5. An empty list avoids the division by zero but still adds the
    // row's height, while no list adds none.
    const double buttonWidth = n > 0 ? (w - (n - 1)) / n : 0;
    double x = 0;
    for (size_t i = 0; i < buttonTitles_->size(); ++i) {
      auto button = std::make_shared<Button>(Rect(x, y, buttonWidth, kButtonRowHeight));
      button->setTitle((*buttonTitles_)[i]);
      button->setTitleColor(Color::rgba(0, 0, 1, 1));
      button->setTag(static_cast<int>(i));
      std::weak_ptr<View> weakSelf = weak_from_this();
      const int index = static_cast<int>(i);
      // The button belongs to the pop-up, so its action holds the pop-up weakly to avoid a cycle.
      button->addTarget(control_event::TouchUpInside, [weakSelf, index](Control&) {
        if (auto self = std::static_pointer_cast<JSPopupView>(weakSelf.lock())) self->buttonPressed(index);
      });
      container_->addSubview(button);
      buttons_.push_back(button);
      x += buttonWidth;
      if (i + 1 < buttonTitles_->size()) {
        auto divider = std::make_shared<View>(Rect(x, y, 1, kButtonRowHeight));
        divider->setBackgroundColor(kRuleColor);
        container_->addSubview(divider);
        x += 1;
      }
    }
    y += kButtonRowHeight;
  }
  container_->setFrame(Rect(0, 0, w, y));
  container_->setCenter(bounds().center());
  background_->setAlpha(0);

  // Without a key window the views are still built, so show() can go on using them.
  if (Window* window = Application::sharedApplication().keyWindow()) {
    removeFromSuperview();
    window->addOverlay(shared_from_this());
  }
  if (enableMotion_) applyMotionEffects();
}

void JSPopupView::show() {
  config();
  if (!enableAnimate_) {
    background_->setAlpha(backgroundAlpha_);
    return;
  }
  const Size screen = screenSize();
  const Rect card = container_->frame();
  // A centred card starts one screen height lower: on a screen 800 high its centre goes from 1200
  // up to 400. Position 2 sets the card on the bottom edge at once, and only the background
  // animates.
  if (position_ == 0) {
    container_->setCenter(Point{card.center().x, card.center().y + screen.height});
  } else if (position_ == 2) {
    container_->setFrame(Rect(0, screen.height - card.height(), card.width(), card.height()));
  }
  // The animation block captures these locals by reference, so it must run before show() returns.
  // The completion may run later and therefore holds its own copies.
  auto background = background_;
  auto container = container_;
  const Point centre = bounds().center();
  const int position = position_;
  const double alpha = backgroundAlpha_;
  Animator::animateSpring(
      animateDuration_, 0, 0.8, 0,
      [&] {
        if (position == 0) container->setCenter(centre);
        background->setAlpha(alpha);
      },
      [background, alpha](bool) { background->setAlpha(alpha); });
}

void JSPopupView::dismiss() {
  if (!enableAnimate_) {
    removeFromSuperview();
    return;
  }
  const double drop = screenSize().height;
  std::weak_ptr<View> weakSelf = weak_from_this();
  Animator::animate(
      animateDuration_, 0, AnimationCurve::EaseIn,
      [&] {
        // Both views are null if show() was never called.
        if (background_) background_->setAlpha(0);
        if (container_) container_->setCenter(Point{container_->center().x, container_->center().y + drop});
      },
      [weakSelf](bool) {
        // The pop-up stays in the window until the card has dropped out; the weak pointer covers
        // its being destroyed before that.
        if (auto self = weakSelf.lock()) self->removeFromSuperview();
      });
}

void JSPopupView::applyMotionEffects() { motionEffect_ = true; }

void JSPopupView::buttonPressed(int index) {
  // The handler or dismiss() may release the last other reference, so this one keeps the object
  // alive to the end of the call.
  auto keepAlive = shared_from_this();
  if (handler_) {
    // Runs a copy, because a handler that calls setBtnClickedHandler would otherwise replace the
    // function while it is running.
    Handler handler = handler_;
    handler(*this, index);
  }
  // Read after the handler, so a handler can keep the pop-up open with setAutoDismiss(false).
  if (autoDismiss_) dismiss();
}

}  // namespace ui
