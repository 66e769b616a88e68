// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Animator.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"
#include "ui/kit/Timer.h"
#include "ui/kit/View.h"

namespace ui {

namespace {

// Turns property changes made inside a closure into timed motion. run() pushes a Transaction and
// calls the closure; willChange() notes the old values in it, while the views' own properties take
// their new values at once. A Group then writes in-between values into each view's presentation on
// a timer and clears them at the end. Completions come from a separate delayed call, so they also
// run when nothing is interpolated. The counters and the stack are shared without a lock, so keep
// all calls on one thread.
bool gInterpolate = true;
uint64_t gNextGroup = 1;
int gRunning = 0;
Date gLatestEnd{};

struct Change {
  std::weak_ptr<View> view;
  // Used only to compare identity while recording, never dereferenced; the weak pointer is the way
  // to the view.
  View* raw = nullptr;
  Animator::Property property;
  Rect fromFrame;
  double fromValue = 0;
  Color fromColor;
};

struct Transaction {
  std::vector<Change> changes;
  bool suppressed = false;
};

std::vector<Transaction*>& stack() {
  static std::vector<Transaction*> s;
  return s;
}

// The default curve joins two parabolas at one half: 0.25 gives 0.125 and 0.75 gives 0.875.
double ease(AnimationCurve curve, double t) {
  switch (curve) {
    case AnimationCurve::Linear:
      return t;
    case AnimationCurve::EaseIn:
      return t * t;
    case AnimationCurve::EaseOut:
      return 1 - (1 - t) * (1 - t);
    default:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

struct Group : std::enable_shared_from_this<Group> {
  uint64_t id = 0;
  std::vector<Change> changes;
  std::function<double(double)> curve;
  Date start;
  double duration = 0;
  std::shared_ptr<Timer> ticker;

  void apply(double t) {
    // A spring may answer more than 1, so values can overshoot: from 100 to 200, a k of 1.1 gives
    // 210.
    const double k = curve(std::clamp(t, 0.0, 1.0));
    for (auto& c : changes) {
      auto view = c.view.lock();
      if (!view) continue;
      auto& pr = view->presentation();
      if (t >= 1) {
        // Clearing the override lets the view show its real value, with no rounding left over from
        // the last step.
        switch (c.property) {
          case Animator::Property::Frame: pr.frame.reset(); break;
          case Animator::Property::Alpha: pr.alpha.reset(); break;
          case Animator::Property::Background: pr.background.reset(); break;
          case Animator::Property::Rotation: pr.rotation.reset(); break;
        }
      } else {
        switch (c.property) {
          case Animator::Property::Frame: {
            // The target is read at each step, so a frame changed during the motion becomes the
            // new goal.
            const Rect to = view->frame();
            pr.frame = Rect(lerp(c.fromFrame.x(), to.x(), k), lerp(c.fromFrame.y(), to.y(), k),
                            lerp(c.fromFrame.width(), to.width(), k), lerp(c.fromFrame.height(), to.height(), k));
            break;
          }
          case Animator::Property::Alpha:
            pr.alpha = lerp(c.fromValue, view->alpha(), k);
            break;
          case Animator::Property::Background: {
            const Color to = view->backgroundColor();
            pr.background = Color{lerp(c.fromColor.red, to.red, k), lerp(c.fromColor.green, to.green, k),
                                  lerp(c.fromColor.blue, to.blue, k), lerp(c.fromColor.alpha, to.alpha, k)};
            break;
          }
          case Animator::Property::Rotation:
            pr.rotation = lerp(c.fromValue, view->rotation(), k);
            break;
        }
      }
      view->presentationChanged();
    }
  }
};

void run(double duration, double delay, std::function<double(double)> curve, const std::function<void()>& changes,
         Animator::Completion completion) {
  Transaction tx;
  stack().push_back(&tx);
  // The stack holds a pointer to the local tx, so an exception must not skip the pop and leave it
  // dangling.
  try {
    if (changes) changes();
  } catch (...) {
  }
  stack().pop_back();
  duration = std::max(0.0, duration);
  delay = std::max(0.0, delay);
  if (gInterpolate && duration > 0 && !tx.changes.empty()) {
    auto group = std::make_shared<Group>();
    group->id = gNextGroup++;
    group->changes = std::move(tx.changes);
    group->curve = std::move(curve);
    group->duration = duration;
    // Shows the old values straight away; otherwise the view would jump to its new state during
    // the delay and then back.
    group->apply(0);
    runAfter(delay, [group] {
      group->start = platform::mainQueue().now();
      group->ticker = Timer::scheduled(1.0 / Animator::kFramesPerSecond, true, [group](Timer& timer) {
        const double elapsed =
            std::chrono::duration<double>(platform::mainQueue().now() - group->start).count();
        // Taken from the clock, not from a count of ticks, so late ticks skip ahead instead of
        // stretching the motion. The duration is above zero whenever a group exists.
        const double t = elapsed / group->duration;
        group->apply(t);
        if (t >= 1) timer.invalidate();
      });
    });
  }
  const Date end = platform::mainQueue().now() +
                   std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(delay + duration));
  // With nothing running, the stored end is stale and is replaced even by an earlier one.
  if (gRunning == 0 || end > gLatestEnd) gLatestEnd = end;
  ++gRunning;
  runAfter(delay + duration, [completion = std::move(completion)] {
    // resetForTesting() can zero the count while delayed calls are still pending; the check keeps
    // it from going negative.
    if (gRunning > 0) --gRunning;
    if (completion) completion(true);
  });
}

}  // namespace

void Animator::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                       Completion completion) {
  run(duration, delay, [curve](double t) { return ease(curve, t); }, changes, std::move(completion));
}

void Animator::animate(double duration, const std::function<void()>& changes, Completion completion) {
  animate(duration, 0, AnimationCurve::EaseInOut, changes, std::move(completion));
}

void Animator::animateSpring(double duration, double delay, double damping, double velocity,
                             const std::function<void()>& changes, Completion completion) {
  const double zeta = std::clamp(damping, 0.05, 1.0);
  auto spring = [zeta, velocity](double t) {
    // The oscillator only nears 1: at damping 0.5 its decay is still about 0.007 here. The exact 1
    // closes that gap.
    if (t >= 1) return 1.0;
    // A damped oscillator settling on 1 by the end of the duration.
    const double omega = 10.0;
    const double decay = std::exp(-zeta * omega * t);
    // At full damping wd would be 0 and the formula below would divide by it, so this case has its
    // own.
    if (zeta >= 1) return 1 - decay * (1 + (omega - velocity) * t);
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(wd * t) + ((zeta * omega - velocity) / wd) * std::sin(wd * t));
  };
  run(duration, delay, spring, changes, std::move(completion));
}

