// SPDX-License-Identifier: GPL-3.0-or-later
// The toasts of the application take turns: one shows at a time, so two
// never draw over each other. A toast that comes while another shows
// replaces it, unless the one showing is words to read (an outcome that came
// late, a membership that is gone) that have not yet shown for their reading
// time: the newcomer then waits for that, and replaces it after. Words to
// read wait likewise for a timed toast showing (the user's own answer) to
// have shown for its time. Words to
// read show for their reading time at least (readingSeconds, from the text's
// length); every other toast shows for the time its screen gives it.
//
// No notice is lost on the way: a toast whose screen has left the window
// before its turn is said on the screen in front then, and a toast showing
// when its screen leaves the window follows the user to the screen in front
// for the rest of its time. A question (an alert, a sheet) asked while
// toasts wait for their turn waits for them: they show, each for its time,
// before it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

class ProgressHUD;
class View;

namespace toast_turns {

enum class Words {
  Timed,   // shown for the time the screen gives
  ToRead,  // shown for its reading time at least, and not cut short
  Held,    // shown until its owner hides it (the notice of work under way)
};

// The time a reader needs for `text`: a second to notice it, and a tenth of
// a second a column of the text (a wide character, as Chinese, Japanese or
// Korean write, takes two); never under kShortest nor over kLongest.
inline constexpr double kShortest = 2.5;
inline constexpr double kLongest = 8;
double readingSeconds(const std::string& text);

// Shows `hud` (a HUD with its lines set, in no view yet) over `view` in its
// turn, and hides it with its fade after `seconds` (words to read: after
// their reading time, when that is longer; held words: when their owner
// hides them). A toast hidden before its turn is not shown; one whose view
// has left the window (or gone) by its turn shows on the screen in front.
void show(const std::shared_ptr<ProgressHUD>& hud, View& view, double seconds, Words words);

// Runs `ask` (a question coming up) once every toast waiting for its turn
// has shown for its time; at once when none waits. Questions come in the
// order asked.
void afterWaitingToasts(std::function<void()> ask);

// `hud` lost its window while it shows (its screen went): the toast showing
// in turn moves to the screen in front for the rest of its time.
void leftWindow(ProgressHUD& hud);

// The view of the screen in front of the key window (its root's presented
// screen, or the top of a navigation stack, followed all the way down; the
// stack's view while the screen's own is not made yet); nullptr without a
// key window or a screen in it.
View* frontHost();

// Forgets the toasts and questions waiting for their turn (a test's end).
void resetForTesting();

}  // namespace toast_turns
}  // namespace ui
