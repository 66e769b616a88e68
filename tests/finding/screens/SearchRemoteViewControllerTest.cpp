// SPDX-License-Identifier: GPL-3.0-or-later
// The remote search driven as a user would, against a loopback server that
// answers the official and the user library, or offline from the built-in
// code database over the small fixture tables: the first question, paging
// by dragging past the end, the libraries, the rows, adding a remote (stored
// already, downloaded with its model name, already in the scene), swiping
// own uploads away and failed downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "finding/screens/FindingScreenFixture.h"
#include "finding/screens/RemoteSearchCell.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "model/MVMachine.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"

namespace {

using finding_screen_test::kOfficialRemote;
using finding_screen_test::kUserRemote;
using finding_screen_test::reply;
using Screen = SearchRemoteViewController;

const std::string kOfficialSearch = kOfficialRemote + "search_remote";
const std::string kUserSearch = kUserRemote + "search_remote";
const std::string kOfficialDownload = kOfficialRemote + "download_remote";
const std::string kUserDownload = kUserRemote + "download_remote";
const std::string kUserDelete = kUserRemote + "delete_remote";
const std::string kUserId = "user-1";
// Ids of the user library are longer than those of the official one.
std::string userRemoteId(char c) { return std::string(32, c); }

class SearchScreenTest : public finding_screen_test::FindingScreenTest {
 protected:
  void closeScreens() override { screen_.reset(); }

  void logIn(const std::string& id) {
    auto user = std::make_shared<MVUser>();
    user->_id = id;
    store()->setCurUser(user);
  }

  // ---- remotes
  // A whole TV remote under `id`, with that model name and author.
  Json remoteJson(const std::string& id, const std::string& modelName = "KDL-40",
                  const std::string& author = "someone-else") {
    Json json = FindingScreenTest::remoteJson(id, modelName);
    json["author_id"] = author;
    return json;
  }
  Json page(const std::string& prefix, int n) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i) list.push_back(remoteJson(prefix + std::to_string(i)));
    return list;
  }
  // Stored as the application stores a downloaded remote; linked to the
  // current scene when asked.
  std::shared_ptr<MVRemote> storeRemote(const std::string& id, bool linked) {
    auto remote = MVRemote::objectWithDictionary(remoteJson(id));
    remote->_ctr_source_type = 1;
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    if (linked) { EXPECT_TRUE(store()->addRemoteToScene(remote, store()->curScene())); }
    return store()->getRemote(id);
  }

  // ---- the server
  void answer(const std::string& path, Json data, int resultType = 0) {
    server_.enqueue(path, fakes::ScriptedReply::v1(reply(resultType, std::move(data))));
  }
  std::vector<int> pageIndexes(const std::string& path) {
    std::vector<int> out;
    for (const auto& data : sent(path)) out.push_back(data.value("page_index", -1));
    return out;
  }

  // ---- the screen
  // The add-remote screen as root with the search pushed over it (or put in
  // place as the match screen's hand-over does, with its text); waits for
  // the first question's answer.
  void open(std::optional<std::string> searchStr = std::nullopt, bool waitForTheAnswer = true) {
    auto root = ui::Storyboard::instantiate("remote", "add_remote");
    nav_ = ui::make<ui::NavigationController>(root);
    setRoot(nav_);
    screen_ = std::dynamic_pointer_cast<Screen>(ui::Storyboard::instantiate("remote", "search_remote"));
    ASSERT_TRUE(screen_) << "\"search_remote\" of \"remote\" is not the remote search";
    if (searchStr) screen_->setSearchStr(*searchStr);
    nav_->push(screen_, true);
    settle();
    advance(0.001);
    if (waitForTheAnswer) {
      ASSERT_TRUE(waitForAnswer());
    }
  }
  bool waitForAnswer() {
    return waitFor([&] { return !screen_->isSearching(); });
  }
  ui::TableView& table() { return *screen_->tableView(); }
  int rowCount() { return table().numberOfRowsInSection(0); }
  // Drags the table up past its last row and lets go.
  void dragPastEnd() {
    ui::TableView& t = table();
    t.setContentOffset({0, std::max(0.0, t.contentSize().height - t.frame().height())});
    settle();
    pan(t, {{0, -30}, {0, -60}, {0, -90}});
    settle();
  }
  void search(const std::string& text) {
    ui::TextField& field = *screen_->remoteSearchBar()->searchField();
    field.setText("");
    typeText(field, text);
    pressReturn(field);
    ASSERT_TRUE(waitForAnswer());
  }
  // Taps the row and confirms with "OK".
  void choose(int row) {
    auto cell = table().cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(tap(*cell));
    settle();
  }

  std::shared_ptr<Screen> screen_;
};

