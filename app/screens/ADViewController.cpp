// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/ADViewController.h"

#include <cstdio>

#include "account/BuyLinks.h"
#include "app/SharedHelpers.h"
#include "platform/Analytics.h"
#include "platform/DeviceProfile.h"
#include "platform/ProjectConstants.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/BrowserPage.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"

namespace {

using Self = ADViewController;

// Runs a web page inside a navigation stack and turns its bridge messages into shop, task and
// close actions, logging them under names chosen by type_. viewDidLoad calls setUp, which settles
// message_ and picks the page, so setType and setMessage belong before the view loads. Messages
// then reach handleCommand, which may call showBuyView and cancelBtnAction. The page's callbacks
// hold only a weak pointer and go through lock, which gives null once the page is gone, so they
// never keep it alive.
std::shared_ptr<Self> lock(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<Self>(weak.lock());
}

constexpr const char* kCancelImage = "icon_cancel.png";
const ui::Color kGroupedBackground = ui::Color::fromRGB255(239, 239, 244);

}  // namespace

ADViewController::ADViewController() = default;

void ADViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());
  setView(root);
}

void ADViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setUp();
}

// Asks for the bar at each appearance, so the cancel button is back even if a screen shown above
// this one hid the bar.
void ADViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void ADViewController::viewDidLayoutSubviews() {
  // Layout can come before setUp has made the web view, hence the null test below.
  ui::ViewController::viewDidLayoutSubviews();
  // Pinned to the view's four edges.
  if (webView_) webView_->setFrame(view()->bounds());
}

void ADViewController::setUp() {
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  webView_ = ui::WebView::make(view()->bounds());
  webView_->setIdentifier("adWebView");
  view()->addSubview(webView_);
  // Must precede the load: the result replaces whatever was given, possibly nothing, and both the
  // next step and showBuyView dereference message_ without testing it.
  message_ = BuyLinks::pageMessage(type_, message_);
  // A notice without a page leaves the view empty.
  if (auto address = BuyLinks::pageAddress(*message_)) webView_->load(*address);

  std::weak_ptr<ui::ViewController> weak = weakSelf();
  webView_->setFinishLoadHandler([weak] {
    auto me = lock(weak);
    if (!me || !me->webView_) return;
    me->webView_->evaluate("document.title", [weak](std::optional<std::string> title) {
      // The title arrives in a later callback, by which time the page may have closed, so the weak
      // pointer is locked a second time; without a title the old one stays.
      if (auto again = lock(weak); again && title) again->setTitle(*title);
    });
  });
  webView_->registerHandler(std::string(project::kAdBridgeHandlerName), [weak](const Json& message) {
    if (auto me = lock(weak)) me->handleCommand(message);
  });

  auto cancel = ui::make<ui::Button>(ui::Rect(0, 0, kCancelSide, kCancelSide), ui::Button::Type::Custom);
  cancel->setImage(ui::Image::named(kCancelImage));
  cancel->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
  cancel->setIdentifier("adCancel");
  // Acts as soon as the finger goes down, unlike the shop rows, which wait for a release inside
  // the button.
  cancel->addTarget(ui::control_event::TouchDown, [weak](ui::Control&) {
    if (auto me = lock(weak)) me->cancelBtnAction();
  });
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(cancel));
}

std::string ADViewController::buyEventName() const {
  return isSocket() ? "插座立即购买(免费领取)" : "音频立即购买(免费领取)";
}

// For type 0, "app_jd" gives "btn_click_get_audio_app_jd"; for any other type it gives
// "btn_click_get_socket_app_jd".
std::string ADViewController::eventId(const std::string& what) const {
  return std::string("btn_click_get_") + (isSocket() ? "socket_" : "audio_") + what;
}

// Every message is printed to standard error first. One that is no object, or whose "Flag" is
// missing or not a string, is then ignored, and so is an unknown flag. "Buy" leaves the page,
// while "Task" pushes on top of it and keeps it in the stack.
void ADViewController::handleCommand(const Json& message) {
  std::fprintf(stderr, "demonstration page: %s\n", message.dump().c_str());
  if (!message.is_object()) return;
  auto flag = message.find("Flag");
  if (flag == message.end() || !flag->is_string()) return;
  if (*flag == "Buy") {
    showBuyView();
    cancelBtnAction();
  } else if (*flag == "Task") {
    auto task = ui::Storyboard::instantiate("more", "TaskIndexViewController");
    if (auto* navigation = navigationController(); navigation && task) navigation->push(task, true);
    platform::analytics()->event(buyEventName(), "跳转做任务送配件", eventId("goto_task_mainpage"));
  }
}

