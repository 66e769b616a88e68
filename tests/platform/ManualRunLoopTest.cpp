// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// Gives each test a loop of its own that it drives by hand. Time is virtual and moves only through
// advance(), so delays of seconds cost no waiting and the expected times are exact.
class ManualRunLoopTest : public ::testing::Test {
 protected:
  // Milliseconds of virtual time since the loop started.
  int64_t elapsed() const { return std::chrono::duration_cast<milliseconds>(loop.now() - start).count(); }

  // Declared before the loop, which is built from it: members are initialised in the order of
  // their declaration.
  const Date start = defaultVirtualStart();
  ManualRunLoop loop{start};
  std::vector<std::string> log;
};

TEST_F(ManualRunLoopTest, StartsAtTheFixedDateUnlessGivenOne) {
  EXPECT_EQ(millisecondsSinceEpoch(ManualRunLoop().now()), 1451606400000LL);  // 2016-01-01 00:00:00 UTC
  const Date other = dateFromMilliseconds(1234567);
  EXPECT_EQ(ManualRunLoop(other).now(), other);
}

TEST_F(ManualRunLoopTest, AsyncRunsBeforeAfterZeroWhicheverWasPostedFirst) {
  // The calls alternate on purpose. Work posted with async() goes ahead of work that is due after
  // 0 ms, even if that was scheduled earlier; within each kind the order of posting holds.
  loop.after(0, [&] { log.push_back("after0-1"); });
  loop.async([&] { log.push_back("async-1"); });
  loop.after(0, [&] { log.push_back("after0-2"); });
  loop.async([&] { log.push_back("async-2"); });

  EXPECT_EQ(loop.runUntilIdle(), 4u);
  EXPECT_EQ(log, (std::vector<std::string>{"async-1", "async-2", "after0-1", "after0-2"}));
}

TEST_F(ManualRunLoopTest, TasksRunInDueOrderAndSameDueTasksInSchedulingOrder) {
  struct Entry {
    int64_t delay;
    std::string name;
  };
  // Advancing by 25 runs "e" at 0, then "b" and "d" at 10, then "a", "c" and "g" at 20, which
  // makes 6. Tasks with the same due time keep their order in this list, and "f", due at 30, stays
  // pending.
  const std::vector<Entry> schedule = {{20, "a"}, {10, "b"}, {20, "c"}, {10, "d"}, {0, "e"}, {30, "f"}, {20, "g"}};
  for (const Entry& e : schedule) loop.after(e.delay, [this, name = e.name] { log.push_back(name); });

  EXPECT_EQ(loop.advance(25), 6u);
  EXPECT_EQ(log, (std::vector<std::string>{"e", "b", "d", "a", "c", "g"}));
  EXPECT_EQ(loop.pendingCount(), 1u);
}

TEST_F(ManualRunLoopTest, NowInsideACallbackReadsItsDueTime) {
  std::vector<int64_t> seen;
  // The clock stops at each due time on the way and does not jump to the end of the window first.
  // A task due at 250 therefore reads 250 although the whole step is 1000.
  for (int64_t delay : {250, 10, 999, 1000}) loop.after(delay, [&] { seen.push_back(elapsed()); });
  loop.async([&] { seen.push_back(elapsed()); });

  loop.advance(1000);
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 10, 250, 999, 1000}));
  EXPECT_EQ(elapsed(), 1000);
}

TEST_F(ManualRunLoopTest, WorkChainedDuringAdvanceRunsWhenDueWithinTheWindow) {
  std::vector<std::pair<std::string, int64_t>> runs;
  auto note = [&](const std::string& name) { runs.emplace_back(name, elapsed()); };
  // Delays given inside a callback count from that callback's time: 100 + 100 = 200 is within the
  // window of 1000, while 100 + 950 = 1050 is not. The work posted at 200 also runs at 200, and
  // the last task waits for the further 50 ms.
  loop.after(100, [&] {
    note("first");
    loop.after(100, [&] {
      note("chained");
      loop.async([&] { note("posted by chained"); });
    });
    loop.after(950, [&] { note("beyond the window"); });
  });

  EXPECT_EQ(loop.advance(1000), 3u);
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"first", 100}, {"chained", 200}, {"posted by chained", 200}};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(loop.pendingCount(), 1u);

  loop.advance(50);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs.back(), std::make_pair(std::string("beyond the window"), int64_t{1050}));
}

TEST_F(ManualRunLoopTest, AdvanceMovesTimeByExactlyTheWindow) {
  struct Step {
    int64_t ms;
    int64_t elapsedAfter;
  };
  // Each row continues from the time the one before it reached. A negative step is ignored, so the
  // time stays at 300 and never runs backwards.
  for (const Step& step : std::vector<Step>{{0, 0}, {1, 1}, {299, 300}, {-50, 300}, {86400000, 86400300}}) {
    loop.advance(step.ms);
    EXPECT_EQ(elapsed(), step.elapsedAfter) << "after advance(" << step.ms << ")";
  }
}