TEST_F(SearchScreenTest, TheFirstQuestionFollowsHowTheScreenWasOpened) {
  struct Row {
    const char* name;
    std::optional<std::string> searchStr;
    std::string path;
    std::string keyword;
    int scope;
  };
  const std::vector<Row> rows{{"a plain push", std::nullopt, kOfficialSearch, "", 0},
                              {"the match screen's hand-over", std::string("TV Sony"), kUserSearch, "TV Sony", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = sent(row.path).size();
    open(row.searchStr);
    const auto questions = sent(row.path);
    ASSERT_EQ(questions.size(), before + 1);
    EXPECT_EQ(questions.back()["keyword"], row.keyword);
    EXPECT_EQ(questions.back()["page_index"], 0);
    EXPECT_EQ(questions.back()["page_size"], 30);
    EXPECT_EQ(screen_->remoteSearchBar()->text(), row.keyword);
    EXPECT_EQ(screen_->remoteSearchBar()->selectedScopeButtonIndex(), row.scope);
    EXPECT_EQ(screen_->useUserLibrary(), row.scope == 1);
    EXPECT_EQ(screen_->title(), "Search Remote");
    EXPECT_EQ(screen_->remoteSearchBar()->scopeButtonTitles(),
              (std::vector<std::string>{"Official library", "User library"}));
  }
}

// The field takes typing as the screen opens; the first answer arriving
// leaves it focused, and only Return hides the keyboard.
TEST_F(SearchScreenTest, TheFieldTakesTypingAtOnceAndKeepsItWhenTheAnswerComes) {
  answer(kOfficialSearch, page("o", 3));
  open();
  ASSERT_EQ(rowCount(), 3);
  ui::TextField& field = *screen_->remoteSearchBar()->searchField();
  EXPECT_TRUE(field.isFirstResponder()) << "the answer took the focus away";
  pressKey("S");
  settle();
  EXPECT_EQ(field.text(), "s");
  answer(kOfficialSearch, page("p", 2));
  pressReturn(field);
  EXPECT_FALSE(field.isFirstResponder());
  ASSERT_TRUE(waitForAnswer());
  EXPECT_EQ(sent(kOfficialSearch).back()["keyword"], "s");
  EXPECT_EQ(rowCount(), 2);
}

// Keys typed while the first search (asked with the empty field as the
// screen opens) is on its way go into the field, spinner or not; Return
// asks for what they spell: after the first answer, or at once when it
// comes before that answer, which is then dropped.
TEST_F(SearchScreenTest, KeysTypedDuringTheFirstSearchGoIntoTheFieldAndReturnSearchesThem) {
  const Json every = page("every-", 5);
  const Json found = page("rak-", 2);
  server_.setHandler([every, found](const fakes::RecordedRequest& r) -> std::optional<fakes::ScriptedReply> {
    if (!r.envelopeRequest) return std::nullopt;
    const std::string keyword = (*r.envelopeRequest)["data"].value("keyword", "");
    return fakes::ScriptedReply::v1(reply(0, keyword.empty() ? every : keyword == "RAK" ? found : Json::array()));
  });
  struct Row {
    const char* name;
    bool returnBeforeTheFirstAnswer;
  };
  const Row rows[] = {{"Return after the first answer", false}, {"Return before the first answer", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t asked = sent(kOfficialSearch).size();
    server_.hold(kOfficialSearch);
    open(std::nullopt, false);
    ASSERT_TRUE(waitFor([&] { return sent(kOfficialSearch).size() == asked + 1; }));
    ASSERT_TRUE(screen_->isSearching());
    auto spinner = ui::ProgressHUD::HUDForView(screen_->view().get());
    ASSERT_TRUE(spinner && spinner->mode() == ui::ProgressHUD::Mode::Indeterminate) << "no spinner while it searches";
    ui::TextField& field = *screen_->remoteSearchBar()->searchField();
    typeKeys("RAK");
    EXPECT_EQ(field.text(), "RAK") << "keys typed while the first search was on its way were lost";
    if (!row.returnBeforeTheFirstAnswer) {
      server_.release(kOfficialSearch);
      ASSERT_TRUE(waitForAnswer());
      EXPECT_EQ(rowCount(), 5);
      EXPECT_EQ(field.text(), "RAK");
    }
    pressKey("Return");
    server_.release(kOfficialSearch);
    ASSERT_TRUE(waitFor([&] { return sent(kOfficialSearch).size() == asked + 2 && !screen_->isSearching(); }));
    EXPECT_EQ(sent(kOfficialSearch).back()["keyword"], "RAK");
    ASSERT_EQ(rowCount(), 2) << "the list is not what the keyword found";
    EXPECT_EQ(screen_->remoteArray().front()->_id, "rak-0");
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen_->view().get())) << "a spinner outlived the searches";
    EXPECT_EQ(field.text(), "RAK");
    nav_.reset();
    screen_.reset();
    settle();
  }
}

