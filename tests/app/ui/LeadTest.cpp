// SPDX-License-Identifier: GPL-3.0-or-later
// The intro pages as a new user meets them: the pages of each language, the
// third page that only the acknowledgement leaves forwards, the last view
// with its enter bar and demo buttons, leaving for the home screen, the
// demonstration pages with their analytics, and the once-a-day notice load.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/RemoteHomeViewController.h"
#include "app/screens/ShellScreens.h"
#include "fakes/FakeWebServer.h"
#include "net/MVDoVavClient.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/HttpClient.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/AnsweredHttpClient.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/GradientView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace lead_test {
namespace {

using Lead = LeadViewController;
// This is the task endpoint's path from SetUp(), "/mqir/mvtt/", joined with "common/load_messges".
// The spelling has to match the request exactly, and noticeRequests() counts by the same ending.
const std::string kNoticePath = "/mqir/mvtt/common/load_messges";

// Registered as the "remote_home" scene, so tests that leave the intro can recognise the arrival
// by its type without building the real home screen.
class HomeMarker final : public ui::ViewController {};

class LeadTest : public ui::test::AppHarness {
 protected:
  // The order matters: the server has to be running before its address is written to the defaults,
  // and the client is reset once the HTTP client and the endpoint are in place, so it doesn't
  // carry settings over from an earlier test.
  void SetUp() override {
    // Dates come from the loop's clock instead of the system's, which lets the notice test compare
    // a stored date with an exact value.
    platform::setCurrentClock(loop().clock());
    MVDataManager::resetForTesting();
    registerShellScreens();
    ui::Storyboard::registerScene("remote", "remote_home", [] { return ui::make<HomeMarker>(); });
    platform::setAnalytics(analytics_);
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    server_.setDefault(kNoticePath, fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}));
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints",
                                                 Json{{"task", server_.baseUrl() + "/mqir/mvtt/"}}));
    MVDoVavClient::resetForTesting();
  }
  // Screens go first and the loop drains while the HTTP client, server and store are still there.
  // The globals are put back last, the clock at the very end, since the steps before it may still
  // ask for the time.
  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    lead_.reset();
    loop().runUntilIdle();
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVDoVavClient::resetForTesting();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
    platform::setCurrentClock(nullptr);
  }

  // The language is set before the screen is made, because it decides the number of pages and
  // their pictures. Each call replaces lead_ and nav_, so pointers taken from an earlier screen
  // must not be used after it. A failed cast leaves just this helper, not the test.
  void open(int lang) {
    window().setRootViewController(nullptr);
    MVDataManager::sharedManager()->setCurLang(lang);
    lead_ = std::dynamic_pointer_cast<Lead>(ui::Storyboard::make("LeadViewController"));
    ASSERT_TRUE(lead_);
    nav_ = ui::make<ui::NavigationController>(lead_);
    setRoot(nav_);
    settle();
  }
  double offsetX() const { return lead_->scrollView()->contentOffset().x; }
  // Notice loads asked for (counted when they are sent).
  size_t noticeRequests() const {
    // Counts requests handed to the HTTP client, answered or not, so a test can check the count
    // before any reply has arrived.
    size_t n = 0;
    for (const auto& url : http_->sent) n += url.ends_with("common/load_messges") ? 1 : 0;
    return n;
  }
  std::vector<platform::AnalyticsEvent> events() const { return analytics_->events(); }

  // Expected frames are written as fractions of the device's width and height, so they follow the
  // profile in use instead of fixing one screen size.
  const double W = platform::deviceProfile().width;
  const double H = platform::deviceProfile().height;
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ =
      std::make_shared<testing_support::AnsweredHttpClient>();
  fakes::FakeWebServer server_;
  std::shared_ptr<Lead> lead_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(LeadTest, PagesPerLanguage) {
  struct Case {
    int lang;
    int pages;
    const char* firstPicture;
  };
  // Two layouts are covered: languages 2 and 7 share four pages with English pictures, languages 0
  // and 1 have five.
  for (const auto& c : std::vector<Case>{{2, 4, "Lead1_en.png"}, {7, 4, "Lead1_en.png"}, {0, 5, "Lead1.png"},
                                         {1, 5, "Lead1.png"}}) {
    SCOPED_TRACE(c.lang);
    open(c.lang);
    EXPECT_TRUE(nav_->isNavigationBarHidden());
    EXPECT_EQ(lead_->imageCount(), c.pages);
    auto scroll = lead_->scrollView();
    EXPECT_EQ(scroll->frame(), ui::Rect(0, 0, W, H));
    // The content is 64 points lower than the scroll view, although each page picture has the full
    // height H. Its width is one screen per page, for example 5 * W for language 0.
    EXPECT_EQ(scroll->contentSize(), (ui::Size{W * c.pages, H - 64}));
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->bounces());
    auto dots = lead_->pageControl();
    EXPECT_EQ(dots->frame(), ui::Rect(0, 0.8 * H, W, 0.05 * H));
    EXPECT_EQ(dots->numberOfPages(), c.pages);
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_FALSE(dots->isEnabled());
    EXPECT_EQ(dots->currentPageIndicatorTintColor(), ui::Color::darkGrayColor());
    ASSERT_EQ(lead_->pages().size(), static_cast<size_t>(c.pages));
    EXPECT_TRUE(lead_->pages()[0]->image().sameAs(ui::Image::named(c.firstPicture)));
    for (int i = 0; i < c.pages; ++i) {
      EXPECT_EQ(lead_->pages()[i]->frame(), ui::Rect(W * i, 0, W, H));
    }
    // The first two pages lie over gradients; the others are plain blue.
    int gradients = 0;
    // The gradients lie in the scroll view beside the pages, not inside them, so they are found
    // among its direct subviews.
    for (const auto& v : scroll->subviews()) {
      if (auto g = std::dynamic_pointer_cast<ui::GradientView>(v)) {
        ++gradients;
        EXPECT_EQ(g->colors().size(), 2u);
      }
    }
    EXPECT_EQ(gradients, 2);
    EXPECT_EQ(lead_->pages()[2]->backgroundColor(), ui::Color::fromRGB255(138, 187, 254));
    // The audio animation on the third page, the socket one on the fourth of five.
    ASSERT_TRUE(lead_->audioAnimation());
    EXPECT_EQ(lead_->audioAnimation()->superview(), lead_->pages()[2].get());
    EXPECT_EQ(lead_->audioAnimation()->animationImages().size(), 6u);
    EXPECT_DOUBLE_EQ(lead_->audioAnimation()->animationDuration(), 1.5);
    // With four pages there is no socket page, so the animation must be absent, not merely hidden.
    EXPECT_EQ(lead_->socketAnimation() != nullptr, c.pages == 5);
    if (lead_->socketAnimation()) {
      EXPECT_DOUBLE_EQ(lead_->socketAnimation()->animationDuration(), 2);
    }
    // The frame is in the scroll view's content, so 2 * W puts it on the third page. From there it
    // runs from 0.2 * W to 0.8 * W, which centres it on that page.
    EXPECT_EQ(lead_->knowButton()->frame(), ui::Rect(2 * W + 0.2 * W, 0.86 * H, 0.6 * W, 0.1 * H));
    // Over a drawn placeholder the acknowledgement can be found.
    EXPECT_EQ(lead_->knowButton()->currentTitle(), "I know");
  }
  // The loop ended on language 1, so the screen is opened again for the snapshot and shows the
  // first page of language 0.
  open(0);
  saveSnapshot("lead-first-page.png");
}

