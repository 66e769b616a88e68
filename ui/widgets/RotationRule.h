// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the application's orientation rule (portrait while the user default
// "Portrait" is YES, upside down otherwise) into the kit's orientation hook.
#pragma once

namespace ui {

class RotationRule {
 public:
  static void install();
};

}  // namespace ui