TEST_F(SearchScreenTest, CancelEmptiesTheFieldAndKeepsTheResults) {
  answer(kOfficialSearch, page("o", 3));
  open();
  const int rows = rowCount();
  ASSERT_EQ(rows, 3);
  const size_t asked = sent(kOfficialSearch).size();
  ui::TextField& field = *screen_->remoteSearchBar()->searchField();
  typeText(field, "Sony");
  ASSERT_TRUE(field.isFirstResponder());
  ASSERT_TRUE(tap(*screen_->remoteSearchBar()->cancelButton()));
  EXPECT_EQ(screen_->remoteSearchBar()->text(), "");
  EXPECT_FALSE(field.isFirstResponder());
  EXPECT_EQ(rowCount(), rows);
  EXPECT_EQ(sent(kOfficialSearch).size(), asked) << "Cancel asks nothing";
}

TEST_F(SearchScreenTest, DraggingPastTheLastPageComesBackToIt) {
  answer(kOfficialSearch, page("p0-", 30));
  open();
  ASSERT_EQ(rowCount(), 30);
  for (int drag = 1; drag <= 2; ++drag) {
    SCOPED_TRACE(drag);
    dragPastEnd();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(screen_->searchPage()->_page_index, 0);
    EXPECT_EQ(rowCount(), 30);
  }
  EXPECT_EQ(pageIndexes(kOfficialSearch), (std::vector<int>{0, 1, 1}));
}

// A long result scrolled down by the finger to its last row, then another
// keyword: the new rows show from the first, whether fewer than a screen
// or as many as before.
TEST_F(SearchScreenTest, ASearchAfterAScrolledSearchShowsItsRowsFromTheFirst) {
  for (const int found : {3, 30}) {
    SCOPED_TRACE(std::to_string(found) + " rows found by the second keyword");
    answer(kOfficialSearch, page("p0-", 30));
    open();
    ASSERT_EQ(rowCount(), 30);
    scrollTo(table(), table().maximumOffset());
    settle();
    ASSERT_GT(table().contentOffset().y, table().frame().height()) << "scrolled down";
    answer(kOfficialSearch, page("s-", found));
    search("samsung");
    ASSERT_EQ(rowCount(), found);
    EXPECT_EQ(table().contentOffset(), table().minimumOffset());
    const auto shown = table().indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty()) << "the screen shows empty row lines";
    EXPECT_EQ(shown.front(), ui::IndexPath::forRow(0, 0));
    for (int row = 0; row < found; ++row)
      if (table().rectForRow(ui::IndexPath::forRow(row, 0)).intersects(table().bounds())) {
        EXPECT_TRUE(table().cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))) << "row " << row << " in view";
      }
    auto first = table().cellForRowAtIndexPath(shown.front());
    ASSERT_TRUE(first);
    EXPECT_TRUE(canTap(*first)) << "the first row shows";
    window().setRootViewController(nullptr);
    screen_.reset();
    nav_.reset();
    loop().runUntilIdle();
  }
}

TEST_F(SearchScreenTest, ADragWhileAPageIsOnItsWayAsksForNothing) {
  answer(kOfficialSearch, page("p0-", 30));
  open();
  // The page waits until the drags were made.
  server_.enqueue(kOfficialSearch, fakes::ScriptedReply::v1(reply(0, page("p1-", 5))));
  server_.hold(kOfficialSearch);
  dragPastEnd();
  ASSERT_TRUE(screen_->isSearching());
  dragPastEnd();
  dragPastEnd();
  server_.release(kOfficialSearch);
  ASSERT_TRUE(waitForAnswer());
  EXPECT_EQ(pageIndexes(kOfficialSearch), (std::vector<int>{0, 1}));
  EXPECT_EQ(screen_->searchPage()->_page_index, 1);
  EXPECT_EQ(rowCount(), 35);
}

