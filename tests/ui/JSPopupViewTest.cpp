// SPDX-License-Identifier: GPL-3.0-or-later
// The modal pop-up: card geometry, buttons and their callback, the delayed
// background tap, the bottom-edge card and stacking.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PluralText.h"
#include "platform/Strings.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using ui::JSPopupView;
using ui::Rect;

// Shows pop-ups in the harness window, either built by hand with setters before show() or through
// showWithTitle, and then reads the card's frame or taps its buttons and background. Opening and
// closing are animated by default, so tests settle() before they look, or switch animation off to
// get the final state at once. Button presses report an index to the callback; background taps
// report nothing.
class JSPopupViewTest : public ui::test::AppHarness {
 protected:
  // A pop-up that is still animating out remains a subview of the window, so settle() comes before
  // this check after an animated close.
  bool onScreen(const JSPopupView& p) { return p.superview() == &window(); }
};

TEST_F(JSPopupViewTest, CardGeometry) {
  struct Row {
    const char* name;
    std::optional<std::string> title;
    double bodyWidth;  // 0: no body
    // No list and an empty list differ: without a list there is no button row, while an empty list
    // still adds 44 points of height, 1 + 44 = 45.
    std::optional<std::vector<std::string>> buttons;
    double width, height;
    std::vector<double> buttonWidths;
  };
  const std::vector<Row> rows{
      {"nothing", std::nullopt, 0, std::nullopt, 270, 1, {}},
      {"empty title list gives a blank row", std::nullopt, 0, std::vector<std::string>{}, 270, 45, {}},
      {"wide body", std::nullopt, 300, std::nullopt, 320, 51, {}},
      {"title, body, three buttons", "Prompt", 150, std::vector<std::string>{"A", "B", "C"}, 270, 55 + 50 + 1 + 44,
       {268.0 / 3, 268.0 / 3, 268.0 / 3}},
  };
  for (const auto& row : rows) {
    auto popup = std::make_shared<JSPopupView>();
    popup->setCustomTitle(row.title);
    popup->setButtonTitles(row.buttons);
    if (row.bodyWidth > 0) popup->setCustomView(std::make_shared<ui::View>(Rect(0, 0, row.bodyWidth, 50)));
    // Without animation the frame and the background's alpha have their final values as soon as
    // show() returns.
    popup->setEnableAnimate(false);
    popup->show();
    const Rect card = popup->containerView()->frame();
    EXPECT_DOUBLE_EQ(card.width(), row.width) << row.name;
    EXPECT_DOUBLE_EQ(card.height(), row.height) << row.name;
    EXPECT_DOUBLE_EQ(card.center().x, window().bounds().center().x) << row.name;
    EXPECT_DOUBLE_EQ(card.center().y, window().bounds().center().y) << row.name;
    if (popup->customView()) {
      EXPECT_DOUBLE_EQ(popup->customView()->center().x, row.width / 2) << row.name;
    }
    ASSERT_EQ(popup->buttons().size(), row.buttonWidths.size()) << row.name;
    double x = 0;
    for (size_t i = 0; i < row.buttonWidths.size(); ++i) {
      EXPECT_NEAR(popup->buttons()[i]->frame().width(), row.buttonWidths[i], 1e-9) << row.name;
      EXPECT_NEAR(popup->buttons()[i]->frame().x(), x, 1e-9) << row.name;
      // The next button starts one point after this one ends: 0, then about 90.33, then about
      // 180.67.
      x += row.buttonWidths[i] + 1;
    }
    EXPECT_DOUBLE_EQ(popup->backgroundView()->alpha(), 0.4) << row.name;
    popup->dismiss();
  }
  // The message pop-up is 270 wide.
  auto message = JSPopupView::showWithTitle("Prompt", "Hello", std::vector<std::string>{"Cancel", "OK"}, {});
  EXPECT_DOUBLE_EQ(message->containerView()->frame().width(), 270);
}

// A message longer than the 150 × 50 body (the learning page's "Done"
// prompt in every table's words, a long sentence) takes the card's width and
// the lines its words need: nothing of it is cut.
TEST_F(JSPopupViewTest, AMessageShowsWholeInEveryLanguage) {
  std::vector<std::string> codes;
  for (const auto& entry : std::filesystem::directory_iterator(MORVEK_SOURCE_DIR "/resources/strings"))
    if (entry.path().extension() == ".json") codes.push_back(entry.path().stem().string());
  // Guards the loop below, which would pass without checking anything if the folder held no
  // tables.
  ASSERT_GE(codes.size(), 21u);
  for (const auto& code : codes) {
    ASSERT_TRUE(platform::setLanguage(code));
    // The counts differ in digits and can select different plural forms, so a language is tried
    // with several sentence lengths.
    for (const int64_t groups : {1, 18, 128}) {
      const std::string message = platform::pluralText(platform::textKey("Finished %d group signals"), groups);
      SCOPED_TRACE(code + ": " + message);
      auto popup = JSPopupView::showWithTitle(platform::localized("Prompt"), message,
                                              std::vector<std::string>{platform::localized("Cancel"),
                                                                       platform::localized("OK")},
                                              nullptr);
      settle();
      EXPECT_EQ(testing_support::cutTexts(*popup), std::vector<std::string>{});
      const auto body = popup->customView();
      EXPECT_GE(body->frame().width(), 150);
      EXPECT_GE(body->frame().height(), 50);
      popup->removeFromSuperview();
    }
  }
  // The chosen language outlasts the loop, so English is put back for the message below and for
  // later tests.
  platform::setLanguage("en");
  auto popup = JSPopupView::showWithTitle(
      std::nullopt, "A much longer message than the body of one hundred and fifty points holds on its two lines", {},
      nullptr);
  settle();
  EXPECT_EQ(testing_support::cutTexts(*popup), std::vector<std::string>{});
  // The width is pinned exactly: past it a longer message gets more lines, not a wider body.
  EXPECT_EQ(popup->customView()->frame().width(), JSPopupView::kMinimumBodyWidth - 10);
  popup->removeFromSuperview();
}

