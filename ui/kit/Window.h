// SPDX-License-Identifier: GPL-3.0-or-later
// The one phone-sized window, and the application around it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/Image.h"
#include "ui/kit/View.h"

namespace ui {

class ViewController;

// A top-level widget of the profile's screen size (fixed). It holds the root
// screen's view and, in front of it, the overlays (alerts, sheets, pop-ups).
class Window : public View {
 public:
  Window();
  ~Window() override;

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // The screen in front: from the root, each presented screen, or the top of
  // a navigation stack, followed all the way down.
  std::shared_ptr<ViewController> frontViewController() const;
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // Adds `view` as the front-most view of the window.
  void addOverlay(const ViewPtr& view);
  // Overlays still in the window, back to front.
  std::vector<ViewPtr> overlays() const;
  // Whether `view` lies behind a shown view that holds what is behind it
  // (View::holdsWhatIsBehind: an alert, an action sheet, a pop-up menu, in
  // front of it in the window): no key, click or keyboard focus reaches it
  // then.
  bool isHeldBack(const View& view) const;
  // An overlay that holds the window takes the keyboard from the text input
  // behind it as it comes (the input ends editing) and gives it back when
  // it goes, unless another input took the keyboard meanwhile or the
  // input's screen left. A text input behind it that asks for the keyboard
  // meanwhile is given it then instead (the latest asking wins).
  // False when `input` is not held back by such an overlay.
  bool focusWhenReleased(View& input);
  // The overlay holding the window in front of `view` (the front-most
  // such), or nullptr.
  const View* holdingOverlayOver(const View& view) const;
  // Runs `then` once, as the next overlay that holds the window goes (a
  // message shown under an alert waits for the alert's answer).
  void whenAnOverlayGoes(std::function<void()> then) { onRelease_.push_back(std::move(then)); }
  // What is drawn, at the profile's scale.
  Image snapshot();
  void makeKeyAndVisible();
  // Restored when minimised, shown in front of the desktop's other windows
  // and given the focus (another start of the application asked for it).
  void bringForward();
  bool isKeyWindow() const;
  TouchDispatcher& dispatcher() { return *dispatcher_; }
  // The user's acts so far in this process: each press of a touch or click
  // and each key the window handles counts one. What was shown before the
  // latest act was there when the user acted.
  static uint64_t userActs();
  static void noteUserAct();

  void layoutSubviews() override;
  void didRemoveSubview(View* view) override;

  // The desktop's Escape key: the front-most view of the window that closes
  // on it (a pop-up, menu, action sheet or alert, View::closeForEscape)
  // closes, first among the window's overlays, then among the shown views of
  // the screens (a pop-up panel a screen put in its own view); with none,
  // the screens from the root towards the front are asked
  // (ViewController::closeForEscape: an open drawer closes, a mode with a
  // Cancel is cancelled); with none of those, the front navigation stack
  // pops its top screen as its back button would. Nothing happens on a root
  // screen, or on a screen that hides its back button. Answers whether
  // something closed.
  bool handleEscape();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Tab moves between the kit's text inputs (keyPressEvent), never along
  // Qt's own focus chain.
  bool focusNextPrevChild(bool) override { return false; }
  // The desktop lifecycle: minimising and restoring the window (a window
  // state change), and closing it. Focus moving between windows is none.
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<ViewController> root_;
  std::vector<WeakView> overlays_;
  // The overlays holding the window, back to front, each with the text
  // input it gives the keyboard back to.
  struct Hold {
    const View* overlay = nullptr;
    WeakView overlayRef;
    WeakView input;
  };
  std::vector<Hold> holds_;
  std::vector<std::function<void()>> onRelease_;
  void hold(const ViewPtr& overlay);
  // False when `overlay` held nothing.
  bool release(const View* overlay);
  std::unique_ptr<TouchDispatcher> dispatcher_;
  bool quitHeld_ = false;  // the delegate held the close once (holdQuit)
};

// Lifecycle callbacks of the application; every one has an empty default.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(const Json& /*options*/) { return true; }
  virtual void willEnterForeground() {}
  virtual void didBecomeActive() {}
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void willTerminate() {}
  // Asked when the window is closed, before the application ends: true when
  // the delegate first shows something in the window and calls `quit` once
  // the user has read it (the close then goes on). Asked once per run.
  virtual bool holdQuit(std::function<void()> /*quit*/) { return false; }
  virtual void didReceiveRemoteNotification(const Json& /*payload*/) {}
  virtual bool openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/) { return false; }
};

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };
enum class StatusBarStyle { Default = 0, LightContent = 1 };

