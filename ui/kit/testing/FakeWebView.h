// SPDX-License-Identifier: GPL-3.0-or-later
// The test kit's web view: install() makes WebView::make hand out fakes that
// record the addresses loaded, answer "document.title" with a title the
// test sets, report a loaded page when the test says, and deliver the bridge
// messages a test sends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/WebView.h"

namespace ui::test {

class FakeWebView : public WebView {
 public:
  explicit FakeWebView(Rect frame) : WebView(frame) {}

  static void install();
  static void uninstall();
  static std::shared_ptr<FakeWebView> last();

  void load(const std::string& url) override { loads_.push_back(url); }
  void evaluate(const std::string& script, ScriptCallback callback) override;

  const std::vector<std::string>& loads() const { return loads_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  // The page has loaded.
  void finishLoading() { didFinishLoad(); }
  // The page sends `message` under `name`.
  void send(const std::string& name, const Json& message) { deliverMessage(name, message); }

 private:
  std::vector<std::string> loads_;
  std::vector<std::string> scripts_;
  std::optional<std::string> title_;
};

}  // namespace ui::test