TEST_F(JSPopupViewTest, ButtonCallsBackThenCloses) {
  for (bool autoDismiss : {true, false}) {
    std::vector<long> pressed;
    auto popup = JSPopupView::showWithTitle("Prompt", "Sure?", std::vector<std::string>{"Cancel", "OK"},
                                            [&](JSPopupView&, long index) { pressed.push_back(index); });
    // Set after the pop-up is already showing, so the choice has to be honoured when a button is
    // pressed.
    popup->setAutoDismiss(autoDismiss);
    settle();
    ASSERT_TRUE(tap(*popup->buttons()[1]));
    // Checked before settle(): the callback has run by then and does not wait for the closing
    // animation.
    EXPECT_EQ(pressed, std::vector<long>{1});
    settle();
    EXPECT_EQ(onScreen(*popup), !autoDismiss) << autoDismiss;
    // With auto-dismiss off, a press only reports its index and the caller must close the pop-up
    // itself.
    if (!autoDismiss) {
      popup->setEnableAnimate(false);
      popup->dismiss();
      EXPECT_FALSE(onScreen(*popup));  // at once
    }
  }
}

TEST_F(JSPopupViewTest, BackgroundTapWorksAfterOneSecondWithoutCallback) {
  int calls = 0;
  auto popup = JSPopupView::showWithTitle("Prompt", "Hi", std::vector<std::string>{"OK"},
                                          [&](JSPopupView&, long) { ++calls; });
  advance(0.6);
  tapAt(ui::Point{5, 5});
  EXPECT_TRUE(onScreen(*popup));
  // The first tap came at 0.6 s and was ignored; this brings the total to 1.1 s, past the
  // one-second delay.
  advance(0.5);
  tapAt(ui::Point{5, 5});
  settle();
  EXPECT_FALSE(onScreen(*popup));
  EXPECT_EQ(calls, 0);
}

TEST_F(JSPopupViewTest, BottomEdgeCardAndMotionEffect) {
  auto popup = std::make_shared<JSPopupView>();
  popup->setPosition(2);
  // A body as wide as the window shows that the card's extra 20 points are not clamped to the
  // screen: a width of 375 gives 395.
  popup->setCustomView(std::make_shared<ui::View>(Rect(0, 0, window().bounds().width(), 100)));
  popup->setEnableMotionEffects(true);
  popup->show();
  settle();
  const Rect card = popup->containerView()->frame();
  EXPECT_DOUBLE_EQ(card.x(), 0);
  EXPECT_DOUBLE_EQ(card.width(), window().bounds().width() + 20);  // reaches past the right edge
  EXPECT_DOUBLE_EQ(card.maxY(), window().bounds().height());
  EXPECT_EQ(popup->containerView()->cornerRadius(), 0);
  EXPECT_TRUE(popup->hasMotionEffect());
  EXPECT_EQ(popup->containerView()->frame(), card);  // the tilt moves nothing
}

TEST_F(JSPopupViewTest, TwoPopupsStackAndCloseIndependently) {
  auto first = JSPopupView::showWithTitle("One", "1", std::vector<std::string>{"OK"}, {});
  auto second = JSPopupView::showWithTitle("Two", "2", std::vector<std::string>{"OK"}, {});
  settle();
  const auto& order = window().subviews();
  // Gives a pop-up's index among the window's subviews, where a higher index is drawn further in
  // front.
  const auto at = [&](const JSPopupView& p) {
    return std::find_if(order.begin(), order.end(), [&](const ui::ViewPtr& v) { return v.get() == &p; }) - order.begin();
  };
  EXPECT_LT(at(*first), at(*second));
  // The front pop-up goes first, to show that closing it leaves the one behind on screen and still
  // able to take a tap.
  ASSERT_TRUE(tap(*second->buttons()[0]));
  settle();
  EXPECT_FALSE(onScreen(*second));
  EXPECT_TRUE(onScreen(*first));
  ASSERT_TRUE(tap(*first->buttons()[0]));
  settle();
  EXPECT_FALSE(onScreen(*first));
}

}  // namespace
