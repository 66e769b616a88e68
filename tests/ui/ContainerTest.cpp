// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll views, tables, collections, wheels and text fields.
#include <gtest/gtest.h>

#include "ui/kit/CollectionView.h"
#include "ui/kit/PickerView.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/testing/UiTest.h"

namespace {

using ui::IndexPath;
using ui::make;
using ui::Rect;

class ContainerTest : public ::testing::Test {
 protected:
  ui::test::UiHarness ui;
};

class ScrollLog : public ui::ScrollViewDelegate {
 public:
  std::vector<std::string> calls;
  void note(const std::string& c) {
    if (calls.empty() || calls.back() != c) calls.push_back(c);  // did-scroll runs collapsed
  }
  void scrollViewDidScroll(ui::ScrollView&) override { note("scroll"); }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { note("willBeginDragging"); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool d) override { note(d ? "didEndDragging+" : "didEndDragging"); }
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override { note("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { note("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { note("didEndScrollingAnimation"); }
};

TEST_F(ContainerTest, PagingDragSnapsToAPageInThePhonesOrder) {
  auto scroll = make<ui::ScrollView>(Rect(0, 0, 300, 200));
  scroll->setContentSize({900, 200});
  scroll->setPagingEnabled(true);
  auto log = std::make_shared<ScrollLog>();
  scroll->setScrollDelegate(log);
  ui.window().addSubview(scroll);
  // Slowly drag two thirds of a page to the left, then let go.
  ui::test::drag(ui.window(), {250, 100}, {50, 100}, 20, 2.0);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging+",
                                                  "willBeginDecelerating"}));
  EXPECT_TRUE(scroll->isDecelerating());
  ui.advance(0.3);
  EXPECT_EQ(log->calls.back(), "didEndDecelerating");
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{300, 0}));
  // The wheel turns a page at a time while paging.
  ui::test::wheel(ui.window(), {150, 100}, 0, -120);
  ui.advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{600, 0}));
  ui::test::wheel(ui.window(), {150, 100}, 0, -120);
  ui.advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{600, 0}));  // the last page
}

TEST_F(ContainerTest, OffsetsAreClampedAndAnimatedOffsetsReportTheirEnd) {
  auto scroll = make<ui::ScrollView>(Rect(0, 0, 300, 200));
  scroll->setContentSize({300, 1000});
  scroll->setBounces(false);
  auto log = std::make_shared<ScrollLog>();
  scroll->setScrollDelegate(log);
  ui.window().addSubview(scroll);
  ui::test::wheel(ui.window(), {150, 100}, 0, 120);  // up past the top
  EXPECT_EQ(scroll->contentOffset().y, 0);
  ui::test::wheel(ui.window(), {150, 100}, 0, -5000);
  EXPECT_EQ(scroll->contentOffset().y, 800);
  log->calls.clear();
  scroll->setContentOffset({0, 100}, true);
  ui.advance(0.3);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
  scroll->scrollRectToVisible(Rect(0, 500, 10, 10), false);
  EXPECT_EQ(scroll->contentOffset().y, 310);
}

// A table of `rows` rows that counts the cells it makes.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<int> counts{100};
  int made = 0;
  std::vector<std::string> calls;
  int numberOfSections(ui::TableView&) override { return static_cast<int>(counts.size()); }
  int numberOfRows(ui::TableView&, int s) override { return counts[static_cast<size_t>(s)]; }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Value1, "row");
      ++made;
    }
    cell->textLabel()->setText("Row " + std::to_string(ip.row));
    return cell;
  }
  std::string titleForHeader(ui::TableView&, int s) override { return s == 1 ? "Second" : ""; }
  void didSelectRow(ui::TableView&, IndexPath ip) override { calls.push_back("select " + std::to_string(ip.row)); }
  void didDeselectRow(ui::TableView&, IndexPath ip) override { calls.push_back("deselect " + std::to_string(ip.row)); }
};

TEST_F(ContainerTest, TableMakesOnlyVisibleRowsAndReusesCells) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 440));
  auto rows = std::make_shared<Rows>();
  ui.window().addSubview(table);
  table->setDataSource(rows);
  table->setDelegate(rows);
  ui.runUntilIdle();
  EXPECT_EQ(table->rowHeight(), 44);
  EXPECT_EQ(table->visibleCells().size(), 10u);
  EXPECT_EQ(table->contentSize().height, 4400);
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 9}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 10}));
  const int madeBefore = rows->made;
  table->setContentOffset({0, 44 * 50}, false);
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 55}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 55})->textLabel()->text(), "Row 55");
  EXPECT_EQ(rows->made, madeBefore);  // reused, not made
  auto cell = table->cellForRowAtIndexPath({0, 52});
  EXPECT_EQ(table->indexPathForCell(cell.get()), (IndexPath{0, 52}));
}

TEST_F(ContainerTest, TableSelectionByTapAndRowDeletion) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 440));
  auto rows = std::make_shared<Rows>();
  rows->counts = {3, 2};
  ui.window().addSubview(table);
  table->setDataSource(rows);
  table->setDelegate(rows);
  ui.runUntilIdle();
  EXPECT_EQ(table->rectForHeaderInSection(1).height(), 22);  // a titled plain header
  ui::test::tap(*table->cellForRowAtIndexPath({0, 1}));
  ui::test::tap(*table->cellForRowAtIndexPath({0, 2}));
  EXPECT_EQ(rows->calls, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

  table->beginUpdates();
  rows->counts[0] = 2;
  table->deleteRows({{0, 2}});
  table->endUpdates();
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  EXPECT_EQ(table->visibleCells().size(), 4u);
}

