// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/WebView.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/Strings.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/Label.h"

namespace ui {

namespace {

// Guards gFactory, which make and setFactory may use from different threads.
std::mutex gFactoryMutex;
WebView::Factory gFactory;

// The desktop's web view: the page opens in the browser; the view shows the
// address and says what happened, with a way to open the page again.
class BrowserWebView : public WebView {
 public:
  static constexpr const char* kOpenedLine = platform::textKey("The page opened in your browser.");
  static constexpr double kMargin = 20;
  static constexpr double kAddressHeight = 80;

  explicit BrowserWebView(Rect frame) : WebView(frame) {
    setBackgroundColor(Color::whiteColor());
    address_ = std::make_shared<Label>(Rect{});
    address_->setNumberOfLines(0);
    address_->setTextAlignment(TextAlignment::Center);
    address_->setTextColor(Color::darkGrayColor());
    address_->setIdentifier("webViewAddress");
    addSubview(address_);
    page_ = std::make_shared<BrowserPageView>();
    page_->noteLabel()->setIdentifier("webViewNote");
    addSubview(page_);
  }
  void load(const std::string& url) override {
    address_->setText(url);
    page_->showPage(url, kOpenedLine);
  }
  // The page lives in the browser, out of this view's reach, so no script runs and the callback is
  // never called.
  void evaluate(const std::string&, ScriptCallback) override {}
  // Stacks the address above the note around the middle. For 320 x 480, inner is 280 and top is
  // 240 - 80 = 160, so the address spans 160 to 240 and the note starts at 250. The max calls keep
  // width and top from going negative in a small frame.
  void layoutSubviews() override {
    WebView::layoutSubviews();
    const Rect b = bounds();
    const double inner = std::max(0.0, b.width() - 2 * kMargin);
    const double top = std::max(0.0, b.height() / 2 - kAddressHeight);
    address_->setFrame(Rect(kMargin, top, inner, kAddressHeight));
    page_->setFrame(Rect(kMargin, top + kAddressHeight + 10, inner, page_->heightForWidth(inner)));
  }

 private:
  std::shared_ptr<Label> address_;
  std::shared_ptr<BrowserPageView> page_;
};

}  // namespace

std::shared_ptr<WebView> WebView::make(Rect frame) {
  Factory factory;
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    // Copied under the lock and called outside it, so a factory may itself call make or setFactory
    // without deadlock.
    factory = gFactory;
  }
  if (factory) {
    // A factory may answer null to decline; the browser view is then made instead.
    if (auto view = factory(frame)) return view;
  }
  return ui::make<BrowserWebView>(frame);
}

void WebView::setFactory(Factory factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gFactory = std::move(factory);
}

void WebView::didFinishLoad() {
  // Calls a copy, so the handler may replace itself while it runs.
  if (auto handler = finishLoad_) handler();
}

void WebView::deliverMessage(const std::string& name, const Json& message) {
  auto it = handlers_.find(name);
  if (it == handlers_.end() || !it->second) return;
  // Copied because the handler may change handlers_, which could destroy the stored one during the
  // call. Messages without a handler are dropped above.
  auto handler = it->second;
  handler(message);
}

}  // namespace ui
