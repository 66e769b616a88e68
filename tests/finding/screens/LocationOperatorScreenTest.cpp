// SPDX-License-Identifier: GPL-3.0-or-later
// The location wait before the TV operators: the failure state with its
// causes and try-again button, trying again, the operator list taking the
// screen's place, a fix that comes too late, and locating again whenever
// the screen comes back into view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "finding/FindingImageNames.h"
#include "finding/screens/LocationOperatorViewController.h"
#include "finding/screens/OperatorRoadFixture.h"
#include "finding/screens/OperatorViewController.h"

namespace {

using LocationScreen = LocationOperatorViewController;

// The location screen asks for a fix as soon as it is shown, so a test scripts the answer before
// openScreen(); without a script the screen stays in its waiting state.
class LocationOperatorScreenTest : public operator_road::OperatorRoadTest {
 protected:
  // Returns null after a failed expectation instead of asserting, since a fatal assertion needs a
  // void function; callers assert on the result themselves.
  std::shared_ptr<LocationScreen> openScreen() {
    auto screen = std::dynamic_pointer_cast<LocationScreen>(ui::Storyboard::make("LocationOperatorViewController"));
    EXPECT_TRUE(screen) << "the class LocationOperatorViewController is not registered";
    if (screen) open(screen);
    return screen;
  }
  // Finds the buttons by title anywhere below `root` and returns them all, because a repeated
  // failure adds another one. The pointers own nothing and hold as long as the view tree keeps the
  // buttons.
  static std::vector<ui::Button*> tryAgainButtons(ui::View& root) {
    std::vector<ui::Button*> out;
    ui::test::detail::walk(root, [&](ui::View& v) {
      if (auto* b = dynamic_cast<ui::Button*>(&v); b && b->currentTitle() == "Try again") out.push_back(b);
    });
    return out;
  }
  static bool showsImage(ui::ImageView& view, const char* name) {
    return view.image().sameAs(ui::Image::named(name));
  }
};

TEST_F(LocationOperatorScreenTest, WaitingState) {
  auto screen = openScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "Locate operator");
  EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::fromRGB255(236, 240, 241));
  auto image = screen->loactionImage();
  const ui::Rect b = screen->view()->bounds();
  // The picture is centred across and its lower edge lies on the middle of the view: in a view 375
  // wide, x is (375 - 45) / 2 = 165.
  EXPECT_EQ(image->frame(), ui::Rect((b.width() - 45) / 2, b.height() / 2 - 45, 45, 45));
  EXPECT_TRUE(showsImage(*image, finding::images::kLocation));
  EXPECT_EQ(screen->loactionLabel()->text(), "Locating...");
  EXPECT_EQ(screen->loactionLabel()->textColor(), ui::Color::lightGrayColor());
  EXPECT_DOUBLE_EQ(screen->loactionLabel()->frame().minY(), image->frame().maxY() + 10);
  EXPECT_FALSE(screen->errorInfoLabel());
  EXPECT_EQ(location_->starts(), 1);
}

TEST_F(LocationOperatorScreenTest, RefusalShowsTheCausesAndTryingAgainRelocates) {
  location_->scriptRefusal();
  auto screen = openScreen();
  ASSERT_TRUE(screen);
  // Delivers the scripted refusal, which needs no time to pass.
  runUntilIdle();
  auto& view = *screen->view();
  EXPECT_TRUE(showsImage(*screen->loactionImage(), finding::images::kLocationFailed));
  EXPECT_EQ(screen->loactionLabel()->text(), "Location failed");
  EXPECT_EQ(screen->loactionLabel()->textColor(), ui::Color::redColor());
  auto causes = screen->errorInfoLabel();
  ASSERT_TRUE(causes);
  EXPECT_EQ(causes->text(),
            "1. Location services may be switched off\n2. Security software may have taken the app's location permission");
  EXPECT_EQ(causes->textColor(), ui::Color::lightGrayColor());
  EXPECT_DOUBLE_EQ(causes->frame().minY(), screen->loactionLabel()->frame().maxY() + 10);
  auto buttons = tryAgainButtons(view);
  ASSERT_EQ(buttons.size(), 1u);
  const ui::Rect b = view.bounds();
  // The button takes the middle 80 percent of the width: 37.5 to 337.5 in a view 375 wide. It
  // starts 60 above the bottom and is 30 high, so 30 points stay free below it.
  EXPECT_EQ(buttons[0]->frame(), ui::Rect(b.width() * 0.1, b.height() - 60, b.width() * 0.8, 30));
  EXPECT_EQ(buttons[0]->backgroundColor(), ui::Color::fromRGB255(52, 152, 219));
  saveSnapshot("location-failed.png");

  // Trying again: grey text, the locating picture, the causes gone, a new fix asked for.
  location_->setStartScript({});
  ASSERT_TRUE(tap(*buttons[0]));
  EXPECT_EQ(location_->starts(), 2);
  EXPECT_EQ(screen->loactionLabel()->text(), "Locating...");
  EXPECT_EQ(screen->loactionLabel()->textColor(), ui::Color::lightGrayColor());
  EXPECT_TRUE(showsImage(*screen->loactionImage(), finding::images::kLocation));
  EXPECT_FALSE(screen->errorInfoLabel());
  // The test still holds the old label, so a missing superview proves that it was taken off the
  // screen and not merely forgotten by it.
  EXPECT_FALSE(causes->superview());
  // The button stays in place while locating, which is why the next failure brings the count to
  // two.
  EXPECT_EQ(tryAgainButtons(view).size(), 1u);

  // The 30-s time-out fails again: another causes label and button, at the same place.
  advance(30);
  EXPECT_EQ(screen->loactionLabel()->text(), "Location failed");
  ASSERT_TRUE(screen->errorInfoLabel());
  // Collected afresh, since the earlier list was taken before the second failure.
  buttons = tryAgainButtons(view);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->frame(), buttons[1]->frame());
}

