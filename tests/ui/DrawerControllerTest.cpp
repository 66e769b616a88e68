// SPDX-License-Identifier: GPL-3.0-or-later
// The side drawer: opening and closing by call, by pans and taps within the
// gesture masks, the half-width rule and the fraction reported while moving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/DrawerController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

namespace gesture = ui::drawer_gesture;
using ui::Point;
using ui::Rect;

// Fractions in these tests are a visible width divided by this, so the half-way mark is 125. The
// pan offsets in the tables are plain numbers chosen around 250 and have to be worked out again if
// it changes.
constexpr double kWidth = 250;  // the drawer's maximum width in these tests

// A test calls build(), drives the drawer by calls or touches, and lets settle() play out the
// animation before reading where it came to rest. The drawer's two blocks write into the logs
// below, so a test can check what was reported on the way as well as the end state.
class DrawerControllerTest : public ui::test::AppHarness {
 protected:
  // A drawer over a plain centre screen (or, with `navigation`, a navigation
  // controller whose bar is shown) with a button in the middle of the centre.
  void build(bool navigation = false, bool barHidden = false) {
    // Tables call build() once per case, because a case may leave the drawer open. It replaces the
    // screens, drawer and button but leaves the logs and the press count as they were, so those
    // loops clear the logs they compare.
    centerContent = ui::make<ui::ViewController>();
    left = ui::make<ui::ViewController>();
    ui::ViewControllerPtr center = centerContent;
    if (navigation) {
      nav = ui::make<ui::NavigationController>(centerContent);
      nav->setNavigationBarHidden(barHidden, false);
      center = nav;
    }
    drawer = ui::make<ui::DrawerController>(center, left);
    drawer->setMaximumLeftDrawerWidth(kWidth);
    // With stretching off, a pan beyond the maximum is held there: an offset of 320 reports 1.0
    // and not 1.28.
    drawer->setShouldStretchDrawer(false);
    drawer->setDrawerVisualStateBlock([this](ui::DrawerController&, double f) { fractions.push_back(f); });
    // The width is read when the block runs, so the log shows both how many gestures ended and
    // where the drawer stood at that moment.
    drawer->setGestureCompletionBlock([this](ui::DrawerController& d) { gestureEnds.push_back(d.visibleLeftDrawerWidth()); });
    setRoot(drawer);
    button = ui::make<ui::Button>(Rect(100, 300, 80, 40));
    button->setTitle("Press");
    button->addTarget(ui::control_event::TouchUpInside, [this](ui::Control&) { ++presses; });
    // The button belongs to the centre's content and not to the drawer's view, so it moves with
    // the centre when the drawer opens.
    centerContent->view()->addSubview(button);
    runUntilIdle();
  }


  // A null target converts to window coordinates. The result equals the visible drawer width as
  // long as the drawer's own view starts at the window's left edge.
  double centerX() const { return centerContent->view()->convertPoint({0, 0}, nullptr).x; }

  std::shared_ptr<ui::ViewController> centerContent, left;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::DrawerController> drawer;
  std::shared_ptr<ui::Button> button;
  // Visible width over maximum width in the order reported, 0 being closed and 1 fully open.
  std::vector<double> fractions;
  std::vector<double> gestureEnds;
  int presses = 0;
};

