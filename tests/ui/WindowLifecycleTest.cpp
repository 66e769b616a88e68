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

// The program that runs this test again as a process whose main thread is
// stuck: it never runs its event loop. It says "r" once it is ready and "s"
// once the first signal was taken (the signal may reach any of its threads:
// it looks at what a second one would do).
constexpr const char* kStuckProcessReport = "MORVEK_STUCK_PROCESS_REPORT";

[[noreturn]] void beStuck(int report) {
  ui::quitOnTerminationSignals();
  [[maybe_unused]] ssize_t n = ::write(report, "r", 1);
  bool taken = false;
  while (true) {
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    if (!taken && now.sa_handler == SIG_DFL) {
      taken = true;
      n = ::write(report, "s", 1);
    }
    const timespec pace{0, 1'000'000};
    ::nanosleep(&pace, nullptr);
  }
}

// What the stuck process said next: its byte, 0 once it has ended, -1 when
// it said nothing for `ms` (a bound only: it answers at once).
int nextWord(int report, int ms) {
  pollfd ready{report, POLLIN, 0};
  if (::poll(&ready, 1, ms) <= 0) return -1;
  char byte = 0;
  const ssize_t n = ::read(report, &byte, 1);
  return n == 1 ? byte : (n == 0 ? 0 : -1);
}

// Ctrl+C asks the application to end; when its main thread is stuck and
// never gets to that, a second Ctrl+C (or kill) ends the process at once.
TEST_F(WindowLifecycleTest, ASecondSignalEndsAProcessWhoseMainThreadIsStuck) {
  if (const char* report = std::getenv(kStuckProcessReport)) beStuck(std::atoi(report));

  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const int inherited = ::dup(ends[1]);  // without O_CLOEXEC: the child's report
  ASSERT_GE(inherited, 0);
  const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.push_back(std::string(kStuckProcessReport) + "=" + std::to_string(inherited));
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  char* argv[] = {program.data(), const_cast<char*>(filter.c_str()), nullptr};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(inherited);
  ::close(ends[1]);
  EXPECT_EQ(nextWord(ends[0], 30000), 'r') << "the stuck process did not start";
  ASSERT_EQ(::kill(child, SIGINT), 0);
  EXPECT_EQ(nextWord(ends[0], 30000), 's') << "the first signal was not taken";
  ASSERT_EQ(::kill(child, SIGINT), 0);
  const int after = nextWord(ends[0], 30000);
  EXPECT_EQ(after, 0) << "still running after the second signal";
  if (after != 0) ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  ::close(ends[0]);
}

}  // namespace
