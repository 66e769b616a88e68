// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll views, tables, collections, wheels and text fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/CollectionView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/PickerView.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::IndexPath;
using ui::make;
using ui::Rect;

class ContainerTest : public ui::test::AppHarness {
 protected:
};

// Writes down the order of a scroll view's delegate calls as short names, so a test can compare a
// whole gesture with one list.
class ScrollLog : public ui::ScrollViewDelegate {
 public:
  std::vector<std::string> calls;
  void note(const std::string& c) {
    // Only a direct repeat is dropped. A second run of "scroll" after another call is recorded
    // again, which is how the drag and the coasting appear as two separate entries.
    if (calls.empty() || calls.back() != c) calls.push_back(c);  // did-scroll runs collapsed
  }
  void scrollViewDidScroll(ui::ScrollView&) override { note("scroll"); }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { note("willBeginDragging"); }
  // The plus sign marks a drag that goes on into deceleration after the finger lifts.
  void scrollViewDidEndDragging(ui::ScrollView&, bool d) override { note(d ? "didEndDragging+" : "didEndDragging"); }
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override { note("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ui::ScrollView& v) override {
    note("didEndDecelerating");
    endOffsets.push_back(v.contentOffset());
  }
  // Where the content stood each time a deceleration ended. Its size also tells how often that
  // happened.
  std::vector<ui::Point> endOffsets;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { note("didEndScrollingAnimation"); }
};

TEST_F(ContainerTest, PagingDragSnapsToAPageInThePhonesOrder) {
  auto scroll = make<ui::ScrollView>(Rect(0, 0, 300, 200));
  scroll->setContentSize({900, 200});
  scroll->setPagingEnabled(true);
  auto log = std::make_shared<ScrollLog>();
  scroll->setScrollDelegate(log);
  window().addSubview(scroll);
  // Slowly drag two thirds of a page to the left, then let go.
  touchDown({250, 100});
  // Twenty moves of 10 points, 0.1 s apart, make 200 points at about 100 points a second. At that
  // speed the distance, and not a flick, has to decide the page.
  for (int i = 1; i <= 20; ++i) {
    advance(0.1);
    touchMove({250.0 - 10 * i, 100});
  }
  touchUpAt({50, 100});
  // No time has passed since the finger lifted, so the view has announced its deceleration but not
  // yet finished it.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging+",
                                                  "willBeginDecelerating"}));
  EXPECT_TRUE(scroll->isDecelerating());
  advance(0.3);
  EXPECT_EQ(log->calls.back(), "didEndDecelerating");
  // The drag left the offset at 200 of a 300-point page, past the halfway mark, so it snaps on to
  // 300 and not back to 0.
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{300, 0}));
  // The wheel turns a page at a time while paging.
  wheel({150, 100}, 0, -120);
  advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{600, 0}));
  wheel({150, 100}, 0, -120);
  advance(0.3);
  // The content is 900 wide and the view 300, so 600 is the largest offset and a further turn of
  // the wheel changes nothing.
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{600, 0}));  // the last page
}

// Checks the harness's scrollTo as much as the view: it must go through the full sequence of a
// real gesture, with a drag, a release and a coast, and come to rest on the requested offset.
TEST_F(ContainerTest, ScrollToDragsAndCoastsOntoTheOffset) {
  struct Case {
    bool paging;
    ui::Point from, to;
  };
  const std::vector<Case> cases{
      {true, {0, 0}, {600, 0}},      // two pages in one go
      {true, {600, 0}, {300, 0}},    // back one page
      {false, {0, 0}, {0, 250}},     // a flick down the content
      {false, {0, 400}, {0, 120}},   // and back up
  };
  for (const auto& c : cases) {
    auto scroll = make<ui::ScrollView>(Rect(0, 0, 300, 200));
    scroll->setContentSize(c.paging ? ui::Size{900, 200} : ui::Size{300, 1000});
    scroll->setPagingEnabled(c.paging);
    // The starting offset is set before the log is attached, so it leaves no "scroll" entry in
    // front of the gesture.
    scroll->setContentOffset(c.from, false);
    auto log = std::make_shared<ScrollLog>();
    scroll->setScrollDelegate(log);
    window().addSubview(scroll);
    scrollTo(*scroll, c.to);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging+",
                                                    "willBeginDecelerating", "scroll", "didEndDecelerating"}))
        << c.to.x << "," << c.to.y;
    // A single landing: the coast must reach its target in one go, even across two pages, without
    // stopping on the way.
    ASSERT_EQ(log->endOffsets.size(), 1u);
    EXPECT_NEAR(log->endOffsets[0].x, c.to.x, 0.01);
    EXPECT_NEAR(log->endOffsets[0].y, c.to.y, 0.01);
    scroll->removeFromSuperview();
  }
}

