// SPDX-License-Identifier: GPL-3.0-or-later
// The view-side helpers: toast, text width, colours, image scaling and
// screen capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextToast.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Control.h"
#include "ui/kit/Font.h"
#include "ui/kit/Painter.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Spinners.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ToastTurns.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/View.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSRingView.h"
#include "ui/widgets/LoadFailureView.h"
#include "ui/widgets/MVExt_UIColor.h"
#include "ui/widgets/MVImageUtil.h"
#include "ui/widgets/Scale.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

using ui::Rect;
using ui::Size;

class SharedViewHelpersTest : public ui::test::AppHarness {};

TEST_F(SharedViewHelpersTest, ToastShowsTheMessageInTheDetailLineAndFades) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(host);
  auto first = ui::showToast("Saved", host.get(), 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->detailsLabelText(), "Saved");
  EXPECT_EQ(first->labelText(), "");
  EXPECT_EQ(first->mode(), ui::ProgressHUD::Mode::Text);
  EXPECT_DOUBLE_EQ(first->alpha(), 1.0);  // no appearing animation
  advance(1);
  auto second = ui::showToast("Again", host.get(), 2);
  // Toasts take turns: the second replaces the first, never drawn over it.
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(ui::ProgressHUD::allHUDsForView(host.get()), std::vector<std::shared_ptr<ui::ProgressHUD>>{second});
  // The second keeps the time its screen gave it.
  advance(2 + ui::ProgressHUD::kFadeDuration - 0.05);
  EXPECT_EQ(second->superview(), host.get());  // still fading
  advance(0.1);
  EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(host.get()).empty());
  EXPECT_EQ(ui::showToast("no view", nullptr, 2), nullptr);
}

// Words to read (a late outcome, a membership that is gone) show for their
// reading time at least: a second to notice them and a tenth of a second a
// column (a Chinese character two), between 2.5 and 8 seconds. A toast that
// comes meanwhile, anywhere in the window, waits for that and then replaces
// them; words to read replace a timed toast at once. Two toasts never show
// together.
TEST_F(SharedViewHelpersTest, WordsToReadStayTheirReadingTimeAndTheNextToastWaitsForThem) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  auto other = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(host);
  window().addSubview(other);
  struct Row {
    const char* name;
    std::string words;
    double given;    // the time the screen gives
    double reading;  // by the rule above, worked out by hand
  };
  const Row rows[] = {
      {"eleven Chinese characters", "您已不在这个家庭群组中", 2, 3.2},
      {"a short text: the shortest time", "OK", 1, 2.5},
      {"a screen's time longer than the reading", "插座稍后完成了恒温设置", 5, 3.2},
      {"a long text: the longest time", std::string(200, 'x'), 2, 8},
      {"Latin letters: one column each", "You are no longer in this family group", 1, 4.8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(ui::toast_turns::readingSeconds(row.words), row.reading, 1e-9);
    auto words = ui::showToastToRead(row.words, host.get(), row.given);
    ASSERT_TRUE(words);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{row.words});
    // A timed toast of another view waits while the words are read.
    advance(0.5);
    auto next = ui::showToast("恒温设置成功", other.get(), 2);
    ASSERT_TRUE(next);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{row.words}) << "drawn over the words to read";
    advance(row.reading - 0.5 - 0.05);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{row.words}) << "the words went before their time";
    advance(0.1);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{"恒温设置成功"}) << "the waiting toast did not replace them";
    EXPECT_EQ(words->superview(), nullptr);
    // It keeps its own time, from when it shows.
    advance(2 - 0.1);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{"恒温设置成功"});
    // Words to read wait for a timed toast to have shown for its time (the
    // user's own answer is never cut short by late words), then replace it.
    auto late = ui::showToastToRead(row.words, other.get(), row.given);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{"恒温设置成功"}) << "the answer was cut short";
    double waited = 0;
    while (toastsShown() != std::vector<std::string>{row.words} && waited < 0.5) {
      advance(0.01);
      waited += 0.01;
    }
    // The answer showed from the end of the words before it (1.95 s ago).
    EXPECT_NEAR(waited, 0.05, 0.015) << "the words waited for the rest of the answer's time only";
    EXPECT_EQ(next->superview(), nullptr);
    // And stay the longer of their reading time and the screen's, from when
    // they show.
    const double shown = std::max(row.reading, row.given);
    advance(shown + ui::ProgressHUD::kFadeDuration - 0.05);
    EXPECT_EQ(late->superview(), other.get());
    advance(0.1);
    EXPECT_TRUE(toastsShown().empty());
    EXPECT_EQ(late->superview(), nullptr);
  }
  EXPECT_EQ(ui::showToastToRead("", host.get(), 2), nullptr) << "no words, no toast";
}

