// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/QrScanPanel.h"

#include <utility>

// Lays a QR reader and a dimming overlay over a host view, with one rectangle steering both.
// open() works out the window from the host's bounds, gives it to the reader as fractions and to
// the overlay in points; close() undoes both. The two members are null while the panel is closed,
// so the other methods test them first.
ui::Rect QrScanPanel::scanWindow(ui::Rect bounds) {
  return {bounds.width() / 4, 0.35 * bounds.height(), bounds.width() / 2, bounds.height() / 3};
}

ui::Rect QrScanPanel::getScanCrop(ui::Rect rect, ui::Rect bounds) {
  if (bounds.width() <= 0 || bounds.height() <= 0) return {0, 0, 1, 1};
  // For bounds of 400 by 600 the window is {100, 210, 200, 200} and the crop {0.25, 0.35, 0.5,
  // 0.333}.
  return {rect.x() / bounds.width(), rect.y() / bounds.height(), rect.width() / bounds.width(),
          rect.height() / bounds.height()};
}

void QrScanPanel::open(ui::View& host, SymbolsHandler handler) {
  close();
  const ui::Rect b = host.bounds();
  reader_ = ui::QrReaderView::make(b);
  reader_->setBackgroundColor(ui::Color::redColor());
  reader_->setIdentifier("qrReader");
  const ui::Rect window = scanWindow(b);
  reader_->setScanCrop(getScanCrop(window, b));
  reader_->setSymbolsHandler(std::move(handler));
  reader_->start();
  host.addSubview(reader_);
  overlay_ = ui::make<ZbarOverlayView>(b);
  overlay_->setTransparentArea(window);
  // Touches reach the reader beneath (its picture button on the desktop).
  overlay_->setUserInteractionEnabled(false);
  host.addSubview(overlay_);
}

void QrScanPanel::close() {
  // Moving the pointer out empties the member, so a second close() finds nothing to do.
  if (auto overlay = std::move(overlay_)) {
    overlay->stopAnimation();
    overlay->removeFromSuperview();
  }
  if (auto reader = std::move(reader_)) {
    reader->setSymbolsHandler(nullptr);
    reader->removeFromSuperview();
    reader->stop();
  }
}

void QrScanPanel::layout(ui::Rect bounds) {
  if (reader_) reader_->setFrame(bounds);
  if (overlay_) overlay_->setFrame(bounds);
}

void QrScanPanel::bringToFront(ui::View& host) {
  if (reader_) host.bringSubviewToFront(reader_.get());
  if (overlay_) host.bringSubviewToFront(overlay_.get());
}