TEST_F(SearchScreenTest, AnotherLibraryStartsAgainWithTheSameKeyword) {
  open();
  answer(kOfficialSearch, page("o-", 3));
  search("  sony ");
  ASSERT_EQ(rowCount(), 3);
  answer(kUserSearch, page("u-", 2));
  // The spinner keeps the scope bar from being tapped while the page is on
  // its way; the bar's own event stands in for a change that reaches the
  // screen then.
  ui::SearchBar& bar = *screen_->remoteSearchBar();
  bar.setSelectedScopeButtonIndex(1);
  ASSERT_TRUE(bar.delegate());
  bar.delegate()->selectedScopeButtonIndexDidChange(bar, 1);
  EXPECT_EQ(rowCount(), 0) << "the rows of the other library are dropped at once";
  ASSERT_TRUE(waitForAnswer());
  ASSERT_EQ(sent(kUserSearch).size(), 1u);
  EXPECT_EQ(sent(kUserSearch).back()["keyword"], "sony");
  EXPECT_EQ(sent(kUserSearch).back()["page_index"], 0);
  EXPECT_TRUE(screen_->useUserLibrary());
  EXPECT_EQ(rowCount(), 2);
}

TEST_F(SearchScreenTest, AnAnswerToAnEarlierQuestionIsDropped) {
  // The official library's page waits until the user library answered.
  server_.enqueue(kOfficialSearch, fakes::ScriptedReply::v1(reply(0, page("o-", 3))));
  server_.hold(kOfficialSearch);
  answer(kUserSearch, page("u-", 2));
  open(std::nullopt, false);
  ASSERT_TRUE(waitFor([&] { return sent(kOfficialSearch).size() == 1; }));
  // The spinner keeps the scope bar from being tapped while the page is on
  // its way; the bar's own event stands in for a change that reaches the
  // screen then.
  ui::SearchBar& bar = *screen_->remoteSearchBar();
  bar.setSelectedScopeButtonIndex(1);
  ASSERT_TRUE(bar.delegate());
  bar.delegate()->selectedScopeButtonIndexDidChange(bar, 1);
  ASSERT_TRUE(waitForAnswer());
  ASSERT_EQ(rowCount(), 2);
  server_.release(kOfficialSearch);
  // The official library's late page finds the list of the user library.
  ASSERT_TRUE(waitFor([&] { return http_->answered == 2; }));
  EXPECT_EQ(rowCount(), 2);
  EXPECT_EQ(screen_->remoteArray().front()->_id, "u-0");
}

TEST_F(SearchScreenTest, RowsShowNamesModelAuthorAndOwnership) {
  logIn(kUserId);
  Json list = Json::array();
  list.push_back(remoteJson(userRemoteId('a'), "KDL-40", kUserId));
  list.push_back(remoteJson(userRemoteId('b'), "X9", "someone-else"));
  list.back()["author"] = Json{{"id", "someone-else"}, {"nickName", "Kim"}};
  Json bare{{"id", userRemoteId('c')}};  // no machine, no brand, no author
  list.push_back(bare);
  answer(kUserSearch, list);
  open(std::string("TV Sony"));
  ASSERT_EQ(rowCount(), 3);
  struct Row {
    int row;
    bool branded;
    std::string subtitle;
    std::string author;
    ui::Color background;
  };
  const std::vector<Row> expected{{0, true, "KDL-40", "Anonymous", RemoteSearchCell::ownRemoteColor()},
                                  {1, true, "X9", "Kim", ui::Color::whiteColor()},
                                  {2, false, "", "Anonymous", ui::Color::whiteColor()}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.row);
    auto cell = std::dynamic_pointer_cast<RemoteSearchCell>(table().cellForRowAtIndexPath(ui::IndexPath::forRow(e.row, 0)));
    ASSERT_TRUE(cell);
    const std::string name = cell->nameLabel()->text();
    auto remote = screen_->remoteArray()[static_cast<size_t>(e.row)];
    if (e.branded) {
      // The brand's name, a blank, the model's name.
      auto brandRecord = remote->machine()->brand();
      ASSERT_TRUE(brandRecord);
      const std::string brand = brandRecord->localeName().value_or("");
      ASSERT_FALSE(brand.empty());
      EXPECT_EQ(name.rfind(brand + " ", 0), 0u) << name;
      EXPECT_GT(name.size(), brand.size() + 1) << name;
    } else {
      // No brand: only the name of the model's type, without a blank before it.
      EXPECT_EQ(name, remote->machine()->getLocaleName(remote->_model_id));
      EXPECT_FALSE(name.empty());
      EXPECT_NE(name.front(), ' ');
    }
    EXPECT_EQ(cell->subtitleLabel()->text(), e.subtitle);
    EXPECT_EQ(cell->authorLabel()->text(), e.author);
    EXPECT_EQ(cell->backgroundColor(), e.background);
  }
}

