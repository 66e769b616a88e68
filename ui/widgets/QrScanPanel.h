// SPDX-License-Identifier: GPL-3.0-or-later
// The QR reader over a whole screen with the scanner overlay's clear window
// in the middle (a quarter of the width in from each side, from 0.35 of the
// height down, a third of the height high): the scan of the screens that take
// a family group's code. Only the window's part of a frame is decoded. The
// panel hands each decoded list of symbols to its handler on the main queue
// until it is closed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/kit/Geometry.h"
#include "ui/kit/QrReaderView.h"
#include "ui/kit/View.h"
#include "ui/widgets/ZbarOverlayView.h"

class QrScanPanel {
 public:
  using SymbolsHandler = std::function<void(std::vector<ui::QrSymbol>)>;

  // The clear window of a screen of these bounds.
  static ui::Rect scanWindow(ui::Rect bounds);
  // The rectangle as fractions of the bounds (the whole picture when the
  // bounds are empty).
  static ui::Rect getScanCrop(ui::Rect rect, ui::Rect bounds);

  // Closes any reader open before, then starts a reader and its overlay over
  // the whole of `host`.
  void open(ui::View& host, SymbolsHandler handler);
  // Stops the reader and takes both views away; nothing more is handed on.
  void close();
  // Follows the host's bounds.
  void layout(ui::Rect bounds);
  // Keeps the reader and its overlay above a page just added to the host.
  void bringToFront(ui::View& host);

  std::shared_ptr<ui::QrReaderView> reader() const { return reader_; }
  std::shared_ptr<ZbarOverlayView> overlay() const { return overlay_; }

 private:
  std::shared_ptr<ui::QrReaderView> reader_;
  std::shared_ptr<ZbarOverlayView> overlay_;
};
