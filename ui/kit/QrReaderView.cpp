// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/QrReaderView.h"

#include <mutex>
#include <utility>

#include "platform/Strings.h"
#include "ui/kit/Label.h"

namespace ui {

namespace {

std::mutex gFactoryMutex;
QrReaderView::Factory gFactory;

// The reader of a machine without a camera reader: it says so and never
// delivers.
class NoCameraReaderView : public QrReaderView {
 public:
  explicit NoCameraReaderView(Rect frame) : QrReaderView(frame) {
    label_ = std::make_shared<Label>(Rect(0, 0, frame.width(), frame.height()));
    label_->setText(platform::localized("No camera reader on this computer: type the code"));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    label_->setIdentifier("qrReaderNoCamera");
    addSubview(label_);
  }
  void start() override {}
  void stop() override {}
  void layoutSubviews() override {
    View::layoutSubviews();
    // Inside the frame a user aims at, in the lines its words need.
    label_->setFrame(scanRect().inset(EdgeInsets{8, 8, 8, 8}));
  }

 private:
  std::shared_ptr<Label> label_;
};

}  // namespace

std::shared_ptr<QrReaderView> QrReaderView::make(Rect frame) {
  Factory factory;
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    factory = gFactory;
  }
  if (factory) {
    if (auto reader = factory(frame)) return reader;
  }
  return ui::make<NoCameraReaderView>(frame);
}

void QrReaderView::setFactory(Factory factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gFactory = std::move(factory);
}

void QrReaderView::deliverSymbols(std::vector<QrSymbol> symbols) {
  if (symbols.empty() || !handler_) return;
  handler_(std::move(symbols));
}

}  // namespace ui