TEST_F(SearchScreenTest, OfficialRowsNameTheMakerAndAreNeverOwn) {
  logIn(kUserId);
  Json list = Json::array({remoteJson("501", "KDL-40", kUserId)});
  answer(kOfficialSearch, list);
  open();
  auto cell = std::dynamic_pointer_cast<RemoteSearchCell>(table().cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  // The maker's name, as the brand reads in the current language.
  auto brand = screen_->remoteArray().front()->machine()->brand();
  ASSERT_TRUE(brand);
  EXPECT_EQ(cell->authorLabel()->text(), brand->localeName().value_or("-"));
  EXPECT_EQ(cell->authorLabel()->text(), "Sony");
  EXPECT_FALSE(cell->typeImageView()->image().isNull());
  EXPECT_EQ(cell->frame().height(), Screen::kRowHeight);
}

// A search that finds nothing says so, the user library pointing to the
// official one; rows found take the line away again.
TEST_F(SearchScreenTest, ASearchThatFindsNothingSaysSo) {
  struct Row {
    const char* name;
    std::optional<std::string> searchStr;
    std::string path;
    std::string message;
  };
  const std::vector<Row> rows{
      {"official library", std::nullopt, kOfficialSearch, "No remote found"},
      {"user library", std::string("Hampton Bay"), kUserSearch,
       "No remote found in the User library. Try the Official library tab."}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    answer(row.path, Json::array());
    open(row.searchStr);
    EXPECT_EQ(rowCount(), 0);
    auto message = screen_->messageLabel();
    ASSERT_TRUE(message);
    EXPECT_TRUE(ui::test::isShown(*message));
    EXPECT_EQ(message->text(), row.message);
    saveSnapshot("search-nothing-found.png");
    answer(row.path, page("r", 2));
    search("Sony");
    EXPECT_EQ(rowCount(), 2);
    EXPECT_FALSE(ui::test::isShown(*message));
  }
}

// Neither the server nor the built-in database, its keyword shortened as the
// search does, knows the keyword.
TEST_F(SearchScreenTest, AKeywordNobodyKnowsFindsNothing) {
  useBuiltIn(true);
  open();
  answer(kOfficialSearch, Json::array());
  search("@#%~");
  EXPECT_EQ(rowCount(), 0);
  ASSERT_TRUE(ui::test::isShown(*screen_->messageLabel()));
  EXPECT_EQ(screen_->messageLabel()->text(), "No remote found");
}

// "Nothing found" answers the keyword that was searched: typing another one
// takes the line away without asking anything (Return asks), typing back to
// the searched keyword brings it back, and the next Return's empty answer
// says it again. Cancel empties the field: no keyword searched is shown.
TEST_F(SearchScreenTest, NothingFoundShowsOnlyUnderTheKeywordThatWasSearched) {
  struct Row {
    const char* language;
    std::optional<std::string> searchStr;
    std::string path;
    std::string message;
  };
  const std::vector<Row> rows{
      {"en", std::nullopt, kOfficialSearch, "No remote found"},
      {"en", std::string("Hampton Bay"), kUserSearch,
       "No remote found in the User library. Try the Official library tab."},
      {"zh-Hans", std::nullopt, kOfficialSearch, "未发现遥控器"},
      {"zh-Hans", std::string("Hampton Bay"), kUserSearch, "用户库中未找到遥控器，请试试“官方库”标签。"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.language) + (row.searchStr ? " user library" : " official library"));
    ASSERT_TRUE(platform::setLanguage(row.language, MORVEK_SOURCE_DIR "/resources/strings"));
    answer(row.path, page("r", 2));
    open(row.searchStr);
    ASSERT_EQ(rowCount(), 2);
    auto message = screen_->messageLabel();
    ASSERT_TRUE(message);
    ui::TextField& field = *screen_->remoteSearchBar()->searchField();
    auto shows = [&](const std::string& text) {
      return ui::test::isShown(*message) && message->text() == text;
    };

    answer(row.path, Json::array());
    search("Sony");
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(shows(row.message)) << "after the search for \"Sony\"";
    EXPECT_FALSE(field.isFirstResponder()) << "the answer leaves the keyboard hidden";

    const size_t asked = sent(row.path).size();
    typeText(field, " TV");
    ASSERT_EQ(field.text(), "Sony TV");
    EXPECT_FALSE(ui::test::isShown(*message)) << "\"Sony TV\" was not searched";
    EXPECT_EQ(sent(row.path).size(), asked) << "typing asks nothing";
    for (int i = 0; i < 3; ++i) pressKey("Backspace");
    settle();
    ASSERT_EQ(field.text(), "Sony");
    EXPECT_TRUE(shows(row.message)) << "back to the searched keyword";

    typeText(field, "x");
    EXPECT_FALSE(ui::test::isShown(*message));
    answer(row.path, Json::array());
    server_.hold(row.path);  // the answer waits until the screen was looked at
    pressReturn(field);
    EXPECT_FALSE(ui::test::isShown(*message)) << "while the question is on its way";
    server_.release(row.path);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(sent(row.path).back()["keyword"], "Sonyx");
    EXPECT_TRUE(shows(row.message)) << "after the search for \"Sonyx\"";
    if (std::string(row.language) == "zh-Hans") saveSnapshot("search-nothing-found-zh.png");

    typeText(field, "y");
    EXPECT_FALSE(ui::test::isShown(*message));
    ASSERT_TRUE(tap(*screen_->remoteSearchBar()->cancelButton()));
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_FALSE(ui::test::isShown(*message)) << "the empty field was not the keyword searched";
    EXPECT_EQ(sent(row.path).size(), asked + 1) << "Cancel asks nothing";
  }
}

