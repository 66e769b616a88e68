// SPDX-License-Identifier: GPL-3.0-or-later
// Buttons revealed by a left swipe on a table row: the data source's row
// actions, else the delete confirmation of an editable row.
#include <gtest/gtest.h>

#include "ui/kit/TableView.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::IndexPath;
using ui::make;
using ui::Rect;

// Rows "A".."E". Rows below `actionRows` answer a destructive and a normal
// action; the rest are editable when `editable`, and deleted on commit.
class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::string> rows{"A", "B", "C", "D", "E"};
  int actionRows = 0;
  bool editable = false;
  // Log of what the table asked for, in call order: "Rename C" for an action, "commit 1 B" for a
  // commit, "select 3" for a selection. The tests compare the whole list, so an extra or repeated
  // call fails them too.
  std::vector<std::string> calls;

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(rows.size()); }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = make<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
    // Set on reused cells as well, since a cell taken from the queue may still carry another row's
    // text.
    cell->textLabel()->setText(rows[static_cast<size_t>(ip.row)]);
    return cell;
  }
  std::vector<ui::TableViewRowAction> editActionsForRow(ui::TableView&, IndexPath ip) override {
    // An empty list means no actions here, which leaves the row to canEditRow. With actionRows at
    // 1, row 0 has actions and row 1 has none.
    if (ip.row >= actionRows) return {};
    auto record = [this](const ui::TableViewRowAction& a, IndexPath at) {
      // The name is looked up when the handler runs, by the index path the table passes in, so the
      // log shows which row the table believes was acted on.
      calls.push_back(a.title + " " + rows[static_cast<size_t>(at.row)]);
    };
    return {{ui::TableViewRowAction::Style::Destructive, "Delete", record},
            {ui::TableViewRowAction::Style::Normal, "Rename", record}};
  }
  bool canEditRow(ui::TableView&, IndexPath) override { return editable; }
  std::string titleForDeleteConfirmationButton(ui::TableView&, IndexPath) override { return "Remove"; }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, IndexPath ip) override {
    // Logged before the erase, because afterwards the same index names the next row: with A to E,
    // row 1 is "B" here and "C" one line later.
    calls.push_back("commit " + std::to_string(static_cast<int>(style)) + " " + rows[static_cast<size_t>(ip.row)]);
    // The data shrinks before the table is told, so that numberOfRows already gives the new count
    // when deleteRows runs.
    rows.erase(rows.begin() + ip.row);
    table.deleteRows({ip}, ui::TableViewRowAnimation::Fade);
  }
  void didSelectRow(ui::TableView&, IndexPath ip) override { calls.push_back("select " + std::to_string(ip.row)); }
};

class TableRowActionsTest : public ui::test::AppHarness {
 protected:
  // The source exists by now, as member initialisers run before this body. Idling at the end lets
  // the table lay out its cells before a test asks for one.
  TableRowActionsTest() {
    table = make<ui::TableView>(Rect(0, 64, 375, 500));
    window().addSubview(table);
    table->setDataSource(source);
    table->setDelegate(source);
    runUntilIdle();
  }
  // Dereferenced unchecked, so ask only for a row that has a cell at the moment. The lookup is
  // made anew on each call: after row 1 is deleted, cell(1) is the row that moved up.
  ui::TableViewCell& cell(int row) { return *table->cellForRowAtIndexPath({0, row}); }
  std::vector<std::string> buttonTitles() const {
    std::vector<std::string> out;
    for (const auto& b : table->rowActionButtons()) out.push_back(b->currentTitle());
    return out;
  }
  std::shared_ptr<Source> source = std::make_shared<Source>();
  ui::TableViewPtr table;
};

TEST_F(TableRowActionsTest, LeftSwipeRevealsWhatTheRowOffers) {
  struct Case {
    std::string name;
    int actionRows;
    bool editable;
    // Passed straight to swipe(): 2 strokes left, 1 strokes right.
    int direction;
    std::vector<std::string> titles;
  };
  for (const auto& c : std::vector<Case>{{"actions", 1, false, 2, {"Delete", "Rename"}},
                                         {"actions win over editing", 1, true, 2, {"Delete", "Rename"}},
                                         {"delete confirmation", 0, true, 2, {"Remove"}},
                                         {"nothing offered", 0, false, 2, {}},
                                         {"right swipe", 1, true, 1, {}}}) {
    SCOPED_TRACE(c.name);
    source->actionRows = c.actionRows;
    source->editable = c.editable;
    source->calls.clear();
    // One table serves all the cases, so it has to ask the source again after the settings change,
    // and buttons of the case before may still be out.
    table->reloadData();
    swipe(cell(0), c.direction);
    runUntilIdle();
    EXPECT_EQ(buttonTitles(), c.titles);
    EXPECT_EQ(table->rowShowingActions().has_value(), !c.titles.empty());
    // The swipe neither selects nor commits anything.
    EXPECT_TRUE(source->calls.empty());
    // Shown at the row's right edge, the first action rightmost.
    double right = table->bounds().maxX();
    // Walks leftwards from the table's right edge: each button must end exactly where the one
    // before it began, so neither a gap nor an overlap passes.
    for (const auto& b : table->rowActionButtons()) {
      EXPECT_TRUE(ui::test::isShown(*b));
      // Converted to the table's coordinates, as a button's own frame is relative to whatever view
      // holds it.
      const ui::Rect r = b->convertRect(b->bounds(), table.get());
      EXPECT_EQ(r.maxX(), right);
      EXPECT_EQ(r.minY(), table->rectForRow({0, 0}).minY());
      right = r.minX();
    }
  }
}