TEST_F(ContainerTest, AnEmptyFooterHidesTheSeparatorsBelowTheLastRow) {
  auto table = make<ui::TableView>(Rect(0, 0, 375, 440));
  auto rows = std::make_shared<Rows>();
  rows->counts = {2};
  ui.window().addSubview(table);
  table->setDataSource(rows);
  ui.runUntilIdle();
  // The line under the (empty) third row, 132 points down, at scale 2.
  auto lineAt132 = [&] { return ui.window().snapshot().pixel(400, 263).red; };
  EXPECT_LT(lineAt132(), 0.95);
  table->setTableFooterView(make<ui::View>());
  ui.runUntilIdle();
  EXPECT_GT(lineAt132(), 0.99);
}

class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int count = 7;
  std::vector<std::string> calls;
  int numberOfItems(ui::CollectionView&, int) override { return count; }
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
    for (size_t i = 0; i < c.firstLineX.size(); ++i)
      EXPECT_DOUBLE_EQ(cv->frameForItem({0, static_cast<int>(i)}).x(), c.firstLineX[i]) << c.width << " item " << i;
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
  ui.window().addSubview(cv);
  cv->setDataSource(items);
  cv->setDelegate(items);
  ui.runUntilIdle();
  EXPECT_EQ(cv->frameForItem({0, 0}).y(), 40);
  EXPECT_EQ(cv->contentSize().height, 40 + 3 * 100 + 2 * 10);
  ASSERT_TRUE(cv->cellForItemAtIndexPath({0, 4}));
  ui::test::tap(*cv->cellForItemAtIndexPath({0, 4}));
  EXPECT_EQ(items->calls,
            (std::vector<std::string>{"shouldHighlight", "didHighlight", "didUnhighlight", "select 4"}));
  EXPECT_EQ(cv->indexPathForItemAtPoint({150, 200}), (IndexPath{0, 4}));
  EXPECT_FALSE(cv->indexPathForItemAtPoint({5, 5}).has_value());  // the header
  items->count = 6;
  cv->deleteItemsAtIndexPaths({{0, 0}});
  EXPECT_EQ(cv->numberOfItemsInSection(0), 6);
  EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
}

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
  ui.window().addSubview(picker);
  picker->setDataSource(wheel);
  picker->setDelegate(wheel);
  struct Case {
    int row;
    int expected;
  };
  for (const auto& c : std::vector<Case>{{2, 2}, {9, 4}, {-3, 0}}) {
    picker->selectRow(c.row, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), c.expected);
  }
  EXPECT_TRUE(wheel->picked.empty());  // programmatic
  picker->selectRow(4, 0, false);
  wheel->rows = 2;
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  // Dragging the first column up by two rows.
  ui::test::drag(ui.window(), {90, 508}, {90, 508 - 64}, 8, 0.8);
  picker->selectRow(0, 0, false);
  ui::test::drag(ui.window(), {90, 508}, {90, 508 - 64}, 8, 0.8);
  EXPECT_EQ(wheel->picked.back(), (std::pair<int, int>{1, 0}));  // clamped to the last row
  // A tap on the row below the selection moves to it.
  ui::test::tapAt(ui.window(), {280, 508 + 32});
  EXPECT_EQ(wheel->picked.back(), (std::pair<int, int>{1, 1}));
}

TEST_F(ContainerTest, DatePickerClampsIntoItsRange) {
  auto picker = make<ui::DatePicker>(Rect(0, 400, 375, 216));
  picker->setTimeZone("UTC");
  picker->setDatePickerMode(ui::DatePicker::Mode::Date);
  const Date min = platform::dateFromMilliseconds(1451606400000);  // 2016-01-01
  const Date max = platform::dateFromMilliseconds(1483228800000);  // 2017-01-01
  picker->setMinimumDate(min);
  picker->setMaximumDate(max);
  int changes = 0;
  picker->addTarget(ui::control_event::ValueChanged, [&](ui::Control&) { ++changes; });
  picker->setDate(platform::dateFromMilliseconds(0));
  EXPECT_EQ(picker->date(), min);
  picker->setDate(platform::dateFromMilliseconds(1600000000000));
  EXPECT_EQ(picker->date(), max);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(picker->wheel()->selectedRowInComponent(0), 2017 - 1900);
  picker->wheel()->userSelectRow(2016 - 1900, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(platform::millisecondsSinceEpoch(picker->date()), 1451606400000);
  picker->setMinuteInterval(7);  // not a divisor of 60: ignored
  EXPECT_EQ(picker->minuteInterval(), 1);
}

class Gatekeeper : public ui::TextFieldDelegate {
 public:
  std::vector<std::string> calls;
  bool shouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& replacement) override {
    calls.push_back(std::to_string(range.location) + "+" + std::to_string(range.length) + ":" + replacement);
    return replacement.find_first_not_of("0123456789") == std::string::npos;
  }
  bool textFieldShouldReturn(ui::TextField& f) override {
    calls.push_back("return");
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
  ui.window().addSubview(field);
  ui::test::tap(*field);
  EXPECT_TRUE(field->isFirstResponder());
  ui::test::typeText(*field, "1a2");
  EXPECT_EQ(field->text(), "12");
  field->deleteBackward();
  EXPECT_EQ(field->text(), "1");
  field->pressReturn();
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"begin", "0+0:1", "1+0:a", "1+0:2", "1+1:", "return", "end"}));
  EXPECT_FALSE(field->isFirstResponder());
  const ui::TextOffering& offering = *field;
  EXPECT_EQ(offering.offeredText(), "1");
  // Characters are counted as the phone counts them (UTF-16 units).
  field->setText("遥控");
  gate->calls.clear();
  field->deleteBackward();
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"1+1:"}));
  EXPECT_EQ(field->text(), "遥");
}

}  // namespace