// Orientation masks as on the phone.
namespace orientation_mask {
inline constexpr int Portrait = 1 << 1;
inline constexpr int PortraitUpsideDown = 1 << 2;
inline constexpr int LandscapeLeft = 1 << 4;
inline constexpr int LandscapeRight = 1 << 3;
inline constexpr int All = Portrait | PortraitUpsideDown | LandscapeLeft | LandscapeRight;
}  // namespace orientation_mask

// The orientation rule the kit asks; one function is installed for the whole
// application. Orientation is state only: the window is never drawn rotated.
struct OrientationRule {
  std::function<int()> supportedOrientations;         // a mask
  std::function<InterfaceOrientation()> preferred;    // for presentation
  std::function<bool()> shouldAutorotate;
};
void setOrientationRule(OrientationRule rule);
const OrientationRule& orientationRule();
int supportedInterfaceOrientations();
InterfaceOrientation preferredInterfaceOrientation();
bool shouldAutorotate();

class Application {
 public:
  static Application& sharedApplication();

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }
  Window* keyWindow() const { return keyWindow_; }
  void setKeyWindow(Window* window) { keyWindow_ = window; }
  ApplicationState applicationState() const { return state_; }

  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url);
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
  InterfaceOrientation statusBarOrientation() const { return orientation_; }
  void setStatusBarOrientation(InterfaceOrientation o) { orientation_ = o; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
  // The phone's vibration: recorded (the desktop has none).
  void vibrate() { ++vibrations_; }
  int vibrationCount() const { return vibrations_; }
  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n; }

  // Makes the QApplication (with the Qt main queue, the browser URL opener and
  // the drawn text toast installed), then calls `setup` for what else needs
  // the QApplication (platform adapters), runs the launch (after which the
  // application becomes active) and enters the event loop. The device
  // profile is the caller's: it is read before the framework starts.
  static int run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate,
                 const std::function<void()>& setup = {});

  // Lifecycle events: each sets the state and calls the delegate.
  void simulateLaunch(const Json& options = Json::object());
  void simulateWillEnterForeground();
  void simulateDidBecomeActive();
  void simulateWillResignActive();
  void simulateDidEnterBackground();
  void simulateWillTerminate();
  void simulateRemoteNotification(const Json& payload);
  bool simulateOpenURL(const std::string& url, const std::string& sourceApplication = "");

  // The desktop window's lifecycle, through the calls above. Minimised:
  // will-resign-active, did-enter-background. Restored: will-enter-
  // foreground, did-become-active. Closed or quit: whichever of
  // will-resign-active and did-enter-background has not happened yet, then
  // will-terminate; once in the life of the process, nothing after it.
  void windowDidMinimize();
  void windowDidRestore();
  void terminate();
  bool isTerminated() const { return terminated_; }

  // Back to a fresh state (tests).
  void resetForTesting();

 private:
  Application() = default;
  std::weak_ptr<ApplicationDelegate> delegate_;
  Window* keyWindow_ = nullptr;
  ApplicationState state_ = ApplicationState::Inactive;
  bool idleTimerDisabled_ = false;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool networkActivity_ = false;
  int vibrations_ = 0;
  int badge_ = 0;
  bool terminated_ = false;
};

}  // namespace ui
