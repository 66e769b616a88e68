// SPDX-License-Identifier: GPL-3.0-or-later
// A plain full-screen dimmed overlay on the key window; a tap takes it off.
#pragma once

#include <memory>
#include <vector>

#include "ui/kit/View.h"

namespace ui {

class SuspendPopView : public View {
 public:
  // Puts up a new overlay; every one is listed until it goes.
  static std::shared_ptr<SuspendPopView> show();
  // Takes off every overlay that show() put up.
  static void hideAll();

  SuspendPopView();
  void hide();
  ViewPtr backgroundView() const { return background_; }
  // The overlays put up and not yet taken off.
  static std::vector<std::shared_ptr<SuspendPopView>> shown();

 private:
  ViewPtr background_;
};

}  // namespace ui