// A vertical list inside a horizontal pager: each drag moves the scroll view
// whose content can go that way.
TEST_F(ContainerTest, ADragAcrossANestedListMovesTheViewThatScrollsThatWay) {
  auto pager = make<ui::ScrollView>(Rect(0, 0, 300, 200));
  pager->setContentSize({900, 200});
  pager->setPagingEnabled(true);
  auto list = make<ui::ScrollView>(Rect(0, 0, 300, 200));
  list->setContentSize({300, 1000});
  pager->addSubview(list);
  window().addSubview(pager);
  struct Case {
    const char* name;
    ui::Point drag;
    ui::Point pagerOffset, listOffset;
  };
  // The cases run in order on the same two views. The first drag leaves the list at 60, and the
  // second expects it to be still there while the pager turns.
  for (const auto& c : {Case{"along", {0, -60}, {0, 0}, {0, 60}}, Case{"across", {-200, 0}, {300, 0}, {0, 60}}}) {
    SCOPED_TRACE(c.name);
    const ui::Point start = pager->convertPoint({150, 100}, nullptr);
    touchDown(start);
    advance(0.2);
    touchMove({start.x + c.drag.x / 2, start.y + c.drag.y / 2});
    advance(0.05);
    touchMove({start.x + c.drag.x, start.y + c.drag.y});
    // The finger rests before it lifts, so no speed is left to carry the list past 60. The pager,
    // left at 200, still snaps to its next page at 300.
    advance(0.5);
    touchUpAt({start.x + c.drag.x, start.y + c.drag.y});
    advance(1.0);
    EXPECT_EQ(pager->contentOffset(), c.pagerOffset);
    EXPECT_EQ(list->contentOffset(), c.listOffset);
  }
  pager->removeFromSuperview();
}

TEST_F(ContainerTest, OffsetsAreClampedAndAnimatedOffsetsReportTheirEnd) {
  auto scroll = make<ui::ScrollView>(Rect(0, 0, 300, 200));
  scroll->setContentSize({300, 1000});
  scroll->setBounces(false);
  auto log = std::make_shared<ScrollLog>();
  scroll->setScrollDelegate(log);
  window().addSubview(scroll);
  wheel({150, 100}, 0, 120);  // up past the top
  EXPECT_EQ(scroll->contentOffset().y, 0);
  // Far more than the content can scroll. The offset stops at 1000 - 200 = 800, and with bouncing
  // off it may not go beyond that even for a moment.
  wheel({150, 100}, 0, -5000);
  EXPECT_EQ(scroll->contentOffset().y, 800);
  log->calls.clear();
  scroll->setContentOffset({0, 100}, true);
  advance(0.3);
  // An animated move reports its end through a call of its own, and none of the dragging or
  // decelerating calls appear.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
  scroll->scrollRectToVisible(Rect(0, 500, 10, 10), false);
  // The view shows 100 to 300 and the rectangle ends at 510. The smallest move that reveals it
  // puts its lower edge at the bottom of the view: 510 - 200 = 310.
  EXPECT_EQ(scroll->contentOffset().y, 310);
}

// A table of `rows` rows that counts the cells it makes.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Rows in each section. The table trusts these numbers, so a test that deletes rows must change
  // them as well.
  std::vector<int> counts{100};
  // Counts the cells created, not the rows shown, which is how reuse becomes visible to a test.
  int made = 0;
  std::vector<std::string> calls;
  int numberOfSections(ui::TableView&) override { return static_cast<int>(counts.size()); }
  int numberOfRows(ui::TableView&, int s) override { return counts[static_cast<size_t>(s)]; }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, IndexPath ip) override {
    // Gives nothing while no cell is free for reuse, and then a new one is made. A reused cell
    // still carries its old row's words, so the text is set in both cases.
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Value1, "row");
      ++made;
    }
    cell->textLabel()->setText("Row " + std::to_string(ip.row));
    return cell;
  }
  // Only the second section has a title, so a test can look at the height of a titled header.
  std::string titleForHeader(ui::TableView&, int s) override { return s == 1 ? "Second" : ""; }
  void didSelectRow(ui::TableView&, IndexPath ip) override { calls.push_back("select " + std::to_string(ip.row)); }
  void didDeselectRow(ui::TableView&, IndexPath ip) override { calls.push_back("deselect " + std::to_string(ip.row)); }
};

TEST_F(ContainerTest, TableMakesOnlyVisibleRowsAndReusesCells) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 440));
  auto rows = std::make_shared<Rows>();
  window().addSubview(table);
  table->setDataSource(rows);
  table->setDelegate(rows);
  runUntilIdle();
  EXPECT_EQ(table->rowHeight(), 44);
  // 440 / 44 = 10 rows fill the view exactly, so row 9 has a cell and row 10 has none.
  EXPECT_EQ(table->visibleCells().size(), 10u);
  EXPECT_EQ(table->contentSize().height, 4400);
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 9}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 10}));
  const int madeBefore = rows->made;
  // Jumps to offset 2200, where rows 50 to 59 show. None of the first ten rows is still visible,
  // so all their cells are free to be used again.
  table->setContentOffset({0, 44 * 50}, false);
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 55}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 55})->textLabel()->text(), "Row 55");
  EXPECT_EQ(rows->made, madeBefore);  // reused, not made
  auto cell = table->cellForRowAtIndexPath({0, 52});
  EXPECT_EQ(table->indexPathForCell(cell.get()), (IndexPath{0, 52}));
}

