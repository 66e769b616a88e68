// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the launch of the application: once the key window has drawn
// its first frame, the launch times (the time to that frame not taken by
// another phase counted as "first frame") and the screen the frame showed
// are written as one line, then the measurement's end runs (the application
// quits).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace ui {

// The line starts with this word.
inline constexpr const char* kLaunchMeasureWord = "launch:";

// The screen on top of the key window: the storyboard identifier of the top
// screen of its navigation stack (or of its root screen), "none" without one.
std::string shownScreen();

// Arms the measurement; `end` runs after the line is written. Without a
// drawn frame (the application gave up waiting for one) the line says
// "frame=none".
void measureLaunch(std::function<void()> end, std::ostream& out);

// The end that quits the running application (leaves its event loop).
void quitApplication();

}  // namespace ui
