// SPDX-License-Identifier: GPL-3.0-or-later
// Timers and animations on the main queue's virtual clock.
#include <gtest/gtest.h>

#include "ui/kit/Animator.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/ShapeView.h"
#include "ui/kit/Timer.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;

class TimeTest : public ui::test::AppHarness {
 protected:
  // Seconds since the fixture was built, read from the main queue's clock. That clock moves by
  // advance(), so times compare closely however slow the machine is.
  double now() const {
    return std::chrono::duration<double>(platform::mainQueue().now() - start).count();
  }
  Date start = platform::mainQueue().now();
};

// Due at 0.3, 0.6 and 0.9, so three firings fit in the first second.
TEST_F(TimeTest, RepeatingTimerKeepsItsSchedule) {
  std::vector<double> fired;
  auto timer = ui::Timer::scheduled(0.3, true, [&] { fired.push_back(now()); });
  advance(1.0);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_NEAR(fired[0], 0.3, 1e-3);
  EXPECT_NEAR(fired[2], 0.9, 1e-3);
  // A fire() by hand does not move the schedule.
  timer->fire();
  EXPECT_EQ(fired.size(), 4u);
  // This reaches 1.2, the fourth scheduled time. Had the fire() at 1.0 restarted the interval, the
  // next firing would come at 1.3 and the count would stay at 4.
  advance(0.2);
  EXPECT_EQ(fired.size(), 5u);
  EXPECT_NEAR(fired.back(), 1.2, 1e-3);
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  // Room for sixteen more firings, none of which may happen.
  advance(5);
  EXPECT_EQ(fired.size(), 5u);
}

TEST_F(TimeTest, OneShotTimerIsInvalidAfterFiring) {
  struct Case {
    const char* name;
    std::function<void(ui::Timer&)> act;
    // Counted once the queue is idle but before the clock is advanced, which tells a run caused by
    // the action itself from one at the due time.
    int runsBeforeTheClockMoves;
    int runs;
  };
  const std::vector<Case> cases{
      {"fires when due", [](ui::Timer&) {}, 0, 1},
      {"fire by hand runs once", [](ui::Timer& t) { t.fire(); }, 1, 1},
      {"invalidated never runs", [](ui::Timer& t) { t.invalidate(); }, 0, 0},
      {"a past fire date fires at the next turn", [](ui::Timer& t) { t.setFireDate(ui::Timer::distantPast()); }, 1, 1},
  };
  for (const auto& c : cases) {
    int runs = 0;
    auto t = ui::Timer::scheduled(10, false, [&] { ++runs; });
    c.act(*t);
    runUntilIdle();
    EXPECT_EQ(runs, c.runsBeforeTheClockMoves) << c.name;
    // One second past the due time of 10. A timer already fired by hand must not run again here,
    // so its count stays at 1.
    advance(11);
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_FALSE(t->isValid()) << c.name;
  }
}

TEST_F(TimeTest, AnimationsApplyAtOnceAndCompleteAfterDelayPlusDuration) {
  using Changes = std::function<void()>;
  using Completion = ui::Animator::Completion;
  struct Case {
    const char* name;
    std::function<void(const Changes&, Completion)> animate;
    // Duration plus delay in seconds: 0.3 + 0.2 for the curve, 0.6 + 0.1 for the spring.
    double total;
  };
  const std::vector<Case> cases{
      {"curve", [](const Changes& c, Completion done) {
         ui::Animator::animate(0.3, 0.2, ui::AnimationCurve::Linear, c, std::move(done));
       }, 0.5},
      {"spring", [](const Changes& c, Completion done) {
         ui::Animator::animateSpring(0.6, 0.1, 0.5, 0, c, std::move(done));
       }, 0.7},
      {"no duration", [](const Changes& c, Completion done) { ui::Animator::animate(0, c, std::move(done)); }, 0},
  };
  for (const auto& c : cases) {
    auto v = make<ui::View>(Rect(0, 0, 10, 10));
    window().addSubview(v);
    bool done = false;
    c.animate([&] {
      v->setAlpha(0);
      v->setFrame(Rect(50, 50, 20, 20));
      v->setBackgroundColor(ui::Color::redColor());
    }, [&](bool finished) { done = finished; });
    // Checked before the clock moves: the view holds its final values as soon as the changes block
    // has run, and only the completion waits.
    EXPECT_EQ(v->alpha(), 0) << c.name;
    EXPECT_EQ(v->frame(), Rect(50, 50, 20, 20)) << c.name;
    EXPECT_EQ(v->backgroundColor(), ui::Color::redColor()) << c.name;
    // With no duration the completion may come at once, so there is no earlier moment to check.
    if (c.total > 0) {
      // Stops 0.01 short, at 0.49 for the curve, and the advance below lands on 0.5.
      advance(c.total - 0.01);
      EXPECT_FALSE(done) << c.name;
    }
    advance(0.01);
    EXPECT_TRUE(done) << c.name;
    v->removeFromSuperview();
  }
}

