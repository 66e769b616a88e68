// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Keyboard.h"

#include <any>
#include <map>
#include <string>

#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "ui/kit/Animator.h"
#include "ui/kit/Color.h"
#include "ui/kit/Window.h"

namespace ui {

namespace {

// Treats one height as the keyboard's state and derives its frames from it and the window size. A
// move stores the new height, posts the will notifications, slides the panel, and posts the did
// notification when a second, empty animation of the same duration completes. The panel is created
// on a show and held only weakly here, so each use locks it first.
Keyboard* gKeyboard = nullptr;

Size windowSize() {
  if (Window* window = Application::sharedApplication().keyWindow()) return window->bounds().size;
  const auto profile = platform::deviceProfile();
  return {profile.width, profile.height};
}

void post(const char* name, const Rect& begin, const Rect& end) {
  std::map<std::string, std::any> info;
  info[kKeyboardFrameBeginUserInfoKey] = begin;
  info[kKeyboardFrameEndUserInfoKey] = end;
  info[kKeyboardAnimationDurationUserInfoKey] = kKeyboardAnimationDuration;
  platform::NotificationCenter::defaultCenter().post(name, {}, std::move(info));
}

}  // namespace

Keyboard& Keyboard::shared() {
  if (!gKeyboard) gKeyboard = new Keyboard();
  return *gKeyboard;
}

void Keyboard::resetForTesting() {
  if (!gKeyboard) return;
  if (auto panel = gKeyboard->panel_.lock()) panel->removeFromSuperview();
  delete gKeyboard;
  gKeyboard = nullptr;
}

Rect Keyboard::frameFor(double height) const {
  const Size size = windowSize();
  // A hidden keyboard rests, at the full height, just below the bottom edge.
  if (height <= 0) return Rect(0, size.height, size.width, kKeyboardHeight);
  // In a window 480 points high, a height of 216 puts the top edge at 264.
  return Rect(0, size.height - height, size.width, height);
}

void Keyboard::placePanel(double height) {
  auto panel = panel_.lock();
  Window* window = Application::sharedApplication().keyWindow();
  // A panel left in another window is replaced, so the keyboard follows the key window. The new
  // one starts at the hidden frame, which gives the slide its starting point.
  if (height > 0 && window && (!panel || panel->window() != window)) {
    if (panel) panel->removeFromSuperview();
    panel = make<View>(frameFor(0));
    panel->setIdentifier("keyboard");
    panel->setBackgroundColor(Color::rgba(0.82, 0.84, 0.86));
    panel->setUserInteractionEnabled(false);
    window->addSubview(panel);
    panel_ = panel;
  }
  // Hiding never creates a panel, so there may be nothing to slide.
  if (!panel) return;
  if (height > 0 && panel->superview()) panel->superview()->bringSubviewToFront(panel.get());
  const Rect end = frameFor(height);
  Animator::animate(kKeyboardAnimationDuration, [&] { panel->setFrame(end); });
}

void Keyboard::moveTo(double height) {
  if (height < 0) height = 0;
  if (height == height_) return;
  // Read before height_ changes, because frame() depends on it.
  const Rect begin = frame();
  const bool hiding = height == 0;
  height_ = height;
  const Rect end = frame();
  const unsigned move = ++moves_;
  post(hiding ? kKeyboardWillHideNotification : kKeyboardWillShowNotification, begin, end);
  post(kKeyboardWillChangeFrameNotification, begin, end);
  placePanel(height);
  Animator::animate(
      kKeyboardAnimationDuration, [] {},
      [move, hiding, begin, end](bool) {
        // If a hide (move 2) interrupts a show (move 1), the show's completion finds 2 and posts
        // nothing. After a reset the pointer may be null.
        if (!gKeyboard || gKeyboard->moves_ != move) return;
        post(hiding ? kKeyboardDidHideNotification : kKeyboardDidShowNotification, begin, end);
      });
}

}  // namespace ui