// No notice is lost when the screen it was said on goes: a toast waiting for
// its turn then shows on the screen in front, and words showing follow the
// user there for the rest of their time. The user leaves by going back or by
// opening the next screen.
TEST_F(SharedViewHelpersTest, ANoticeWhoseScreenGoesIsSaidOnTheScreenInFront) {
  const std::string late = "插座稍后完成了USB设置";  // words to read, 3.2 s
  const double reading = ui::toast_turns::readingSeconds(late);
  struct Row {
    const char* name;
    bool waiting;  // the notice waits for its turn behind the late words (else: the late words themselves)
    bool back;     // the user goes back (else: a next screen opens over it)
  };
  const Row rows[] = {
      {"a notice waiting for its turn, the user goes back", true, true},
      {"a notice waiting for its turn, a next screen opens", true, false},
      {"late words showing, the user goes back", false, true},
      {"late words showing, a next screen opens", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto first = ui::make<ui::ViewController>();
    auto leaving = ui::make<ui::ViewController>();
    auto next = ui::make<ui::ViewController>();
    auto nav = ui::make<ui::NavigationController>(first);
    setRoot(nav);
    nav->push(leaving, false);
    settle();
    ui::showToastToRead(late, leaving->view().get(), 2);
    std::shared_ptr<ui::ProgressHUD> notice;
    if (row.waiting) notice = ui::showToast("插座删除成功", leaving->view().get(), 2);
    // Only the stack holds the screen, as in the application: gone back
    // from, it is gone with its view.
    leaving.reset();
    advance(0.5);
    if (row.back) nav->pop(false);
    else nav->push(next, false);
    settle();
    ui::View* front = (row.back ? first : next)->view().get();
    if (row.waiting) {
      advance(reading - 0.5);
      EXPECT_EQ(toastsShown(), std::vector<std::string>{"插座删除成功"}) << "the notice was lost with its screen";
      EXPECT_EQ(notice->superview(), front);
      // It keeps the time its screen gave it.
      advance(2 - 0.05);
      EXPECT_EQ(toastsShown(), std::vector<std::string>{"插座删除成功"});
    } else {
      EXPECT_EQ(toastsShown(), std::vector<std::string>{late}) << "the late words went with their screen";
      EXPECT_EQ(toasts(*front), std::vector<std::string>{late});
      // The rest of their reading time, not more.
      advance(reading - 0.5 - 0.05);
      EXPECT_EQ(toastsShown(), std::vector<std::string>{late});
    }
    advance(0.1 + ui::ProgressHUD::kFadeDuration);
    EXPECT_TRUE(toastsShown().empty());
    setRoot(nullptr);
    settle();
  }
}

// A question asked while a notice waits for its turn waits for it: the
// notice shows for its time first, then the question comes; the notice is
// not shown again after the answer. A question with nothing waiting comes at
// once.
TEST_F(SharedViewHelpersTest, ANoticeWaitingWhenAQuestionOpensIsShownBeforeIt) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(host);
  const std::string late = "插座稍后完成了USB设置";
  const double reading = ui::toast_turns::readingSeconds(late);
  struct Row {
    const char* name;
    bool alertController;  // the newer alert form (else the alert view)
  };
  for (const Row& row : {Row{"alert view", false}, Row{"alert controller", true}}) {
    SCOPED_TRACE(row.name);
    ui::showToastToRead(late, host.get(), 2);
    ui::showToast("请输入验证码", host.get(), 2);
    if (row.alertController) {
      auto alert = ui::AlertController::create("", "删除插座？");
      alert->addAction(ui::AlertAction::create("确定", ui::AlertAction::Style::Default));
      alert->present();
    } else {
      ui::AlertView::create("", "删除插座？", nullptr, "确定", {})->show();
    }
    settle();
    EXPECT_FALSE(frontOverlay<ui::DialogOverlay>()) << "the question came over the words";
    advance(reading + 0.05);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{"请输入验证码"});
    EXPECT_FALSE(frontOverlay<ui::DialogOverlay>()) << "the question came before the waiting notice was read";
    advance(2);
    ASSERT_TRUE(frontOverlay<ui::DialogOverlay>()) << "the question never came";
    frontOverlay<ui::DialogOverlay>()->pressButton(0);
    advance(3);
    EXPECT_FALSE(frontOverlay<ui::DialogOverlay>());
    EXPECT_TRUE(toastsShown().empty()) << "said again after the answer";
  }
  // Nothing waiting: at once.
  ui::AlertView::create("", "删除插座？", nullptr, "确定", {})->show();
  EXPECT_TRUE(frontOverlay<ui::DialogOverlay>());
  ASSERT_TRUE(answerAlert(0));
}

