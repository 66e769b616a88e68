// SPDX-License-Identifier: GPL-3.0-or-later
// The guide search and the detail list it opens: the keyword against the
// cached forecasts (trimmed, exact, only programmes that have not ended),
// and taps on the found programmes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tv/screens/GuideScreenFixture.h"
#include "tv/screens/StationDetailViewController.h"
#include "tv/screens/StationSearchViewController.h"

namespace {

using namespace std::chrono_literals;

// Runs keywords through the guide search and checks the programmes that its detail screen lists.
// Tests write the forecast cache first, open the search, type into its bar and press return, which
// pushes the detail screen. searchFor() bundles those steps and goes back to the search, so one
// open screen can serve many keywords; a test that has to tap a found programme does the steps
// itself and stays on the detail screen.
class GuideSearchTest : public guide_screens::GuideScreenTest {
 protected:
  void openSearch() {
    search_ = ui::make<StationSearchViewController>();
    open(search_);
  }
  // Types the keyword and presses the search key; the detail screen it opened.
  std::shared_ptr<StationDetailViewController> searchFor(const std::string& keyword) {
    auto field = search_->searchBar()->searchField();
    // The field still holds the previous keyword when the screen is reused, and typing would add
    // to it.
    field->setText("");
    typeText(*field, keyword);
    pressReturn(*field);
    settle();
    auto detail = std::dynamic_pointer_cast<StationDetailViewController>(nav_->topViewController());
    // The detail screen is popped but still held by the returned pointer, so its list can be
    // inspected afterwards. If the search opened no such screen, nothing is popped and the result
    // is null.
    if (detail) {
      nav_->pop(false);
      settle();
    }
    return detail;
  }
  static std::vector<std::string> names(const StationDetailViewController& detail) {
    std::vector<std::string> out;
    for (const auto& f : detail.forecasts()) out.push_back(f->_pn.value_or(""));
    return out;
  }
  std::shared_ptr<StationSearchViewController> search_;
};

TEST_F(GuideSearchTest, KeywordFindsCurrentProgrammesExactly) {
  writeCache(Json::array({programme(1, "NBA 常规赛", "57", -1h, 2h), programme(2, "nba 集锦", "57", -1h, 3h),
                          programme(3, "NBA 回放", "57", -2h, 2h),  // ends now
                          programme(4, "新闻联播", "76", 1h, 30min)}),
             30h);  // the search reads the file whatever its age
  openSearch();
  EXPECT_TRUE(search_->searchBar()->showsCancelButton());
  EXPECT_DOUBLE_EQ(search_->searchBar()->frame().y(), 20);
  struct Row {
    const char* keyword;
    std::vector<std::string> found;
  };
  // "NBA" with blanks around it finds one of three likely titles: the second differs in case and
  // the third ends at this very moment. "联播" matches in the middle of a title, and of a programme
  // that starts only in an hour. Blanks alone find nothing instead of everything.
  const std::vector<Row> rows = {
      {"  NBA \n", {"NBA 常规赛"}}, {"nba", {"nba 集锦"}}, {"联播", {"新闻联播"}}, {"   ", {}}, {"足球", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keyword);
    auto detail = searchFor(row.keyword);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "搜索");
    EXPECT_EQ(names(*detail), row.found);
    EXPECT_EQ(detail->collectionView()->numberOfItemsInSection(0), static_cast<int>(row.found.size()));
  }
  // The search's own table stays empty, without separator rows drawn under it.
  EXPECT_EQ(search_->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(search_->tableView()->tableFooterView()) << "empty separator rows";
  // An empty keyword gives no list at all, which differs from a list without matches.
  EXPECT_TRUE(search_->filterForecastsWithKeyword("") == std::nullopt);
}

TEST_F(GuideSearchTest, WithoutACacheEverySearchIsEmpty) {
  openSearch();
  // The detail screen opens even when there is nothing to show, so the pointer must be valid and
  // its list empty.
  auto detail = searchFor("NBA");
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->forecasts().empty());
}

TEST_F(GuideSearchTest, CancelLeaves) {
  openSearch();
  ASSERT_TRUE(tap(*search_->searchBar()->cancelButton()));
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});
}

TEST_F(GuideSearchTest, FoundProgrammesSwitchOnlyWithANumber) {
  auto config = std::make_shared<MVRoomConfig>();
  config->_remote_id = remote_->_id;
  auto number = std::make_shared<MVChannelNum>();
  number->_channel_id = 1;
  number->_num = 7;
  // Only channel 1 gets a number, which makes channel 2 the case without one.
  EXPECT_TRUE(store()->saveUserProviderConfig(config, {number}));
  store()->resetProviderConfig();
  writeCache(Json::array({programme(1, "NBA 常规赛", "57", -1h, 2h), programme(2, "NBA 集锦", "57", -1h, 3h)}), 1h);
  openSearch();
  // searchFor() would pop the detail screen, and the taps below need it on the stack.
  auto field = search_->searchBar()->searchField();
  typeText(*field, "NBA");
  pressReturn(*field);
  settle();
  auto detail = std::dynamic_pointer_cast<StationDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_EQ(detail->collectionView()->numberOfItemsInSection(0), 2);
  saveSnapshot("guide-search-detail.png");
  // Channel 2 has no number: nothing happens.
  detail->collectionView()->tapItem(ui::IndexPath::forItem(1, 0));
  settle();
  // This read also moves the emitter's mark, so the 7 further down can only come from the second
  // tap.
  EXPECT_TRUE(keyedDigits().empty());
  EXPECT_TRUE(toasts(*detail->view()).empty());
  EXPECT_FALSE(frontPopup());
  detail->collectionView()->tapItem(ui::IndexPath::forItem(0, 0));
  settle();
  EXPECT_EQ(keyedDigits(), std::vector<int>{7});
  // The space in the title becomes a line break, and the number keyed follows after an empty line.
  EXPECT_EQ(toasts(*detail->view()), std::vector<std::string>{"NBA\n常规赛\n\n7"});
}

}  // namespace