// Offline the built-in database answers (a keyword it does not know is
// still asked of the server, which finds nothing either): "nothing found"
// waits for the search of the keyword typed (Return), and goes again while
// another keyword is typed.
TEST_F(SearchScreenTest, OfflineNothingFoundShowsOnlyAfterTheBuiltInSearch) {
  struct Row {
    const char* language;
    std::string message;
  };
  for (const Row& row : {Row{"en", "No remote found"}, Row{"zh-Hans", "未发现遥控器"}}) {
    SCOPED_TRACE(row.language);
    ASSERT_TRUE(platform::setLanguage(row.language, MORVEK_SOURCE_DIR "/resources/strings"));
    useBuiltIn(false);
    const size_t asked = sent(kOfficialSearch).size();
    open();
    auto message = screen_->messageLabel();
    ASSERT_TRUE(message);
    EXPECT_GT(rowCount(), 0) << "the built-in remotes before any keyword";
    EXPECT_FALSE(ui::test::isShown(*message));
    ui::TextField& field = *screen_->remoteSearchBar()->searchField();
    field.setText("");
    typeText(field, "@#%~");
    EXPECT_FALSE(ui::test::isShown(*message)) << "typed, not searched";
    pressReturn(field);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(ui::test::isShown(*message) && message->text() == row.message) << "after the search";
    typeText(field, "x");
    EXPECT_FALSE(ui::test::isShown(*message)) << "another keyword typed";
    // Only the keyword the built-in database did not know was also asked of
    // the server.
    const auto asks = sent(kOfficialSearch);
    ASSERT_EQ(asks.size(), asked + 1);
    EXPECT_EQ(asks.back()["keyword"], "@#%~");
  }
  platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings");
}

// Without its server the user library says it cannot be reached, not that
// it is empty.
TEST_F(SearchScreenTest, AUserLibraryWithoutItsServerSaysSo) {
  server_.stop();
  open(std::string("Hampton Bay"));
  EXPECT_EQ(rowCount(), 0);
  ASSERT_TRUE(ui::test::isShown(*screen_->messageLabel()));
  EXPECT_EQ(screen_->messageLabel()->text(), "The server cannot be reached. Check the network and try again.");
}

TEST_F(SearchScreenTest, ARemoteAlreadyInTheSceneIsNotAddedAgain) {
  storeRemote("501", true);
  const size_t listed = store()->remoteList().size();
  const size_t posts = posted("updateRemoteList").size();
  answer(kOfficialSearch, Json::array({remoteJson("501")}));
  open();
  choose(0);
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"This remote is already in the current scene"});
  EXPECT_FALSE(frontOverlay<ui::AlertController>());
  EXPECT_TRUE(sent(kOfficialDownload).empty());
  EXPECT_EQ(store()->remoteList().size(), listed);
  EXPECT_EQ(stack().back(), "search_remote");
  EXPECT_EQ(posted("updateRemoteList").size(), posts);
}