TEST_F(ManualRunLoopTest, RunUntilIdleRunsReadyWorkButLeavesTimeAlone) {
  int ran = 0;
  loop.async([&] {
    ++ran;
    loop.async([&] { ++ran; });
    loop.after(0, [&] { ++ran; });
  });
  // Due 1 ms ahead, so it must not run. It would add 100, which makes a wrong run stand out from
  // the three expected ones: the posted task and the two it adds itself.
  loop.after(1, [&] { ran += 100; });

  EXPECT_EQ(loop.runUntilIdle(), 3u);
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(elapsed(), 0);
  EXPECT_EQ(loop.pendingCount(), 1u);
  EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST_F(ManualRunLoopTest, CancelledTaskNeverRunsAndCancellingLaterIsHarmless) {
  auto captured = std::make_shared<int>(7);
  // Once the test drops its own pointer below, the task holds the only one left. The weak pointer
  // then shows when the task's captures are destroyed.
  std::weak_ptr<int> watch = captured;
  bool cancelledRan = false;
  CancelHandle cancelled = loop.after(10, [&cancelledRan, captured] { cancelledRan = true; });
  captured.reset();
  bool keptRan = false;
  CancelHandle kept = loop.after(10, [&] { keptRan = true; });
  EXPECT_EQ(loop.pendingCount(), 2u);

  // Copies of a handle refer to the same task, so cancelling through one is seen through the
  // other. The task also leaves the pending count at once and not when it would have been due.
  CancelHandle copy = cancelled;
  copy.cancel();
  EXPECT_TRUE(cancelled.cancelled());
  EXPECT_TRUE(watch.expired()) << "cancel releases what the task captured";
  EXPECT_EQ(loop.pendingCount(), 1u);

  EXPECT_EQ(loop.advance(10), 1u);
  EXPECT_FALSE(cancelledRan);
  EXPECT_TRUE(keptRan);

  // After the run, twice, and on an empty handle: nothing happens.
  kept.cancel();
  kept.cancel();
  CancelHandle().cancel();
  // An empty handle has no task, so it does not report itself as cancelled, even after cancel()
  // has been called on one.
  EXPECT_FALSE(CancelHandle().cancelled());
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(ManualRunLoopTest, ATaskCanCancelALaterOneDueAtTheSameTime) {
  // Declared first so that the earlier task can refer to it, and assigned before the loop runs.
  // The cancel must still work when both tasks are already due at the same moment.
  CancelHandle second;
  loop.after(5, [&] {
    log.push_back("first");
    second.cancel();
  });
  second = loop.after(5, [&] { log.push_back("second"); });
  loop.advance(5);
  EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(ManualRunLoopTest, AThrowingTaskDoesNotStopTheLoop) {
  loop.async([] { throw std::runtime_error("boom"); });
  loop.async([&] { log.push_back("after the throw"); });
  // The task that throws counts as run, so the result is 2, and the exception does not reach the
  // caller.
  EXPECT_EQ(loop.runUntilIdle(), 2u);
  EXPECT_EQ(log, std::vector<std::string>{"after the throw"});
}

TEST_F(ManualRunLoopTest, PostsFromAnotherThreadArePickedUpByRunUntil) {
  int delivered = 0;  // touched on this thread only
  bool ranOnMainThread = true;
  std::thread poster([&] {
    // Posting is allowed from any thread, but the tasks run on the thread that drives the loop.
    // That is why the two variables they change need no lock.
    for (int i = 0; i < 100; ++i)
      loop.async([&] {
        ++delivered;
        ranOnMainThread = ranOnMainThread && loop.isMainThread();
      });
  });
  // The timeout is a limit on the waiting and not virtual time: the elapsed time is still 0 at the
  // end.
  EXPECT_TRUE(loop.runUntil([&] { return delivered == 100; }, 10000));
  poster.join();
  EXPECT_EQ(delivered, 100);
  EXPECT_TRUE(ranOnMainThread);
  EXPECT_EQ(elapsed(), 0);
}

TEST_F(ManualRunLoopTest, RunUntilGivesUpAtTheTimeoutAndDoesNotRunFutureTasks) {
  bool ran = false;
  loop.after(1, [&] { ran = true; });
  // With a timeout of 0 the condition is still looked at, as the last check shows with one that is
  // true from the start. The task due in 1 ms does not run, because waiting does not move virtual
  // time.
  EXPECT_FALSE(loop.runUntil([&] { return ran; }, 0));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(loop.runUntil([] { return true; }, 0));
}

TEST_F(ManualRunLoopTest, AWakeFromAnotherThreadMakesRunUntilLookAgainWithoutATask) {
  // The other thread changes what the predicate reads and posts nothing.
  std::atomic<bool> changed{false};
  // The value is changed before the wake, so the loop finds it when it looks again. The wake
  // leaves no task behind, as the checks below show.
  std::thread other([&] {
    changed = true;
    loop.wake();
  });
  EXPECT_TRUE(loop.runUntil([&] { return changed.load(); }, 10000));
  other.join();
  EXPECT_EQ(loop.pendingCount(), 0u);
  EXPECT_EQ(loop.runUntilIdle(), 0u);
  EXPECT_EQ(elapsed(), 0);
}

TEST_F(ManualRunLoopTest, MainThreadIsTheThreadThatRunsTheLoop) {
  EXPECT_TRUE(loop.isMainThread());
  // Starts as true, so the false that is expected must have been written by the other thread.
  // Joining it first makes the value ready to read.
  bool onOther = true;
  std::thread([&] { onOther = loop.isMainThread(); }).join();
  EXPECT_FALSE(onOther);
}

TEST_F(ManualRunLoopTest, ItsClockReadsVirtualTimeAndOutlivesTheLoop) {
  std::shared_ptr<Clock> clock;
  {
    ManualRunLoop local(start);
    // The clock is shared and does not depend on the loop's lifetime. Once the loop is gone it
    // keeps the last time it was given.
    clock = local.clock();
    local.advance(1500);
    EXPECT_EQ(clock->now(), start + milliseconds(1500));

    setCurrentClock(clock);
    EXPECT_EQ(currentClock()->now(), start + milliseconds(1500));
    setCurrentClock(nullptr);
  }
  EXPECT_EQ(clock->now(), start + milliseconds(1500));
}

// ---------------------------------------------------------------- Timer

class TimerTest : public ManualRunLoopTest {};

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
  std::vector<int64_t> fired;
  auto timer = Timer::schedule(loop, 300, true, [&] { fired.push_back(elapsed()); });

  loop.advance(3000);
  // The end of the window is included: the firing due at exactly 3000 belongs to it, which makes
  // ten.
  EXPECT_EQ(fired, (std::vector<int64_t>{300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000}));
  EXPECT_TRUE(timer->isValid());

  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  loop.advance(3000);
  EXPECT_EQ(fired.size(), 10u);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TimerTest, TimerCanInvalidateItselfFromItsCallback) {
  int fired = 0;
  // Declared before it is assigned, because the callback refers to the variable. It is set by the
  // time the loop first runs the callback.
  std::shared_ptr<Timer> timer;
  timer = Timer::schedule(loop, 100, true, [&] {
    if (++fired == 3) timer->invalidate();
  });
  loop.advance(1000);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, OneShotFiresOnceAndIsInvalidAfterwards) {
  int fired = 0;
  bool validInside = true;
  std::shared_ptr<Timer> timer;
  timer = Timer::schedule(loop, 250, false, [&] {
    ++fired;
    // A one-shot timer is already invalid while its callback runs, so the callback may test it or
    // schedule a new one without seeing the old one as active.
    validInside = timer->isValid();
  });
  loop.advance(249);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer->isValid());
  loop.advance(10000);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(validInside);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, QueueKeepsAScheduledTimerAliveUntilInvalidated) {
  int fired = 0;
  // The test keeps no owning pointer, so it is the queue that keeps the timer alive between its
  // firings.
  std::weak_ptr<Timer> weak = Timer::schedule(loop, 100, true, [&] { ++fired; });
  loop.advance(500);
  EXPECT_EQ(fired, 5);
  ASSERT_FALSE(weak.expired());
  // The pointer from lock() is a temporary that ends with this statement. If the timer is still
  // alive afterwards, the queue has kept it.
  weak.lock()->invalidate();
  EXPECT_TRUE(weak.expired()) << "an invalidated timer is released by the queue";
}

TEST_F(TimerTest, InvalidatedBeforeFirstFiringNeverFires) {
  int fired = 0;
  auto timer = Timer::schedule(loop, 50, false, [&] { ++fired; });
  timer->invalidate();
  timer->invalidate();
  loop.advance(1000);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, RepeatingIntervalIsAtLeastOneMillisecond) {
  int fired = 0;
  // An interval of 0 is treated as 1 ms, which gives 5 firings in 5 ms. Taken literally it would
  // be due again at the same instant, and advance() would never get past it.
  auto timer = Timer::schedule(loop, 0, true, [&] { ++fired; });
  loop.advance(5);
  EXPECT_EQ(fired, 5);
  timer->invalidate();
}

// ---------------------------------------------------------------- process-wide queue and clock

TEST(MainQueueGlobal, CreatesAManualRunLoopWhenNoneWasSetAndCanBeReplaced) {
  // Clears whatever was installed before, so that the next request has to create a queue. The
  // second request must return the same one and not another new queue.
  setMainQueue(nullptr);
  auto* lazy = dynamic_cast<ManualRunLoop*>(sharedMainQueue().get());
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(sharedMainQueue().get(), lazy);

  auto mine = std::make_shared<ManualRunLoop>();
  setMainQueue(mine);
  EXPECT_EQ(sharedMainQueue(), mine);

  bool ran = false;
  mainQueue().async([&] { ran = true; });
  mine->runUntilIdle();
  EXPECT_TRUE(ran);
  setMainQueue(nullptr);
}

TEST(MainQueueGlobal, PostsReachTheQueueInstalledAtTheMomentEvenWhileItIsReplaced) {
  // A reference taken before a replacement posts to the new queue.
  auto first = std::make_shared<ManualRunLoop>();
  setMainQueue(first);
  // The reference does not stand for one particular queue; a post through it goes to whichever is
  // installed at that moment. It is taken while the first queue is in place and used after that
  // queue is gone.
  MainQueue& queue = mainQueue();
  auto second = std::make_shared<ManualRunLoop>();
  setMainQueue(second);
  first.reset();  // the first queue is gone
  bool ran = false;
  queue.async([&] { ran = true; });
  EXPECT_EQ(second->runUntilIdle(), 1u);
  EXPECT_TRUE(ran);

  // Threads post while the main thread keeps replacing (and destroying) the
  // queue, as test programs do between tests with their I/O threads running.
  std::atomic<bool> stop{false};
  // Counts the rounds of posting, so the loop below can tell that the other threads have really
  // been at work.
  std::atomic<int> posted{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      while (!stop) {
        mainQueue().async([] {});
        mainQueue().after(1, [] {});
        ++posted;
      }
    });
  }
  // Goes on until there have been 2000 replacements and 2000 rounds of posts. A fixed number of
  // replacements alone could be over before the threads had started.
  for (int round = 0; round < 2000 || posted < 2000; ++round) setMainQueue(std::make_shared<ManualRunLoop>());
  stop = true;
  // The threads are joined before the queue is cleared, so none of them posts after this test has
  // ended.
  for (auto& poster : posters) poster.join();
  setMainQueue(nullptr);
}