TEST_F(LeadTest, TheThirdPageIsLeftForwardsOnlyByTheAcknowledgement) {
  open(2);
  auto& scroll = *lead_->scrollView();
  // The third page is reached one page at a time, as a user swiping would reach it.
  scrollTo(scroll, ui::Point{W, 0});
  settle();
  scrollTo(scroll, ui::Point{2 * W, 0});
  settle();
  EXPECT_DOUBLE_EQ(offsetX(), 2 * W);
  saveSnapshot("lead-third-page.png");
  scrollTo(scroll, ui::Point{3 * W, 0});
  advance(1);
  // The offset is read after time has passed, because the spring back takes a moment to bring the
  // page from 3 * W to 2 * W again.
  EXPECT_DOUBLE_EQ(offsetX(), 2 * W) << "a forward swipe springs back";
  scrollTo(scroll, ui::Point{W, 0});
  advance(1);
  EXPECT_DOUBLE_EQ(offsetX(), W) << "a backward one does not";
  EXPECT_EQ(lead_->pageControl()->currentPage(), 1);
  // With four pages the refused swipe aimed at the last one, so this also shows that the attempt
  // alone doesn't bring up the last view.
  EXPECT_FALSE(lead_->lastImageView());
}

TEST_F(LeadTest, TheAcknowledgementLeadsOn) {
  const platform::AnalyticsEvent know{"IOS配件购买引导打点", "我知道了硬件限制", "guide_hardware_limit"};
  // Four pages: the last view at once.
  open(2);
  scrollTo(*lead_->scrollView(), ui::Point{W, 0});
  scrollTo(*lead_->scrollView(), ui::Point{2 * W, 0});
  settle();
  touchDown(*lead_->knowButton());
  touchUp();
  // The whole list is compared, so the press must record this one event and opening or scrolling
  // must record none.
  EXPECT_EQ(events(), std::vector<platform::AnalyticsEvent>{know});
  // The dot and the last view change on the press itself, while the offset is checked after
  // advance() because the scroll there is animated.
  EXPECT_EQ(lead_->pageControl()->currentPage(), 3);
  EXPECT_TRUE(lead_->lastImageView());
  advance(1);
  EXPECT_DOUBLE_EQ(offsetX(), 3 * W);

  // Five pages: the socket page, and the last view only on the fifth.
  open(0);
  scrollTo(*lead_->scrollView(), ui::Point{W, 0});
  scrollTo(*lead_->scrollView(), ui::Point{2 * W, 0});
  settle();
  touchDown(*lead_->knowButton());
  touchUp();
  advance(1);
  EXPECT_DOUBLE_EQ(offsetX(), 3 * W);
  EXPECT_EQ(lead_->pageControl()->currentPage(), 3);
  // At 3 * W the fourth page of five is showing. The same offset ends the four-page intro, so the
  // last view has to depend on the page count and not on a fixed offset.
  EXPECT_FALSE(lead_->lastImageView());
  scrollTo(*lead_->scrollView(), ui::Point{4 * W, 0});
  advance(1);
  EXPECT_EQ(lead_->pageControl()->currentPage(), 4);
  EXPECT_TRUE(lead_->lastImageView());
}