TEST_F(ContainerTest, ACellsPictureIsDrawnWholeInsideItsRow) {
  // A picture taller than the row is drawn scaled down, its shape kept; a
  // smaller one at its own size. Either way all of it shows.
  struct Case {
    ui::Size picture;
    ui::Size drawn;
  };
  // The row is 44 high and leaves the picture 36. A 240 × 120 picture is scaled by 36 / 120 = 0.3
  // to 72 × 36, and a 24 × 24 one is not enlarged.
  for (const Case& c : {Case{{120, 120}, {36, 36}}, Case{{240, 120}, {72, 36}}, Case{{24, 24}, {24, 24}}}) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height));
    auto cell = make<ui::TableViewCell>();
    cell->setFrame(Rect(0, 0, 375, 44));
    // Nothing is painted, as only the size of the picture matters here.
    cell->imageView()->setImage(ui::Image::render(c.picture, 1, true, [](ui::Painter&) {}));
    cell->layoutSubviews();
    const auto& picture = *cell->imageView();
    // Works out where the picture lands from the view's content mode, since the view's own frame
    // does not tell how much of the picture shows.
    const Rect drawn = ui::contentRect(picture.contentMode(), picture.image().size(), picture.bounds());
    EXPECT_NEAR(drawn.width(), c.drawn.width, 0.01);
    EXPECT_NEAR(drawn.height(), c.drawn.height, 0.01);
    EXPECT_GE(drawn.minX(), -0.01);
    EXPECT_GE(drawn.minY(), -0.01);
    EXPECT_LE(drawn.maxX(), picture.bounds().width() + 0.01);
    EXPECT_LE(drawn.maxY(), picture.bounds().height() + 0.01);
    EXPECT_LE(picture.frame().maxY(), 44);
  }
}

// A two-column row: the title as wide as its words and the detail the rest.
// Where both do not fit, a title needing no more than half the row keeps its
// width (a long nickname is cut, not the title widened); a longer title takes
// half the row in two lines, or what the detail leaves when the detail is
// short; and with no detail it takes the row.
TEST_F(ContainerTest, ATwoColumnRowGivesTheTitleWhatItNeedsAndTheDetailTheRest) {
  // Which rule sets the title's width: its own words, half the row, what a short detail leaves
  // over, or the whole row when there is no detail.
  enum class Title { Own, Half, BesideDetail, Row };
  struct Case {
    const char* title;
    const char* detail;
    Title room;
  };
  // The table below keeps only the pointer from c_str(), so this string must be declared first and
  // stay unchanged while the cases run.
  const std::string longName = "Ann-Kathrin Müller-Lüdenscheidt of the second floor";
  const Case cases[] = {
      {"Account", "Ann", Title::Own},
      {"Account", longName.c_str(), Title::Own},
      {"账号", "一个很长很长很长很长很长很长很长很长的昵称", Title::Own},
      {"Accessory", "PinDle infrared accessory of the living room", Title::Own},
      {"Umschalten der Bildschirmausrichtung beim Drehen", "Aus", Title::BesideDetail},
      {"Umschalten der Bildschirmausrichtung beim Drehen", longName.c_str(), Title::Half},
      {"Umschalten der Bildschirmausrichtung beim Drehen des Geräts", "", Title::Row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " | " + c.detail);
    auto cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Value1, "row");
    cell->setFrame(Rect(0, 0, 375, 44));
    cell->textLabel()->setText(c.title);
    cell->detailTextLabel()->setText(c.detail);
    cell->layoutSubviews();
    // The row's 375 points less a margin of 15 on each side leave 345 for title, gap and detail.
    const double w = 375 - 15 - 15;
    const auto& title = *cell->textLabel();
    const auto& detail = *cell->detailTextLabel();
    const double titleNeeds = std::ceil(ui::textWidth(c.title, title.font()));
    const double detailNeeds = std::ceil(ui::textWidth(c.detail, detail.font()));
    switch (c.room) {
      case Title::Own:
        EXPECT_EQ(title.frame().width(), titleNeeds);
        EXPECT_EQ(title.drawnLines(), std::vector<std::string>{c.title});
        break;
      case Title::Half:
        // Half of the row is 172.5 points. The long title then wraps, and must do so in exactly
        // two lines.
        EXPECT_EQ(title.frame().width(), w / 2);
        EXPECT_EQ(title.drawnLines().size(), 2u);
        break;
      case Title::BesideDetail:
        // The 8 is the gap between the two labels. The detail keeps its full width and the title
        // gets whatever remains.
        EXPECT_EQ(title.frame().width(), w - 8 - detailNeeds);
        EXPECT_EQ(detail.drawnLines(), std::vector<std::string>{c.detail});
        break;
      case Title::Row:
        EXPECT_EQ(title.frame().width(), w);
        EXPECT_EQ(title.drawnLines().size(), 2u);
        break;
    }
    // The detail takes the rest of the row, beside the title.
    if (*c.detail) {
      // The detail starts right after the gap and runs to the right margin, however wide the title
      // came out. An empty detail has no place to check.
      EXPECT_EQ(detail.frame().minX(), title.frame().maxX() + 8);
      EXPECT_EQ(detail.frame().maxX(), 15 + w);
    }
  }
}

