// SPDX-License-Identifier: GPL-3.0-or-later
// The UI test kit: a phone-sized window on Qt's offscreen platform, the main
// queue on a manual run loop (virtual clock), animations without
// interpolation, and touches sent through the window's real dispatcher.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/ManualRunLoop.h"
#include "platform/UrlOpener.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"

namespace ui::test {

// Sets the stage for one test and restores the process-wide services when it
// ends. Installs: a ManualRunLoop as the main queue, the device profile (and
// simulated device facts reading it), the drawn text toast, a recording URL
// opener; turns animation interpolation off; makes the key window.
class UiHarness {
 public:
  explicit UiHarness(const platform::DeviceProfile& profile = platform::DeviceProfile::phone());
  ~UiHarness();

  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  platform::ManualRunLoop& loop() { return *loop_; }
  Window& window() { return *window_; }
  std::shared_ptr<Window> windowPtr() { return window_; }
  platform::RecordingUrlOpener& urlOpener() { return *opener_; }
  platform::SettableDeviceFacts& deviceFacts() { return *facts_; }

  // Moves the virtual clock, running what falls due (and idle work after).
  void advance(double seconds);
  void runUntilIdle();
  // Makes `controller` the window's root screen and settles.
  void setRoot(const ViewControllerPtr& controller);

 private:
  std::shared_ptr<platform::ManualRunLoop> loop_;
  std::shared_ptr<platform::RecordingUrlOpener> opener_;
  std::shared_ptr<platform::SettableDeviceFacts> facts_;
  std::shared_ptr<Window> window_;
};

// A test fixture with a harness on the phone profile.
class UiTest : public ::testing::Test {
 protected:
  UiHarness ui;
};

// ---- touches (window points, or the centre of a view); each settles the
// main queue's ready work afterwards without moving the clock.
Point centerInWindow(const View& view);
void press(Window& window, Point p);
void moveTouch(Window& window, Point p);
void release(Window& window, Point p);
void tapAt(Window& window, Point p);
// Taps the centre of `view` in its window; false when it is in none.
bool tap(const View& view);
// Presses, lets `seconds` pass on the virtual clock, releases.
bool longPress(const View& view, double seconds);
// Drags from `from` to `to` in `steps` moves spread over `seconds`.
void drag(Window& window, Point from, Point to, int steps = 10, double seconds = 0.2);
void wheel(Window& window, Point at, double dx, double dy);

// ---- finding views (depth first, front-most last)
View* findByIdentifier(View& root, const std::string& identifier);
std::vector<View*> findAllByIdentifier(View& root, const std::string& identifier);
// A label (or a button's title label) showing exactly `text`.
Label* findLabel(View& root, const std::string& text);
Button* findButton(View& root, const std::string& title);
// Not hidden, not fully transparent, in a window, with every ancestor so.
bool isShown(const View& view);

// ---- dialogs, toasts, text
// Dialogs (alerts, action sheets) in front of the window, back to front.
std::vector<std::shared_ptr<DialogOverlay>> dialogs(Window& window);
std::shared_ptr<DialogOverlay> frontDialog(Window& window);
// Taps the button of `index` of the front-most dialog; false without one.
bool tapDialogButton(Window& window, int index);
// Titles of the text toasts (text-only HUDs) now in `view`.
std::vector<std::string> toasts(View& view);
// Focuses the field and types `text` one character at a time.
void typeText(TextField& field, const std::string& text);

}  // namespace ui::test