// Where a page picture shown aspect-fit in `frame` draws white: the
// rectangle around its white pixels, in the frame's coordinates.
ui::Rect whiteArea(const ui::Image& picture, const ui::Rect& frame) {
  const int pw = picture.pixelWidth(), ph = picture.pixelHeight();
  // The bounds start inverted, so the first white pixel sets all four. If right is still -1 after
  // the scan there was no white pixel and the result is an empty rectangle.
  int left = pw, top = ph, right = -1, bottom = -1;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const ui::Color c = picture.pixel(x, y);
      // Slightly off-white pixels count too, which keeps most of a smoothed stroke's edge; faint
      // or transparent ones are skipped.
      if (c.alpha < 0.9 || c.red < 0.95 || c.green < 0.95 || c.blue < 0.95) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (right < 0) return {};
  const ui::Size size = picture.size();
  // The smaller ratio makes the picture fit both ways, and the spare space is split evenly. A 200
  // by 300 point picture of 400 by 600 pixels in a 400 by 800 frame gives fit 2, perPixel 1, x0 0
  // and y0 100.
  const double fit = std::min(frame.width() / size.width, frame.height() / size.height);
  const double perPixel = fit * size.width / pw;
  const double x0 = frame.x() + (frame.width() - size.width * fit) / 2;
  const double y0 = frame.y() + (frame.height() - size.height * fit) / 2;
  // Both end pixels belong to the area, hence the + 1: white columns 100 to 299 are 200 pixels
  // wide, not 199.
  return ui::Rect(x0 + left * perPixel, y0 + top * perPixel, (right - left + 1) * perPixel,
                  (bottom - top + 1) * perPixel);
}

