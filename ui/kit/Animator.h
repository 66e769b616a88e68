// SPDX-License-Identifier: GPL-3.0-or-later
// View animations on the main queue. The changes apply to the model at once;
// while interpolation is on (the application) the drawn values move from the
// old to the new ones on frame ticks. The test kit turns interpolation off:
// nothing ticks and the completion runs when the clock passes
// delay + duration.
#pragma once

#include <functional>

#include "ui/kit/Color.h"
#include "ui/kit/Geometry.h"

namespace ui {

class View;

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class Animator {
 public:
  using Completion = std::function<void(bool finished)>;

  static void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                      Completion completion = {});
  static void animate(double duration, const std::function<void()>& changes, Completion completion = {});
  // A spring: damping ratio 0-1, initial velocity in "whole distance per second".
  static void animateSpring(double duration, double delay, double damping, double initialVelocity,
                            const std::function<void()>& changes, Completion completion = {});
  // Runs `changes` with no animation even inside an animation block.
  static void performWithoutAnimation(const std::function<void()>& changes);

  static void setInterpolationEnabled(bool enabled);
  static bool interpolationEnabled();
  // Animations whose completion has not run yet, and the seconds of main-queue
  // time until the last of them ends (0 when none runs).
  static int runningCount();
  static double secondsUntilAllFinished();
  // Forgets the running animations (tests, when the main queue is replaced).
  static void resetForTesting();
  // Frame ticks per second while interpolating.
  static constexpr double kFramesPerSecond = 60;

  // For views: animatable properties report their old drawn value before
  // they change.
  enum class Property { Frame, Alpha, Background, Rotation };
  static void willChange(View& view, Property property);
  static bool isRecording();
};

}  // namespace ui
