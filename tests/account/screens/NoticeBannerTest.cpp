// SPDX-License-Identifier: GPL-3.0-or-later
// The notice banner: its picture by interface language through the web image
// cache, the refuse button, the link, and the home screen showing a cached
// banner through the installed notice seam.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "account/MVDoVavUtil.h"
#include "account/NoticeMessageSeam.h"
#include "account/screens/NoticeMessageView.h"
#include "app/screens/ADViewController.h"
#include "app/ui/HomeScreenFixture.h"
#include "fakes/FakeWebServer.h"
#include "platform/HttpClient.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/WebImageCache.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using namespace std::chrono_literals;

// Shows the banner over a window, with its pictures served by a local scripted web server, and
// checks what it loads, how it is laid out and what refusing it or tapping its picture does. The
// fixture resets the store and the image cache around each test and hands out notices whose
// picture addresses point at that server. The two pictures differ in size, so the width of the
// loaded image tells which one was shown. The home screen test takes another path: it caches a
// notice, installs the seam, launches and looks for the banner in front.
std::string png(int width, int height) {
  const Bytes data = ui::Image::render({double(width), double(height)}, 1, true, [](ui::Painter&) {}).pngData();
  // Copying by range keeps the zero bytes inside the PNG data, which a conversion from a C string
  // would cut off.
  return std::string(data.begin(), data.end());
}

class NoticeBannerTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ui::WebImageCache::resetForTesting();
    // A fatal failure in SetUp skips the test body. The server has to run before notice() asks for
    // its base address.
    ASSERT_TRUE(server_.start());
    server_.setDefault("/zh.png", fakes::ScriptedReply::raw(200, png(40, 30), "image/png"));
    server_.setDefault("/en.png", fakes::ScriptedReply::raw(200, png(20, 10), "image/png"));
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(nav_);
  }
  void TearDown() override {
    // The views go first and the loop drains, so the cache, the client and the server are taken
    // down only after pending work has run.
    window().setRootViewController(nullptr);
    nav_.reset();
    loop().runUntilIdle();
    ui::WebImageCache::resetForTesting();
    platform::setHttpClient(nullptr);
    server_.stop();
    MVDataManager::resetForTesting();
  }

  std::shared_ptr<MVNoticeMessage> notice(bool withPictures = true) {
    auto n = std::make_shared<MVNoticeMessage>();
    n->_id = "n5";
    n->_type = 5;
    n->_level = 1;
    // Without pictures both address fields keep their initial state, which the refusal test uses
    // to show that no request is made.
    if (withPictures) {
      n->_img_url = server_.baseUrl() + "/zh.png";
      n->_img_url_en = server_.baseUrl() + "/en.png";
    }
    return n;
  }
  std::shared_ptr<NoticeMessageView> banner() { return frontOverlay<NoticeMessageView>(); }

  fakes::FakeWebServer server_;
  std::shared_ptr<ui::NavigationController> nav_;
  int closes_ = 0;
  int links_ = 0;
};

