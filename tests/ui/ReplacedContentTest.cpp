// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolled views whose content is replaced: a list, a grid or a plain
// scrolled view scrolled down to its end, then given shorter content by every
// road the kit offers, shows the new content (never rests past its end); a
// grid of views the caller made shows each place's own view however it is
// scrolled.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ui/kit/CollectionView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::IndexPath;
using ui::make;
using ui::Rect;

// Scrolls a list, a grid and a plain scroll view to their end, gives them shorter content and
// checks where they come to rest. Rows and Items are the data sources; a test changes their public
// `count` directly and then calls one of the "roads", the calls after which the view must show the
// new content. Before each road the content is made long again and scrolled down. The last test
// fills the grid with labels made beforehand and checks, while scrolling, that reused cells show
// the label of their own place.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int count = 60;
  int numberOfRows(ui::TableView&, int) override { return count; }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
    // Set on new and reused cells alike, since a reused one still carries the text of another row.
    cell->textLabel()->setText("row " + std::to_string(ip.row));
    return cell;
  }
};

class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int count = 120;
  // Views made once, one a place, shown by whatever cell the grid gives.
  std::vector<ui::ViewPtr> made;
  int numberOfItems(ui::CollectionView&, int) override { return count; }
  ui::CollectionViewCellPtr cellForItem(ui::CollectionView& grid, IndexPath ip) override {
    auto cell = grid.dequeueReusableCell("item", ip);
    // at() throws for a place without a view, so once `made` is filled it must hold at least
    // `count` views. While it is empty the cells stay plain.
    if (!made.empty()) cell->setHostedView(made.at(static_cast<size_t>(ip.item())));
    return cell;
  }
};

class ReplacedContentTest : public ui::test::AppHarness {
 protected:
  ReplacedContentTest() {
    table = make<ui::TableView>(Rect(0, 64, 320, 400));
    window().addSubview(table);
    table->setDataSource(rows);
    table->setDelegate(rows);
    ui::FlowLayout layout;
    layout.itemSize = {90, 44};
    // The grid takes the same rectangle as the table and is added after it, so it lies on top.
    // Each test hides the one it does not scroll.
    grid = make<ui::CollectionView>(Rect(0, 64, 320, 400), layout);
    grid->registerCell("item", [] { return make<ui::CollectionViewCell>(); });
    window().addSubview(grid);
    grid->setDataSource(items);
    grid->setDelegate(items);
    runUntilIdle();
  }
  // Scrolled by the finger down to the end.
  void scrollDown(ui::ScrollView& view) {
    scrollTo(view, view.maximumOffset());
    settle();
    // More than one page down, so a view found at its top afterwards was moved there by the
    // replacement.
    ASSERT_GT(view.contentOffset().y, view.bounds().height()) << "scrolled down";
  }
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<Items> items = std::make_shared<Items>();
  ui::TableViewPtr table;
  ui::CollectionViewPtr grid;
};

TEST_F(ReplacedContentTest, AListScrolledDownShowsItsShorterContentByEveryRoad) {
  struct Road {
    const char* name;
    std::function<void(ui::TableView&)> replace;
  };
  // Some roads name no changed row, such as insertRows with an empty list, and reloadRows names
  // row 0 even when no rows are left. The table has to take in the new count all the same.
  const std::vector<Road> roads = {
      {"reloadData", [](ui::TableView& t) { t.reloadData(); }},
      {"reloadSections", [](ui::TableView& t) { t.reloadSections({0}); }},
      {"endUpdates", [](ui::TableView& t) {
         t.beginUpdates();
         t.endUpdates();
       }},
      {"insertRows", [](ui::TableView& t) { t.insertRows({}); }},
      {"reloadRows", [](ui::TableView& t) { t.reloadRows({IndexPath::forRow(0, 0)}); }},
      {"a new row height", [](ui::TableView& t) { t.setRowHeight(43); }},
      {"a new data source", [this](ui::TableView& t) { t.setDataSource(rows); }},
  };
  grid->setHidden(true);
  // Rows still under the view keep it at the new end; content that ends
  // above it starts at its top.
  struct Shorter {
    int rows;
    bool fromTop;
  };
  // Insets aside, 60 rows of 44 are 2640 high and the 400-high view ends at offset 2240. 55 rows
  // are 2420 high and still reach under that offset, so the table rests at its new end. 20 rows
  // are only 880 high and end above it, so the table starts at its top although 880 is more than
  // one page.
  for (const Shorter c : {Shorter{0, true}, Shorter{3, true}, Shorter{20, true}, Shorter{55, false}}) {
    const int shorter = c.rows;
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(road.name) + ", " + std::to_string(shorter) + " rows");
      rows->count = 60;
      // Undoes the 43 that the row height road leaves behind. It is also the only call between the
      // new count and the scroll, so the table must have its 60 rows back after it, or the check
      // in scrollDown() fails.
      table->setRowHeight(44);
      scrollDown(*table);
      rows->count = shorter;
      road.replace(*table);
      settle();
      EXPECT_LE(table->contentOffset().y, table->maximumOffset().y) << "rests past its end";
      EXPECT_GE(table->contentOffset().y, table->minimumOffset().y);
      // Without rows there is nothing visible to look up, so only the offset is checked.
      if (shorter == 0) continue;
      const auto shown = table->indexPathsForVisibleRows();
      ASSERT_FALSE(shown.empty()) << "empty row lines";
      if (c.fromTop) {
        EXPECT_EQ(table->contentOffset(), table->minimumOffset());
        EXPECT_EQ(shown.front(), IndexPath::forRow(0, 0)) << "the first row shows";
      } else {
        EXPECT_EQ(table->contentOffset(), table->maximumOffset());
        EXPECT_EQ(shown.back(), IndexPath::forRow(shorter - 1, 0)) << "the last row shows";
      }
      for (const auto& ip : shown) EXPECT_TRUE(table->cellForRowAtIndexPath(ip)) << ip;
    }
  }
}

