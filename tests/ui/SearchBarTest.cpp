// SPDX-License-Identifier: GPL-3.0-or-later
// The search bar: what reaches its delegate from the user (and nothing from
// code), the refused keyboard, and where its parts stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/SearchBar.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::Rect;

// Drives a search bar through taps, typing and direct calls, and compares what its delegate
// receives with what was expected. The delegate here turns each callback into a short text in
// calls, and allowEditing decides its answer when the bar asks to begin editing. The fixture owns
// that delegate and puts it on the bars it adds to the window, so the log grows over a whole test
// and its order is part of the result.
class RecordingSearchDelegate : public ui::SearchBarDelegate {
 public:
  bool searchBarShouldBeginEditing(ui::SearchBar&) override {
    calls.push_back("shouldBegin");
    return allowEditing;
  }
  void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { calls.push_back("text " + text); }
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override { calls.push_back("search " + bar.text()); }
  void searchBarCancelButtonClicked(ui::SearchBar&) override { calls.push_back("cancel"); }
  void selectedScopeButtonIndexDidChange(ui::SearchBar&, int index) override {
    calls.push_back("scope " + std::to_string(index));
  }

  bool allowEditing = true;
  std::vector<std::string> calls;
};

class SearchBarTest : public ui::test::AppHarness {
 protected:
  std::shared_ptr<ui::SearchBar> addBar(bool scopes, bool cancel) {
    auto bar = ui::make<ui::SearchBar>();
    bar->setPlaceholder("Keyword");
    if (scopes) {
      bar->setScopeButtonTitles({"Left", "Right"});
      bar->setShowsScopeBar(true);
    }
    bar->setShowsCancelButton(cancel);
    // The height is asked for after the scope bar and cancel button are set up, because it depends
    // on them: 44 points without scopes, 80 with.
    bar->setFrame(Rect(0, 100, 320, bar->sizeThatFits({320, 0}).height));
    bar->setDelegate(delegate);
    window().addSubview(bar);
    runUntilIdle();
    return bar;
  }

  std::shared_ptr<RecordingSearchDelegate> delegate = std::make_shared<RecordingSearchDelegate>();
};

TEST_F(SearchBarTest, TheUsersActionsReachTheDelegateAndCodeChangesDoNot) {
  auto bar = addBar(true, true);
  ui::TextField& field = *bar->searchField();
  struct Step {
    std::string name;
    std::function<void()> act;
    std::vector<std::string> added;
  };
  // The steps share one bar and must run in order: the tap opens editing, typing "TV" reports once
  // per character, the deletion leaves "T", and the search key then sends that text. The last two
  // change the bar from code and add no calls.
  const std::vector<Step> steps{
      {"tap on the field", [&] { tap(field); }, {"shouldBegin"}},
      {"typing", [&] { typeText(field, "TV"); }, {"text T", "text TV"}},
      {"deleting a character", [&] { field.deleteBackward(); }, {"text T"}},
      {"the search key", [&] { pressReturn(field); }, {"search T"}},
      {"the cancel button", [&] { tap(*bar->cancelButton()); }, {"cancel"}},
      {"text set in code", [&] { bar->setText("Sony"); }, {}},
      {"scope selected in code", [&] { bar->setSelectedScopeButtonIndex(1); }, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const size_t before = delegate->calls.size();
    step.act();
    // Calls pile up over the steps, so just those added since the step began are compared.
    const std::vector<std::string> added(delegate->calls.begin() + static_cast<long>(before), delegate->calls.end());
    EXPECT_EQ(added, step.added);
  }
  EXPECT_EQ(bar->text(), "Sony");
  EXPECT_EQ(bar->selectedScopeButtonIndex(), 1);
  EXPECT_EQ(bar->placeholder(), "Keyword");
}

TEST_F(SearchBarTest, ScopeTapsReportOnlyANewSelection) {
  auto bar = addBar(true, false);
  const Rect scope = bar->scopeBar()->convertRect(bar->scopeBar()->bounds(), nullptr);
  // Two scopes share the width, so their centres lie at one and three quarters of it. The
  // rectangle is converted to window coordinates first because the taps are given as window
  // points.
  const ui::Point left{scope.x() + scope.width() / 4, scope.center().y};
  const ui::Point right{scope.x() + scope.width() * 3 / 4, scope.center().y};
  struct Step {
    const char* name;
    ui::Point at;
    int selected;
    std::vector<std::string> calls;
  };
  // The expected calls are cumulative. Tapping the scope that is already selected changes nothing
  // and adds no entry, so the list stays at "scope 1" on the third row.
  const std::vector<Step> steps{{"the selected one", left, 0, {}},
                                {"the other one", right, 1, {"scope 1"}},
                                {"it again", right, 1, {"scope 1"}},
                                {"back", left, 0, {"scope 1", "scope 0"}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    tapAt(step.at);
    EXPECT_EQ(bar->selectedScopeButtonIndex(), step.selected);
    EXPECT_EQ(delegate->calls, step.calls);
  }
}

TEST_F(SearchBarTest, ARefusedBeginKeepsTheKeyboardAway) {
  auto bar = addBar(false, false);
  // The delegate is still asked on a refused tap, but the bar does not become first responder.
  // Changing the answer is enough for the next tap to work, so the refusal is not remembered.
  delegate->allowEditing = false;
  tap(*bar->searchField());
  EXPECT_FALSE(bar->isFirstResponder());
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"shouldBegin"});

  delegate->allowEditing = true;
  tap(*bar->searchField());
  EXPECT_TRUE(bar->isFirstResponder());
  EXPECT_TRUE(bar->resignFirstResponder());
  EXPECT_FALSE(bar->isFirstResponder());
}

TEST_F(SearchBarTest, PartsShowAndMakeRoomAsAsked) {
  struct Row {
    const char* name;
    bool scopes;
    bool cancel;
    double height;
    double fieldWidth;
  };
  // The bar is 320 points wide. The field alone takes 304, leaving 16 for margins; the cancel
  // button costs it another 68, giving 236. A scope bar adds 36 to the height, from 44 to 80, and
  // does not touch the field's width.
  const std::vector<Row> rows{{"field only", false, false, 44, 304},
                              {"with cancel", false, true, 44, 236},
                              {"with scopes", true, false, 80, 304},
                              {"with both", true, true, 80, 236}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto bar = addBar(row.scopes, row.cancel);
    EXPECT_DOUBLE_EQ(bar->frame().height(), row.height);
    EXPECT_DOUBLE_EQ(bar->searchField()->frame().width(), row.fieldWidth);
    EXPECT_EQ(ui::test::isShown(*bar->cancelButton()), row.cancel);
    EXPECT_EQ(ui::test::isShown(*bar->scopeBar()), row.scopes);
    // Without scopes there is nothing to select and the index is -1; with scopes the first one is
    // selected from the start.
    EXPECT_EQ(bar->selectedScopeButtonIndex(), row.scopes ? 0 : -1);
    bar->removeFromSuperview();
  }
}

TEST_F(SearchBarTest, TheDelegateIsNotKeptAlive) {
  auto bar = addBar(true, true);
  std::weak_ptr<RecordingSearchDelegate> weak = delegate;
  // The fixture's pointer is the last owner apart from the bar, so expiry here shows that the bar
  // holds no strong reference.
  delegate.reset();
  EXPECT_TRUE(weak.expired());
  // Acting on the bar without a delegate is harmless.
  typeText(*bar->searchField(), "x");
  tap(*bar->cancelButton());
  pressReturn(*bar->searchField());
  EXPECT_EQ(bar->text(), "x");
}

}  // namespace