TEST_F(DrawerControllerTest, CallsOpenCloseAndToggleWithTheirCompletions) {
  build();
  struct Step {
    std::string name;
    std::function<void(ui::DrawerController::Completion)> call;
    bool animated;
    double expectedWidth;
  };
  // The steps share one drawer and each starts from the state the one before it left, so their
  // order matters: the first toggle opens only because the step before it closed.
  const std::vector<Step> steps{
      {"open animated", [&](auto c) { drawer->openLeftDrawer(true, c); }, true, kWidth},
      {"close animated", [&](auto c) { drawer->closeDrawer(true, c); }, true, 0},
      {"toggle from closed", [&](auto c) { drawer->toggleLeftDrawer(false, c); }, false, kWidth},
      {"toggle from open", [&](auto c) { drawer->toggleLeftDrawer(true, c); }, true, 0},
      {"open at once", [&](auto c) { drawer->openLeftDrawer(false, c); }, false, kWidth},
      {"close at once", [&](auto c) { drawer->closeDrawer(false, c); }, false, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    fractions.clear();
    std::vector<bool> done;
    // The callback holds a reference to this iteration's list, so the move has to finish in
    // settle() before the scope ends.
    step.call([&](bool finished) { done.push_back(finished); });
    // Without animation the completion has run; with one it waits for the clock.
    EXPECT_EQ(done.size(), step.animated ? 0u : 1u);
    settle();
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), step.expectedWidth);
    // Even an animated call reports once, with the final fraction: 250 / 250 = 1 for opening and 0
    // / 250 = 0 for closing.
    EXPECT_EQ(fractions, std::vector<double>{step.expectedWidth / kWidth});
    // The centre is moved right by what shows of the drawer; the drawer only shows when open.
    EXPECT_DOUBLE_EQ(centerX(), step.expectedWidth);
    EXPECT_EQ(ui::test::isShown(*left->view()), step.expectedWidth > 0);
    EXPECT_TRUE(gestureEnds.empty());  // calls are no gestures
  }
}

TEST_F(DrawerControllerTest, AMoveCutShortByAnotherReportsUnfinished) {
  build();
  std::vector<bool> first, second;
  drawer->openLeftDrawer(true, [&](bool f) { first.push_back(f); });
  // Nothing advances the clock between the two calls, so the opening is still under way here. Its
  // completion must run once with false and not be dropped.
  drawer->closeDrawer(true, [&](bool f) { second.push_back(f); });
  settle();
  EXPECT_EQ(first, std::vector<bool>{false});
  EXPECT_EQ(second, std::vector<bool>{true});
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
}

TEST_F(DrawerControllerTest, APanReportsItsFractionAndEndsByTheHalfWidthRule) {
  struct Case {
    std::string name;
    // Offsets from where the finger went down, not steps from the previous move: 50 then 100 gives
    // 50 / 250 = 0.2 and 100 / 250 = 0.4, not 0.6.
    std::vector<Point> moves;
    std::vector<double> fractionsWhileMoving;
    double endWidth;
  };
  // Opening needs strictly more than half of 250, so a release at 125 closes and one at 130 opens.
  const std::vector<Case> cases{
      {"less than half: closes", {{50, 0}, {100, 0}}, {50 / kWidth, 100 / kWidth}, 0},
      {"exactly half: closes", {{60, 0}, {125, 0}}, {60 / kWidth, 0.5}, 0},
      {"more than half: opens", {{60, 0}, {130, 0}}, {60 / kWidth, 130 / kWidth}, kWidth},
      {"past the width: held at it, no stretching", {{200, 0}, {320, 0}}, {0.8, 1.0}, kWidth},
      {"back past the start: held at closed", {{80, 0}, {-60, 0}}, {80 / kWidth, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    drawer->setOpenDrawerGestureModeMask(gesture::PanningCenterView);
    // Clearing after build() makes the first entry belong to the first move.
    fractions.clear();
    gestureEnds.clear();
    // The last move is still under the finger when it lifts: the release
    // reports nothing new until the drawer settles.
    pan({60, 500}, c.moves);
    // This has to stop the test on failure, since the range built next would otherwise run past
    // the end of the log.
    ASSERT_GE(fractions.size(), c.moves.size());
    // The doubles are compared exactly, which holds because 200 / 250 rounds to the same value as
    // the literal 0.8.
    EXPECT_EQ(std::vector<double>(fractions.begin(), fractions.begin() + static_cast<long>(c.moves.size())),
              c.fractionsWhileMoving);
    settle();
    EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), c.endWidth);
    EXPECT_DOUBLE_EQ(fractions.back(), c.endWidth / kWidth);
    EXPECT_EQ(gestureEnds, std::vector<double>{c.endWidth});
    // Reports made after the release, while the drawer settles, must stay in range too.
    for (double f : fractions) {
      EXPECT_GE(f, 0);
      EXPECT_LE(f, 1);
    }
  }
}

