// SPDX-License-Identifier: GPL-3.0-or-later
// The HUD of a run whose share done is known: a ring that fills clockwise
// from the top as the progress grows from 0 to 1, over a faint full ring,
// above the HUD's title and detail lines. Both rings are the application's
// busy ring held still and seen whole. It shows, hides and is found like
// every other HUD.
#pragma once

#include <memory>

#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/JSRingView.h"

namespace ui {

class AnnularProgressHUD : public ProgressHUD {
 public:
  static constexpr double kRingSide = 37;
  static constexpr double kLineWidth = 3;

  explicit AnnularProgressHUD(Rect frame = {});

  static std::shared_ptr<AnnularProgressHUD> showHUDAddedTo(View* view, bool animated);

  double progress() const { return progress_; }
  // Clamped to 0...1; a value that is not a number counts as 0.
  void setProgress(double progress);

  // The ring of the share done, and the full ring under it.
  std::shared_ptr<JSRingView> progressRing() const { return ring_; }
  std::shared_ptr<JSRingView> trackRing() const { return track_; }

 private:
  static std::shared_ptr<JSRingView> stillRing(const Color& color);
  void drawProgress();

  std::shared_ptr<JSRingView> track_;
  std::shared_ptr<JSRingView> ring_;
  double progress_ = 0;
};

using AnnularProgressHUDPtr = std::shared_ptr<AnnularProgressHUD>;

}  // namespace ui
