// SPDX-License-Identifier: GPL-3.0-or-later
// The tab container: pages in a paging scroll view under a segmented control,
// kept in step by taps and swipes, and the tab operation sent to the selected
// page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HMSegmentedControlViewController.h"
#include "ui/widgets/TabOperations.h"

namespace {

using ui::Point;
using ui::Rect;

// A page that counts the tab changes it is told about.
class CountingTab : public ui::ViewController, public ui::TabDidChangedHandler {
 public:
  // The count is never reset, so the tests compare running totals: a page told once by a tap and
  // once more by a swipe stands at 2.
  int changed = 0;
  void tabDidChanged() override { ++changed; }
};

// Makes an empty container the window's root and gives the tests two ways to drive it: show() puts
// counting pages into it, and tapSegment() touches its strip. Expected frames are written in terms
// of the window's width and height, so they hold for whatever size the harness starts with.
class HMSegmentedControlViewControllerTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    container = ui::make<ui::HMSegmentedControlViewController>();
    setRoot(container);
    width = window().bounds().width();
    height = window().bounds().height();
  }

  // Builds the pages, hands them to the container and returns them with their concrete type, so a
  // test can read the counters while the container sees plain view controllers. When titles are
  // given, the caller supplies one for each page.
  std::vector<std::shared_ptr<CountingTab>> show(int count, std::vector<std::string> titles = {}) {
    std::vector<std::shared_ptr<CountingTab>> tabs;
    std::vector<ui::ViewControllerPtr> children;
    for (int i = 0; i < count; ++i) {
      tabs.push_back(ui::make<CountingTab>());
      children.push_back(tabs.back());
    }
    // An empty list means default captions: a count of 2 gives "Tab 0" and "Tab 1".
    if (titles.empty())
      for (int i = 0; i < count; ++i) titles.push_back("Tab " + std::to_string(i));
    // The callback appends to the fixture's list and nothing here empties it, so a test that calls
    // show() twice has to clear the list itself to tell the two sets of pages apart.
    container->setViewControllers(children, titles, [this](int i) { changes.push_back(i); });
    // Queued work runs before the return, so callers read the frames and selection of a container
    // that has come to rest.
    runUntilIdle();
    return tabs;
  }

  // The segment's frame is in the strip's own coordinates, while tapAt() wants a point in the
  // window. Converting to a null view gives window coordinates, so the touch lands right wherever
  // the strip lies.
  void tapSegment(int index) {
    const Rect r = container->segmentedControl()->segmentFrame(index);
    tapAt(container->segmentedControl()->convertPoint(r.center(), nullptr));
    advance(1.0);  // the scroll view's animated move
  }

  std::shared_ptr<ui::HMSegmentedControlViewController> container;
  // Indexes in the order the container reported them. A tap on segment 1 and then on segment 0
  // leaves {1, 0}.
  std::vector<int> changes;
  double width = 0, height = 0;
};

// With a single page there is nothing to switch between, so the 32 points of the strip go back to
// the page and swiping is off.
TEST_F(HMSegmentedControlViewControllerTest, OneChildHidesTheControlAndFillsTheContainer) {
  auto tabs = show(1);
  auto scroll = container->scrollView();
  EXPECT_TRUE(container->segmentedControl()->isHidden());
  EXPECT_EQ(scroll->frame(), Rect(0, 0, width, height));
  EXPECT_FALSE(scroll->isScrollEnabled());
  // Comparing in window coordinates also catches a shift in a view between the page and the
  // window, which the page's own frame would not show.
  EXPECT_EQ(tabs[0]->view()->convertRect(tabs[0]->view()->bounds(), nullptr), Rect(0, 0, width, height));
  EXPECT_EQ(container->selectedViewController(), tabs[0]);
  EXPECT_EQ(tabs[0]->parentViewController(), container);
  EXPECT_TRUE(tabs[0]->isAppeared());
}