TEST_F(SearchScreenTest, AStoredRemoteIsLinkedWithoutADownload) {
  storeRemote("502", false);
  answer(kOfficialSearch, Json::array({remoteJson("502")}));
  open();
  choose(0);
  auto alert = frontOverlay<ui::AlertController>();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), std::string("Download remote: \n") + store()->getRemote("502")->localeName());
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_TRUE(sent(kOfficialDownload).empty());
  EXPECT_TRUE(inScene("502"));
  EXPECT_EQ(stack(), std::vector<std::string>{"add_remote"});
  EXPECT_FALSE(frontOverlay<ui::AlertController>()) << "no model name is asked for";
}

TEST_F(SearchScreenTest, CancellingTheConfirmationAddsNothing) {
  answer(kOfficialSearch, Json::array({remoteJson("503")}));
  open();
  choose(0);
  ASSERT_TRUE(answerAlert("Cancel"));
  settle();
  EXPECT_TRUE(sent(kOfficialDownload).empty());
  EXPECT_FALSE(inScene("503"));
  EXPECT_EQ(stack().back(), "search_remote");
}

TEST_F(SearchScreenTest, ADownloadedRemoteIsStoredLinkedAndNamed) {
  struct Row {
    const char* name;
    bool connected;
    std::string modelName;
    bool asked;
    bool listedUntested;
  };
  const std::vector<Row> rows{{"generated name, emitter connected", true, "mv0001", true, false},
                              {"real name, emitter not connected", false, "KDL-40", false, true}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string id = std::to_string(600 + n++);
    emitter_->setConnected(row.connected);
    answer(kOfficialSearch, Json::array({remoteJson(id, row.modelName)}));
    answer(kOfficialDownload, remoteJson(id, row.modelName));
    open();
    choose(0);
    ASSERT_TRUE(answerAlert("OK"));
    ASSERT_TRUE(waitFor([&] { return store()->getRemote(id) != nullptr; }));
    EXPECT_EQ(sent(kOfficialDownload).size(), static_cast<size_t>(n));
    EXPECT_TRUE(inScene(id)) << "linked before the name is asked for";
    auto alert = frontOverlay<ui::AlertController>();
    ASSERT_EQ(alert != nullptr, row.asked);
    if (alert) {
      EXPECT_EQ(alert->title(), "Input the model name");
      ASSERT_EQ(alert->textFields().size(), 1u);
      EXPECT_EQ(alert->textFields().front()->text(), "001");
      EXPECT_EQ(alert->textFields().front()->returnKeyType(), ui::TextField::ReturnKey::Done);
      EXPECT_EQ(stack().back(), "search_remote");
      ASSERT_TRUE(answerAlert("OK"));
      settle();
      EXPECT_EQ(store()->getRemote(id)->machine()->_serialnumber, "001");
    }
    EXPECT_EQ(stack(), std::vector<std::string>{"add_remote"});
    EXPECT_EQ(store()->getRemote(id)->_ctr_source_type, 1);
    const auto untested = platform::UserDefaults::standard().arrayForKey("NotAudioRemoteIdList");
    const bool listed = untested && std::find(untested->begin(), untested->end(), Json(id)) != untested->end();
    EXPECT_EQ(listed, row.listedUntested);
  }
}

TEST_F(SearchScreenTest, FailedDownloadsOfBothLibrariesSayso) {
  struct Row {
    const char* name;
    std::string id;
    std::optional<std::string> searchStr;
    std::string searchPath;
    std::string downloadPath;
  };
  const std::vector<Row> rows{{"user library", userRemoteId('d'), std::string("TV"), kUserSearch, kUserDownload},
                              {"official library", "701", std::nullopt, kOfficialSearch, kOfficialDownload}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    answer(row.searchPath, Json::array({remoteJson(row.id)}));
    answer(row.downloadPath, Json(), 3);
    open(row.searchStr);
    choose(0);
    ASSERT_TRUE(answerAlert("OK"));
    ASSERT_TRUE(waitFor([&] { return !toasts(*nav_->view()).empty(); }));
    EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"Download remote failed"});
    EXPECT_EQ(sent(row.downloadPath).size(), 1u);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen_->view().get()) &&
                 ui::ProgressHUD::HUDForView(screen_->view().get())->mode() != ui::ProgressHUD::Mode::Text)
        << "the spinner is gone";
    EXPECT_FALSE(inScene(row.id));
    EXPECT_EQ(stack().back(), "search_remote");
    advance(3);
  }
}

