// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/WebView.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/Strings.h"
#include "platform/UrlOpener.h"
#include "ui/kit/Label.h"

namespace ui {

namespace {

std::mutex gFactoryMutex;
WebView::Factory gFactory;

// The desktop's web view: the page opens in the browser; the view says so.
class BrowserWebView : public WebView {
 public:
  static constexpr const char* kOpenedLine = platform::textKey("The page opened in your browser.");

  explicit BrowserWebView(Rect frame) : WebView(frame) {
    setBackgroundColor(Color::whiteColor());
    address_ = std::make_shared<Label>(Rect{});
    address_->setNumberOfLines(0);
    address_->setTextAlignment(TextAlignment::Center);
    address_->setTextColor(Color::darkGrayColor());
    address_->setIdentifier("webViewAddress");
    addSubview(address_);
    note_ = std::make_shared<Label>(Rect{});
    note_->setTextAlignment(TextAlignment::Center);
    note_->setNumberOfLines(0);
    note_->setIdentifier("webViewNote");
    addSubview(note_);
  }
  void load(const std::string& url) override {
    address_->setText(url);
    note_->setText(platform::localized(kOpenedLine));
    platform::urlOpener()->open(url);
  }
  void evaluate(const std::string&, ScriptCallback) override {}
  void layoutSubviews() override {
    WebView::layoutSubviews();
    const Rect b = bounds();
    address_->setFrame(Rect(20, b.height() / 2 - 80, std::max(0.0, b.width() - 40), 80));
    note_->setFrame(Rect(20, b.height() / 2 + 10, std::max(0.0, b.width() - 40), 44));
  }

 private:
  std::shared_ptr<Label> address_;
  std::shared_ptr<Label> note_;
};

}  // namespace

std::shared_ptr<WebView> WebView::make(Rect frame) {
  Factory factory;
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    factory = gFactory;
  }
  if (factory) {
    if (auto view = factory(frame)) return view;
  }
  return ui::make<BrowserWebView>(frame);
}

void WebView::setFactory(Factory factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gFactory = std::move(factory);
}

void WebView::didFinishLoad() {
  if (auto handler = finishLoad_) handler();
}

void WebView::deliverMessage(const std::string& name, const Json& message) {
  auto it = handlers_.find(name);
  if (it == handlers_.end() || !it->second) return;
  auto handler = it->second;
  handler(message);
}

}  // namespace ui
