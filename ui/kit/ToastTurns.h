// SPDX-License-Identifier: GPL-3.0-or-later
// The toasts of the application take turns: one shows at a time, so two
// never draw over each other. A toast that comes while another shows
// replaces it, unless the one showing is words to read (an outcome that came
// late, a membership that is gone) that have not yet shown for their reading
// time: the newcomer then waits for that, and replaces it after. Words to
// read show for their reading time at least (readingSeconds, from the text's
// length); every other toast shows for the time its screen gives it.
#pragma once

#include <memory>
#include <string>

namespace ui {

class ProgressHUD;
class View;

namespace toast_turns {

enum class Words {
  Timed,   // shown for the time the screen gives
  ToRead,  // shown for its reading time at least, and not cut short
};

// The time a reader needs for `text`: a second to notice it, and a tenth of
// a second a column of the text (a wide character, as Chinese, Japanese or
// Korean write, takes two); never under kShortest nor over kLongest.
inline constexpr double kShortest = 2.5;
inline constexpr double kLongest = 8;
double readingSeconds(const std::string& text);

// Shows `hud` (a text-only HUD with its lines set, in no view yet) over
// `view` in its turn, and hides it with its fade after `seconds` (words to
// read: after their reading time, when that is longer). A toast whose view
// has gone before its turn is not shown.
void show(const std::shared_ptr<ProgressHUD>& hud, View& view, double seconds, Words words);

// Forgets the toasts waiting for their turn (a test's end).
void resetForTesting();

}  // namespace toast_turns
}  // namespace ui