TEST_F(ContainerTest, TableSelectionByTapAndRowDeletion) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 440));
  auto rows = std::make_shared<Rows>();
  rows->counts = {3, 2};
  window().addSubview(table);
  table->setDataSource(rows);
  table->setDelegate(rows);
  runUntilIdle();
  EXPECT_EQ(table->rectForHeaderInSection(1).height(), 22);  // a titled plain header
  tap(*table->cellForRowAtIndexPath({0, 1}));
  tap(*table->cellForRowAtIndexPath({0, 2}));
  // The old row is deselected before the new one is reported as selected, and the first tap has
  // nothing to deselect.
  EXPECT_EQ(rows->calls, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

  // The data source has to change together with the deletion: the table had 3 rows, loses 1 and
  // must find 2 when the updates end.
  table->beginUpdates();
  rows->counts[0] = 2;
  table->deleteRows({{0, 2}});
  table->endUpdates();
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  // The deleted row was the selected one. The selection goes with it and does not slip to a
  // neighbour.
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  EXPECT_EQ(table->visibleCells().size(), 4u);
}

TEST_F(ContainerTest, AnEmptyFooterHidesTheSeparatorsBelowTheLastRow) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 440));
  auto rows = std::make_shared<Rows>();
  rows->counts = {2};
  window().addSubview(table);
  table->setDataSource(rows);
  runUntilIdle();
  // The line under the (empty) third row, 132 points down, at scale 2.
  auto lineAt132 = [&] { return window().snapshot().pixel(400, 263).red; };
  // Pixel row 263 is the last one above 132 points, where the third row would end (3 × 44), and
  // column 400 lies 200 points across. A red value below 0.95 means a grey line over the white
  // background.
  EXPECT_LT(lineAt132(), 0.95);
  // The footer has no size and draws nothing. Merely having one stops the table from ruling lines
  // for rows that do not exist.
  table->setTableFooterView(make<ui::View>());
  runUntilIdle();
  EXPECT_GT(lineAt132(), 0.99);
}

// Supplies a number of cells and writes down the highlight and selection calls in the order they
// come.
class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int count = 7;
  std::vector<std::string> calls;
  int numberOfItems(ui::CollectionView&, int) override { return count; }
  // Relies on a cell having been registered under "item", so each test registers one before the
  // view asks for cells.
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& cv, IndexPath ip) override {
    return cv.dequeueReusableCell("item", ip);
  }
  bool shouldHighlightItem(ui::CollectionView&, IndexPath) override {
    calls.push_back("shouldHighlight");
    return true;
  }
  void didHighlightItem(ui::CollectionView&, IndexPath) override { calls.push_back("didHighlight"); }
  void didUnhighlightItem(ui::CollectionView&, IndexPath) override { calls.push_back("didUnhighlight"); }
  void didSelectItem(ui::CollectionView&, IndexPath ip) override { calls.push_back("select " + std::to_string(ip.row)); }
};

TEST_F(ContainerTest, FlowLinesShareTheirLeftoverBetweenGaps) {
  struct Case {
    double width;
    ui::EdgeInsets inset;
    int count;
    std::vector<double> firstLineX;  // x of the items of the first line
    double secondLineY;
  };
  // A line takes as many items as fit with the minimum spacing, and the leftover widens the gaps.
  // For the first row (300 - 240) / 2 = 30 between items gives 0, 110 and 220. With the insets,
  // (280 - 240) / 2 = 20 gives 10, 110 and 210. The second line starts at 80 + 10 = 90.
  const std::vector<Case> cases{
      // 300 points: three 80-point items fit with 10-point spacing; 60 left over.
      {300, {}, 7, {0, 110, 220}, 90},
      // Inset 10 on both sides: 280 fit three items, gaps of 20.
      {300, {0, 10, 0, 10}, 4, {10, 110, 210}, 90},
      // One item on a line is centred.
      {100, {}, 2, {10}, 90},
  };
  for (const auto& c : cases) {
    ui::FlowLayout layout;
    layout.itemSize = {80, 80};
    layout.sectionInset = c.inset;
    auto cv = make<ui::CollectionView>(Rect(0, 0, c.width, 600), layout);
    cv->registerCell("item", [] { return make<ui::CollectionViewCell>(); });
    auto items = std::make_shared<Items>();
    items->count = c.count;
    cv->setDataSource(items);
    // The view is not in a window here, so the placement must be available from the layout alone,
    // before anything is shown.
    for (size_t i = 0; i < c.firstLineX.size(); ++i)
      EXPECT_DOUBLE_EQ(cv->frameForItem({0, static_cast<int>(i)}).x(), c.firstLineX[i]) << c.width << " item " << i;
    // The index just past the first line's items has to wrap. This also proves that no extra item
    // was squeezed into the first line.
    EXPECT_DOUBLE_EQ(cv->frameForItem({0, static_cast<int>(c.firstLineX.size())}).y(), c.secondLineY);
  }
}

