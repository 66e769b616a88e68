// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/AnnularProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {
// Both rings start at the top and grow clockwise.
constexpr double kTop = 3 * std::numbers::pi / 2;
}  // namespace

AnnularProgressHUD::AnnularProgressHUD(Rect frame) : ProgressHUD(frame) {
  auto holder = make<View>(Rect(0, 0, kRingSide, kRingSide));
  holder->setIdentifier("annularProgress");
  track_ = stillRing(Color::fromWhite(1, 0.1));
  ring_ = stillRing(Color::whiteColor());
  holder->addSubview(track_);
  holder->addSubview(ring_);
  drawProgress();
  setCustomView(holder);
  setMode(Mode::CustomView);
}

std::shared_ptr<AnnularProgressHUD> AnnularProgressHUD::showHUDAddedTo(View* view, bool animated) {
  if (!view) return nullptr;
  auto hud = make<AnnularProgressHUD>(view->bounds());
  addTo(view, hud, animated);
  return hud;
}

std::shared_ptr<JSRingView> AnnularProgressHUD::stillRing(const Color& color) {
  auto ring = std::make_shared<JSRingView>(Rect(0, 0, kRingSide, kRingSide));
  ring->setLineWidth(kLineWidth);
  ring->setLineColor(color);
  // The busy ring builds its circle when started; held still and without
  // its mask it is a plain full ring.
  ring->start();
  auto shape = ring->shapeLayer();
  shape->removeAnimation(JSRingView::kRotateKey);
  shape->setMaskImage(Image());
  shape->setLineCap(LineCap::Butt);
  return ring;
}

void AnnularProgressHUD::setProgress(double progress) {
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  drawProgress();
}

void AnnularProgressHUD::drawProgress() {
  auto shape = ring_->shapeLayer();
  const double radius = kRingSide / 2 - kLineWidth;
  if (progress_ <= 0) {
    shape->setPath(Path());
    return;
  }
  shape->setArc(Point{kRingSide / 2, kRingSide / 2}, radius, kTop, kTop + 2 * std::numbers::pi * progress_, true);
}

}  // namespace ui