TEST(ClockTest, SettableClockMovesOnlyWhenTold) {
  SettableClock clock;
  EXPECT_EQ(clock.now(), defaultVirtualStart());
  clock.advance(milliseconds(1500));
  EXPECT_EQ(clock.now(), defaultVirtualStart() + milliseconds(1500));
  const Date other = dateFromMilliseconds(42);
  clock.set(other);
  EXPECT_EQ(clock.now(), other);
}

TEST(ClockTest, CurrentClockCanBeReplacedAndRestored) {
  auto fixed = std::make_shared<SettableClock>(dateFromMilliseconds(5000));
  setCurrentClock(fixed);
  EXPECT_EQ(currentClock()->now(), dateFromMilliseconds(5000));
  // Passing null brings back the system clock, which the next line recognises by its type, as its
  // time cannot be predicted.
  setCurrentClock(nullptr);
  EXPECT_NE(dynamic_cast<SystemClock*>(currentClock().get()), nullptr);
}

TEST(ClockTest, MillisecondConversionsRoundTowardsThePastAndClamp) {
  // Rounds down and not towards zero: 1999 microseconds give 1, and 1 microsecond before the epoch
  // gives -1, where plain integer division would give 0.
  EXPECT_EQ(millisecondsSinceEpoch(Date(std::chrono::microseconds(1999))), 1);
  EXPECT_EQ(millisecondsSinceEpoch(Date(std::chrono::microseconds(-1))), -1);
  EXPECT_EQ(millisecondsSinceEpoch(dateFromMilliseconds(1451703845123LL)), 1451703845123LL);
  // Far beyond what Date holds: clamped, not wrapped.
  EXPECT_GT(dateFromMilliseconds(INT64_MAX), dateFromMilliseconds(9'000'000'000'000LL));
  // Date counts in microseconds or finer, so the extreme millisecond values do not fit and a plain
  // conversion would overflow. Clamping keeps the order of dates, so the smallest input stays
  // below any ordinary one.
  EXPECT_LT(dateFromMilliseconds(INT64_MIN), dateFromMilliseconds(-9'000'000'000'000LL));
}

}  // namespace
}  // namespace platform
