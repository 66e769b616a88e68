// SPDX-License-Identifier: GPL-3.0-or-later
// What turns on a screen: a spinner, a busy ring, a HUD's spinner. A failure
// shown on a view hides its HUD spinners (ProgressHUD::hideSpinnersForView)
// and stops whatever else turns in it, so that no spinner stays under the
// failure's text.
#pragma once

#include <vector>

#include "ui/kit/View.h"

namespace ui {

// The busy indicators shown in `view` and its subviews (the window's
// overlays too): views turning, neither hidden nor transparent, nor in a HUD
// on its way out.
std::vector<View*> spinnersIn(View& view);
// Stops whatever turns in `view` and its subviews: a spinner stops (and
// hides when it hides stopped), a ring stands still.
void stopSpinnersIn(View& view);

}  // namespace ui
