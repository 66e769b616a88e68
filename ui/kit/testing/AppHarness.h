// SPDX-License-Identifier: GPL-3.0-or-later
// The UI test kit: a phone-sized window on Qt's offscreen platform, the main
// queue on a manual run loop (virtual clock), animations without
// interpolation, and touches sent through the window's real hit test and
// gesture dispatcher.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/ManualRunLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/UrlOpener.h"
#include "support/TempDir.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/MenuController.h"
#include "ui/kit/PickerView.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/Slider.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextView.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"
#include "ui/kit/testing/FakeFileChooser.h"

namespace ui::test {

// Opens nothing; records every address handed to it. By default it can open
// "http" and "https" addresses; tests choose other schemes ("file" opens
// resource files only).
class FakeUrlOpener final : public platform::UrlOpener {
 public:
  bool canOpen(const std::string& url) const override;
  bool open(const std::string& url) override;
  void setOpenableSchemes(std::set<std::string> schemes) { schemes_ = std::move(schemes); }
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& asked() const { return asked_; }
  // Every address handed to open(), opened or not.
  int openAttempts() const { return openAttempts_; }

 private:
  bool accepts(const std::string& url) const;
  std::set<std::string> schemes_{"http", "https"};
  std::vector<std::string> opened_;
  mutable std::vector<std::string> asked_;
  int openAttempts_ = 0;
};

// ---- finding (depth first; the front-most match wins)

namespace detail {
void walk(View& root, const std::function<void(View&)>& visit);
}

template <class T>
T* find(View& root, const std::string& identifier) {
  T* found = nullptr;
  detail::walk(root, [&](View& v) {
    if (v.identifier() != identifier) return;
    if (auto* t = dynamic_cast<T*>(&v)) found = t;
  });
  return found;
}
// A label (a button's title label included) showing exactly `text`.
Label* findLabel(View& root, const std::string& text);
// A button whose current title is `title`.
Button* findButton(View& root, const std::string& title);
// The texts of the visible labels and button titles under `root`, back to front.
std::vector<std::string> texts(View& root);
// In a window, and neither it nor an ancestor hidden or fully transparent.
bool isShown(const View& view);
// A short description for messages: class, identifier, text.
std::string describe(const View* view);

// The fixture. One per test: a ManualRunLoop as main queue and clock (from a
// fixed start time), a temporary Documents folder with fresh user defaults,
// the phone profile, interpolation off, English strings, a fresh storyboard
// registry, notification centre, application, orientation rule, image
// catalog and window, a fake URL opener, a fake file chooser and recorded
// vibrations; a misuse of the kit fails the test.
class AppHarness : public ::testing::Test {
 public:
  AppHarness();
  ~AppHarness() override;

  // The harness of the running test (nullptr outside one).
  static AppHarness* current();
  // The language every harness starts in ("en" unless a test program whose
  // screens were written in another language names that one).
  static void setStartLanguage(std::string code);

  // ---- the stage
  platform::ManualRunLoop& loop() { return *loop_; }
  Window& window() { return *window_; }
  std::shared_ptr<Window> windowPtr() { return window_; }
  FakeUrlOpener& urlOpener() { return *opener_; }
  // The file chooser: no window opens; the test answers each request.
  FakeFileChooser& fileChooser() { return fileChooser_; }
  platform::SettableDeviceFacts& deviceFacts() { return *facts_; }
  // The test's temporary folder (Documents is its "Documents" subfolder).
  const std::filesystem::path& folder() const { return temp_.path(); }
  std::filesystem::path documents() const { return temp_.path() / "Documents"; }
  // Switches to another device profile and makes a new window of its size.
  void useProfile(const platform::DeviceProfile& profile);
  // Makes `controller` the window's root screen and settles.
  void setRoot(const ViewControllerPtr& controller);
  // The build tree's "screenshots" folder (beside the test program's "bin"
  // folder), where snapshots are kept for a person to look at.
  static std::filesystem::path screenshotFolder();