// Only the top of the stack decides about recording, so this silences an animation around it,
// while an animate() nested inside records again.
void Animator::performWithoutAnimation(const std::function<void()>& changes) {
  Transaction tx;
  tx.suppressed = true;
  stack().push_back(&tx);
  try {
    if (changes) changes();
  } catch (...) {
  }
  stack().pop_back();
}

void Animator::setInterpolationEnabled(bool enabled) { gInterpolate = enabled; }
bool Animator::interpolationEnabled() { return gInterpolate; }

int Animator::runningCount() { return gRunning; }

double Animator::secondsUntilAllFinished() {
  if (gRunning == 0) return 0;
  const double left = std::chrono::duration<double>(gLatestEnd - platform::mainQueue().now()).count();
  return std::max(0.0, left);
}

void Animator::resetForTesting() {
  gRunning = 0;
  gLatestEnd = Date{};
}

bool Animator::isRecording() { return !stack().empty() && !stack().back()->suppressed; }

// Must be called before the property is set, since the view's current value is taken as the start.
void Animator::willChange(View& view, Property property) {
  if (!isRecording() || !gInterpolate) return;
  Transaction& tx = *stack().back();
  for (const auto& c : tx.changes)
    if (c.raw == &view && c.property == property) return;  // the first old value counts
  Change c;
  c.view = view.weak_from_this();
  c.raw = &view;
  c.property = property;
  // Starts from what is on screen, so a change in the middle of a running motion goes on from
  // there without a jump.
  const auto& pr = view.presentation();
  c.fromFrame = pr.frame.value_or(view.frame());
  c.fromColor = pr.background.value_or(view.backgroundColor());
  c.fromValue = property == Property::Alpha ? pr.alpha.value_or(view.alpha())
                                            : pr.rotation.value_or(view.rotation());
  // A view that no shared_ptr owns cannot be followed safely over time, so its change simply takes
  // effect at once.
  if (c.view.expired()) return;
  tx.changes.push_back(c);
}

}  // namespace ui