TEST_F(LeadTest, TheLastViewPerLanguage) {
  struct Case {
    int lang;
    const char* picture;
    const char* enter;
    double barY;
    double widths;  // the enter picture, in bar heights
    bool socketDemo;
  };
  for (const auto& c : std::vector<Case>{{0, "Lead5.png", "lead_enter.png", 0.9, 4, true},
                                         {2, "Lead4_en.png", "lead_enter_en.png", 0.9, 8, false}}) {
    SCOPED_TRACE(c.lang);
    open(c.lang);
    lead_->showLastImageView();
    settle();
    auto last = lead_->lastImageView();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->frame(), ui::Rect(0, 0, W, H));
    EXPECT_TRUE(last->image().sameAs(ui::Image::named(c.picture)));
    const double barH = 0.05 * H;
    EXPECT_EQ(lead_->enterBar()->frame(), ui::Rect(0, c.barY * H, W, barH));
    EXPECT_TRUE(lead_->enterImage()->image().sameAs(ui::Image::named(c.enter)));
    EXPECT_DOUBLE_EQ(lead_->enterImage()->frame().width(), c.widths * barH);
    // The picture sits one bar height left of the middle because the arrow, two bar heights wide,
    // follows it; together they are centred. With widths 4 the picture spans W / 2 - 3 * barH to W
    // / 2 + barH, and the arrow ends at W / 2 + 3 * barH.
    EXPECT_DOUBLE_EQ(lead_->enterImage()->center().x, W / 2 - barH);
    EXPECT_EQ(lead_->arrowAnimation()->frame(),
              ui::Rect(lead_->enterImage()->frame().maxX(), 0, 2 * barH, barH));
    EXPECT_EQ(lead_->arrowAnimation()->animationImages().size(), 10u);
    // The socket demo goes with the five-page intro. In the four-page one the button is null, so
    // callers must check before using it.
    EXPECT_EQ(lead_->socketDemoButton() != nullptr, c.socketDemo);
    if (c.socketDemo) {
      EXPECT_EQ(lead_->socketDemoButton()->frame(), ui::Rect(0.325 * W, 0.28 * H, 0.35 * W, 0.07 * H));
      EXPECT_EQ(lead_->audioDemoButton()->frame(), ui::Rect(0.325 * W, 0.73 * H, 0.35 * W, 0.07 * H));
      // Both stand clear of the page's drawing (its white strokes), with room.
      const ui::Rect drawing = whiteArea(last->image(), last->frame());
      // Without this check a picture with no white in it would give an empty area, and the overlap
      // checks below would pass without proving anything.
      ASSERT_FALSE(drawing.isEmpty());
      // A negative inset grows the rectangle, here by 16 points on every side, so a button that
      // merely touches the drawing's edge fails as well.
      const ui::Rect room = drawing.inset(-16, -16);
      EXPECT_FALSE(lead_->socketDemoButton()->frame().intersects(room)) << drawing;
      EXPECT_FALSE(lead_->audioDemoButton()->frame().intersects(room)) << drawing;
    } else {
      EXPECT_EQ(lead_->audioDemoButton()->frame(), ui::Rect(0.3 * W, 0.7 * H, 0.4 * W, 0.1 * H));
    }
    EXPECT_EQ(lead_->audioDemoButton()->currentTitle(), "Audio demo");
    // Centred, and the enter bar clear of the window's bottom edge.
    EXPECT_DOUBLE_EQ(lead_->audioDemoButton()->frame().midX(), W / 2);
    // The bar runs from 0.9 * H to 0.95 * H, and the limit H - barH is 0.95 * H too. The two are
    // equal on paper, so the small tolerance absorbs rounding.
    EXPECT_LE(lead_->enterBar()->frame().maxY(), H - barH + 1e-9);
    saveSnapshot(std::string("lead-last-") + std::to_string(c.lang) + ".png");
  }
}

