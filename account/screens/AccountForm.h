// SPDX-License-Identifier: GPL-3.0-or-later
// What the account screens' forms share (login, sign-up, feedback, exchange,
// the browser pages): their look, the text rules of their fields, and how the
// form scrolls a field above the keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

namespace account::form {

// The room a form keeps under a field being edited, on a phone and on a
// tablet, while an on-screen keyboard is in use (ui::Keyboard): a field
// whose top edge is lower than the screen height less this room scrolls up
// by the difference. Without one (the desktop) nothing scrolls.
inline constexpr double kKeyboardRoom = 351;
inline constexpr double kPadKeyboardRoom = 375;
inline constexpr double kToastSeconds = 2;
// What a form says when its request reached no server at all.
inline constexpr const char* kServerUnreachable =
    platform::textKey("The server cannot be reached. Check the network and try again.");

// The text with every white-space and line-end character taken out.
std::string withoutWhiteSpace(const std::string& text);

// How far the form scrolls for a field whose top edge is at `fieldTop`
// (form points): 0 while the field is clear of the keyboard.
double scrollFor(double fieldTop);
// Scrolls `form` for a field that began editing; nothing when it is clear.
void scrollToField(ui::ScrollView& form, const ui::TextField& field);
// Back to the top (the keyboard has gone).
void scrollToTop(ui::ScrollView& form);
// From now until `stopScrollingToTopOnKeyboardHide(owner)`, the keyboard
// going away scrolls `form` back to its top (a screen calls these when it
// appears and disappears; calling the first again replaces the observer).
void scrollToTopOnKeyboardHide(const void* owner, const std::shared_ptr<ui::ScrollView>& form);
void stopScrollingToTopOnKeyboardHide(const void* owner);

std::shared_ptr<ui::TextField> field(const std::string& placeholderKey, const std::string& identifier,
                                     ui::TextField::ReturnKey returnKey, bool secure = false);
// The form's main button (white title on the screen's blue).
std::shared_ptr<ui::Button> mainButton(const std::string& titleKey, const std::string& identifier);
// A button drawn as a link (blue title, no background).
std::shared_ptr<ui::Button> linkButton(const std::string& titleKey, const std::string& identifier);
ui::Color backgroundColor();
// A form screen's root view: the device's screen size on the form background.
std::shared_ptr<ui::View> rootView();
// The form's scroll view ("scrollView"), bouncing vertically.
std::shared_ptr<ui::ScrollView> scrollView();

// The busy spinner over a form screen's view: one at a time, and nothing
// before the view is loaded.
void showSpinner(ui::ViewController& screen);
void hideSpinner(ui::ViewController& screen);

}  // namespace account::form
