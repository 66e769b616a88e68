// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/LaunchMeasure.h"

#include <QCoreApplication>

#include <ostream>

#include "platform/LaunchTimes.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Window.h"

namespace ui {

// Once the first frame is over, the launch phases are completed and written as one line with the
// top screen's identifier, and only then does control pass to the caller's end callback. A screen
// with an empty storyboard identifier is written as "unnamed".
std::string shownScreen() {
  Window* window = Application::sharedApplication().keyWindow();
  ViewControllerPtr top = window ? window->rootViewController() : nullptr;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(top)) top = nav->topViewController();
  if (!top) return "none";
  return top->storyboardIdentifier().empty() ? std::string("unnamed") : top->storyboardIdentifier();
}

void measureLaunch(std::function<void()> end, std::ostream& out) {
  // `end` is moved into the callback, but `out` is held by reference, so the stream must outlive
  // the wait for the first frame.
  afterFirstFrame([end = std::move(end), &out] {
    const bool drawn = first_frame::isDrawn();
    // Every phase is named, also one that took nothing in this process.
    for (const char* phase : {"qt", "databases", "store", "fonts"}) platform::launch_times::add(phase, 0);
    platform::launch_times::addRest("first frame");
    out << kLaunchMeasureWord << " frame=" << (drawn ? "drawn" : "none") << " screen=" << shownScreen() << " "
        << platform::launch_times::report() << std::endl;
    if (end) end();
  });
}

void quitApplication() { QCoreApplication::quit(); }

}  // namespace ui