// Each page is a drawn picture of what it introduces, with no words of its
// own; its caption and the buttons speak the table's language. In Chinese no
// Latin word shows, in English no Chinese character; no page is "Intro N".
TEST_F(LeadTest, IntroPagesAreDrawnAndSpeakTheChosenLanguage) {
  struct Case {
    int lang;
    const char* table;
    // Used as a key, not as a pattern: "latin" selects the regular expression below, any other
    // value the search for Chinese characters.
    const char* forbidden;  // a pattern no shown text may match
  };
  // Two letters in a row are needed, so a single Latin letter in a Chinese caption is allowed.
  const std::regex latinWord("[A-Za-z]{2,}");
  // A CJK ideograph (U+4E00 to U+9FFF) starts with one of the bytes E4 to E9.
  const auto hasHan = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
      // Plain char may be signed, and 0xE4 would then be negative and miss the range. UTF-8
      // continuation bytes are 0x80 to 0xBF, so a match can come from a leading byte alone.
      const auto b = static_cast<unsigned char>(ch);
      return b >= 0xE4 && b <= 0xE9;
    });
  };
  for (const auto& c : std::vector<Case>{{0, "zh-Hans", "latin"}, {2, "en", "han"}}) {
    SCOPED_TRACE(c.table);
    // The string table and the store's language are separate settings: this one chooses the words,
    // open() the pages and pictures. They are set as a pair so that both speak one language.
    platform::setLanguage(c.table);
    open(c.lang);
    std::vector<std::string> pictures;
    // Picture numbers start at 1, unlike the indexes into pages().
    for (int n = 1; n <= lead_->imageCount(); ++n) pictures.push_back(lead_->pagePicture(n));
    pictures.push_back(lead_->lastPicture());
    pictures.push_back(lead_->enterPicture());
    for (const std::string& name : pictures) {
      SCOPED_TRACE(name);
      const auto entry = ui::AssetCatalog::shared().entry(name);
      ASSERT_TRUE(entry && entry->art) << "not drawn";
      EXPECT_EQ(entry->label.find("Intro"), std::string::npos);
      for (const auto& symbol : entry->art->symbols) EXPECT_TRUE(symbol.text.empty()) << symbol.text;
      // The enter bar's picture is in the list as well, so the demand for symbols is limited to
      // entries of the kind "page".
      if (entry->kind == "page") {
        EXPECT_FALSE(entry->art->symbols.empty()) << "a page without a picture";
      }
    }
    lead_->showLastImageView();
    settle();
    const std::vector<std::string> shown = ui::test::texts(*lead_->view());
    // A lower bound that keeps the loop below from passing on an empty screen: at least 7 texts
    // for the five pages of language 0, and 6 for the four of language 2.
    EXPECT_GE(shown.size(), static_cast<size_t>(lead_->imageCount()) + 2);  // captions, buttons, enter
    for (const std::string& text : shown) {
      SCOPED_TRACE(text);
      EXPECT_FALSE(std::string(c.forbidden) == "latin" ? std::regex_search(text, latinWord) : hasHan(text));

      EXPECT_EQ(text.find("Intro"), std::string::npos);
    }
  }
}