TEST_F(DrawerControllerTest, OpeningGesturesOutsideTheMaskDoNothing) {
  struct Case {
    std::string name;
    int mask;
    bool navigation;
    bool barHidden;
    Point start;
    bool opens;
  };
  // The navigation bar sits at the top (0-44); the bezel is the centre's left 20 points.
  const std::vector<Case> cases{
      {"no gestures", gesture::None, false, false, {60, 500}, false},
      {"centre pan", gesture::PanningCenterView, false, false, {60, 500}, true},
      {"bezel mask, start inside the edge", gesture::BezelPanningCenterView, false, false, {8, 500}, true},
      {"bezel mask, start away from the edge", gesture::BezelPanningCenterView, false, false, {60, 500}, false},
      {"bar mask, start on the bar", gesture::PanningNavigationBar, true, false, {60, 22}, true},
      {"bar mask, start below the bar", gesture::PanningNavigationBar, true, false, {60, 500}, false},
      {"bar mask, bar hidden", gesture::PanningNavigationBar, true, true, {60, 22}, false},
      {"bar mask, centre without a bar", gesture::PanningNavigationBar, false, false, {60, 22}, false},
      {"tap bits never open", gesture::TapCenterView | gesture::TapNavigationBar | gesture::PanningDrawerView, false,
       false, {60, 500}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.navigation, c.barHidden);
    drawer->setOpenDrawerGestureModeMask(c.mask);
    // The close mask allows a centre pan and tap on purpose: while the drawer is closed those bits
    // must not let a gesture through that the open mask refuses.
    drawer->setCloseDrawerGestureModeMask(gesture::PanningCenterView | gesture::TapCenterView);
    gestureEnds.clear();
    // The last offset, 200, is past the half-way mark of 125, so a case that stays closed does so
    // because of its mask or starting point and not because the pan was too short.
    pan(c.start, {{40, 0}, {120, 0}, {200, 0}});
    settle();
    EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), c.opens ? kWidth : 0);
    EXPECT_EQ(gestureEnds.size(), c.opens ? 1u : 0u);
    // A tap on the closed centre is no drawer gesture either.
    tapAt(c.start);
    settle();
    // Where the pan opened the drawer, the starting point (x of 8 or 60) now lies over the drawer,
    // which covers 0 to 250. The tap therefore misses the centre, and the drawer stays open
    // although the close mask allows centre taps.
    EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), c.opens ? kWidth : 0);
  }
}

TEST_F(DrawerControllerTest, ClosingGesturesFollowTheCloseMask) {
  enum class Act { TapCentre, TapBar, PanCentre, PanFromEdge, PanDrawer };
  struct Case {
    std::string name;
    int mask;
    bool navigation;
    Act act;
    bool closes;
  };
  const std::vector<Case> cases{
      {"tap on the centre", gesture::TapCenterView, false, Act::TapCentre, true},
      {"tap on the centre, not in the mask", gesture::PanningCenterView, false, Act::TapCentre, false},
      {"tap on the bar", gesture::TapNavigationBar, true, Act::TapBar, true},
      {"tap below the bar with only the bar's tap", gesture::TapNavigationBar, true, Act::TapCentre, false},
      {"pan on the centre", gesture::PanningCenterView, false, Act::PanCentre, true},
      {"pan on the centre, not in the mask", gesture::TapCenterView, false, Act::PanCentre, false},
      {"pan from the centre's edge", gesture::BezelPanningCenterView, false, Act::PanFromEdge, true},
      {"pan on the drawer", gesture::PanningDrawerView, false, Act::PanDrawer, true},
      {"pan on the drawer, not in the mask", gesture::PanningCenterView, false, Act::PanDrawer, false},
      {"the mask of 44", 44, false, Act::TapCentre, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.navigation);
    drawer->setOpenDrawerGestureModeMask(gesture::None);
    drawer->setCloseDrawerGestureModeMask(c.mask);
    // Opened without animation, the drawer already stands at 250 when the touch arrives, and the
    // touch points below count on that.
    drawer->openLeftDrawer(false);
    gestureEnds.clear();
    // The last offset leaves 250 - 200 = 50 points showing, less than half, so a pan that is
    // accepted ends closed.
    const std::vector<Point> left{{-40, 0}, {-120, 0}, {-200, 0}};
    switch (c.act) {
      // The open centre begins at x = 250 in the window, so this is 60 points into it.
      case Act::TapCentre: tapAt({kWidth + 60, 400}); break;
      case Act::TapBar: tapAt({kWidth + 60, 22}); break;
      case Act::PanCentre: pan({kWidth + 80, 400}, left); break;
      // Six points into the shifted centre, within its 20-point bezel; the plain centre pan starts
      // 80 points in, well outside it.
      case Act::PanFromEdge: pan({kWidth + 6, 400}, left); break;
      case Act::PanDrawer: pan({200, 400}, left); break;
    }
    settle();
    EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), c.closes ? 0 : kWidth);
    // The braces make a list holding one zero, meaning one gesture that ended closed; a refused
    // gesture must leave the log empty.
    EXPECT_EQ(gestureEnds, c.closes ? std::vector<double>{0} : std::vector<double>{});
  }
}

