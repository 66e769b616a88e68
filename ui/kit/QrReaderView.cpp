// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/QrReaderView.h"

#include <mutex>
#include <utility>

#include "ui/kit/Label.h"

namespace ui {

namespace {

std::mutex gFactoryMutex;
QrReaderView::Factory gFactory;

// Whether `data` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool isUtf8(const Bytes& data) {
  size_t i = 0;
  const size_t n = data.size();
  while (i < n) {
    const uint8_t c = data[i];
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (data[i + k] & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The reader of a machine without a camera reader: it says so and never
// delivers.
class NoCameraReaderView : public QrReaderView {
 public:
  explicit NoCameraReaderView(Rect frame) : QrReaderView(frame) {
    label_ = std::make_shared<Label>(Rect(0, 0, frame.width(), frame.height()));
    label_->setText("No camera reader on this computer: type the code");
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
    label_->setFrame(bounds());
  }

 private:
  std::shared_ptr<Label> label_;
};

}  // namespace

QrSymbol QrSymbol::make(std::string type, Bytes data) {
  QrSymbol symbol;
  symbol.type = std::move(type);
  if (isUtf8(data)) symbol.text = std::string(data.begin(), data.end());
  symbol.data = std::move(data);
  return symbol;
}

QrSymbol QrSymbol::fromText(std::string type, const std::string& text) {
  return make(std::move(type), Bytes(text.begin(), text.end()));
}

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