TEST_F(NoticeBannerTest, ThePictureFollowsTheInterfaceLanguage) {
  struct Case {
    int32_t language;
    const char* path;
    double width;
  };
  // Languages 0 and 1 take the first picture; 2 and also the out-of-range -1 take the English one.
  const std::vector<Case> cases = {{0, "/zh.png", 40}, {1, "/zh.png", 40}, {2, "/en.png", 20}, {-1, "/en.png", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    MVDataManager::sharedManager()->setCurLang(c.language);
    auto shown = NoticeMessageView::show(notice(), nullptr, nullptr);
    ASSERT_EQ(banner(), shown);
    auto picture = shown->pictureView();
    ASSERT_TRUE(loop().runUntil([&] { return !picture->image().isNull(); }, 10000));
    EXPECT_EQ(picture->image().size().width, c.width);
    // Neighbouring cases share a path, so the last request matches whether the second of them
    // fetched the picture again or found it in the cache.
    EXPECT_EQ(server_.requests().back().path, c.path);
    // The layout: a dimmed layer over the window, the picture 0.9 x 0.6 of
    // it in the middle, the button 30 points under the picture.
    const ui::Rect area = window().bounds();
    EXPECT_EQ(shown->frame(), area);
    EXPECT_DOUBLE_EQ(shown->dimLayer()->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(picture->frame().size.width, area.size.width * 0.9);
    EXPECT_DOUBLE_EQ(picture->frame().size.height, area.size.height * 0.6);
    EXPECT_DOUBLE_EQ(picture->center().x, area.center().x);
    EXPECT_DOUBLE_EQ(picture->center().y, area.center().y);
    const ui::Rect button = shown->refuseButton()->frame();
    EXPECT_EQ(button.size, (ui::Size{100, 36}));
    // In a window 800 high the picture is 480 high and spans 160 to 640, which puts the top of the
    // button at 670.
    EXPECT_DOUBLE_EQ(button.minY(), picture->frame().maxY() + 30);
    EXPECT_DOUBLE_EQ(button.center().x, area.center().x);
    if (c.language == 2) saveSnapshot("banner-picture.png");
    // Each round takes its banner away, so banner() in the next round finds the new one.
    shown->removeFromSuperview();
  }
}

TEST_F(NoticeBannerTest, RefusingClosesOnTouchDownBeforeTheBlockRuns) {
  // Without a picture address: the dimmed layer and the button only.
  bool shownWhileClosing = true;
  std::shared_ptr<NoticeMessageView> shown;
  // The close block captures shown by reference and reads it only when it runs, after this
  // assignment. The flag starts as true, so a block that never ran would also fail the check
  // below.
  shown = NoticeMessageView::show(
      notice(false), [&] { ++closes_, shownWhileClosing = ui::test::isShown(*shown); }, [&] { ++links_; });
  ASSERT_TRUE(banner());
  EXPECT_TRUE(shown->pictureView()->image().isNull());
  EXPECT_TRUE(ui::test::isShown(*shown->refuseButton()));
  EXPECT_EQ(server_.requestCount(), 0u);
  auto* button = ui::test::findButton(*shown, platform::localized(NoticeMessageView::kRefuseTitle));
  ASSERT_TRUE(button);
  touchDown(*button);
  // Counted before the finger lifts, so a button that closed on release would fail here.
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(links_, 0);
  EXPECT_FALSE(shownWhileClosing);
  touchUp();
  EXPECT_FALSE(banner());
  EXPECT_FALSE(shown->superview());
}

TEST_F(NoticeBannerTest, ALinkThatPushesAScreenShowsItWithoutTheBanner) {
  MVDataManager::sharedManager()->setCurLang(2);
  auto shown = NoticeMessageView::show(notice(), [&] { ++closes_; }, [&] {
    ++links_;
    nav_->push(ui::make<ADViewController>(), true);
  });
  // The tap does not wait for the picture to load, so the link does not depend on it.
  ASSERT_TRUE(tap(*shown->pictureView()));
  settle();
  EXPECT_EQ(links_, 1);
  // Following the link takes the banner away without running the close block.
  EXPECT_EQ(closes_, 0);
  EXPECT_FALSE(banner());
  EXPECT_TRUE(std::dynamic_pointer_cast<ADViewController>(topViewController()));
  saveSnapshot("after-link.png");
}

// The home screen with the seam the shell installs: a cached banner shows.
class HomeBannerTest : public home_test::HomeScreenTest {};

TEST_F(HomeBannerTest, TheHomeScreenShowsACachedBannerThroughTheInstalledSeam) {
  installNoticeMessageSeam();
  auto cached = std::make_shared<MVNoticeMessage>();
  cached->_id = "b1";
  cached->_type = 5;
  cached->_level = 2;
  // One hour on either side puts the present well inside the notice's period.
  cached->_begin = now() - 1h;
  cached->_end = now() + 1h;
  // The cache is filled before launch. With a single notice in it, the random pick can return no
  // other, and returns none once this one has been refused.
  MVDoVavUtil::saveNoticeMessage({cached});
  addRemote("a01", 1);
  launch();
  settle();
  auto shown = frontOverlay<NoticeMessageView>();
  ASSERT_TRUE(shown) << "no banner over the home screen";
  EXPECT_EQ(shown->message()->_id, "b1");
  saveSnapshot("home-banner.png");
  // Refusing marks it seen: the cache offers it no more.
  touchDown(*shown->refuseButton());
  touchUp();
  EXPECT_FALSE(frontOverlay<NoticeMessageView>());
  EXPECT_FALSE(MVDoVavUtil::getRandomNoticeMessageOfType(5));
}

}  // namespace