TEST_F(ContainerTest, CollectionTapsHighlightThenSelectAndDeletionReflows) {
  ui::FlowLayout layout;
  layout.itemSize = {100, 100};
  layout.headerReferenceSize = {0, 40};
  auto cv = make<ui::CollectionView>(Rect(0, 0, 375, 600), layout);
  cv->registerCell("item", [] { return make<ui::CollectionViewCell>(); });
  auto items = std::make_shared<Items>();
  window().addSubview(cv);
  cv->setDataSource(items);
  cv->setDelegate(items);
  runUntilIdle();
  EXPECT_EQ(cv->frameForItem({0, 0}).y(), 40);
  // Three items of 100 with gaps of 10 need 320 of the 375 points and a fourth would need 430.
  // Seven items therefore take three lines, with two gaps of 10 between them, below the 40-point
  // header.
  EXPECT_EQ(cv->contentSize().height, 40 + 3 * 100 + 2 * 10);
  ASSERT_TRUE(cv->cellForItemAtIndexPath({0, 4}));
  tap(*cv->cellForItemAtIndexPath({0, 4}));
  // The item is asked first, lights up, goes dark again and only then counts as selected.
  EXPECT_EQ(items->calls,
            (std::vector<std::string>{"shouldHighlight", "didHighlight", "didUnhighlight", "select 4"}));
  // The leftover 75 points make two gaps of 37.5, so the middle column starts at 137.5, and the
  // second line starts at 40 + 100 + 10 = 150. The point (150, 200) is thus in item 4.
  EXPECT_EQ(cv->indexPathForItemAtPoint({150, 200}), (IndexPath{0, 4}));
  EXPECT_FALSE(cv->indexPathForItemAtPoint({5, 5}).has_value());  // the header
  items->count = 6;
  cv->deleteItemsAtIndexPaths({{0, 0}});
  EXPECT_EQ(cv->numberOfItemsInSection(0), 6);
  // The selection follows the item and not its index: item 4 becomes item 3 once item 0 is gone.
  EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
}

// Two columns, the first with a changeable number of rows and the second with three. Picks are
// kept as pairs of row and column.
class Wheel : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  int rows = 5;
  std::vector<std::pair<int, int>> picked;
  int numberOfComponents(ui::PickerView&) override { return 2; }
  int numberOfRows(ui::PickerView&, int c) override { return c == 0 ? rows : 3; }
  std::string titleForRow(ui::PickerView&, int row, int) override { return std::to_string(row); }
  void didSelectRow(ui::PickerView&, int row, int c) override { picked.push_back({row, c}); }
};

TEST_F(ContainerTest, WheelsClampSelectionsAndReportUserMoves) {
  auto picker = make<ui::PickerView>(Rect(0, 400, 375, 216));
  auto wheel = std::make_shared<Wheel>();
  window().addSubview(picker);
  picker->setDataSource(wheel);
  picker->setDelegate(wheel);
  struct Case {
    int row;
    int expected;
  };
  // With five rows the valid range is 0 to 4, so 9 is pulled down to 4 and -3 up to 0.
  for (const auto& c : std::vector<Case>{{2, 2}, {9, 4}, {-3, 0}}) {
    picker->selectRow(c.row, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), c.expected);
  }
  EXPECT_TRUE(wheel->picked.empty());  // programmatic
  picker->selectRow(4, 0, false);
  // The selected row 4 no longer exists when only two rows are left, so reloading has to move the
  // selection to the new last row, 1.
  wheel->rows = 2;
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  // Spinning the first column past its end stops on its last row.
  spin(*picker, 0, 3);
  // The spin ends on the row that was already selected, and a move that changes nothing is not
  // reported.
  EXPECT_TRUE(wheel->picked.empty());  // already there
  picker->selectRow(0, 0, false);
  spin(*picker, 0, 3);
  EXPECT_EQ(wheel->picked.back(), (std::pair<int, int>{1, 0}));  // clamped to the last row
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  // A tap on the row below the selection moves to it.
  tapAt({280, 508 + 32});
  // The tap's y is the picker's centre, 400 + 216 / 2 = 508, plus 32 to reach the next row, and x
  // 280 lies in the second column. That column goes from row 0 to row 1, which is the pair {1, 1}.
  EXPECT_EQ(wheel->picked.back(), (std::pair<int, int>{1, 1}));
  spin(*picker, 1, 0);
  EXPECT_EQ(wheel->picked.back(), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(picker->selectedRowInComponent(1), 0);
}