  // ---- touching, always through the hit test and the gesture dispatcher
  // Taps the centre of `view`. Fails the test, naming what was hit, when the
  // view is in no window or something else covers its centre.
  bool tap(const View& view);
  // Whether a tap on the centre of `view` would reach it: it shows in the
  // test's window and nothing covers its centre.
  bool canTap(const View& view) const;
  void tapAt(Point windowPoint);
  // Puts a finger down on the centre of `view` (or a window point).
  void touchDown(const View& view);
  void touchDown(Point windowPoint);
  void touchMove(Point windowPoint);
  // Lifts the finger where it went down (inside) or far outside that view.
  void touchUp(bool inside = true);
  void touchUpAt(Point windowPoint);
  void cancelTouch();
  // Drags from the centre of `view` through each translation (points from the
  // start), one move every 0.05 s, then lifts.
  void pan(const View& view, const std::vector<Point>& translations);
  // The same from a window point.
  void pan(Point windowStart, const std::vector<Point>& translations);
  // A short slow drag from `windowStart` by `translation`: the finger rests
  // before and after its one move, so the lift carries no speed; then the
  // content is given a second to settle.
  void slowDrag(Point windowStart, Point translation);
  // Holds a finger on `point` (the view's coordinates) for `seconds`.
  void longPress(const View& view, Point point, double seconds = 0.6);
  void longPress(const View& view, double seconds = 0.6);
  // A quick 100-point stroke from the centre; direction bits of the swipe
  // recogniser (right 1, left 2, up 4, down 8).
  void swipe(const View& view, int direction);
  // Drags the content towards `offset` and lets it go with the speed that
  // carries it there, so the delegate sees will-begin-decelerating and
  // did-end-decelerating with the final offset (a distance under ~36 points,
  // too short for a flick, ends as a plain drag). Paging views end on the
  // page of `offset`.
  void scrollTo(ScrollView& scrollView, Point offset);
  // Scrolls from the content's offset `from` down (or up) to `to` in
  // strokes of `stroke` pages of the view's height, as a user reads a long
  // list, calling `look` after each stroke has settled.
  void scrollInStrokes(ScrollView& scrollView, double from, double to, double stroke, const std::function<void()>& look);
  // Turns the wheel's column to `row` with a vertical drag.
  void spin(PickerView& picker, int column, int row);
  // Takes the slider's thumb and drags it, in a few moves 0.05 s apart, to
  // where `value` (clamped into the range) lies, then lifts: the slider
  // reports as it does to a finger. Fails the test, naming what was hit,
  // when the thumb is not in the window or something else covers it.
  bool slide(Slider& slider, double value);
  // Focuses the field and types `text` character by character, each asked
  // of the delegate's should-change.
  void typeText(TextField& field, const std::string& text);
  void typeText(TextView& view, const std::string& text);
  void pressReturn(TextField& field);
  // The keyboard as a screen sees it: a keyboard `height` points high along
  // the window's bottom edge shows (or, when one shows, changes to that
  // height) or hides, posting what the kit's keyboard posts; each returns
  // after the slide, its did-show or did-hide included.
  void showKeyboard(double height);
  void changeKeyboard(double height);
  void hideKeyboard();
  // From now on a text input taking first responder shows an on-screen
  // keyboard of `height` points, as on the phone (by default none shows:
  // the desktop has a physical keyboard).
  void useOnScreenKeyboard(double height);
  // A key press (and release) of the desktop keyboard, in Qt's portable
  // key-sequence text ("Esc", "Ctrl+A", "Ctrl+Z", "Shift+Left"): sent where
  // the window's keyboard focus is (the first responder's editor), else to
  // the window, and handed on to the enclosing views while none takes it.
  void pressKey(const std::string& keys);
  // Types `text` on the desktop keyboard, a key press (and release) for
  // each character with the character as its text (as an X server sends
  // what a keyboard layout or an input method gives; the bytes of a
  // surrogate half as one key, converted as the desktop converts them),
  // where the keys go.
  void typeKeys(const std::string& text);
  // `units` (UTF-16, a surrogate half alone may be among them) entering
  // where the keys go by `road`: typed a key a character (a lone half its
  // own key), pasted from the general pasteboard with Ctrl+V, or committed
  // by an input method at once.
  void enterBy(EntryRoad road, std::u16string_view units);
  void wheel(Point windowPoint, double dx, double dy);
  // A touchpad pinch over a window point: the fingers' distance grows by
  // `factor` (below 1: they close).
  void pinch(Point windowPoint, double factor);