void ADViewController::showBuyView() {
  switch (BuyLinks::openShop(*message_, MVDataManager::sharedManager()->curLang(), ui::openInBrowser)) {
    case BuyLinks::Opened::AliExpress:
      platform::analytics()->event(buyEventName(), "速卖通", eventId("aliexpress"));
      break;
    case BuyLinks::Opened::JdApp:
      platform::analytics()->event(buyEventName(), "京东app", eventId("app_jd"));
      break;
    case BuyLinks::Opened::TaobaoApp:
      platform::analytics()->event(buyEventName(), "淘宝app", eventId("app_taobao"));
      break;
    case BuyLinks::Opened::None:
      // No shop was opened directly, so the user chooses. The empty argument yields just the
      // prefix, such as "btn_click_get_audio_", which the rows complete to
      // "btn_click_get_audio_web_jd".
      popup_ = showShopChooser(*message_, buyEventName(), eventId(""));
      break;
  }
}

std::shared_ptr<ui::JSPopupView> ADViewController::showShopChooser(const MVNoticeMessage& message,
                                                                  const std::string& eventName,
                                                                  const std::string& eventIdPrefix) {
  const double w = platform::deviceProfile().width;
  // The margin scales from a 320-wide layout: a phone 375 wide gets 375 * 20 / 320 = 23.4375 on
  // each side, leaving a panel of 328.125.
  const double margin = w * (app::isPad() ? 60 : 20) / 320;
  const double panelW = w - 2 * margin;
  auto panel = ui::make<ui::View>(ui::Rect(0, 0, panelW, 120));
  panel->setBackgroundColor(kGroupedBackground);
  panel->setIdentifier("shopChooser");
  struct Row {
    double y, height;
    const char* icon;
    const char* title;
    std::string link;
    const char* label;
    std::string eventId;
  };
  // The rows keep their links and analytics by value: they work whether or
  // not the page is still open.
  const std::string& name = eventName;
  // The rows fill the panel's height of 120: the first covers 0 to 60, the second 61 to 120. The
  // one-unit gap lets the panel's grey background show as a separator between the white buttons.
  const Row rows[] = {
      {0, 60, "img_jingdong_app.png", platform::textKey("前往京东购买"), message._link_jd.value_or(""), "京东web",
       eventIdPrefix + "web_jd"},
      {61, 59, "img_taobao_app.png", platform::textKey("前往淘宝购买"), message._link_taobao.value_or(""), "淘宝web",
       eventIdPrefix + "web_taobao"},
  };
  int index = 0;
  for (const auto& row : rows) {
    auto button = ui::make<ui::Button>(ui::Rect(0, row.y, panelW, row.height), ui::Button::Type::Custom);
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setIdentifier(index++ == 0 ? "shopJd" : "shopTaobao");
    auto icon = ui::make<ui::ImageView>(ui::Rect(15, 10, 40, 40));
    icon->setImage(ui::Image::named(row.icon));
    icon->setUserInteractionEnabled(false);
    button->addSubview(icon);
    auto label = ui::make<ui::Label>(ui::Rect(65, 10, panelW - 65, 40));
    label->setText(platform::localized(row.title));
    label->setUserInteractionEnabled(false);
    button->addSubview(label);
    // `name` is a reference, but capturing it by copy stores the string itself, so the handler
    // does not depend on the caller's argument.
    button->addTarget(ui::control_event::TouchUpInside,
                      [link = row.link, name, label = std::string(row.label), id = row.eventId](ui::Control&) {
                        ui::openInBrowser(link);
                        platform::analytics()->event(name, label, id);
                      });
    panel->addSubview(button);
  }
  auto popup = std::make_shared<ui::JSPopupView>();
  popup->setButtonTitles(std::nullopt);
  popup->setCustomView(panel);
  popup->show();
  return popup;
}

// The close is logged even when there is no navigation controller to pop. type_ is still read
// after the pop; the shared pointer held by the calling lambda keeps the page alive until then.
void ADViewController::cancelBtnAction() {
  if (auto* navigation = navigationController()) navigation->pop(true);
  platform::analytics()->event("H5页面关闭", isSocket() ? "插座配件" : "音频配件",
                               isSocket() ? "h5_close_socket" : "h5_close_audio");
}