TEST_F(DrawerControllerTest, TheOpenCentreTakesNoTouchesOfItsOwn) {
  build();
  // With no closing gesture allowed, a tap on the open centre has nothing to do but press the
  // button, which is what must not happen.
  drawer->setCloseDrawerGestureModeMask(gesture::None);
  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(presses, 1);
  drawer->openLeftDrawer(false);
  // The button moved right with the centre; its visible part takes no press.
  const Point shown = button->convertPoint({10, 20}, nullptr);
  // The point lies at 250 + 100 + 10 = 360. Were it outside the window, an unchanged press count
  // would prove nothing.
  ASSERT_LT(shown.x, window().bounds().width());
  tapAt(shown);
  EXPECT_EQ(presses, 1);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), kWidth);
  drawer->closeDrawer(false);
  ASSERT_TRUE(tap(*button));
  EXPECT_EQ(presses, 2);
}

TEST_F(DrawerControllerTest, APanStartingOnAButtonMovesTheDrawerInsteadOfPressingIt) {
  build();
  drawer->setOpenDrawerGestureModeMask(gesture::PanningCenterView);
  // The touch begins in the middle of the button, which spans 100 to 180 across and 300 to 340
  // down, and ends 180 points on, past the half-way mark.
  pan({140, 320}, {{40, 0}, {100, 0}, {180, 0}});
  settle();
  EXPECT_EQ(presses, 0);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), kWidth);
}

TEST_F(DrawerControllerTest, TheScreensFollowTheDrawersSize) {
  build();
  drawer->view()->setFrame(Rect(0, 64, 375, 603));
  drawer->openLeftDrawer(false);
  runUntilIdle();
  // The frame keeps x = 0 although the drawer is open: the shift shows only in the converted
  // window position checked below, which also includes the 64 points the drawer's view was moved
  // down.
  EXPECT_EQ(centerContent->view()->frame(), Rect(0, 0, 375, 603));
  EXPECT_EQ(left->view()->frame(), Rect(0, 0, kWidth, 603));
  EXPECT_EQ(centerContent->view()->convertPoint({0, 0}, nullptr), (Point{kWidth, 64}));
}

TEST_F(DrawerControllerTest, ANewMaximumWidthMovesAnOpenDrawer) {
  build();
  drawer->openLeftDrawer(false);
  // An open drawer takes the new width at once, with no settling, and the centre follows it. The
  // later change to 300 is made while closed and must not bring the drawer into view.
  drawer->setMaximumLeftDrawerWidth(200);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 200);
  EXPECT_DOUBLE_EQ(centerX(), 200);
  drawer->closeDrawer(false);
  drawer->setMaximumLeftDrawerWidth(300);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
  EXPECT_EQ(drawer->centerViewController(), centerContent);
  EXPECT_EQ(drawer->leftDrawerViewController(), left);
  EXPECT_EQ(centerContent->parentViewController(), drawer);
  EXPECT_EQ(left->parentViewController(), drawer);
}

}  // namespace
