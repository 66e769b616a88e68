// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory's demonstration page: the web page that advertises the
// audio-jack accessory (type 0) or the smart socket (any other type), with
// the page's commands "Buy" (open a shop, then close) and "Task" (the task
// page). Without a given notice the product's cached buy record (or the
// built-in shop links) supplies the shops and the built-in page is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "account/MVNoticeMessage.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/WebView.h"
#include "ui/widgets/JSPopupView.h"

class ADViewController : public ui::ViewController {
 public:
  static constexpr double kCancelSide = 42;

  ADViewController();

  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  std::shared_ptr<MVNoticeMessage> message() const { return message_; }
  void setMessage(std::shared_ptr<MVNoticeMessage> message) { message_ = std::move(message); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // A message of the page's bridge.
  void handleCommand(const Json& message);
  void showBuyView();
  void cancelBtnAction();

  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::JSPopupView> popup() const { return popup_; }

  // Shows the choice of the two shops' web pages (JD, Taobao) for the
  // message's links: a tapped row opens its link and logs `eventName` with
  // its label and `eventIdPrefix` + "web_jd" or "web_taobao". The rows keep
  // what they need by value, so they work after the presenting screen closed.
  static std::shared_ptr<ui::JSPopupView> showShopChooser(const MVNoticeMessage& message,
                                                          const std::string& eventName,
                                                          const std::string& eventIdPrefix);

 private:
  void setUp();
  bool isSocket() const { return type_ != 0; }
  // The buy and task actions' event name, and the event id of `what` for this product.
  std::string buyEventName() const;
  std::string eventId(const std::string& what) const;

  int32_t type_ = 0;
  std::shared_ptr<MVNoticeMessage> message_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::JSPopupView> popup_;
};
