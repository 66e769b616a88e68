// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory's demonstration page with the test kit's web view and URL
// opener: the page it loads, its title, the commands "Buy" and "Task" with
// the shop each language and installed application leads to, the shop
// chooser that outlives the page, and every action's analytics per product.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "account/BuyLinks.h"
#include "account/MVDoVavUtil.h"
#include "app/screens/ADViewController.h"
#include "app/screens/ShellScreens.h"
#include "platform/Analytics.h"
#include "platform/ProjectConstants.h"
#include "store/MVDataManager.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/kit/testing/FakeWebView.h"
#include "ui/widgets/JSPopupView.h"

namespace ad_page_test {
namespace {

using Page = ADViewController;
// The page obeys messages sent under this name alone; the Task test sends a valid "Buy" under
// another name and expects no effect.
const std::string kHandler(project::kAdBridgeHandlerName);

// All three shop links are filled in, so a case varies only the page address. The Taobao link is
// plain http, while the other two are https.
std::shared_ptr<MVNoticeMessage> notice(std::optional<std::string> adLink) {
  auto n = std::make_shared<MVNoticeMessage>();
  n->_ad_link = std::move(adLink);
  n->_link_jd = "https://item.jd.invalid/4242.html";
  n->_link_taobao = "http://item.taobao.invalid/item.htm?id=7";
  n->_link_aliexpress = "https://www.aliexpress.invalid/item/99.html";
  return n;
}

class AdPageTest : public ui::test::AppHarness {
 protected:
  // The fake web view has to be in place before a page is made, since open() picks up the instance
  // which that page created.
  void SetUp() override {
    MVDataManager::resetForTesting();
    registerShellScreens();
    platform::setAnalytics(analytics_);
    ui::test::FakeWebView::install();
  }
  // The screens are released first and the loop then drains, so that work they queued still finds
  // the fake web view, the data manager and the recorder.
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    page_.reset();
    loop().runUntilIdle();
    ui::test::FakeWebView::uninstall();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
  }
  // Shows a new page on top of an empty root controller. Type 2 is the socket and 0 the audio
  // accessory. Language, type and message are set before the push, so they are in force when the
  // page loads its view.
  void open(int32_t type, std::shared_ptr<MVNoticeMessage> message = nullptr, int lang = 0) {
    window().setRootViewController(nullptr);
    MVDataManager::sharedManager()->setCurLang(lang);
    page_ = std::dynamic_pointer_cast<Page>(ui::Storyboard::make("ADViewController"));
    ASSERT_TRUE(page_);
    page_->setType(type);
    if (message) page_->setMessage(message);
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    // Hidden beforehand, so that a visible bar later proves the page itself showed it.
    nav_->setNavigationBarHidden(true, false);
    setRoot(nav_);
    nav_->push(page_, false);
    settle();
    // Valid only after settle(), when the page has built its view; last() is then the web view of
    // this page and not of an earlier case.
    web_ = ui::test::FakeWebView::last();
    ASSERT_TRUE(web_);
  }
  // Holds everything since the start of the test, not of the case, so callers note the size
  // beforehand and look only at what follows.
  std::vector<platform::AnalyticsEvent> events() const { return analytics_->events(); }
  // The pop-up on the window, front-most first.
  std::shared_ptr<ui::JSPopupView> chooser() {
    const auto& views = window().subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (auto popup = std::dynamic_pointer_cast<ui::JSPopupView>(*it)) return popup;
    return nullptr;
  }