  // ---- dialogs and overlays
  std::shared_ptr<AlertView> frontAlert();
  // Taps the button of `index` (or titled `title`) of the front-most alert
  // (either form); fails the test when there is none.
  bool answerAlert(int index);
  bool answerAlert(const std::string& title);
  std::shared_ptr<ActionSheet> frontActionSheet();
  bool chooseSheet(int index);
  std::shared_ptr<PopupMenu> frontPopupMenu();
  // Taps the item of `index` (or titled `title`) of the front-most pop-up
  // menu; fails the test when there is none or no such item.
  bool choosePopupMenuItem(int index);
  bool choosePopupMenuItem(const std::string& title);
  // Taps the item titled `title` of the shared edit menu; fails the test
  // when no menu shows or it has no such item.
  bool chooseMenuItem(const std::string& title);
  // The titles of the edit menu while it shows (else none).
  std::vector<std::string> menuItemTitles() const;
  // Swipes the row left and taps its delete confirmation; fails the test
  // when the row is not visible or no confirmation shows.
  bool deleteRow(TableView& table, IndexPath indexPath);
  template <class T>
  std::shared_ptr<T> frontOverlay() {
    auto all = window_->overlays();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
    return nullptr;
  }
  // The texts of the toasts (text-only HUDs) now in `view`: each one's title
  // line, or its detail line where it has no title (as ui::showToast shows
  // its message).
  std::vector<std::string> toasts(View& view);
  // The same for every toast the user sees anywhere in the window.
  std::vector<std::string> toastsShown();

  // ---- time
  // Moves the virtual clock, running due timers, deferred blocks and
  // animation completions in order (and the ready work after them).
  void advance(double seconds);
  void runUntilIdle();
  // Advances past every running finite animation and screen transition.
  void settle();

  // ---- inspecting
  // The screen in front: a presented one, else the navigation stack's top.
  ViewControllerPtr topViewController() const;
  // The navigation stack, bottom first: each screen's storyboard identifier,
  // "placeholder:<identifier>" for a placeholder, else its class name.
  std::vector<std::string> stack() const;
  std::vector<std::string> openedUrls() const { return opener_->opened(); }
  int vibrations() const;
  // Notifications of `name` posted on the default centre during the test.
  std::vector<platform::Notification> posted(const std::string& name) const;
  // Writes what the window shows as a PNG into the test's folder, into the
  // build tree's screenshot folder (and into $MORVEK_SNAPSHOT_DIR too when
  // that is set); answers the path written in the test's folder.
  std::filesystem::path saveSnapshot(const std::string& file);

  // ---- the settings
  // After every step the kit takes (a touch, a key, a settle, time moved),
  // once the main queue has run, the settings on disk are those in memory:
  // each key the next start would read otherwise fails the test, unless
  // the settings store refused its change (and answered so where it was
  // made). A test that changes the settings file behind the store's back
  // turns the check off while it does.
  void expectSettingsOnDisk();
  void checkSettingsOnDisk(bool checked) { settingsChecked_ = checked; }
  // After every step as well: no two toasts show in the window at once,
  // whatever road showed them (a toast takes the place of the one showing,
  // or waits for it).
  void expectOneToastAtATime();

  // ---- misuse
  // While allowed, misuse is collected instead of failing the test.
  void allowMisuse(bool allowed) { misuseAllowed_ = allowed; }
  const std::vector<std::string>& misuses() const { return misuses_; }

 private:
  void makeWindow();
  void sendMouse(int type, Point p);
  void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  // Every key and touch of every test checks it: while an alert (or another
  // overlay that holds the window) shows, no text input behind it has the
  // keyboard.
  void expectNoKeyboardBehindAHold();
  void pump();

  testing_support::TempDir temp_;
  std::unique_ptr<testing_support::ScopedEnv> home_;
  std::shared_ptr<platform::ManualRunLoop> loop_;
  std::shared_ptr<FakeUrlOpener> opener_;
  FakeFileChooser fileChooser_;
  std::shared_ptr<platform::SettableDeviceFacts> facts_;
  std::shared_ptr<Window> window_;
  std::vector<platform::Notification> posts_;
  std::vector<std::string> misuses_;
  bool misuseAllowed_ = false;
  bool settingsChecked_ = true;
  Point downPoint_{};
  std::weak_ptr<View> downView_;
  bool touching_ = false;
};

}  // namespace ui::test
