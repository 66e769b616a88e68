// SPDX-License-Identifier: GPL-3.0-or-later
// A web view: loads an address, evaluates scripts in the page, reports when
// a page has loaded, and hands the page's bridge messages (JSON) to the
// handler registered under the name the page calls. Screens make it through
// WebView::make(frame); the test kit replaces the factory with a fake.
//
// The application has no browser engine: its web view opens the address in
// the desktop browser and shows, in its own area, the address and what
// happened (the page opened, or no browser could be opened) with a way to
// open it again. Its scripts answer nothing, it never reports a loaded page,
// and no page can send it a message.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Types.h"
#include "ui/kit/View.h"

namespace ui {

class WebView : public View {
 public:
  using Factory = std::function<std::shared_ptr<WebView>(Rect frame)>;
  using BridgeHandler = std::function<void(const Json& message)>;
  using ScriptCallback = std::function<void(std::optional<std::string> result)>;

  explicit WebView(Rect frame = {}) : View(frame) {}

  // A web view from the installed factory (the browser stand-in without one).
  static std::shared_ptr<WebView> make(Rect frame);
  // Installs the factory of make(); an empty one restores the stand-in.
  static void setFactory(Factory factory);

  virtual void load(const std::string& url) = 0;
  // The script's result as text, when the page gives one.
  virtual void evaluate(const std::string& script, ScriptCallback callback) = 0;
  // Called each time a page has loaded.
  void setFinishLoadHandler(std::function<void()> handler) { finishLoad_ = std::move(handler); }
  // The handler of the page's messages sent under `name`.
  void registerHandler(const std::string& name, BridgeHandler handler) { handlers_[name] = std::move(handler); }

 protected:
  void didFinishLoad();
  // Hands a page's message to the handler of `name`, if any.
  void deliverMessage(const std::string& name, const Json& message);

 private:
  std::function<void()> finishLoad_;
  std::map<std::string, BridgeHandler> handlers_;
};

}  // namespace ui
