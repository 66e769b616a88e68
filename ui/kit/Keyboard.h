// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard model of the kit, one for the whole application.
//
// A desktop types on its physical keyboard: by default no on-screen keyboard
// shows (height 0), so screens that move their fields for a keyboard leave
// them where they are. Where an on-screen keyboard is set (tests of screens
// that make room for one: setOnScreenHeight, e.g. kKeyboardHeight), it works
// as on the phone: when a text input (TextField or TextView) becomes first
// responder, a keyboard area of that height slides up along the bottom of
// the key window; when the last input gives up first responder it slides
// down. Moving from one input to another leaves it where it is. The area is
// a plain panel in front of the content that takes no touches, so screens
// that do not observe the keyboard behave as without it.
//
// Each move posts on the default notification centre, as the phone does:
//   showing: will-show, will-change-frame, then (when the slide ends) did-show;
//   hiding:  will-hide, will-change-frame, then did-hide;
// with the user-info keys kKeyboardFrameBeginUserInfoKey and
// kKeyboardFrameEndUserInfoKey (ui::Rect, window points) and
// kKeyboardAnimationDurationUserInfoKey (double, seconds).
#pragma once

#include "ui/kit/Geometry.h"
#include "ui/kit/View.h"

namespace ui {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// The phone's keyboard height, the same on every device profile.
inline constexpr double kKeyboardHeight = 216;
inline constexpr double kKeyboardAnimationDuration = 0.25;

class Keyboard {
 public:
  static Keyboard& shared();
  // Forgets the keyboard (no notification); its panel leaves the window.
  static void resetForTesting();

  // The height a text input taking first responder shows: 0 (none) unless
  // set. Changing it moves no keyboard that shows.
  double onScreenHeight() const { return onScreenHeight_; }
  void setOnScreenHeight(double height) { onScreenHeight_ = height > 0 ? height : 0; }

  bool isVisible() const { return height_ > 0; }
  double height() const { return height_; }
  // Where the keyboard is, in window points (below the bottom edge when hidden).
  Rect frame() const { return frameFor(height_); }

  // Slides the keyboard to `height` points along the window's bottom edge
  // (0 hides it), posting the notifications of a show (or a change of a
  // shown keyboard) or of a hide. The same height again does nothing.
  void moveTo(double height);

 private:
  Keyboard() = default;
  Rect frameFor(double height) const;
  void placePanel(double height);

  double height_ = 0;
  double onScreenHeight_ = 0;
  unsigned moves_ = 0;  // did-show and did-hide belong to the latest move only
  WeakView panel_;
};

}  // namespace ui