// The notice of work under way (a file being fetched) takes its turn: it
// waits for words being read, shows until its owner hides it, and, hidden
// before its turn (the work ended), never shows.
TEST_F(SharedViewHelpersTest, ANoticeOfWorkUnderWayWaitsItsTurnAndNeverOutlivesTheWork) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(host);
  const std::string late = "插座稍后完成了USB设置";
  const double reading = ui::toast_turns::readingSeconds(late);
  auto fetching = [&] {
    auto hud = ui::make<ui::ProgressHUD>(host->bounds());
    hud->setMode(ui::ProgressHUD::Mode::Text);
    hud->setLabelText("正在获取文件");
    hud->setRemoveFromSuperViewOnHide(true);
    ui::toast_turns::show(hud, *host, 0, ui::toast_turns::Words::Held);
    return hud;
  };
  struct Row {
    const char* name;
    bool endsBeforeItsTurn;
  };
  for (const Row& row : {Row{"the work ends while the words are read", true}, Row{"the work goes on", false}}) {
    SCOPED_TRACE(row.name);
    ui::showToastToRead(late, host.get(), 2);
    auto hud = fetching();
    EXPECT_EQ(toastsShown(), std::vector<std::string>{late}) << "drawn over the words";
    advance(1);
    if (row.endsBeforeItsTurn) hud->hide(true);
    advance(reading);
    if (row.endsBeforeItsTurn) {
      EXPECT_TRUE(toastsShown().empty()) << "shown after its work ended";
      continue;
    }
    EXPECT_EQ(toastsShown(), std::vector<std::string>{"正在获取文件"});
    advance(60);
    EXPECT_EQ(toastsShown(), std::vector<std::string>{"正在获取文件"}) << "gone while the work runs";
    hud->hide(true);
    advance(1);
    EXPECT_TRUE(toastsShown().empty());
  }
}

