// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt adapters: the main queue on the Qt event loop and the URL opener.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/qt/QtMainQueue.h"
#include "platform/qt/QtUrlOpener.h"

namespace {

// Runs the Qt event loop until `done` holds; false after five seconds of
// real time (the loop waits for events, it never sleeps blindly).
bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // The condition is tested before the clock, so work that finishes in the last round still
    // counts as done.
    if (clock.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

TEST(QtMainQueue, RunsAsyncFirstThenTimersByDueTimeAndSchedulingOrder) {
  platform::QtMainQueue queue;
  std::vector<std::string> ran;
  // Queued out of the order they must run in: the async job comes after four timers yet runs
  // first, and the two timers of 30 keep their order of scheduling. Nothing runs until spinUntil()
  // turns the event loop.
  queue.after(30, [&] { ran.push_back("after30-a"); });
  queue.after(30, [&] { ran.push_back("after30-b"); });
  queue.after(10, [&] { ran.push_back("after10"); });
  queue.after(0, [&] { ran.push_back("after0"); });
  queue.async([&] { ran.push_back("async"); });
  // Due between after0 and after10, so if cancelling had no effect this entry would be among the
  // first five and spoil the comparison.
  auto cancelled = queue.after(5, [&] { ran.push_back("cancelled"); });
  cancelled.cancel();
  ASSERT_TRUE(spinUntil([&] { return ran.size() == 5; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"async", "after0", "after10", "after30-a", "after30-b"}));
}

TEST(QtMainQueue, TakesWorkFromOtherThreadsOntoTheGuiThread) {
  platform::QtMainQueue queue;
  EXPECT_TRUE(queue.isMainThread());
  // Starts as true, so the check at the end holds only if the worker really stored false.
  std::atomic<bool> otherIsMain{true};
  std::thread::id ranOn;
  std::atomic<int> count{0};
  std::thread worker([&] {
    otherIsMain = queue.isMainThread();
    for (int i = 0; i < 100; ++i)
      queue.async([&] {
        ranOn = std::this_thread::get_id();
        ++count;
      });
    queue.after(1, [&] { ++count; });
  });
  // After the join everything is queued and no thread but this one is left to run it: 100 async
  // jobs and one timer make the 101 awaited below.
  worker.join();
  ASSERT_TRUE(spinUntil([&] { return count == 101; }));
  EXPECT_FALSE(otherIsMain);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtMainQueue, RepeatingTimersKeepRunningUntilInvalidated) {
  platform::QtMainQueue queue;
  int fired = 0;
  auto timer = platform::Timer::schedule(queue, 5, true, [&] { ++fired; });
  ASSERT_TRUE(spinUntil([&] { return fired >= 3; }));
  timer->invalidate();
  const int at = fired;
  bool later = false;
  // With a period of 5, a wait of 30 leaves room for about six more firings; the count must not
  // move in that time.
  queue.after(30, [&] { later = true; });
  ASSERT_TRUE(spinUntil([&] { return later; }));
  EXPECT_EQ(fired, at);
}

TEST(QtUrlOpener, OpensWebAddressesOnly) {
  platform::QtUrlOpener opener;
  struct Case {
    const char* url;
    bool web;
  };
  // The scheme decides, whatever its letter case: HTTPS in capitals is accepted like http.
  for (const auto& c : std::vector<Case>{{"http://example.org", true},
                                         {"HTTPS://example.org/a?b", true},
                                         {"tel:10086", false},
                                         {"weixin://dl", false},
                                         {"prefs:root=WIFI", false},
                                         {"file:///etc/passwd", false},
                                         {"", false}}) {
    EXPECT_EQ(opener.canOpen(c.url), c.web) << c.url;
    if (!c.web) {
      EXPECT_FALSE(opener.open(c.url)) << c.url;  // nothing opens
    }
  }
  // open() was called for the refused addresses only, so the record must be empty.
  EXPECT_TRUE(opener.opened().empty());
}

}  // namespace
