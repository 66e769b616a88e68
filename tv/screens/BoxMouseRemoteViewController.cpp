// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/screens/BoxMouseRemoteViewController.h"

#include <cmath>
#include <vector>

#include "platform/NotificationCenter.h"
#include "tv/MVBoxService.h"
#include "ui/kit/DisabledLook.h"

namespace {

// Turns touches into commands for the current box: a row of buttons sends key codes, and a pad
// below moves the box's cursor by dragging and clicks it by tapping. Each command carries
// box_answering::afterCommand(), so a failure leads to a query of the box, and a changed result
// comes back as a notification that redraws the screen through showBoxPresence. loadView must
// create the views before anything else uses them, and the toolbar must be filled before its
// buttons can be enabled or disabled.
struct ToolKey {
  int code;
  const char* image;
};

// Power, menu, back, home, volume down, volume up.
const std::vector<ToolKey>& toolKeys() {
  // The order is the order on screen, left to right, since createToolbar places each button by its
  // index.
  static const std::vector<ToolKey> keys = {{26, "power_mouse.png"}, {82, "menu_mouse.png"},
                                            {4, "back_mouse.png"},   {23, "home_mouse.png"},
                                            {25, "v_down_mouse.png"}, {24, "v_up_mouse.png"}};
  return keys;
}

constexpr double kToolTop = 20;
constexpr double kPadMargin = 15;
// Box cursor units per point of finger movement.
constexpr double kCursorScale = 4;

}  // namespace

BoxMouseRemoteViewController::~BoxMouseRemoteViewController() {
  // The observers are registered under this object's address, so they must be gone before that
  // address can belong to another object.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BoxMouseRemoteViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  toolView_ = ui::make<ui::View>(ui::Rect{});
  toolView_->setIdentifier("toolView");
  root->addSubview(toolView_);
  activityView_ = ui::make<ui::View>(ui::Rect{});
  activityView_->setIdentifier("activityView");
  activityView_->setBackgroundColor(ui::Color::fromWhite(0.92));
  activityView_->setCornerRadius(8);
  root->addSubview(activityView_);
  // Added last so that its cover lies above both the buttons and the pad and takes the taps while
  // the box is silent.
  silent_.addTo(*root);
  setView(root);
}

void BoxMouseRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Called directly so that the toolbar and pad, created with empty frames, have their places
  // before the first layout pass.
  viewDidLayoutSubviews();
  createToolbar();
  // The handlers are held by views that this controller owns; a strong pointer in them would form
  // a cycle and keep the controller alive.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto pan = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    auto self = std::dynamic_pointer_cast<BoxMouseRemoteViewController>(weak.lock());
    if (auto* p = dynamic_cast<ui::PanGestureRecognizer*>(&r); self && p) self->panAction(*p);
  });
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    auto self = std::dynamic_pointer_cast<BoxMouseRemoteViewController>(weak.lock());
    if (auto* t = dynamic_cast<ui::TapGestureRecognizer*>(&r); self && t) self->tapAction(*t);
  });
  activityView_->addGestureRecognizer(pan);
  activityView_->addGestureRecognizer(tap);
  // Without a current box, or with one that does not answer, nothing is
  // sent: the keys and the pad say so by their look, and come alive as soon
  // as a box is set or answers again.
  showBoxPresence();
  // Both events are needed: one reports a different current box, the other that the same box
  // stopped or resumed answering.
  for (const char* name : {MVBoxService::kCurrentBoxChangedNotification, box_answering::kChangedNotification}) {
    platform::NotificationCenter::defaultCenter().addObserver(this, name, [weak](const platform::Notification&) {
      if (auto self = std::dynamic_pointer_cast<BoxMouseRemoteViewController>(weak.lock())) self->showBoxPresence();
    });
  }
}

void BoxMouseRemoteViewController::showBoxPresence() {
  const bool live = box_answering::keysLive();
  for (const auto& key : toolView_->subviews())
    if (auto* button = dynamic_cast<ui::Button*>(key.get())) button->setEnabled(live);
  // Without any box, keysLive() and silent() are both false, so the pad is dimmed but the line and
  // cover stay hidden; they appear only for a box that failed to answer.
  activityView_->setAlpha(live ? 1.0 : ui::kDisabledAlpha);
  silent_.show(box_answering::silent());
}

void BoxMouseRemoteViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  const double e = w * 44 / 320;
  toolView_->setFrame(ui::Rect(0, kToolTop, w, e));
  // At width 320 the toolbar is 44 high, so the pad starts at 20 + 44 + 15 = 79 and is 290 wide.
  // The max calls keep a very small view from producing negative sizes.
  const double padTop = kToolTop + e + kPadMargin;
  activityView_->setFrame(
      ui::Rect(kPadMargin, padTop, std::max(0.0, w - 2 * kPadMargin), std::max(0.0, h - padTop - kPadMargin)));
  // The line at the top of the pad.
  silent_.layout(view()->bounds(), ui::Rect(kPadMargin, padTop + kPadMargin, std::max(0.0, w - 2 * kPadMargin), 44));
}

void BoxMouseRemoteViewController::createToolbar() {
  const double w = view()->bounds().width();
  const double e = w * 44 / 320;
  // Six buttons leave five gaps, so both numbers must follow the length of toolKeys(). At width
  // 320, e is 44 and the gap (320 - 264) / 5 = 11.2; the last button starts at 276 and ends flush
  // at 320.
  const double gap = (w - 6 * e) / 5;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  for (size_t i = 0; i < toolKeys().size(); ++i) {
    const auto& key = toolKeys()[i];
    auto button = ui::make<ui::Button>(ui::Rect(static_cast<double>(i) * (e + gap), 0, e, e), ui::Button::Type::Custom);
    button->setImage(ui::Image::named(key.image));
    // The tag carries the box key code, which keyClickedAction reads back to know what to send.
    button->setTag(key.code);
    button->addTarget(ui::control_event::TouchUpInside, [weak](ui::Control& control) {
      auto self = std::dynamic_pointer_cast<BoxMouseRemoteViewController>(weak.lock());
      if (auto* b = dynamic_cast<ui::Button*>(&control); self && b) self->keyClickedAction(*b);
    });
    toolView_->addSubview(button);
  }
}

void BoxMouseRemoteViewController::panAction(ui::PanGestureRecognizer& recognizer) {
  if (recognizer.state() != ui::GestureRecognizer::State::Changed) return;
  const ui::Point t = recognizer.translationInView(activityView_.get());
  // Smaller movements add up until they reach a point.
  if (std::fabs(t.x) < 1 && std::fabs(t.y) < 1) return;
  // Translation counts from the last reset, so without this each callback would send the earlier
  // movement again. One axis reaching a point is enough to send both: (3, 0.5) goes out as (12,
  // 2).
  recognizer.setTranslation({0, 0}, activityView_.get());
  MVBoxService::sharedInstance()->moveCursorWithOffset(kCursorScale * t.x, kCursorScale * t.y,
                                                        box_answering::afterCommand());
}

void BoxMouseRemoteViewController::tapAction(ui::TapGestureRecognizer&) {
  // The position of the tap is not used; the click lands wherever the box's cursor stands.
  MVBoxService::sharedInstance()->clickCursorWithBlock(box_answering::afterCommand());
}

void BoxMouseRemoteViewController::keyClickedAction(ui::Button& button) {
  MVBoxService::sharedInstance()->clickKey(button.tag(), box_answering::afterCommand());
}
