// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers of the shared toolbox that touch views and fonts: the text
// toast and text measuring.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Font.h"

namespace ui {

class View;
class ViewController;
class ProgressHUD;

// Shows `message` as a text-only HUD over `view` (no appearing animation),
// in the HUD's detail line with an empty title line; it fades out after
// `seconds` and is then removed. Toasts take turns (ui/kit/ToastTurns.h):
// one showing is replaced, or, when it is words to read still within their
// reading time, waited for. Without a view nothing is shown.
std::shared_ptr<ProgressHUD> showToast(const std::string& message, View* view, double seconds);

// The same for words the user must read (an outcome that came late, a
// membership that is gone): shown for their reading time at least, and not
// cut short by the next toast. Nothing for no words.
std::shared_ptr<ProgressHUD> showToastToRead(const std::string& message, View* view, double seconds);

// Shows `message` as words to read (showToastToRead) on the screen in front
// of the key window (its root's presented screen, or the top of a
// navigation stack, followed all the way down), whatever screen asked: the
// words of an answer that came after the page that asked was closed.
// Nothing without a key window.
void showToastInFront(const std::string& message, double seconds);

// Where a message about `screen`'s change is said: the view of its
// navigation stack (once loaded), else the screen's own view. A toast there
// stays for its time when the screen closes or rebuilds its view.
View* stackHost(ViewController& screen);

// The width of `text` drawn in `font` within maxWidth × maxHeight: wrapped at
// the maximum width, the last visible line truncated. Not rounded.
double textWidthForFont(const Font& font, const std::string& text, double maxWidth, double maxHeight);

}  // namespace ui