  // Created with the fixture, before SetUp() installs it, so each test starts with an empty
  // recording.
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  // Keeps the page alive after it has left the navigation stack. The Buy test gives this reference
  // up to see whether anything else holds the page.
  std::shared_ptr<Page> page_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::test::FakeWebView> web_;
};

TEST_F(AdPageTest, ThePageLoadedAndItsTitle) {
  struct Case {
    const char* name;
    int32_t type;
    std::shared_ptr<MVNoticeMessage> message;
    std::vector<std::string> loads;
  };
  // The parameter is joined with "?" or, after an existing query, with "&": "p?x=1" becomes
  // "p?x=1&task_enable=1". A notice without an address loads nothing and does not fall back to the
  // built-in page of its type.
  const std::vector<Case> cases = {
      {"socket", 2, nullptr, {std::string(project::kSocketAdPage) + "?task_enable=1"}},
      {"audio", 0, nullptr, {std::string(project::kAudioAdPage) + "?task_enable=1"}},
      {"a given notice", 2, notice("https://ad.invalid/promo.html"), {"https://ad.invalid/promo.html?task_enable=1"}},
      {"a given notice with a query", 0, notice("https://ad.invalid/p?x=1"), {"https://ad.invalid/p?x=1&task_enable=1"}},
      {"a given notice without a page", 2, notice(std::nullopt), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.type, c.message);
    EXPECT_EQ(web_->loads(), c.loads);
    EXPECT_FALSE(nav_->isNavigationBarHidden());
    EXPECT_EQ(web_->frame(), page_->view()->bounds());
    auto cancel = page_->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->customView());
    EXPECT_EQ(cancel->customView()->frame().size, (ui::Size{42, 42}));
    // The title stays empty until loading finishes. The page then asks the web view for it, with
    // "document.title" as its one script.
    EXPECT_EQ(page_->title(), "");
    web_->setTitle("Smart socket");
    web_->finishLoading();
    EXPECT_EQ(page_->title(), "Smart socket");
    EXPECT_EQ(web_->scripts(), std::vector<std::string>{"document.title"});
  }
  saveSnapshot("ad-page.png");
}

// open() passes no message, so the page takes the saved record for its shop links. The record's
// own address must not be loaded: the built-in socket page still is.
TEST_F(AdPageTest, ACachedBuyRecordSuppliesTheShopsButNotThePage) {
  auto cached = notice("https://cached.invalid/page.html");
  cached->_id = "3";
  cached->_type = 0;
  MVDoVavUtil::saveNoticeMessage({cached});
  open(2);
  EXPECT_EQ(web_->loads(), std::vector<std::string>{std::string(project::kSocketAdPage) + "?task_enable=1"});
  ASSERT_TRUE(page_->message());
  EXPECT_EQ(page_->message()->_link_jd, "https://item.jd.invalid/4242.html");
}