TEST_F(TimeTest, WithInterpolationTheDrawnValuesMoveOnFrameTicks) {
  // The switch is static and not tied to this view, which is why the test turns it off again at
  // its end.
  ui::Animator::setInterpolationEnabled(true);
  auto v = make<ui::View>(Rect(0, 0, 10, 10));
  window().addSubview(v);
  ui::Animator::animate(1.0, 0, ui::AnimationCurve::Linear, [&] { v->setFrame(Rect(100, 0, 10, 10)); });
  EXPECT_EQ(v->frame().x(), 100);  // the model at once
  advance(0.5);
  ASSERT_TRUE(v->presentation().frame.has_value());
  // Halfway through a linear move from 0 to 100. The drawn value changes on ticks, so it may lag;
  // 3 points are 0.03 s of this move.
  EXPECT_NEAR(v->presentation().frame->x(), 50, 3);
  // geometry() follows the drawn frame while the animation runs and gives the model's frame once
  // it is over.
  EXPECT_NEAR(v->geometry().x(), 50, 3);
  // 1.1 s in all, past the end of the animation, so the presentation value must be cleared, not
  // left at 100.
  advance(0.6);
  EXPECT_FALSE(v->presentation().frame.has_value());
  EXPECT_EQ(v->geometry().x(), 100);
  ui::Animator::setInterpolationEnabled(false);
}

TEST_F(TimeTest, EndlessRotationsAreStatesThatDoNotTickInTests) {
  auto v = make<ui::View>(Rect(0, 0, 10, 10));
  v->addRotationAnimation("rotate", 1);
  v->addRotationAnimation("rotate", 2);  // already there: kept once
  EXPECT_TRUE(v->hasAnimation("rotate"));
  EXPECT_EQ(v->animationKeys().size(), 1u);
  // Taken after the animations were added: a rotation that scheduled ticks would change this count
  // over the three seconds.
  const size_t pending = loop().pendingCount();
  advance(3);
  EXPECT_EQ(loop().pendingCount(), pending);
  EXPECT_FALSE(v->presentation().rotation.has_value());
  v->removeAnimation("rotate");
  EXPECT_FALSE(v->hasAnimation("rotate"));
}

TEST_F(TimeTest, RingShapesAndImageSequencesKeepTheirAnimationState) {
  auto ring = make<ui::ShapeView>(Rect(0, 0, 64, 64));
  // From 1.5π on through another 4π, which is two full turns.
  ring->setArc({32, 32}, 28, 1.5 * 3.14159265358979, 1.5 * 3.14159265358979 + 4 * 3.14159265358979, true);
  ring->setLineWidth(4);
  ring->setLineCap(ui::LineCap::Round);
  ring->setLineJoin(ui::LineJoin::Bevel);
  ring->setStrokeColor(ui::Color::blueColor());
  ring->addRotation("rotate", 1);
  // The same key again, so a single entry remains and the one removal below clears it.
  ring->addRotation("rotate", 1);
  EXPECT_EQ(ring->animationKeys(), (std::vector<std::string>{"rotate"}));
  advance(2);
  EXPECT_EQ(ring->maskAngle(), 0);  // no ticks in tests
  ring->removeAnimation("rotate");
  EXPECT_FALSE(ring->hasAnimation("rotate"));

  auto frames = make<ui::ImageView>(Rect(0, 0, 10, 10));
  const ui::Image a = ui::Image::render({10, 10}, 1, true, [](ui::Painter&) {});
  const ui::Image b = ui::Image::render({10, 10}, 1, false, [](ui::Painter&) {});
  frames->setAnimationImages({a, b});
  frames->setAnimationDuration(0.5);
  frames->startAnimating();
  EXPECT_TRUE(frames->isAnimating());
  advance(1);
  EXPECT_TRUE(frames->shownImage().sameAs(a));
  frames->stopAnimating();
  EXPECT_FALSE(frames->isAnimating());
  EXPECT_FALSE(frames->isUserInteractionEnabled());
}

}  // namespace

namespace {

TEST_F(TimeTest, DeferredBlocksAndTimersRunWhenTheClockReachesThemInOrder) {
  std::vector<std::string> ran;
  // Makes a block that logs its name. The name is copied into the block, because it runs long
  // after this call has returned.
  auto note = [&ran](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  // The queue counts in milliseconds, while Timer and runAfter count in seconds: 300 here and 0.3
  // below fall due at the same moment, and then run in the order they were queued.
  platform::mainQueue().after(300, note("after 0.3 (first)"));
  auto timer = ui::Timer::scheduled(0.2, false, [&ran](ui::Timer&) { ran.push_back("timer 0.2"); });
  ui::runAfter(0.3, note("after 0.3 (second)"));
  platform::mainQueue().after(100, note("after 0.1"));
  platform::mainQueue().async(note("async"));
  struct Step {
    double advance;
    std::vector<std::string> ranSoFar;
  };
  // The steps add up to 0, 0.099, 0.1, 0.25, 0.299 and 0.3 seconds. The stops just before 0.1 and
  // 0.3 show that nothing runs early.
  const std::vector<Step> steps{
      {0, {"async"}},
      {0.099, {"async"}},
      {0.001, {"async", "after 0.1"}},
      {0.15, {"async", "after 0.1", "timer 0.2"}},
      {0.049, {"async", "after 0.1", "timer 0.2"}},
      {0.001, {"async", "after 0.1", "timer 0.2", "after 0.3 (first)", "after 0.3 (second)"}},
  };
  for (const auto& s : steps) {
    // Advancing by 0 still runs what is already due, which is how the async block gets its turn
    // first.
    advance(s.advance);
    EXPECT_EQ(ran, s.ranSoFar) << "after advancing " << s.advance;
  }
}

}  // namespace