TEST_F(ReplacedContentTest, AGridAndAPlainScrolledViewScrolledDownShowTheirShorterContent) {
  struct Road {
    const char* name;
    std::function<void()> replace;
  };
  const std::vector<Road> roads = {
      {"reloadData", [this] { grid->reloadData(); }},
      {"deleteItems", [this] { grid->deleteItemsAtIndexPaths({}); }},
      {"insertItems", [this] { grid->insertItemsAtIndexPaths({}); }},
      {"a new layout", [this] { grid->setLayout(grid->layout()); }},
      {"a new data source", [this] { grid->setDataSource(items); }},
  };
  table->setHidden(true);
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    items->count = 120;
    // The refill goes through reloadData() for every road, so the rounds differ only in the call
    // that shortens the content.
    grid->reloadData();
    scrollDown(*grid);
    items->count = 10;
    road.replace();
    settle();
    EXPECT_EQ(grid->contentOffset(), grid->minimumOffset()) << "ten items fit one page";
    EXPECT_EQ(grid->visibleCells().size(), 10u);
  }
  auto plain = make<ui::ScrollView>(Rect(0, 64, 320, 400));
  window().addSubview(plain);
  plain->setContentSize({320, 2000});
  scrollDown(*plain);
  plain->setContentSize({320, 1800});
  // The offset was 2000 - 400 = 1600, which still lies inside 1800, so the view moves to the new
  // end, 1800 - 400. It is checked without settling: setContentSize() itself must correct the
  // offset.
  EXPECT_EQ(plain->contentOffset().y, 1400) << "at the end of what it holds now";
  plain->setContentSize({320, 600});
  // The offset of 1400 lies past all 600 points of content, so the view goes to 0 and not to the
  // new end at 200.
  EXPECT_EQ(plain->contentOffset().y, 0) << "nothing of it under the view: at its top";
}

// The content's own view at each place on every pass, down to the end,
// back to the top and down again, however far a stroke goes.
TEST_F(ReplacedContentTest, AGridOfViewsShowsEachPlacesOwnViewHoweverScrolled) {
  table->setHidden(true);
  // One label for each of the 120 places, its text naming the place, so a label shown in the wrong
  // cell can be recognised.
  for (int i = 0; i < items->count; ++i) {
    auto label = make<ui::Label>(Rect(0, 0, 90, 44));
    label->setText("key " + std::to_string(i));
    items->made.push_back(label);
  }
  // The cells laid out by the constructor host no views, as `made` was still empty then.
  grid->reloadData();
  size_t wrong = 0;
  auto look = [&](const std::string& pass) {
    for (const auto& cell : grid->visibleCells()) {
      const auto ip = grid->indexPathForCell(cell.get());
      ASSERT_TRUE(ip);
      std::vector<std::string> texts;
      for (const auto& sub : cell->contentView()->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(sub.get()); label && !label->isHidden()) texts.push_back(label->text());
      const std::vector<std::string> want{"key " + std::to_string(ip->item())};
      // `wrong` grows with every mismatch, but only the first six are written out, which keeps the
      // log short when many cells are wrong.
      if (texts != want && ++wrong <= 6)
        ADD_FAILURE() << pass << ": place " << ip->item() << " shows " << ::testing::PrintToString(texts);
    }
  };
  // Strokes of 0.3 and 0.9 pages leave part of the last view on screen, while 2.5 pages jump past
  // places in between, so cells are reused in different patterns.
  for (const double stroke : {0.3, 0.9, 2.5}) {
    SCOPED_TRACE("strokes of " + std::to_string(stroke) + " pages");
    const double end = grid->maximumOffset().y;
    for (const auto& [from, to, pass] : std::vector<std::tuple<double, double, std::string>>{
             {0, end, "down"}, {end, 0, "back up"}, {0, end, "down again"}})
      scrollInStrokes(*grid, from, to, stroke, [&, pass = pass] { look(pass); });
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
