// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/RotationRule.h"

#include "app/Rotation.h"
#include "ui/kit/Window.h"

namespace ui {

// Fills an orientation rule with callbacks that ask app::Rotation each time they run, so the
// answers are not frozen at the moment of install().
void RotationRule::install() {
  OrientationRule rule;
  rule.supportedOrientations = [] { return app::Rotation::supportedInterfaceOrientations(); };
  rule.preferred = [] {
    return static_cast<InterfaceOrientation>(app::Rotation::preferredInterfaceOrientationForPresentation());
  };
  rule.shouldAutorotate = [] { return app::Rotation::shouldAutorotate(); };
  setOrientationRule(std::move(rule));
}

}  // namespace ui