TEST_F(AdPageTest, BuyOpensTheShopOfTheLanguageAndClosesThePage) {
  // The skuId is taken from the JD link of the record: ".../4242.html" gives 4242.
  const std::string jdApp =
      R"(openapp.jdmobile://virtual?params={"category":"jump","des":"productDetail","skuId":"4242",)"
      R"("sourceType":"JSHOP_SOURCE_TYPE","sourceValue":"JSHOP_SOURCE_VALUE"})";
  struct Case {
    const char* name;
    int lang;
    std::set<std::string> openable;
    std::string taobao;  // the record's Taobao link
    std::vector<std::string> opened;
    // Decides more than the event: an empty label also means that the chooser must appear and that
    // no shop is opened yet.
    std::string label;  // of the buy event; empty: the chooser
  };
  const std::vector<Case> cases = {
      {"English with the JD application", 2, {"openapp.jdmobile", "taobao"}, "http://t.invalid/1",
       {"https://www.aliexpress.invalid/item/99.html"}, "速卖通"},
      {"no language", -1, {}, "http://t.invalid/1", {"https://www.aliexpress.invalid/item/99.html"}, "速卖通"},
      {"Chinese with the JD application", 0, {"openapp.jdmobile", "taobao"}, "http://t.invalid/1", {jdApp}, "京东app"},
      {"Chinese with Taobao", 1, {"taobao"}, "http://t.invalid/1", {"taobao://t.invalid/1"}, "淘宝app"},
      {"Taobao of a secure link", 0, {"taobao"}, "https://t.invalid/?u=https://x", {"taobao://t.invalid/?u=taobao://x"},
       "淘宝app"},
      {"Chinese with neither", 0, {}, "http://t.invalid/1", {}, ""},
  };
  for (int32_t type : {2, 0}) {
    const bool socket = type != 0;
    const std::string name = socket ? "插座立即购买(免费领取)" : "音频立即购买(免费领取)";
    const std::string product = socket ? "socket" : "audio";
    const platform::AnalyticsEvent closed{"H5页面关闭", socket ? "插座配件" : "音频配件", "h5_close_" + product};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " / " + product);
      auto message = notice("https://ad.invalid/p.html");
      message->_link_taobao = c.taobao;
      open(type, message, c.lang);
      // Web pages always open; the shop applications as the case says.
      std::set<std::string> openable = c.openable;
      openable.insert({"http", "https"});
      // Set after the page has opened, so the page has to look for installed applications when
      // "Buy" arrives and not when it loads.
      urlOpener().setOpenableSchemes(openable);
      // Both recordings run on across the cases; these sizes mark where the present one begins.
      const size_t openedBefore = openedUrls().size();
      const size_t eventsBefore = events().size();
      web_->send(kHandler, Json{{"Flag", "Buy"}});
      settle();
      const auto urls = openedUrls();
      const std::vector<std::string> opened(urls.begin() + static_cast<std::ptrdiff_t>(openedBefore), urls.end());
      EXPECT_EQ(opened, c.opened);
      // Only the root controller that open() placed below the page remains.
      EXPECT_EQ(stack().size(), 1u) << "the page closes";
      std::vector<platform::AnalyticsEvent> expected;
      if (!c.label.empty()) {
        // The last part of the event's identifier depends on the shop; JD for the socket gives
        // "btn_click_get_socket_app_jd".
        const std::string what = c.label == "速卖通" ? "aliexpress" : c.label == "京东app" ? "app_jd" : "app_taobao";
        expected.push_back({name, c.label, "btn_click_get_" + product + "_" + what});
      }
      // Closing is reported after the purchase. With the chooser it is the only event so far,
      // since no shop has been picked.
      expected.push_back(closed);
      const auto all = events();
      EXPECT_EQ(std::vector<platform::AnalyticsEvent>(all.begin() + static_cast<std::ptrdiff_t>(eventsBefore), all.end()),
                expected);
      auto chooser = this->chooser();
      EXPECT_EQ(chooser != nullptr, c.label.empty());
      if (!chooser) continue;
      // The chooser outlives the page; its rows open the shops' web pages.
      saveSnapshot("ad-shop-chooser.png");
      std::weak_ptr<Page> gone = page_;
      // The page has left the stack, so this was its last owner unless the chooser holds it too.
      // Expiry proves that it does not, and the rows below have to work without the page.
      page_.reset();
      EXPECT_TRUE(gone.expired());
      auto* jd = ui::test::find<ui::Button>(*chooser, "shopJd");
      auto* taobao = ui::test::find<ui::Button>(*chooser, "shopTaobao");
      ASSERT_TRUE(jd && taobao);
      EXPECT_EQ(jd->frame(), ui::Rect(0, 0, chooser->customView()->frame().width(), 60));
      // The second row starts at 61, one point below the first, and its height of 59 ends the pair
      // at 120.
      EXPECT_EQ(taobao->frame(), ui::Rect(0, 61, chooser->customView()->frame().width(), 59));
      ASSERT_TRUE(tap(*jd));
      ASSERT_TRUE(tap(*taobao));
      const auto rows = openedUrls();
      // Guards the iterator two places before the end.
      ASSERT_GE(rows.size(), 2u);
      EXPECT_EQ(std::vector<std::string>(rows.end() - 2, rows.end()),
                (std::vector<std::string>{"https://item.jd.invalid/4242.html", c.taobao}));
      const auto after = events();
      ASSERT_GE(after.size(), 2u);
      EXPECT_EQ(after[after.size() - 2], (platform::AnalyticsEvent{name, "京东web", "btn_click_get_" + product + "_web_jd"}));
      EXPECT_EQ(after.back(), (platform::AnalyticsEvent{name, "淘宝web", "btn_click_get_" + product + "_web_taobao"}));
      // The chooser sits on the window and not on the page, so a new page would not remove it, and
      // the next case, which expects none, would find it.
      chooser->dismiss();
      settle();
    }
  }
}

