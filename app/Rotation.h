// SPDX-License-Identifier: GPL-3.0-or-later
// The application's orientation rule for every navigation and tab-bar
// controller: portrait while the user default "Portrait" is YES, portrait
// upside down otherwise (an absent key reads as NO). The UI installs these
// functions into the kit's orientation hook.
#pragma once

namespace app {

class Rotation {
 public:
  // Orientation masks and values as the kit counts them.
  static constexpr int kPortraitMask = 2;
  static constexpr int kPortraitUpsideDownMask = 4;
  static constexpr int kPortrait = 1;
  static constexpr int kPortraitUpsideDown = 2;

  static int supportedInterfaceOrientations();
  static int preferredInterfaceOrientationForPresentation();
  // Always YES, so a change of "Portrait" takes effect at the next check.
  static bool shouldAutorotate() { return true; }

  // The same rule for a given value of "Portrait".
  static int supportedInterfaceOrientations(bool portrait) {
    return portrait ? kPortraitMask : kPortraitUpsideDownMask;
  }
  static int preferredInterfaceOrientationForPresentation(bool portrait) {
    return portrait ? kPortrait : kPortraitUpsideDown;
  }
};

}  // namespace app