TEST_F(LocationOperatorScreenTest, TryingAgainSaysItsOutcome) {
  // A try again ends as the failure before it looked, so its failure is
  // also said; a fix opens the operators; the first failure needs no toast.
  struct Row {
    // `delayMs` matters to the refusals alone; the row with a fix goes through scriptFixIn without
    // it.
    const char* what;
    bool fix;
    int64_t delayMs;
  };
  for (const Row& row : {Row{"refused at once", false, 0}, Row{"refused later", false, 3000},
                         Row{"a fix", true, 0}}) {
    SCOPED_TRACE(row.what);
    // Each row gets a whole new stage. The calls stay paired: this TearDown closes the SetUp of
    // the framework or of the row before, and the framework's own closes the last row's.
    TearDown();
    SetUp();
    location_->scriptRefusal();
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    runUntilIdle();
    EXPECT_TRUE(toasts(*screen->view()).empty()) << "the first failure is on the screen itself";
    auto buttons = tryAgainButtons(*screen->view());
    ASSERT_EQ(buttons.size(), 1u);
    // The new script has to be in place before the tap, because the tap itself starts the request.
    if (row.fix) {
      scriptFixIn(operator_road::kCityText);
      addProviders({"歌华有线"});
    } else {
      location_->scriptFailure(platform::SimLocation::refusedError(), row.delayMs);
    }
    ASSERT_TRUE(tap(*buttons[0]));
    runUntilIdle();
    // The list has replaced the screen by now; `screen` keeps the old one alive, so its view can
    // still be searched for toasts.
    if (row.fix) {
      EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "operator_list"}));
      EXPECT_TRUE(toasts(*screen->view()).empty());
      continue;
    }
    if (row.delayMs > 0) {
      EXPECT_EQ(screen->loactionLabel()->text(), "Locating...");
      EXPECT_TRUE(toasts(*screen->view()).empty());
      // For the delayed refusal this is 3000 / 1000 + 0.1 = 3.1 seconds, just past the answer.
      // runUntilIdle() alone did not bring it, as the text above shows.
      advance(static_cast<double>(row.delayMs) / 1000 + 0.1);
    }
    EXPECT_EQ(screen->loactionLabel()->text(), "Location failed");
    // The whole list is compared, so a second toast for the same failure would be noticed.
    EXPECT_EQ(toasts(*screen->view()), std::vector<std::string>{"Location failed"});
    // The causes show again under the state text.
    ASSERT_TRUE(screen->errorInfoLabel());
    EXPECT_TRUE(screen->errorInfoLabel()->superview());
  }
}

TEST_F(LocationOperatorScreenTest, FixPutsTheOperatorListInItsPlace) {
  scriptFixIn(operator_road::kCityText);
  addProviders({"歌华有线", "北京联通", "北京电信"});
  auto screen = openScreen();
  ASSERT_TRUE(screen);
  runUntilIdle();
  // Replaced without animation: nothing is moving.
  EXPECT_FALSE(nav_->isTransitioning());
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "operator_list"}));
  auto list = std::dynamic_pointer_cast<OperatorViewController>(nav_->topViewController());
  ASSERT_TRUE(list);
  // Without the default rows the table holds the operators alone: three providers give three rows.
  EXPECT_FALSE(list->showDefault());
  ASSERT_TRUE(list->location());
  EXPECT_EQ(list->location()->_city, operator_road::kCityText);
  settle();
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
  // Going back leads past the location screen.
  tapLeftBarItem();
  // The location screen was replaced and not covered, so one step back reaches home and does not
  // start another search.
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});
}

TEST_F(LocationOperatorScreenTest, FixAfterGoingBackChangesNothing) {
  // The answer is due after five seconds, long after the screen has been popped.
  scriptFixIn(operator_road::kCityText, 5000);
  std::weak_ptr<LocationScreen> weak;
  {
    // The strong reference ends with this block; kept any longer, it would hold the screen alive
    // and the last check could not succeed.
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    weak = screen;
  }
  nav_->pop(true);
  settle();
  // Ten seconds take the clock past the scripted fix, so a late answer has had its chance to open
  // the list.
  advance(10);
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});
  // Neither the stack nor the request that was still open keeps the screen alive.
  EXPECT_TRUE(weak.expired());
}

TEST_F(LocationOperatorScreenTest, ComingBackIntoViewLocatesAgain) {
  auto screen = openScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(location_->starts(), 1);
  // With no script the first request is still open when the cover hides the screen, so coming back
  // has a pending request to supersede.
  nav_->push(ui::make<ui::PlaceholderViewController>("cover", "test"), true);
  settle();
  nav_->pop(true);
  settle();
  EXPECT_EQ(location_->starts(), 2);
  // The request the new one superseded is no failure of the user's.
  EXPECT_EQ(screen->loactionLabel()->text(), "Locating...");
  EXPECT_FALSE(screen->errorInfoLabel());
}

}  // namespace