// The strip takes the top 32 points and the scroll view the rest. For a window of 375 by 667, the
// scroll view is 635 high, its content is 750 wide, and the pages start at x 0 and 375.
TEST_F(HMSegmentedControlViewControllerTest, TwoChildrenLieSideBySideUnderTheControl) {
  auto tabs = show(2, {"Remote", "Live"});
  auto control = container->segmentedControl();
  auto scroll = container->scrollView();
  EXPECT_FALSE(control->isHidden());
  EXPECT_EQ(control->frame(), Rect(0, 0, width, 32));
  EXPECT_EQ(control->sectionTitles(), (std::vector<std::string>{"Remote", "Live"}));
  EXPECT_EQ(scroll->frame(), Rect(0, 32, width, height - 32));
  EXPECT_EQ(scroll->contentSize(), (ui::Size{2 * width, height - 32}));
  EXPECT_TRUE(scroll->isScrollEnabled());
  EXPECT_TRUE(scroll->isPagingEnabled());
  // Page frames are relative to the scroll content, so y is 0 here although the scroll view itself
  // starts at 32.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(tabs[i]->view()->frame(), Rect(i * width, 0, width, height - 32));
  // The look of the strip: a blue stripe under the whole segment, below the titles, 2 points high.
  EXPECT_EQ(control->selectionIndicatorFrame(), Rect(0, 30, width / 2, 2));
  EXPECT_EQ(control->selectionIndicatorColor(), ui::Color::rgba(0, 0, 1, 1));
  EXPECT_TRUE(control->isVerticalDividerEnabled());
}

// One tap has three effects: the content moves by a page, the callback gets the new index, and the
// page arrived at is told. The page being left hears nothing, which is why its count stays 0 after
// the first tap.
TEST_F(HMSegmentedControlViewControllerTest, ATapOnASegmentScrollsCallsBackAndTellsTheTab) {
  auto tabs = show(2);
  tapSegment(1);
  EXPECT_EQ(container->scrollView()->contentOffset(), (Point{width, 0}));
  EXPECT_EQ(changes, std::vector<int>{1});
  EXPECT_EQ(tabs[1]->changed, 1);
  EXPECT_EQ(tabs[0]->changed, 0);
  EXPECT_EQ(container->selectedViewController(), tabs[1]);
  tapSegment(0);
  EXPECT_EQ(container->scrollView()->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
  EXPECT_EQ(tabs[0]->changed, 1);
}

// The steps build on each other: each starts on the page where the last one ended, and the
// expected lists are totals since show(). That is how the second row proves its point: the
// callback list stays {1} while the count of tab 1 rises from 1 to 2.
TEST_F(HMSegmentedControlViewControllerTest, SwipesSelectThePageTheyEndOn) {
  auto tabs = show(2);
  auto scroll = container->scrollView();
  struct Step {
    std::string name;
    std::function<void()> swipe;
    int selected;
    std::vector<int> changes;
    std::vector<int> told;  // tabDidChanged counts of the two tabs
  };
  // Taken once in window coordinates. The scroll view does not move within the window when its
  // content scrolls, so the same finger position serves for either page.
  const Point centre = scroll->convertPoint(scroll->bounds().center(), nullptr);
  const std::vector<Step> steps{
      {"to page 1", [&] { scrollTo(*scroll, {width, 0}); }, 1, {1}, {0, 1}},
      // A short slow drag springs back onto the same page: only the tab is told.
      {"springs back", [&] { slowDrag(centre, {40, 0}); }, 1, {1}, {0, 2}},
      {"back to page 0", [&] { scrollTo(*scroll, {0, 0}); }, 0, {1, 0}, {1, 2}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.swipe();
    EXPECT_EQ(container->segmentedControl()->selectedSegmentIndex(), step.selected);
    EXPECT_EQ(scroll->contentOffset(), (Point{step.selected * width, 0}));
    EXPECT_EQ(changes, step.changes);
    EXPECT_EQ((std::vector<int>{tabs[0]->changed, tabs[1]->changed}), step.told);
  }
}

// A pad on a page (a view with its own pan, as the box's pointer pad and a
// key group dragged while editing are) takes every drag begun on it, slow or
// quick, in any direction: the pages behind it never move, and the content
// rests on the page it was on.
TEST_F(HMSegmentedControlViewControllerTest, ADragOnAPadOfAPageMovesOnlyThePad) {
  auto tabs = show(2);
  auto scroll = container->scrollView();
  // The pad leaves 20 points free at each side and ends at y 260 of the page, so there is bare
  // page below it for the last drag of the test.
  auto pad = ui::make<ui::View>(Rect(20, 60, width - 40, 200));
  std::vector<Point> padMoves;
  auto padPan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
    // Both states are recorded, so a drag that ends soon after it is recognised still leaves an
    // entry. Translations are measured in the pad, whose own pan this is.
    if (g.state() == ui::GestureRecognizer::State::Changed || g.state() == ui::GestureRecognizer::State::Began)
      padMoves.push_back(static_cast<ui::PanGestureRecognizer&>(g).translationInView(pad.get()));
  });
  pad->addGestureRecognizer(padPan);
  tabs[0]->view()->addSubview(pad);
  settle();
  // The pad must already be in the page, and the page in the window, or this conversion would have
  // no chain of views to follow to window coordinates.
  const Point centre = pad->convertPoint(pad->bounds().center(), nullptr);
  struct Drag {
    const char* name;
    std::function<void()> drag;
  };
  const std::vector<Drag> drags{
      {"slow to the right", [&] { slowDrag(centre, {30, 0}); }},
      {"slow to the left", [&] { slowDrag(centre, {-60, 4}); }},
      {"slow, just past the slop", [&] { slowDrag(centre, {12, 0}); }},
      {"quick to the left", [&] { pan(centre, {{-40, 0}, {-120, 0}, {-200, 0}}); advance(1); }},
      {"quick to the right", [&] { pan(centre, {{40, 0}, {120, 0}}); advance(1); }},
  };
  // Clearing the list first ties the "not empty" check to this one drag. The offset must be
  // exactly 0 after each, so a small shift left by one drag could not hide behind the next.
  for (const auto& drag : drags) {
    SCOPED_TRACE(drag.name);
    padMoves.clear();
    drag.drag();
    EXPECT_FALSE(padMoves.empty()) << "the pad follows the finger";
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(container->segmentedControl()->selectedSegmentIndex(), 0);
  }
  // Checked once after all five drags, since the callback list is not cleared between them.
  EXPECT_TRUE(changes.empty());
  // Beside the pad the page still turns.
  slowDrag(scroll->convertPoint(Point{width / 2, height - 80}, nullptr), {-width * 0.6, 0});
  // This drag covers 0.6 of the width, more than half a page, and begins below the pad. It shows
  // that the page stood still earlier because of the pad and not because scrolling had been turned
  // off.
  EXPECT_EQ(scroll->contentOffset(), (Point{width, 0}));
}

