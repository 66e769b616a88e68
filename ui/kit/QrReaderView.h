// SPDX-License-Identifier: GPL-3.0-or-later
// The QR reader: a view that shows what the camera sees and reports the
// symbols it decodes inside its scan crop. Screens make it through
// QrReaderView::make(frame); the test kit replaces the factory with a fake
// that delivers the symbols a test gives. Until a camera reader is
// installed the application's reader is a plainly labelled view that
// delivers nothing (codes are typed instead).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/QrSymbol.h"
#include "platform/Types.h"
#include "ui/kit/View.h"

namespace ui {

using QrSymbol = platform::QrSymbol;

class QrReaderView : public View {
 public:
  using SymbolsHandler = std::function<void(std::vector<QrSymbol>)>;
  using Factory = std::function<std::shared_ptr<QrReaderView>(Rect frame)>;

  explicit QrReaderView(Rect frame = {}) : View(frame) {}

  // A reader from the installed factory (the labelled stand-in without one).
  static std::shared_ptr<QrReaderView> make(Rect frame);
  // Installs the factory of make(); an empty one restores the stand-in.
  static void setFactory(Factory factory);

  virtual void start() = 0;
  virtual void stop() = 0;
  // The part of the picture that is decoded: x, y, width and height as
  // fractions (0 to 1) of the view's bounds.
  void setScanCrop(Rect crop) {
    crop_ = crop;
    setNeedsLayout();
  }
  Rect scanCrop() const { return crop_; }
  // The crop in the view's own coordinates: the frame a user aims at, where
  // the reader's own words (no camera) are shown.
  Rect scanRect() const {
    const Rect b = bounds();
    return Rect(b.minX() + crop_.x() * b.width(), b.minY() + crop_.y() * b.height(), crop_.width() * b.width(),
                crop_.height() * b.height());
  }
  // Called on the main queue once per decoded frame that yields at least
  // one symbol.
  void setSymbolsHandler(SymbolsHandler handler) { handler_ = std::move(handler); }

 protected:
  void deliverSymbols(std::vector<QrSymbol> symbols);

 private:
  Rect crop_{0, 0, 1, 1};
  SymbolsHandler handler_;
};

}  // namespace ui