// A wheel whose even rows show a view of their own.
class ViewWheel : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  int rows = 6;
  std::vector<int> picked;
  int numberOfComponents(ui::PickerView&) override { return 1; }
  int numberOfRows(ui::PickerView&, int) override { return rows; }
  double rowHeightForComponent(ui::PickerView&, int) override { return 40; }
  std::string titleForRow(ui::PickerView&, int row, int) override { return std::to_string(row); }
  // Odd rows return nothing and so fall back to their title. Even rows hand back the view they are
  // offered, if there is one, and otherwise make a new view.
  ui::ViewPtr viewForRow(ui::PickerView&, int row, int, ui::ViewPtr reusing) override {
    if (row % 2) return nullptr;
    if (reusing) return reusing;
    auto view = make<ui::View>(Rect(0, 0, 10, 10));
    // The tag keeps the row the view was first made for, which lets a test recognise the view
    // wherever it turns up.
    view->setTag(100 + row);
    return view;
  }
  void didSelectRow(ui::PickerView&, int row, int) override { picked.push_back(row); }
};

// Row views are laid over their rows, kept while their row stays on the
// wheel, and leave no touch to themselves: the wheel still turns and taps.
TEST_F(ContainerTest, WheelRowsShowTheDelegatesViews) {
  auto picker = make<ui::PickerView>(Rect(0, 400, 375, 216));
  auto wheel = std::make_shared<ViewWheel>();
  window().addSubview(picker);
  picker->setDataSource(wheel);
  picker->setDelegate(wheel);
  auto row0 = picker->viewForRow(0, 0);
  ASSERT_TRUE(row0);
  EXPECT_EQ(row0->tag(), 100);
  EXPECT_EQ(row0->superview(), picker.get());
  const double width = picker->widthForComponent(0);
  // The picker sets the frame itself and ignores the 10 × 10 the view was made with. The view gets
  // the column's width and the row's height, with its middle on the wheel's centre line at 216 / 2
  // = 108.
  EXPECT_EQ(row0->frame(), Rect((375 - width) / 2, 108 - 20, width, 40));
  // A view that took touches would keep them from the wheel underneath, so the picker switches
  // interaction off.
  EXPECT_FALSE(row0->isUserInteractionEnabled());
  EXPECT_FALSE(picker->viewForRow(1, 0));  // the title instead
  auto row2 = picker->viewForRow(2, 0);
  ASSERT_TRUE(row2);
  // Two rows of 40 below the selected one. Rows away from the centre are also drawn fainter.
  EXPECT_EQ(row2->frame().y(), 108 - 20 + 80);
  EXPECT_LT(row2->alpha(), 1);

  // A tap on a row view moves the wheel to it; the view is reused there.
  tapAt(row2->convertPoint(row2->bounds().center(), nullptr));
  EXPECT_EQ(wheel->picked, std::vector<int>{2});
  // The same object as before the tap: the view moves along with its row and is not made anew.
  EXPECT_EQ(picker->viewForRow(2, 0), row2);
  EXPECT_EQ(row2->frame().y(), 108 - 20);
  EXPECT_DOUBLE_EQ(row2->alpha(), 1);
  spin(*picker, 0, 5);
  EXPECT_EQ(wheel->picked.back(), 5);
  // Rows that left the wheel take their views with them.
  wheel->rows = 1;
  // Five of the six rows disappear, among them the selected row 5, so the selection falls back to
  // row 0.
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_FALSE(picker->viewForRow(2, 0));
  // The test still holds row2, so the view lives on, but the picker must have let go of it.
  EXPECT_EQ(row2->superview(), nullptr);
  // Only the view of row 0 is left, so no view of a vanished row lingers in the picker.
  EXPECT_EQ(picker->subviews().size(), 1u);
}

