// SPDX-License-Identifier: GPL-3.0-or-later
// The home hub's screen, the only tab of a hub.
#pragma once

#include "ui/widgets/SkeletonViewController.h"

class MVManagerViewController : public ui::SkeletonViewController {
 public:
  MVManagerViewController();
};