TEST_F(HMSegmentedControlViewControllerTest, ReplacingTheChildrenStartsAgainAtPageZero) {
  // Holding the old pages here keeps them alive after the container lets them go, so the checks
  // below can still ask for their parent and superview.
  auto old = show(2);
  tapSegment(1);
  // Drops the 1 reported by the tap, so that the later check for an empty list speaks about the
  // replacement alone.
  changes.clear();
  auto fresh = show(3);
  EXPECT_EQ(container->segmentedControl()->selectedSegmentIndex(), 0);
  EXPECT_EQ(container->scrollView()->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(container->selectedViewController(), fresh[0]);
  EXPECT_TRUE(changes.empty());  // selecting page 0 again is no change to report
  for (auto& tab : old) {
    EXPECT_EQ(tab->parentViewController(), nullptr);
    EXPECT_EQ(tab->view()->superview(), nullptr);
    EXPECT_FALSE(tab->isOnScreen());
  }
  // Both lists are counted, because a page left behind in either of them would make 4 or 5 instead
  // of 3.
  EXPECT_EQ(container->viewControllers().size(), 3u);
  EXPECT_EQ(container->childViewControllers().size(), 3u);
  EXPECT_EQ(container->scrollView()->contentSize().width, 3 * width);
  // Back to one child: the control goes away again.
  show(1);
  EXPECT_TRUE(container->segmentedControl()->isHidden());
  EXPECT_EQ(container->scrollView()->frame().y(), 0);
}

// The cases run in order on one container, so "Films" from the first row stays in the expected
// titles of the rest. The valid indexes are 0 and 1: -1 and 2 change nothing, while a missing
// title at a valid index becomes an empty string.
TEST_F(HMSegmentedControlViewControllerTest, SetTitleChangesOnlyExistingSegments) {
  show(2, {"Remote", "Live"});
  struct Case {
    std::string name;
    std::optional<std::string> title;
    long index;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases{
      {"index 1", "Films", 1, {"Remote", "Films"}},
      {"index -1", "X", -1, {"Remote", "Films"}},
      {"index equal to the count", "X", 2, {"Remote", "Films"}},
      {"none", std::nullopt, 0, {"", "Films"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container->setTitle(c.title, c.index);
    EXPECT_EQ(container->titles(), c.titles);
    EXPECT_EQ(container->segmentedControl()->sectionTitles(), c.titles);  // shown at once
  }
  // The screen's own title is a different thing and stays as it was.
  container->setTitle("Home");
  EXPECT_EQ(container->title(), "Home");
  EXPECT_EQ(container->titles(), (std::vector<std::string>{"", "Films"}));
}

// The selected index stays at 1 although there is no page left for it, so selectedViewController()
// has to answer null here and not index into the empty list.
TEST_F(HMSegmentedControlViewControllerTest, AnEmptyListLeavesSelectionAndOffsetAsTheyWere) {
  auto tabs = show(2);
  tapSegment(1);
  int called = -1;
  container->setViewControllers({}, {}, [&](int i) { called = i; });
  runUntilIdle();
  EXPECT_EQ(container->segmentedControl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(container->scrollView()->contentOffset(), (Point{width, 0}));
  EXPECT_EQ(container->selectedViewController(), nullptr);
  EXPECT_TRUE(container->viewControllers().empty());
  EXPECT_TRUE(container->segmentedControl()->isHidden());
  EXPECT_EQ(tabs[1]->parentViewController(), nullptr);
  // An assertion that ends the test, because the next line calls the block and must not do so if
  // it is empty.
  ASSERT_TRUE(container->indexChangeBlock());
  // Calling the block by hand shows that the new callback was stored even though the list was
  // empty. The 4 arrives unchanged; no check against the number of pages stands in between.
  container->indexChangeBlock()(4);
  EXPECT_EQ(called, 4);
}

// Page 1 has to start at the new width. An offset left at the old one, say 375 with pages now 300
// wide, would rest between two pages. The strip keeps its 32 points, which leaves 400 - 32 = 368
// for the pages.
TEST_F(HMSegmentedControlViewControllerTest, ANewSizeLaysThePagesOutAgainOnTheSamePage) {
  auto tabs = show(2);
  tapSegment(1);
  container->view()->setFrame(Rect(0, 0, 300, 400));
  runUntilIdle();
  EXPECT_EQ(container->segmentedControl()->frame(), Rect(0, 0, 300, 32));
  EXPECT_EQ(container->scrollView()->frame(), Rect(0, 32, 300, 368));
  EXPECT_EQ(container->scrollView()->contentSize(), (ui::Size{600, 368}));
  EXPECT_EQ(tabs[1]->view()->frame(), Rect(300, 0, 300, 368));
  EXPECT_EQ(container->scrollView()->contentOffset(), (Point{300, 0}));
}

// The page comes from the offset divided by the width, with the fraction dropped and the result
// held within the pages. So 1.7 widths give page 1, not 2; 3.5 widths give 3, held to the last
// page, 2; and -0.6 widths give 0.
TEST_F(HMSegmentedControlViewControllerTest, AnOffsetOutsideTheContentSelectsTheNearestPage) {
  show(3);
  auto scroll = container->scrollView();
  struct Row {
    double x;
    int selected;
  };
  for (const auto& row : {Row{-0.6 * width, 0}, Row{3.5 * width, 2}, Row{1.7 * width, 1}}) {
    SCOPED_TRACE(row.x);
    scroll->setBoundsOrigin({row.x, 0});
    // Setting the origin directly involves no gesture, so the end of the movement is announced by
    // hand. This call is what turns the offset into a selection.
    container->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(container->segmentedControl()->selectedSegmentIndex(), row.selected);
    EXPECT_EQ(container->selectedViewController(), container->viewControllers()[static_cast<size_t>(row.selected)]);
  }
}

// Here setViewControllers() has never been called, unlike the empty-list test, where pages came
// and went. The answer is null in both states.
TEST_F(HMSegmentedControlViewControllerTest, NoChildrenYetAnswersNoSelectedChild) {
  EXPECT_EQ(container->selectedViewController(), nullptr);
  EXPECT_TRUE(container->viewControllers().empty());
}

}  // namespace
