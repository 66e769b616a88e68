// SPDX-License-Identifier: GPL-3.0-or-later
// A key layout delegate that ignores every gesture and has no navigation:
// what the benchmarks that only build and draw a remote's keys hand the
// layout.
#pragma once

#include "remote/screens/KeyGroupLayout.h"

namespace bench_support {

class QuietKeyGroupDelegate : public remote::KeyGroupLayoutDelegate {
 public:
  void panKeyGroupMove(ui::PanGestureRecognizer&) override {}
  void btnFavorites(remote::KeyButton&) override {}
  void volumeTouchBegin(remote::KeyButton&) override {}
  void volumeTouchEnd(remote::KeyButton&) override {}
  ui::NavigationController* navigationController() const override { return nullptr; }
};

}  // namespace bench_support