TEST_F(ContainerTest, DatePickerClampsIntoItsRange) {
  auto picker = make<ui::DatePicker>(Rect(0, 400, 375, 216));
  // The limits are midnights in UTC. In another zone the same instants could fall on a different
  // day or even year, and the wheel rows below would be off.
  picker->setTimeZone("UTC");
  picker->setDatePickerMode(ui::DatePicker::Mode::Date);
  const Date min = platform::dateFromMilliseconds(1451606400000);  // 2016-01-01
  const Date max = platform::dateFromMilliseconds(1483228800000);  // 2017-01-01
  picker->setMinimumDate(min);
  picker->setMaximumDate(max);
  int changes = 0;
  picker->addTarget(ui::control_event::ValueChanged, [&](ui::Control&) { ++changes; });
  // The epoch lies before the range, so the date becomes the minimum. The later setDate call, with
  // a day in 2020, lies beyond the range and gives the maximum.
  picker->setDate(platform::dateFromMilliseconds(0));
  EXPECT_EQ(picker->date(), min);
  picker->setDate(platform::dateFromMilliseconds(1600000000000));
  EXPECT_EQ(picker->date(), max);
  // Dates set by code do not fire ValueChanged, and neither do the corrections made to them.
  EXPECT_EQ(changes, 0);
  // The first column counts years from 1900, so 2017 is row 117.
  EXPECT_EQ(picker->wheel()->selectedRowInComponent(0), 2017 - 1900);
  // Stands for a turn by the user, so this one does fire the event. The day and month stay at
  // January 1, which makes the result exactly the minimum.
  picker->wheel()->userSelectRow(2016 - 1900, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(platform::millisecondsSinceEpoch(picker->date()), 1451606400000);
  picker->setMinuteInterval(7);  // not a divisor of 60: ignored
  EXPECT_EQ(picker->minuteInterval(), 1);
}

// Lets only digits through and logs each question as "location+length:replacement", together with
// the start, the return key and the end of editing.
class Gatekeeper : public ui::TextFieldDelegate {
 public:
  std::vector<std::string> calls;
  bool shouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& replacement) override {
    calls.push_back(std::to_string(range.location) + "+" + std::to_string(range.length) + ":" + replacement);
    // An empty replacement, which is what a deletion sends, contains no forbidden character and so
    // passes.
    return replacement.find_first_not_of("0123456789") == std::string::npos;
  }
  bool textFieldShouldReturn(ui::TextField& f) override {
    calls.push_back("return");
    // Giving up the focus ends the editing from inside this call, so "end" is logged after
    // "return".
    f.resignFirstResponder();
    return true;
  }
  void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("begin"); }
  void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("end"); }
};

TEST_F(ContainerTest, TextFieldAsksItsDelegateBeforeEachChange) {
  auto field = make<ui::TextField>(Rect(20, 100, 200, 30));
  auto gate = std::make_shared<Gatekeeper>();
  field->setDelegate(gate);
  window().addSubview(field);
  tap(*field);
  EXPECT_TRUE(field->isFirstResponder());
  typeText(*field, "1a2");
  EXPECT_EQ(field->text(), "12");
  field->deleteBackward();
  EXPECT_EQ(field->text(), "1");
  field->pressReturn();
  // The refused "a" is asked about at position 1 and leaves the text alone, so the "2" is asked
  // about at position 1 too. The deletion then covers one character from position 1, with nothing
  // to replace it.
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"begin", "0+0:1", "1+0:a", "1+0:2", "1+1:", "return", "end"}));
  EXPECT_FALSE(field->isFirstResponder());
  const ui::TextOffering& offering = *field;
  EXPECT_EQ(offering.offeredText(), "1");
  // Characters are counted as the phone counts them (UTF-16 units).
  field->setText("遥控");
  gate->calls.clear();
  field->deleteBackward();
  // The second character is at position 1 with length 1. Counted in UTF-8 bytes it would be at 3
  // with length 3, so this tells the two ways of counting apart.
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"1+1:"}));
  EXPECT_EQ(field->text(), "遥");
}

}  // namespace

namespace {

// Sections of words; the table shows them as they are when it asks.
class Words : public ui::TableViewDataSource {
 public:
  // The table keeps no copy of its own, so a test changes the words here first and then tells the
  // table what to reload.
  std::vector<std::vector<std::string>> sections;
  int made = 0;
  int numberOfSections(ui::TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRows(ui::TableView&, int s) override { return static_cast<int>(sections[static_cast<size_t>(s)].size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("word");
    if (!cell) {
      cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Default, "word");
      ++made;
    }
    cell->textLabel()->setText(sections[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]);
    return cell;
  }
};

TEST_F(ContainerTest, TableShowsItsDataSourceAndReloadedSectionsShowTheirChanges) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 600));
  auto words = std::make_shared<Words>();
  words->sections = {{"Power", "Mute"}, {"Volume +", "Volume -", "Input"}};
  window().addSubview(table);
  table->setDataSource(words);
  runUntilIdle();
  // Cells stack in the order the table adds them; what counts is what shows.
  EXPECT_THAT(ui::test::texts(*table),
              testing::UnorderedElementsAre("Power", "Mute", "Volume +", "Volume -", "Input"));
  words->sections[1] = {"Channel +", "Channel -"};
  // Only section 1 is reloaded, and it shrinks from three rows to two. The cells of section 0 must
  // go on showing their words.
  table->reloadSections({1});
  runUntilIdle();
  EXPECT_THAT(ui::test::texts(*table), testing::UnorderedElementsAre("Power", "Mute", "Channel +", "Channel -"));
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Channel +");
  // The third row is gone with the old words, so its index has no cell any more.
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 2}), nullptr);
}

