// SPDX-License-Identifier: GPL-3.0-or-later
// The video search: pages of 50 from the announced total, the remembered
// keywords, suggestions while typing (not after the search key), and what
// choosing a result does.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tv/screens/CatalogueScreenFixture.h"
#include "tv/screens/SearchViewController.h"
#include "tv/screens/TVListViewController.h"
#include "ui/widgets/DropDownList.h"

namespace {

// Opens the search screen in the fixture's window, types as a user would and checks the requests
// sent, the results, the shared drop-down list and the stored keywords. A test sets searchTotal
// first, then opens the screen and searches; the helpers do not wait for a particular answer, so
// each test waits for the state it needs. Where the order of answers matters, held_ keeps them
// back until the test releases them by index. Stored keywords and the drop-down outlive a single
// screen, which is how the tests can leave the screen, open a new one and look at what remains.
class VideoSearchTest : public catalogue_screens::CatalogueScreenTest {
 protected:
  // Each call makes a new screen and puts it in search_, so a field or footer taken from the
  // former screen must be fetched again afterwards.
  void openSearch() {
    search_ = std::dynamic_pointer_cast<SearchViewController>(ui::Storyboard::instantiate("TV", "search"));
    ASSERT_TRUE(search_) << "\"search\" of \"TV\" is not the video search";
    open(search_);
  }
  // Clears the field first so that the keyword replaces the last one instead of being added to it.
  // It returns without waiting for the search's answer, which lets a test start a second search
  // while the first is still open.
  void searchFor(const std::string& keyword) {
    auto field = search_->searchBar()->searchField();
    field->setText("");
    typeText(*field, keyword);
    pressReturn(*field);
    settle();
  }
  // A key that was never stored and an emptied list both come back as an empty vector.
  std::vector<std::string> records() {
    std::vector<std::string> out;
    if (auto value = platform::UserDefaults::standard().objectForKey("searchRecords"))
      for (const auto& v : *value) out.push_back(v.get<std::string>());
    return out;
  }
  // The list is one shared object, so being visible is not enough: it must also hang in this
  // screen's own view.
  bool dropDownShown() {
    auto list = ui::DropDownList::sharedDropDown();
    return list->superview() == search_->view().get() && !list->isHidden();
  }
  std::shared_ptr<SearchViewController> search_;
};

// With a total of 120 the results grow 50, 100, 120 over three requests, and the last scroll asks
// for nothing. With a total of 0 the first request is the only one.
TEST_F(VideoSearchTest, PagesFollowTheAnnouncedTotal) {
  struct Row {
    int total;
    std::vector<size_t> sizes;  // results after each scroll to the end
  };
  for (const auto& row : std::vector<Row>{{120, {50, 100, 120, 120}}, {0, {0, 0}}}) {
    SCOPED_TRACE(row.total);
    searchTotal = row.total;
    openSearch();
    EXPECT_EQ(search_->title(), "搜索视频");
    // Requests are counted across both rows, so every expectation is relative to the count before
    // this row's search.
    const size_t before = requestsFor("core.video.search");
    searchFor("星");
    // Waiting for the size alone would not do: with a total of 0 the size is already right before
    // the answer comes. The request, the footer and the spinner together show that the first page
    // is done.
    ASSERT_TRUE(waitFor([&] {
      return requestsFor("core.video.search") == before + 1 && !search_->footer()->isLoading() &&
             !spinning(*search_->view());
    }));
    settle();
    size_t asked = 1;
    for (size_t step = 0; step < row.sizes.size(); ++step) {
      SCOPED_TRACE(step);
      ASSERT_TRUE(waitFor([&] { return search_->searchResults().size() == row.sizes[step]; }));
      settle();
      if (step + 1 < row.sizes.size()) {
        // A request is expected only where the next size is larger: 50 to 100 and 100 to 120 each
        // add one, 120 to 120 adds none.
        if (row.sizes[step + 1] > row.sizes[step]) ++asked;
        search_->footer()->triggerLoad();
        ASSERT_TRUE(waitFor([&] { return requestsFor("core.video.search") == before + asked; }));
        settle();
      }
    }
    // Where no request is expected, the wait in the loop passes at once, so a surplus request sent
    // later is caught here.
    EXPECT_EQ(requestsFor("core.video.search"), before + asked);
    EXPECT_FALSE(search_->footer()->isLoading());
  }
}

TEST_F(VideoSearchTest, TheFieldTakesTypingAtOnceAndNoResultSaysSo) {
  searchTotal = 0;
  search_ = std::dynamic_pointer_cast<SearchViewController>(ui::Storyboard::instantiate("TV", "search"));
  ASSERT_TRUE(search_);
  // An empty page goes in first so that the search has something to slide over when it is pushed.
  open(ui::make<ui::ViewController>());
  // As from the catalogue's search button: the page slides in and a key is
  // typed at once, before it has come to rest.
  nav_->push(search_, true);
  pressKey("A");
  settle();
  auto field = search_->searchBar()->searchField();
  EXPECT_TRUE(field->isFirstResponder()) << "the field is not focused when the page opens";
  EXPECT_EQ(field->text(), "a");
  pressReturn(*field);
  settle();
  ASSERT_TRUE(waitFor([&] { return !spinning(*search_->view()) && !search_->footer()->isLoading(); }));
  settle();
  auto* note = dynamic_cast<ui::Label*>(search_->collectionView()->viewWithIdentifier("emptyNote"));
  ASSERT_TRUE(note) << "no result says nothing";
  EXPECT_EQ(note->text(), "这里还没有内容");
  // Results: the note goes.
  searchTotal = 3;
  searchFor("星");
  ASSERT_TRUE(waitFor([&] { return search_->searchResults().size() == 3; }));
  settle();
  // The note must be gone from the view tree; merely hiding it would still let it be found.
  EXPECT_FALSE(search_->collectionView()->viewWithIdentifier("emptyNote"));
}

TEST_F(VideoSearchTest, KeywordsAreRememberedOnceEach) {
  searchTotal = 3;
  openSearch();
  // The remembered keywords show when the screen is shown, with their header.
  EXPECT_TRUE(dropDownShown());
  // The second "Star" adds nothing, while "star" differs in case and counts as its own keyword, so
  // three searches leave two records.
  for (const char* keyword : {"Star", "Star", "star"}) {
    searchFor(keyword);
    ASSERT_TRUE(waitFor([&] { return !spinning(*search_->view()); }));
  }
  EXPECT_EQ(records(), (std::vector<std::string>{"Star", "star"}));
  // Shown again in stored order.
  nav_->pop(false);
  settle();
  openSearch();
  EXPECT_EQ(ui::DropDownList::sharedDropDown()->data(), (std::vector<std::string>{"Star", "star"}));
  saveSnapshot("video-search-records.png");
  // Looked up again at each use because the list's header may be absent or belong to a newly
  // opened screen; null means there is no button.
  auto clearButton = [&]() -> ui::Button* {
    auto header = ui::DropDownList::sharedDropDown()->tableView()->tableHeaderView();
    return header ? dynamic_cast<ui::Button*>(header->viewWithIdentifier("clearHistory")) : nullptr;
  };
  ASSERT_TRUE(clearButton());
  EXPECT_TRUE(clearButton()->isEnabled());
  ASSERT_TRUE(tap(*clearButton()));
  settle();
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(ui::DropDownList::sharedDropDown()->data().empty());
  // The emptied history draws no separator rows under its header.
  ASSERT_TRUE(ui::DropDownList::sharedDropDown()->tableView());
  EXPECT_TRUE(ui::DropDownList::sharedDropDown()->tableView()->tableFooterView()) << "empty separator rows";
  // Nothing left to clear: "Clear history" is drawn disabled, now and when
  // the screen is opened again, until a keyword is remembered.
  struct Row {
    const char* when;
    std::vector<std::string> searched;
    bool enabled;
  };
  for (const auto& row : std::vector<Row>{{"just cleared", {}, false},
                                          {"opened with no history", {}, false},
                                          {"opened after a search", {"Moon"}, true}}) {
    SCOPED_TRACE(row.when);
    // The first row looks at the screen as the clearing left it. The others leave and reopen it,
    // and "Moon" is searched before leaving so that the new screen finds it stored.
    if (std::string(row.when) != "just cleared") {
      for (const auto& keyword : row.searched) {
        searchFor(keyword);
        ASSERT_TRUE(waitFor([&] { return !spinning(*search_->view()); }));
      }
      nav_->pop(false);
      settle();
      openSearch();
    }
    ASSERT_TRUE(clearButton());
    EXPECT_EQ(clearButton()->isEnabled(), row.enabled);
  }
}

TEST_F(VideoSearchTest, SuggestionsAfterTheSearchKeyAreDropped) {
  searchTotal = 2;
  openSearch();
  held_->holding = true;
  auto field = search_->searchBar()->searchField();
  ASSERT_TRUE(tap(*field));
  typeText(*field, "星");
  // The suggestion request must be held before the search key is pressed, so that index 0 is the
  // suggestion and index 1 the search.
  ASSERT_TRUE(waitFor([&] { return held_->held.size() == 1; }));
  pressReturn(*field);
  settle();
  ASSERT_TRUE(waitFor([&] { return held_->held.size() == 2; }));
  held_->release(0);  // the suggestion arrives after the search key
  held_->release(1);
  settle();
  EXPECT_TRUE(search_->searchSuggests().empty());
  EXPECT_FALSE(dropDownShown());
  // Typing asks again and shows them.
  held_->holding = false;
  ASSERT_TRUE(tap(*field));
  // The field still holds the first character, so it now reads "星河" and the suggestions are those
  // for both characters.
  typeText(*field, "河");
  ASSERT_TRUE(waitFor([&] { return !search_->searchSuggests().empty(); }));
  settle();
  EXPECT_EQ(search_->searchSuggests(), (std::vector<std::string>{"星河一", "星河二"}));
  EXPECT_TRUE(dropDownShown());
  saveSnapshot("video-search-suggestions.png");
}

// Answers that cross: the grid lists only the latest keyword's videos and
// the suggestions are those of what the field reads, whichever answer
// comes first.
TEST_F(VideoSearchTest, AnAnswerForAnotherKeywordIsDropped) {
  searchTotal = 3;
  // Finds the first held request with this method and key, or returns the number held when there
  // is none, hence the comparisons with size(). Typing a keyword can hold suggestion requests too,
  // so fixed indexes would not do here.
  auto heldFor = [&](const std::string& method, const std::string& key) {
    for (size_t i = 0; i < held_->held.size(); ++i)
      if (held_->held[i].field("method") == method && held_->held[i].field("key") == key) return i;
    return held_->held.size();
  };
  for (const bool newerFirst : {true, false}) {
    SCOPED_TRACE(newerFirst ? "the newer answer first" : "the older answer first");
    openSearch();
    // Requests of the round before would otherwise be found first, as their keywords are the same.
    held_->held.clear();
    held_->holding = true;
    searchFor("星");
    searchFor("河");
    ASSERT_TRUE(waitFor([&] {
      return heldFor("core.video.search", "星") < held_->held.size() &&
             heldFor("core.video.search", "河") < held_->held.size();
    }));
    const size_t older = heldFor("core.video.search", "星"), newer = heldFor("core.video.search", "河");
    held_->release(newerFirst ? newer : older);
    held_->release(newerFirst ? older : newer);
    settle();
    std::vector<std::string> names;
    for (const auto& program : search_->searchResults()) names.push_back(program->_name.value_or(""));
    // The names begin with the keyword they answer, so a list from the older search would show
    // here.
    EXPECT_EQ(names, (std::vector<std::string>{"河s0", "河s1", "河s2"}));

    auto field = search_->searchBar()->searchField();
    ASSERT_TRUE(tap(*field));
    field->setText("");
    // Typing in two steps asks once for "星" and once for "星河"; only the second matches what the
    // field reads in the end.
    typeText(*field, "星");
    typeText(*field, "河");
    ASSERT_TRUE(waitFor([&] {
      return heldFor("core.video.searchsuggest", "星") < held_->held.size() &&
             heldFor("core.video.searchsuggest", "星河") < held_->held.size();
    }));
    const size_t typed = heldFor("core.video.searchsuggest", "星"), reads = heldFor("core.video.searchsuggest", "星河");
    held_->release(newerFirst ? reads : typed);
    held_->release(newerFirst ? typed : reads);
    settle();
    EXPECT_EQ(search_->searchSuggests(), (std::vector<std::string>{"星河一", "星河二"}));
    held_->holding = false;
    nav_->pop(false);
    settle();
  }
}

TEST_F(VideoSearchTest, ResultsPlayOrOpenTheirEpisodes) {
  searchTotal = 4;
  // The first three values, "1", empty and none, make a result play at once; "2" makes it open its
  // list of episodes.
  searchUnums = {std::string("1"), std::string(""), std::nullopt, std::string("2")};
  openSearch();
  searchFor("片");
  ASSERT_TRUE(waitFor([&] { return search_->searchResults().size() == 4u; }));
  settle();
  saveSnapshot("video-search-results.png");
  for (int i = 0; i < 3; ++i) search_->collectionView()->tapItem(ui::IndexPath::forItem(i, 0));
  settle();
  const auto plays = playRequests();
  ASSERT_EQ(plays.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plays[i]["vid"], "s" + std::to_string(i));
    EXPECT_EQ(plays[i]["playtime"], "0");
    // The exact number of fields is checked so that a parameter added or lost is noticed.
    EXPECT_EQ(plays[i].size(), 11u);
  }
  search_->collectionView()->tapItem(ui::IndexPath::forItem(3, 0));
  settle();
  auto episodes = std::dynamic_pointer_cast<TVListViewController>(nav_->topViewController());
  ASSERT_TRUE(episodes);
  EXPECT_EQ(*episodes->program()->_vid, "s3");
}

}  // namespace
