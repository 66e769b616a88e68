// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/testing/FakeWebView.h"

namespace ui::test {

namespace {
// Makes the web view factory hand out fakes and remembers just the newest, weakly, so last() gives
// null once its owner drops it. Scripts are recorded, not run.
std::weak_ptr<FakeWebView>& lastMade() {
  static std::weak_ptr<FakeWebView> view;
  return view;
}
}  // namespace

void FakeWebView::install() {
  WebView::setFactory([](Rect frame) -> std::shared_ptr<WebView> {
    auto view = ui::make<FakeWebView>(frame);
    lastMade() = view;
    return view;
  });
}

void FakeWebView::uninstall() {
  WebView::setFactory({});
  lastMade().reset();
}

std::shared_ptr<FakeWebView> FakeWebView::last() { return lastMade().lock(); }

void FakeWebView::evaluate(const std::string& script, ScriptCallback callback) {
  scripts_.push_back(script);
  if (!callback) return;
  // The callback runs before evaluate() returns; a script other than document.title gets nullopt.
  callback(script == "document.title" ? title_ : std::nullopt);
}

}  // namespace ui::test
