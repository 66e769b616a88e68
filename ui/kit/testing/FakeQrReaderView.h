// SPDX-License-Identifier: GPL-3.0-or-later
// The test kit's QR reader: install() makes QrReaderView::make hand out
// fakes that record start, stop and the scan crop, and deliver the symbol
// lists a test gives.
#pragma once

#include <memory>
#include <vector>

#include "ui/kit/QrReaderView.h"

namespace ui::test {

class FakeQrReaderView : public QrReaderView {
 public:
  explicit FakeQrReaderView(Rect frame) : QrReaderView(frame) {}

  // Installs the fake factory; uninstall() restores the stand-in.
  static void install();
  static void uninstall();
  // The readers made since install(), oldest first.
  static const std::vector<std::weak_ptr<FakeQrReaderView>>& made();
  static std::shared_ptr<FakeQrReaderView> last();

  void start() override { ++starts_; running_ = true; }
  void stop() override { ++stops_; running_ = false; }
  int starts() const { return starts_; }
  int stops() const { return stops_; }
  bool isRunning() const { return running_; }

  // Delivers one decoded frame while running (nothing otherwise, like a
  // stopped camera).
  void deliver(std::vector<QrSymbol> symbols) {
    if (running_) deliverSymbols(std::move(symbols));
  }

 private:
  int starts_ = 0;
  int stops_ = 0;
  bool running_ = false;
};

}  // namespace ui::test
