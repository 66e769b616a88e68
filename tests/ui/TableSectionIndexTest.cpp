// SPDX-License-Identifier: GPL-3.0-or-later
// The section index at a table's side: titles from the data source, a tap
// on a title brings its section to the top (as far as the content allows),
// the strip stays in view while the rows scroll, and a tap on it selects
// no row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/Font.h"
#include "ui/kit/TableView.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::IndexPath;
using ui::make;
using ui::Rect;

// Sections "A".."F" of `rows` rows each, headed by their letter; the index
// lists `titles` and maps each to the section `mapping` gives (by default
// the title's own position).
class IndexedSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::string> sections{"A", "B", "C", "D", "E", "F"};
  int rows = 5;
  std::vector<std::string> titles{"A", "B", "C", "D", "E", "F"};
  std::vector<int> mapping;
  std::vector<IndexPath> selected;

  int numberOfSections(ui::TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRows(ui::TableView&, int) override { return rows; }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
    cell->textLabel()->setText(sections[static_cast<size_t>(ip.section)] + std::to_string(ip.row));
    return cell;
  }
  std::string titleForHeader(ui::TableView&, int section) override { return sections[static_cast<size_t>(section)]; }
  std::vector<std::string> sectionIndexTitles(ui::TableView&) override { return titles; }
  int sectionForSectionIndexTitle(ui::TableView&, const std::string&, int index) override {
    return mapping.empty() ? index : mapping[static_cast<size_t>(index)];
  }
  void didSelectRow(ui::TableView&, IndexPath ip) override { selected.push_back(ip); }
};

class TableSectionIndexTest : public ui::test::AppHarness {
 protected:
  TableSectionIndexTest() {
    table = make<ui::TableView>(Rect(0, 64, 375, 500));
    window().addSubview(table);
    table->setDataSource(source);
    table->setDelegate(source);
    runUntilIdle();
  }
  // Taps the index title of `index` through the window.
  void tapTitle(int index) {
    auto strip = table->sectionIndexView();
    ASSERT_TRUE(strip);
    tapAt(strip->convertPoint(strip->rectForTitle(index).center(), nullptr));
    settle();
  }
  double headerTop(int section) const { return table->rectForHeaderInSection(section).minY(); }

  std::shared_ptr<IndexedSource> source = std::make_shared<IndexedSource>();
  std::shared_ptr<ui::TableView> table;
};

TEST_F(TableSectionIndexTest, TitlesStackedAtTheRightEdge) {
  auto strip = table->sectionIndexView();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->identifier(), "sectionIndex");
  EXPECT_EQ(table->sectionIndexTitles(), source->titles);
  EXPECT_EQ(strip->frame(), Rect(375 - ui::TableSectionIndexView::kWidth, 0, ui::TableSectionIndexView::kWidth, 500));
  // Six 14-point lines, centred in the strip's height.
  const double top = (500 - 6 * 14) / 2.0;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(strip->rectForTitle(i), Rect(0, top + 14 * i, 15, 14)) << i;
  EXPECT_EQ(strip->rectForTitle(6), Rect());
  EXPECT_TRUE(ui::test::isShown(*strip));
}

TEST_F(TableSectionIndexTest, TapBringsTheSectionToTheTop) {
  // Each section: a 22-point header and five 44-point rows, 242 points.
  const double maximum = table->maximumOffset().y;
  ASSERT_DOUBLE_EQ(maximum, 6 * 242 - 500.0);
  struct Tap {
    int index;
    double offset;
  };
  // "F" lies in the last screenful: the content stops at its end.
  for (const Tap& t : {Tap{2, 484}, Tap{0, 0}, Tap{3, 726}, Tap{5, maximum}, Tap{1, 242}}) {
    SCOPED_TRACE(t.index);
    tapTitle(t.index);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, t.offset);
    if (t.offset < maximum) { EXPECT_DOUBLE_EQ(table->contentOffset().y, headerTop(t.index)); }
    // The strip came along; the rows beside it were not chosen.
    EXPECT_DOUBLE_EQ(table->sectionIndexView()->frame().minY(), table->contentOffset().y);
  }
  EXPECT_TRUE(source->selected.empty());
  EXPECT_FALSE(table->indexPathForSelectedRow());
  // Beside the strip a tap still chooses its row.
  tapAt(table->convertPoint({100, table->contentOffset().y + 30}, nullptr));
  EXPECT_EQ(source->selected.size(), 1u);
}

TEST_F(TableSectionIndexTest, DataSourceNamesTheSectionOfATitle) {
  // Two titles for the last and the third section, and one out of range.
  source->titles = {"Z", "C", "?"};
  source->mapping = {5, 2, 9};
  table->reloadData();
  EXPECT_EQ(table->sectionIndexTitles(), source->titles);
  tapTitle(1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, headerTop(2));
  tapTitle(2);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, headerTop(2));
  tapTitle(0);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->maximumOffset().y);
}

TEST_F(TableSectionIndexTest, ReloadFollowsTheTitles) {
  // Many titles shrink their lines to fit; a tap below the block is the last title's.
  source->titles.clear();
  for (int i = 0; i < 50; ++i) source->titles.push_back(std::to_string(i));
  source->mapping.assign(50, 1);
  table->reloadData();
  auto strip = table->sectionIndexView();
  ASSERT_TRUE(strip);
  EXPECT_DOUBLE_EQ(strip->rectForTitle(49).maxY(), 500);
  // Two-figure titles widen the strip so they show whole; it keeps to the right edge.
  EXPECT_GT(strip->frame().width(), ui::textWidth("49", ui::Font::boldSystem(11)));
  EXPECT_DOUBLE_EQ(strip->frame().maxX(), 375);
  EXPECT_EQ(strip->titleAtPoint({7, 499}), 49);
  EXPECT_EQ(strip->titleAtPoint({7, -20}), 0);
  // No titles: no strip.
  source->titles.clear();
  table->reloadData();
  EXPECT_FALSE(table->sectionIndexView());
  EXPECT_TRUE(table->sectionIndexTitles().empty());
  EXPECT_FALSE(strip->superview());
  table->scrollToSectionIndex(0);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
}

}  // namespace