TEST_F(SearchScreenTest, ARowWithoutAnIdIsNotAskedFor) {
  Json bare = remoteJson("801");
  bare.erase("id");
  answer(kOfficialSearch, Json::array({bare}));
  open();
  ASSERT_EQ(rowCount(), 1);
  choose(0);
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"Download remote failed"});
  EXPECT_TRUE(sent(kOfficialDownload).empty());
  EXPECT_TRUE(sent(kUserDownload).empty());
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen_->view().get()) &&
               ui::ProgressHUD::HUDForView(screen_->view().get())->mode() != ui::ProgressHUD::Mode::Text)
      << "no spinner waits";
  EXPECT_EQ(stack().back(), "search_remote");
}

TEST_F(SearchScreenTest, OnlyOwnUploadsCanBeSwipedAway) {
  struct Row {
    const char* name;
    std::optional<std::string> user;
    std::vector<bool> editable;
  };
  const std::vector<Row> rows{{"logged in", kUserId, {true, false}},
                              {"blank user id", std::string("  "), {false, false}},
                              {"not logged in", std::nullopt, {false, false}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.user) logIn(*row.user);
    else store()->setCurUser(nullptr);
    answer(kUserSearch, Json::array({remoteJson(userRemoteId('e'), "A", kUserId),
                                     remoteJson(userRemoteId('f'), "B", "someone-else")}));
    open(std::string("TV"));
    ASSERT_EQ(rowCount(), 2);
    auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(table().dataSource());
    ASSERT_TRUE(source);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(source->canEditRow(table(), ui::IndexPath::forRow(i, 0)), row.editable[static_cast<size_t>(i)]) << i;
  }

  // The own one goes at once; the request is sent and not waited for.
  logIn(kUserId);
  server_.enqueue(kUserDelete, [] {
    auto r = fakes::ScriptedReply::v1(reply(0));
    r.stallMs = 200;
    return r;
  }());
  answer(kUserSearch, Json::array({remoteJson(userRemoteId('e'), "A", kUserId),
                                   remoteJson(userRemoteId('f'), "B", "someone-else")}));
  open(std::string("TV"));
  const size_t searches = sent(kUserSearch).size();
  ASSERT_TRUE(deleteRow(table(), ui::IndexPath::forRow(0, 0)));
  settle();
  EXPECT_EQ(rowCount(), 1);
  EXPECT_FALSE(screen_->isSearching()) << "the swipe is no drag past the end";
  ASSERT_EQ(screen_->remoteArray().size(), 1u);
  EXPECT_EQ(screen_->remoteArray().front()->_id, userRemoteId('f'));
  ASSERT_TRUE(waitFor([&] { return !sent(kUserDelete).empty(); }));
  const Json deleted = sent(kUserDelete).front();
  EXPECT_EQ(deleted[0], userRemoteId('e'));
  EXPECT_EQ(deleted[1], kUserId);
  EXPECT_EQ(sent(kUserSearch).size(), searches);
}

TEST_F(SearchScreenTest, OfflineTheBuiltInDatabaseFindsAndAddsARemote) {
  useBuiltIn(false);
  open();
  search("Sony");
  ASSERT_GT(rowCount(), 0);
  EXPECT_TRUE(sent(kOfficialSearch).empty()) << "answered before the call returned";
  const std::string id = screen_->remoteArray().front()->_id.value_or("");
  choose(0);
  ASSERT_TRUE(answerAlert("OK"));
  ASSERT_TRUE(waitFor([&] { return store()->getRemote(id) != nullptr; }));
  if (frontOverlay<ui::AlertController>()) {
    ASSERT_TRUE(answerAlert("OK"));
  }
  settle();
  EXPECT_TRUE(inScene(id));
  EXPECT_EQ(stack(), std::vector<std::string>{"add_remote"});
}

// The server cannot be reached: every new keyword starts again at the built-in
// database's first page, however many pages the keywords before used.
TEST_F(SearchScreenTest, WithTheServerDownEveryNewKeywordFindsTheBuiltInRemotesFromTheStart) {
  useBuiltIn(true);
  open();
  for (const char* keyword : {"Sony", "Sony", "tv", "Sony"}) {
    SCOPED_TRACE(keyword);
    search(keyword);
    EXPECT_GT(rowCount(), 0);
  }
}

}  // namespace