// Snapshots of every page and of the last view, in Chinese and in English,
// kept for a person to look at. Read back, each is a drawn picture (not one
// flat colour), and no two of them are the same.
TEST_F(LeadTest, SnapshotsOfThePages) {
  for (const auto& [lang, table] : std::vector<std::pair<int, std::string>>{{0, "zh-Hans"}, {2, "en"}}) {
    SCOPED_TRACE(table);
    platform::setLanguage(table);
    open(lang);
    // The list starts empty for each language, so pictures are compared within one language and
    // not across the two.
    std::vector<std::pair<std::string, QImage>> shots;
    auto keep = [&](const std::string& name) {
      settle();
      // The saved file is loaded again, so the checks apply to what a person would open and a
      // failed save shows up as a null image.
      const QImage image(QString::fromStdString(saveSnapshot("lead-" + table + "-" + name + ".png").string()));
      SCOPED_TRACE(name);
      ASSERT_FALSE(image.isNull());
      std::set<QRgb> colours;
      // Every third pixel in each direction is enough to tell a drawing from a flat area, and both
      // loops stop once 17 colours are found.
      for (int y = 0; y < image.height() && colours.size() <= 16; y += 3)
        for (int x = 0; x < image.width() && colours.size() <= 16; x += 3) colours.insert(image.pixel(x, y));
      EXPECT_GT(colours.size(), 16u) << "drawn in no more than a few flat colours";
      for (const auto& [other, picture] : shots) EXPECT_NE(image, picture) << "the same picture as " << other;
      shots.emplace_back(name, image);
    };
    for (int i = 0; i < lead_->imageCount(); ++i) {
      // The offset is set directly instead of through scrollTo(), so the loop can step past the
      // third page without pressing the acknowledgement.
      lead_->scrollView()->setContentOffset(ui::Point{W * i, 0});
      keep("page" + std::to_string(i + 1));
    }
    lead_->showLastImageView();
    keep("last");
  }
}

