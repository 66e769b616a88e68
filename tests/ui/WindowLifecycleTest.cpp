// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window's lifecycle: minimising, restoring and closing the
// window (real Qt window-state and close events) give the application's
// lifecycle events in order; focus moving between windows gives none.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/QuitOnSignal.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class RecordingDelegate : public ui::ApplicationDelegate {
 public:
  std::vector<std::string> events;
  bool didFinishLaunching(const Json&) override {
    events.push_back("launch");
    return true;
  }
  void willEnterForeground() override { events.push_back("willEnterForeground"); }
  void didBecomeActive() override { events.push_back("didBecomeActive"); }
  void willResignActive() override { events.push_back("willResignActive"); }
  void didEnterBackground() override { events.push_back("didEnterBackground"); }
  void willTerminate() override { events.push_back("willTerminate"); }
};

class WindowLifecycleTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    delegate = std::make_shared<RecordingDelegate>();
    app().setDelegate(delegate);
    app().simulateLaunch();
    delegate->events.clear();
  }

  static ui::Application& app() { return ui::Application::sharedApplication(); }

  void minimise() { window().setWindowState(window().windowState() | Qt::WindowMinimized); }
  void restore() { window().setWindowState(window().windowState() & ~Qt::WindowMinimized); }
  void closeWindow() { window().close(); }
  void focusAway() {
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window(), &deactivate);
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&window(), &change);
  }
  void focusBack() {
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window(), &activate);
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&window(), &change);
  }

  std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WindowLifecycleTest, MinimiseRestoreAndCloseGiveTheirEventsInOrder) {
  enum class Act { Minimise, Restore, Close, FocusAway, FocusBack };
  struct Step {
    Act act;
    std::vector<std::string> events;
    ui::ApplicationState state;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
  };
  using S = ui::ApplicationState;
  const std::vector<std::string> none;
  const std::vector<Case> cases{
      {"minimise, restore, close",
       {{Act::Minimise, {"willResignActive", "didEnterBackground"}, S::Background},
        {Act::Restore, {"willEnterForeground", "didBecomeActive"}, S::Active},
        {Act::Close, {"willResignActive", "didEnterBackground", "willTerminate"}, S::Background}}},
      {"close while minimised: only what is missing",
       {{Act::Minimise, {"willResignActive", "didEnterBackground"}, S::Background},
        {Act::Close, {"willTerminate"}, S::Background}}},
      {"focus moving away and back is no lifecycle event",
       {{Act::FocusAway, none, S::Active},
        {Act::FocusBack, none, S::Active},
        {Act::Minimise, {"willResignActive", "didEnterBackground"}, S::Background},
        {Act::FocusBack, none, S::Background}}},
      {"restoring a window that was never minimised does nothing",
       {{Act::Restore, none, S::Active}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().resetForTesting();
    app().setDelegate(delegate);
    app().simulateLaunch();
    window().setWindowState(Qt::WindowNoState);
    window().show();
    delegate->events.clear();
    for (const auto& step : c.steps) {
      delegate->events.clear();
      switch (step.act) {
        case Act::Minimise: minimise(); break;
        case Act::Restore: restore(); break;
        case Act::Close: closeWindow(); break;
        case Act::FocusAway: focusAway(); break;
        case Act::FocusBack: focusBack(); break;
      }
      runUntilIdle();
      EXPECT_EQ(delegate->events, step.events);
      EXPECT_EQ(app().applicationState(), step.state);
    }
  }
}

TEST_F(WindowLifecycleTest, TerminationComesOnceWhateverFollows) {
  window().close();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willResignActive", "didEnterBackground", "willTerminate"}));
  EXPECT_TRUE(app().isTerminated());
  delegate->events.clear();
  // A second close, the application quitting, a restore: nothing more.
  window().show();
  window().close();
  QCloseEvent close;
  QCoreApplication::sendEvent(&window(), &close);
  app().terminate();
  window().setWindowState(Qt::WindowMinimized);
  window().setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(delegate->events.empty()) << testing::PrintToString(delegate->events);
}

TEST_F(WindowLifecycleTest, QuittingTheApplicationEndsItLikeClosingTheWindow) {
  // The signal the application sends when its event loop quits, before the process ends.
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willResignActive", "didEnterBackground", "willTerminate"}));
}

// A kill or the session ending (SIGTERM) quits the event loop, so the
// application ends as when its window closes and writes what it keeps.
TEST_F(WindowLifecycleTest, ATerminationSignalEndsItLikeClosingTheWindow) {
  ui::quitOnTerminationSignals();
  ASSERT_EQ(std::raise(SIGTERM), 0);
  bool gaveUp = false;
  // Only a bound: the signal's byte is waiting before the loop starts.
  QTimer::singleShot(10000, [&gaveUp] {
    gaveUp = true;
    QCoreApplication::exit(1);
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willResignActive", "didEnterBackground", "willTerminate"}));
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
}

}  // namespace
