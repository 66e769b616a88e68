// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/MVManagerViewController.h"

MVManagerViewController::MVManagerViewController() : ui::SkeletonViewController("MVManagerViewController") {
  setDetail("The home hub's screen.");
}