TEST_F(AdPageTest, TaskOpensTheTaskPageAndOtherMessagesDoNothing) {
  for (int32_t type : {2, 0}) {
    SCOPED_TRACE(type);
    const std::string product = type ? "socket" : "audio";
    open(type);
    const size_t before = events().size();
    // Each message misses by one trait: an unknown command, a key in lower case, an array, a bare
    // string, and a "Flag" that is not text.
    for (const Json& ignored : {Json{{"Flag", "Share"}}, Json{{"flag", "Buy"}}, Json::array({"Buy"}), Json("Buy"),
                                Json{{"Flag", 1}}}) {
      web_->send(kHandler, ignored);
    }
    web_->send("otherHandler", Json{{"Flag", "Buy"}});
    settle();
    EXPECT_EQ(stack().size(), 2u);
    EXPECT_EQ(events().size(), before);
    web_->send(kHandler, Json{{"Flag", "Task"}});
    settle();
    // Unlike "Buy", this command leaves the page on the stack and puts the task page above it,
    // hence a single event and no closing event.
    EXPECT_EQ(stack().back(), "TaskIndexViewController");
    ASSERT_EQ(events().size(), before + 1);
    EXPECT_EQ(events().back(), (platform::AnalyticsEvent{type ? "插座立即购买(免费领取)" : "音频立即购买(免费领取)",
                                                         "跳转做任务送配件",
                                                         "btn_click_get_" + product + "_goto_task_mainpage"}));
  }
}

TEST_F(AdPageTest, TheApplicationsWebViewOpensThePageInTheBrowser) {
  // Has to happen before the page is made, as the page would otherwise get the fake. The steps of
  // open() are repeated here because open() insists on a fake web view.
  ui::test::FakeWebView::uninstall();
  window().setRootViewController(nullptr);
  MVDataManager::sharedManager()->setCurLang(2);
  page_ = std::dynamic_pointer_cast<Page>(ui::Storyboard::make("ADViewController"));
  page_->setType(2);
  nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
  setRoot(nav_);
  nav_->push(page_, false);
  settle();
  const std::string address = std::string(project::kSocketAdPage) + "?task_enable=1";
  EXPECT_EQ(openedUrls(), std::vector<std::string>{address});
  auto* shown = ui::test::find<ui::Label>(*page_->view(), "webViewAddress");
  auto* note = ui::test::find<ui::Label>(*page_->view(), "webViewNote");
  ASSERT_TRUE(shown && note);
  EXPECT_EQ(shown->text(), address);
  EXPECT_EQ(note->text(), "The page opened in your browser.");
  // A page shown in the browser supplies no title.
  EXPECT_EQ(page_->title(), "");
  saveSnapshot("ad-page-browser.png");
}

TEST_F(AdPageTest, TheCancelButtonClosesOnTouchDown) {
  open(0);
  auto cancel = page_->navigationItem().leftBarButtonItem()->customView();
  // Only the press is sent before the checks, so the page must close without waiting for the
  // release.
  touchDown(*cancel);
  settle();
  EXPECT_EQ(stack().size(), 1u);
  EXPECT_EQ(events().back(), (platform::AnalyticsEvent{"H5页面关闭", "音频配件", "h5_close_audio"}));
  // Ends the touch once the page is gone, so that none is left held down.
  touchUp();
}

}  // namespace
}  // namespace ad_page_test
