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

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/UserDefaults.h"
#include "support/ReportingChild.h"
#include "support/TempDir.h"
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

// Another start on the same data folder asks for the window: a minimised
// window comes back as restoring it would, a shown one stays as it is.
TEST_F(WindowLifecycleTest, BringingTheWindowForwardRestoresItWhenMinimised) {
  window().show();
  minimise();
  runUntilIdle();
  delegate->events.clear();
  window().bringForward();
  runUntilIdle();
  EXPECT_FALSE(window().windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"willEnterForeground", "didBecomeActive"}));
  delegate->events.clear();
  window().bringForward();
  runUntilIdle();
  EXPECT_TRUE(delegate->events.empty()) << testing::PrintToString(delegate->events);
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

// ---------------------------------------------------------------- signals to a whole process

// Which signal ends the process at once, as the handler decides it.
TEST_F(WindowLifecycleTest, OnlyARepeatOrALateSignalEndsTheProcessAtOnce) {
  struct Row {
    const char* name;
    int first;
    int64_t firstMs;
    int signal;
    int64_t nowMs;
    bool endsAtOnce;
  };
  const std::vector<Row> rows{
      {"the first signal starts the quit", 0, 0, SIGTERM, 5, false},
      {"a desktop logout: hang-up right after terminate", SIGTERM, 1000, SIGHUP, 1001, false},
      {"terminate right after hang-up", SIGHUP, 1000, SIGTERM, 1000, false},
      {"Ctrl+C after terminate, within the window", SIGTERM, 1000, SIGINT, 4000, false},
      {"Ctrl+C twice", SIGINT, 1000, SIGINT, 1001, true},
      {"terminate twice", SIGTERM, 1000, SIGTERM, 1000, true},
      {"hang-up a moment after the window", SIGTERM, 1000, SIGHUP, 4001, true},
      {"Ctrl+C long after terminate", SIGTERM, 1000, SIGINT, 60000, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ui::terminationSignalEndsAtOnce(row.first, row.firstMs, row.signal, row.nowMs), row.endsAtOnce);
  }
}

// This test program run again as a child process in one of the roles
// below, told by an environment variable: its value is the descriptor the
// child reports on (and, after a ';', a folder).
constexpr const char* kStuckProcessReport = "MORVEK_STUCK_PROCESS_REPORT";
constexpr const char* kQuittingProcessReport = "MORVEK_QUITTING_PROCESS_REPORT";

using Child = testing_support::ReportingChild;

// The stuck child: its main thread never runs the event loop. It says "r"
// once it is ready and "s" once the first signal was taken (the signal may
// reach any of its threads).
[[noreturn]] void beStuck(int report) {
  ui::quitOnTerminationSignals();
  [[maybe_unused]] ssize_t n = ::write(report, "r", 1);
  bool taken = false;
  while (true) {
    if (!taken && ui::firstTerminationSignal() != 0) {
      taken = true;
      n = ::write(report, "s", 1);
    }
    const timespec pace{0, 1'000'000};
    ::nanosleep(&pace, nullptr);
  }
}

// Ctrl+C asks the application to end; when its main thread is stuck and
// never gets to that, a repeat of the same signal ends the process at once.
// Another of the three right after the first (a desktop logout sends
// terminate, then hang-up) does not: only the first one's repeat does.
TEST_F(WindowLifecycleTest, ARepeatedSignalEndsAProcessWhoseMainThreadIsStuck) {
  if (const char* report = std::getenv(kStuckProcessReport)) beStuck(std::atoi(report));

  struct Row {
    const char* name;
    int first;
    std::vector<int> then;  // sent one after the other once the first was taken
    int endedBy;
  };
  const std::vector<Row> rows{
      {"Ctrl+C twice", SIGINT, {SIGINT}, SIGINT},
      {"a desktop logout, then a kill", SIGTERM, {SIGHUP, SIGTERM}, SIGTERM},
      {"hang-up, then terminate and Ctrl+C, then hang-up", SIGHUP, {SIGTERM, SIGINT, SIGHUP}, SIGHUP},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Child child;
    ASSERT_TRUE(child.start(kStuckProcessReport));
    EXPECT_EQ(child.nextWord(30000), 'r') << "the stuck process did not start";
    ASSERT_EQ(::kill(child.pid, row.first), 0);
    EXPECT_EQ(child.nextWord(30000), 's') << "the first signal was not taken";
    for (int signal : row.then) ASSERT_EQ(::kill(child.pid, signal), 0);
    const int status = child.status(30000);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.endedBy) << "status " << status;
  }
}

// The quitting child: it runs its event loop; quitting writes its settings
// (as the application's delegate does on entering the background). It says
// "r" once its handlers are in place and ends with status 0 when the quit
// path ran and wrote them.
class SavingDelegate : public ui::ApplicationDelegate {
 public:
  explicit SavingDelegate(std::string folder) : defaults(std::move(folder)) {}
  bool didFinishLaunching(const Json&) override { return true; }
  void didEnterBackground() override { written = defaults.synchronize(); }
  platform::UserDefaults defaults;
  bool written = false;
};

[[noreturn]] void quitOnSignal(const std::string& word) {
  const size_t split = word.find(';');
  const int report = std::atoi(word.substr(0, split).c_str());
  auto saving = std::make_shared<SavingDelegate>(word.substr(split + 1));
  ui::Application::sharedApplication().setDelegate(saving);
  EXPECT_TRUE(saving->defaults.setInteger("Volume", 40));  // the last change, in memory only
  ui::quitOnTerminationSignals();
  [[maybe_unused]] ssize_t n = ::write(report, "r", 1);
  const int code = QCoreApplication::exec();
  std::_Exit(code == 0 && saving->written ? 0 : 3);
}

// A desktop logout sends terminate and at once hang-up: the application
// quits as when its window closes, writes its settings and ends with status
// 0, every time.
TEST_F(WindowLifecycleTest, ADesktopLogoutQuitsThroughTheQuitPath) {
  if (const char* report = std::getenv(kQuittingProcessReport)) quitOnSignal(report);

  constexpr int kRuns = 20;
  int quitCleanly = 0;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE(run);
    testing_support::TempDir folder;
    Child child;
    ASSERT_TRUE(child.start(kQuittingProcessReport, ";" + folder.str()));
    ASSERT_EQ(child.nextWord(30000), 'r') << "the quitting process did not start";
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    ASSERT_EQ(::kill(child.pid, SIGHUP), 0);
    const int status = child.status(30000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(platform::UserDefaults(folder.str()).integerForKey("Volume"), 40) << "its last settings were written";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++quitCleanly;
  }
  EXPECT_EQ(quitCleanly, kRuns);
}

}  // namespace