// A toast only tells: a click or typing while it shows reaches what lies
// beneath it; a HUD with a spinner still holds the screen while its work runs.
TEST_F(SharedViewHelpersTest, AToastTakesNoInputAndASpinnerHoldsTheScreen) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(host);
  int presses = 0;
  auto button = std::make_shared<ui::Button>(Rect(137, 313, 100, 40));
  button->setTitle("Under");
  button->addTarget(ui::control_event::TouchUpInside, [&](ui::Control&) { ++presses; });
  host->addSubview(button);
  auto field = std::make_shared<ui::TextField>(Rect(40, 330, 60, 30));
  host->addSubview(field);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ui::ProgressHUD>()> show;
    bool reaches;
  };
  const std::vector<Case> cases = {
      {"toast", [&] { return ui::showToast("Please input your email", host.get(), 2); }, true},
      {"kit toast", [&] {
         platform::textToast()->show("Saved", host.get(), 2);
         return ui::ProgressHUD::HUDForView(host.get());
       }, true},
      {"spinner", [&] { return ui::ProgressHUD::showHUDAddedTo(host.get(), false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presses = 0;
    field->resignFirstResponder();
    field->setText("");
    auto hud = c.show();
    ASSERT_TRUE(hud);
    ASSERT_TRUE(ui::test::isShown(*hud));
    tapAt(button->convertPoint({50, 20}, nullptr));
    EXPECT_EQ(presses, c.reaches ? 1 : 0);
    tapAt(field->convertPoint({30, 15}, nullptr));
    EXPECT_EQ(field->isFirstResponder(), c.reaches);
    if (c.reaches) {
      pressKey("A");
      EXPECT_FALSE(field->text().empty());
    }
    ui::ProgressHUD::hideAllHUDsForView(host.get(), false);
    settle();
  }
}

// A failure shown on a page leaves nothing turning under its text: the
// HUD's spinner goes, a spinner of the page stops and hides, a busy ring
// stands still; the toast saying the failure stays its time.
TEST_F(SharedViewHelpersTest, AFailureLeavesNoSpinnerUnderItsText) {
  auto page = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  window().addSubview(page);
  auto spinner = ui::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
  page->addSubview(spinner);
  spinner->startAnimating();
  auto ring = ui::make<ui::JSRingView>(Rect(100, 100, 50, 50));
  page->addSubview(ring);
  ring->start();
  ui::ProgressHUD::showHUDAddedTo(page.get(), false);
  auto toast = ui::showToast("Loading failed", page.get(), 2);
  // A hidden spinner is not shown turning.
  auto hidden = ui::make<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
  hidden->setHidesWhenStopped(false);
  hidden->startAnimating();
  hidden->setHidden(true);
  page->addSubview(hidden);
  EXPECT_EQ(ui::spinnersIn(window()).size(), 3u) << "the HUD's, the page's spinner, the ring";

  LoadFailureView::show(*page, "Loading failed");
  settle();
  EXPECT_EQ(ui::spinnersIn(window()), std::vector<ui::View*>{});
  EXPECT_FALSE(spinner->isAnimating());
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(ring->isHidden()) << "the ring stands still";
  EXPECT_TRUE(ui::test::isShown(*toast));
}

TEST_F(SharedViewHelpersTest, TextWidthIsUnroundedAndWrapsAtTheMaximum) {
  const ui::Font font = ui::Font::system(15);
  const double single = ui::textWidthForFont(font, "Hello", 1000, 1000);
  EXPECT_DOUBLE_EQ(single, ui::textWidth("Hello", font));
  const std::string longText = "one two three four five six seven eight nine ten";
  const double wrapped = ui::textWidthForFont(font, longText, 80, 1000);
  EXPECT_LE(wrapped, 80.0);
  EXPECT_GT(wrapped, 0.0);
}

TEST(MVExtUIColor, HtmlHexTable) {
  struct Row {
    const char* text;
    uint32_t argb;
  };
  const std::vector<Row> rows{
      {"", 0xFF000000},         {"#FF000000", 0xFF000000}, {"ff0000", 0xFFFF0000}, {"#ff0000", 0xFFFF0000},
      {"0xff0000", 0xFFFF0000}, {"80ff0000", 0x80FF0000},  {"xyz", 0xFF000000},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MVExt_UIColor::getARGB(MVExt_UIColor::colorWithHTMLHex(row.text)), row.argb) << row.text;
  }
  EXPECT_EQ(MVExt_UIColor::getARGB(ui::Color::whiteColor()), 0xFFFFFFFFu);
  EXPECT_EQ(MVExt_UIColor::getARGB(MVExt_UIColor::colorWithRGB(0x7F123456)), 0xFF123456u);
  EXPECT_EQ(MVExt_UIColor::getARGB(MVExt_UIColor::colorWithIntRed(1, 2, 3)), 0xFF010203u);
}

TEST_F(SharedViewHelpersTest, ScaleToSizeGivesTheExactSize) {
  const ui::Image source = ui::Image::render(Size{10, 20}, 1, true, [](ui::Painter& p) {
    p.fillRect(Rect(0, 0, 10, 20), ui::Color::redColor());
  });
  const ui::Image scaled = Scale::scaleToSize(source, Size{30, 15});
  EXPECT_EQ(scaled.size().width, 30);
  EXPECT_EQ(scaled.size().height, 15);
  EXPECT_EQ(scaled.pixel(scaled.pixelWidth() - 1, scaled.pixelHeight() - 1), ui::Color::redColor());
}

TEST_F(SharedViewHelpersTest, CaptureScreenCropsOrLeavesTheRestTransparent) {
  window().setBackgroundColor(ui::Color::greenColor());
  const double scale = platform::deviceProfile().scale;
  const ui::Image small = ui::MVImageUtil::captureScreen(Size{100, 50});
  EXPECT_EQ(small.pixelWidth(), static_cast<int>(100 * scale));
  EXPECT_EQ(small.pixel(0, 0), ui::Color::greenColor());
  const Size windowSize = window().bounds().size;
  const ui::Image large = ui::MVImageUtil::captureScreen(Size{windowSize.width + 20, windowSize.height});
  EXPECT_EQ(large.pixel(large.pixelWidth() - 1, 0).alpha, 0.0);
  EXPECT_EQ(large.pixel(static_cast<int>(windowSize.width * scale) - 1, 0), ui::Color::greenColor());
}

}  // namespace