TEST_F(LeadTest, LeavingForTheHomeScreen) {
  struct Case {
    const char* name;
    // The actions capture the fixture and read lead_ when they run, so each acts on the screen
    // opened in its own round.
    std::function<void()> act;
    bool enters;
  };
  const std::vector<Case> cases = {
      {"right swipe", [this] { swipe(*lead_->lastImageView(), 1); }, false},
      {"left swipe", [this] { swipe(*lead_->lastImageView(), 2); }, true},
      {"enter bar", [this] { tap(*lead_->enterBar()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(2);
    // A plain screen is put beneath the intro so that a right swipe has something to go back to;
    // the intro must stay in front all the same. It also makes the count of 1 meaningful, since
    // entering has to clear both screens.
    nav_->setViewControllers({ui::make<ui::ViewController>(), lead_}, false);
    lead_->showLastImageView();
    settle();
    c.act();
    settle();
    if (c.enters) {
      EXPECT_EQ(nav_->viewControllers().size(), 1u);
      EXPECT_TRUE(std::dynamic_pointer_cast<HomeMarker>(nav_->topViewController()));
    } else {
      EXPECT_EQ(nav_->topViewController(), lead_);
    }
  }
}

// The intro shown alone in the window, not inside a stack: leaving it puts
// the home screen into a new stack whose bar is the application's, black with
// a white title.
TEST_F(LeadTest, LeavingOutsideAStackBuildsAStackWithTheApplicationsBar) {
  open(2);
  // open() put the intro into a stack. The window and nav_ both give that stack up before lead_
  // becomes the root by itself, and the fixture's own pointer keeps the intro alive in between.
  window().setRootViewController(nullptr);
  nav_.reset();
  setRoot(lead_);
  lead_->showLastImageView();
  settle();
  tap(*lead_->enterBar());
  settle();
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(window().rootViewController());
  ASSERT_TRUE(stack);
  // One screen means the home screen is the root of the new stack, with no intro beneath it to
  // return to.
  ASSERT_EQ(stack->viewControllers().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<HomeMarker>(stack->topViewController()));
  auto bar = stack->navigationBar();
  EXPECT_EQ(bar->barTintColor(), ui::Color::blackColor());
  EXPECT_EQ(bar->titleColor(), ui::Color::whiteColor());
}

TEST_F(LeadTest, DemoButtonsOpenTheDemonstrationPages) {
  struct Case {
    const char* name;
    int lang;
    bool socket;
    int32_t type;
    platform::AnalyticsEvent event;
  };
  const std::vector<Case> cases = {
      {"socket", 0, true, 2, {"体验点击", "新用户引导页面“插座”", "demo_click_guide_socket"}},
      {"audio in Chinese", 0, false, 0, {"体验点击", "新用户引导页面“音频配件”", "demo_click_guide_audio"}},
      {"audio in English", 2, false, 0, {"体验点击", "新用户引导页面“音频配件”", "demo_click_guide_audio"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.lang);
    lead_->showLastImageView();
    settle();
    // Recorded events pile up over the cases, so the press is judged by one event more than before
    // and by the last entry.
    const size_t before = events().size();
    auto button = c.socket ? lead_->socketDemoButton() : lead_->audioDemoButton();
    touchDown(*button);
    touchUp();
    settle();
    auto page = std::dynamic_pointer_cast<ADViewController>(nav_->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), c.type);
    ASSERT_EQ(events().size(), before + 1);
    EXPECT_EQ(events().back(), c.event);
    // Coming back must show the same intro as it was left: the bar hidden again and the last view
    // still up, not the first page.
    nav_->pop(true);
    settle();
    EXPECT_EQ(nav_->topViewController(), lead_);
    EXPECT_TRUE(nav_->isNavigationBarHidden());
    EXPECT_TRUE(lead_->lastImageView());
  }
}

TEST_F(LeadTest, NoticesLoadOncePerUtcDay) {
  auto& defaults = platform::UserDefaults::standard();
  // The stored date is later compared with this exact value, so a date that merely falls on the
  // same day would not do.
  const Date now = platform::currentClock()->now();
  struct Case {
    const char* name;
    std::optional<Date> loaded;
    bool requested;
  };
  const std::vector<Case> cases = {
      {"never loaded", std::nullopt, true},
      {"loaded on an earlier day", now - std::chrono::hours(24 * 2), true},
      {"loaded today", now, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional stands for a first start. The key is then removed, because the case before
    // may have left a date in it.
    if (c.loaded) {
      EXPECT_TRUE(defaults.setDate(RemoteHomeViewController::kNoticeTimeKey, *c.loaded));
    }
    else EXPECT_TRUE(defaults.removeObjectForKey(RemoteHomeViewController::kNoticeTimeKey));
    const size_t before = noticeRequests();
    open(2);
    // The request is sent while the screen opens, so it can be counted without waiting for the
    // reply.
    EXPECT_EQ(noticeRequests(), before + (c.requested ? 1 : 0));
    if (c.requested) {
      // The date is written after the request, hence the wait. It also lets this load finish
      // before the next case sets the key, which a late write would otherwise overwrite.
      ASSERT_TRUE(loop().runUntil([&] { return defaults.dateForKey(RemoteHomeViewController::kNoticeTimeKey) == now; },
                                  10000));
    }
  }
  // A failed load still stores the day.
  server_.setDefault(kNoticePath, fakes::ScriptedReply::raw(500, "down"));
  // Removing the date makes a load due again, so the date found afterwards can come from the
  // failed attempt alone. Storing it keeps a failing server from being asked again at every
  // opening that day.
  EXPECT_TRUE(defaults.removeObjectForKey(RemoteHomeViewController::kNoticeTimeKey));
  open(0);
  ASSERT_TRUE(loop().runUntil([&] { return defaults.dateForKey(RemoteHomeViewController::kNoticeTimeKey) == now; },
                              10000));
}

}  // namespace
}  // namespace lead_test