TEST_F(TableRowActionsTest, TapOnAnActionRunsItsHandlerOnceAndHidesTheButtons) {
  source->actionRows = 5;
  swipe(cell(2), 2);
  runUntilIdle();
  ASSERT_EQ(table->rowShowingActions(), (IndexPath{0, 2}));
  // "Rename" is the second action, so a table that always ran the first one would log "Delete C"
  // instead.
  tap(*ui::test::findButton(*table, "Rename"));
  runUntilIdle();
  EXPECT_EQ(source->calls, std::vector<std::string>{"Rename C"});
  EXPECT_FALSE(table->rowShowingActions());
  EXPECT_TRUE(table->rowActionButtons().empty());
  EXPECT_EQ(ui::test::findButton(*table, "Rename"), nullptr);
  EXPECT_EQ(cell(2).frame().minX(), 0);  // the cell is back in place
}

TEST_F(TableRowActionsTest, TapElsewhereOnlyHidesTheButtons) {
  source->actionRows = 5;
  swipe(cell(1), 2);
  runUntilIdle();
  ASSERT_TRUE(table->rowShowingActions());
  // The first tap on row 3 is used up by closing row 1. Only the second one, with nothing showing,
  // selects.
  tap(cell(3));
  runUntilIdle();
  EXPECT_FALSE(table->rowShowingActions());
  EXPECT_TRUE(source->calls.empty());
  tap(cell(3));
  EXPECT_EQ(source->calls, std::vector<std::string>{"select 3"});
}

TEST_F(TableRowActionsTest, SwipeToDeleteCommitsOnlyAfterTheConfirmationTap) {
  source->editable = true;
  swipe(cell(1), 2);
  runUntilIdle();
  EXPECT_EQ(buttonTitles(), std::vector<std::string>{"Remove"});
  EXPECT_TRUE(source->calls.empty());
  // Still five rows: the swipe alone must not touch the data.
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
  tap(*table->rowActionButtons().front());
  runUntilIdle();
  // The 1 is the numeric value of the editing style the table passed, and B is the row that was
  // swiped.
  EXPECT_EQ(source->calls, std::vector<std::string>{"commit 1 B"});
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  EXPECT_EQ(cell(1).textLabel()->text(), "C");
  EXPECT_FALSE(table->rowShowingActions());
}

TEST_F(TableRowActionsTest, DeleteRowOfTheTestKitSwipesAndConfirms) {
  source->editable = true;
  // Row 4 is "E" and row 0 is "A". Removing the last row first leaves the index of the other
  // unchanged.
  EXPECT_TRUE(deleteRow(*table, {0, 4}));
  EXPECT_TRUE(deleteRow(*table, {0, 0}));
  EXPECT_EQ(source->calls, (std::vector<std::string>{"commit 1 E", "commit 1 A"}));
  EXPECT_EQ(source->rows, (std::vector<std::string>{"B", "C", "D"}));
}

}  // namespace

// A table made at one width and shown at another (a list laid into a drawer
// narrower than the window) keeps its rows within its sides: a sideways
// stroke on any row, offering buttons or not, moves only that row.
TEST_F(TableRowActionsTest, ASidewaysStrokeOnANarrowedTableMovesOnlyItsRow) {
  // The footer keeps the first width, 375, while the table narrows to 265, so it could stretch the
  // content 110 points too wide.
  auto footer = make<ui::View>(Rect(0, 0, 375, 64));
  table->setTableFooterView(footer);
  table->setFrame(Rect(0, 64, 265, 500));
  runUntilIdle();
  source->actionRows = 1;
  struct Case {
    const char* what;
    int row;
    bool revealed;
  };
  for (const Case c : {Case{"a row with actions", 0, true}, Case{"a row offering nothing", 2, false}}) {
    SCOPED_TRACE(c.what);
    // The points are offsets from where the touch began, not steps to add up: the finger ends 110
    // points to the left.
    pan(cell(c.row), {{-30, 0}, {-70, 0}, {-110, 0}});
    settle();
    EXPECT_EQ(table->contentOffset().x, 0) << "the whole list moved sideways";
    EXPECT_EQ(table->contentSize().width, table->bounds().width());
    EXPECT_EQ(table->rowActionButtons().empty(), !c.revealed);
    // Goes through every row, not just the swiped one, since a list scrolled or laid out too wide
    // would show in the others.
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
      if (row == c.row && c.revealed) {
        EXPECT_LT(cell(row).frame().minX(), 0) << "the swiped row moves";
        continue;
      }
      EXPECT_EQ(cell(row).frame(), table->rectForRow({0, row})) << "row " << row;
    }
    // Closes the open row so that the next case starts with every cell in place.
    table->hideRowActions();
  }
}