TEST_F(ContainerTest, AThousandRowTableMaterialisesAboutAScreenful) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 667));
  auto words = std::make_shared<Words>();
  words->sections.resize(1);
  for (int i = 0; i < 1000; ++i) words->sections[0].push_back("Row " + std::to_string(i));
  window().addSubview(table);
  table->setDataSource(words);
  runUntilIdle();
  // 667 / 44 is about 15.2, and the partly visible last row counts too, which makes 16.
  const size_t screenful = static_cast<size_t>(std::ceil(667.0 / 44));  // 16 rows
  // One more is allowed because a scrolled table can show parts of a row at both its top and its
  // bottom edge.
  EXPECT_LE(table->visibleCells().size(), screenful + 1);
  EXPECT_GE(table->visibleCells().size(), screenful);
  // Far down the list the same few cells are reused.
  scrollTo(*table, {0, 20000});
  EXPECT_NEAR(table->contentOffset().y, 20000, 0.01);
  // Whole-number division picks the row at the top edge: row 454 starts at 19976, just above the
  // offset of 20000.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 20000 / 44})->textLabel()->text(), "Row 454");
  EXPECT_LE(table->visibleCells().size(), screenful + 1);
  // Counted over the whole way down. Without reuse, passing more than 400 rows would have made far
  // more cells than this.
  EXPECT_LE(words->made, static_cast<int>(screenful) + 2);
}

TEST_F(ContainerTest, FlowLayoutPlacements) {
  struct Case {
    const char* name;
    double width;
    ui::Size item;
    double spacing;
    ui::Size header;
    int count;
    std::vector<ui::Point> origins;  // of the first items
  };
  // Two items of 159.5 with a gap of 1 fill 320 exactly. Three of 100 leave 20, so the gaps are
  // 10. That row's last line holds just two items, which take the whole leftover of 120 between
  // them and stand at 0 and 220. A lone item of 200 starts at (320 - 200) / 2 = 60.
  const std::vector<Case> cases{
      {"two halves with a 1-point gap on 320", 320, {159.5, 100}, 1, {}, 4,
       {{0, 0}, {160.5, 0}, {0, 101}, {160.5, 101}}},
      {"three a line where they fit", 320, {100, 100}, 1, {}, 5, {{0, 0}, {110, 0}, {220, 0}, {0, 101}, {220, 101}}},
      {"a lone item is centred", 320, {200, 50}, 1, {}, 2, {{60, 0}, {60, 51}}},
      {"items start below the header", 320, {159.5, 100}, 1, {0, 30}, 2, {{0, 30}, {160.5, 30}}},
  };
  for (const auto& c : cases) {
    ui::FlowLayout layout;
    layout.itemSize = c.item;
    layout.minimumInteritemSpacing = c.spacing;
    layout.minimumLineSpacing = c.spacing;
    layout.headerReferenceSize = c.header;
    auto cv = make<ui::CollectionView>(Rect(0, 0, c.width, 600), layout);
    cv->registerCell("item", [] { return make<ui::CollectionViewCell>(); });
    auto items = std::make_shared<Items>();
    items->count = c.count;
    cv->setDataSource(items);
    for (size_t i = 0; i < c.origins.size(); ++i) {
      const Rect f = cv->frameForItem({0, static_cast<int>(i)});
      EXPECT_DOUBLE_EQ(f.x(), c.origins[i].x) << c.name << " item " << i;
      EXPECT_DOUBLE_EQ(f.y(), c.origins[i].y) << c.name << " item " << i;
    }
    EXPECT_DOUBLE_EQ(cv->frameForHeader(0).height(), c.header.height) << c.name;
  }
}

// Takes at most three characters.
class ThreeAtMost : public ui::TextFieldDelegate {
 public:
  bool shouldChangeCharacters(ui::TextField& f, ui::TextRange range, const std::string& replacement) override {
    // The length the text would have after the change: what is there, less the part replaced, plus
    // the new part. A "4" typed after "123" gives 3 - 0 + 1 = 4 and is refused. The digits typed
    // here are one byte each, so size() counts characters.
    const int length = static_cast<int>(f.text().size()) - range.length + static_cast<int>(replacement.size());
    return length <= 3;
  }
  bool textFieldShouldReturn(ui::TextField&) override {
    ++returns;
    return true;
  }
  int returns = 0;
};

TEST_F(ContainerTest, ShouldChangeRefusesAFourthCharacter) {
  auto field = make<ui::TextField>(Rect(20, 100, 200, 30));
  auto limit = std::make_shared<ThreeAtMost>();
  field->setDelegate(limit);
  window().addSubview(field);
  typeText(*field, "1234");
  EXPECT_EQ(field->text(), "123");
  pressReturn(*field);
  // A field that is full and refuses more characters must still pass the return key on to its
  // delegate.
  EXPECT_EQ(limit->returns, 1);
}

}  // namespace
