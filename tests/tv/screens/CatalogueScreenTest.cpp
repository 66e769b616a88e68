// SPDX-License-Identifier: GPL-3.0-or-later
// The video catalogue: the box's version check and what it allows, the
// sections of a category (in tag order whatever the order of the replies,
// older loads dropped), the category menu and its remembered choice, the
// tag list's pages, and the programme detail with its episodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PeerActions.h"
#include "platform/Strings.h"
#include "tv/screens/CatalogueScreenFixture.h"
#include "tv/screens/PPPCollectionViewController.h"
#include "tv/screens/PPPDetailViewController.h"
#include "tv/screens/TVListViewController.h"
#include "ui/kit/AlertView.h"
#include "ui/widgets/HMSegmentedControlViewController.h"

namespace {

using Catalogue = PPPCollectionViewController;

// Adds the catalogue page to the fixture's fake service and scripted box. A test first opens the
// page, which starts the box's version check on a new connection, then answers, refuses or ignores
// that check, and then loads the sections and taps programmes. ppp_ holds the page of the latest
// opening, so the helpers below need an opened page and act on that one.
class CatalogueTest : public catalogue_screens::CatalogueScreenTest {
 protected:
  // Replaces ppp_ with a fresh page, so a test can open the catalogue several times. The ASSERT
  // ends this helper, not the calling test.
  void openCatalogue() {
    ppp_ = std::dynamic_pointer_cast<Catalogue>(ui::Storyboard::instantiate("TV", "ppp"));
    ASSERT_TRUE(ppp_) << "\"ppp\" of \"TV\" is not the video catalogue";
    open(ppp_);
  }
  // Turns to the tab and waits for every section.
  void loadSections() {
    // The list stays empty until every tag of the category has answered, so one non-empty look
    // means the whole set is in. On a page that already has its sections the wait ends at once and
    // proves nothing about a new load.
    ppp_->tabDidChanged();
    ASSERT_TRUE(waitFor([&] { return !ppp_->showPPPForecasts().empty(); }));
    settle();
  }
  std::string headerOf(int section) {
    for (const auto& v : ppp_->collectionView()->subviews()) {
      if (v->tag() != section) continue;
      if (auto* label = dynamic_cast<ui::Label*>(v->viewWithTag(Catalogue::kHeaderTitleTag))) return label->text();
    }
    return "<none>";
  }
  // Takes the item before the section, as forItem does: select(2, 1) taps the third programme of
  // the second section.
  void select(int item, int section) {
    ppp_->collectionView()->tapItem(ui::IndexPath::forItem(item, section));
    settle();
  }
  std::shared_ptr<Catalogue> ppp_;
};

// Each version leads to a toast, a connection status and an outcome for a tapped programme. The
// rows agree with comparing versions as text: "1.0.10" sorts before "1.0.7" and asks for a newer
// box service, "1.0.8" sorts after it and asks for a newer client. Both leave status 2, which
// stops playing.
TEST_F(CatalogueTest, VersionCheckDecidesWhetherVideosPlay) {
  struct Row {
    const char* version;
    const char* toast;
    int64_t status;
    const char* alert;  // when selecting a programme; "" plays
  };
  const std::vector<Row> rows = {
      {"1.0.7", "盒子初始化成功", 1, ""},
      {"1.0.10", "请升级盒子服务器端", 2, "盒子未连接"},
      {"1.0.8", "请升级客户端", 2, "盒子未连接"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    openCatalogue();
    ASSERT_TRUE(box_->boxServer());
    EXPECT_EQ(box_->boxServer()->address, "127.0.0.2");
    // Has to follow the opening, because it replies on the transport's latest connection, the one
    // the opening made for the check.
    answerVersion(row.version);
    EXPECT_EQ(box_->boxConnectStatus(), row.status);
    EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{row.toast});
    loadSections();
    // The transport is shared by all rows and keeps what was written, so the play of the first row
    // is still counted in the later ones. Each row therefore compares with its own starting count:
    // 0 then 1 in the first row, 1 and still 1 in the second.
    const size_t before = playRequests().size();
    select(0, 0);
    auto alert = frontAlert();
    // Looks at the first character: the empty string of the playing row is false, a message is
    // true.
    if (*row.alert) {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "提示");
      EXPECT_EQ(alert->message(), row.alert);
      answerAlert(0);
      settle();
      EXPECT_EQ(playRequests().size(), before);
    } else {
      EXPECT_FALSE(alert);
      EXPECT_EQ(playRequests().size(), before + 1);
    }
    // Lets this row's toast go, as the next row expects exactly one toast, its own.
    advance(3);
  }
}

// A dropped connection differs from a refused version: the status is 3 rather than 2, the current
// box is cleared, and a tapped programme brings another message than the one for a box of the
// wrong version.
TEST_F(CatalogueTest, UnreachableBoxLeavesNoCurrentBox) {
  openCatalogue();
  refuseVersion();
  EXPECT_FALSE(box_->boxServer());
  EXPECT_EQ(box_->boxConnectStatus(), 3);
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"盒子初始化失败"});
  // The local variable hides the method of the same name from its own initialiser on, hence
  // this->.
  const auto posted = this->posted("updateTitleNotification");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(posted[0].userInfo.at("type")), "openBoxFail");
  // The title is the remote's name from the fixture followed by the toast's text in brackets.
  EXPECT_EQ(std::any_cast<std::string>(posted[0].userInfo.at("title")), "客厅盒子(盒子初始化失败)");
  loadSections();
  select(0, 0);
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "Vantelo尚未打开，请打开应用");
}

// The box answers the set-up on the set-up's own connection, which the
// set-up's time-out closes: no answer can come after it. A box that answers
// too late (paused, then resumed) or fails and comes back (stopped, then
// started again) changes nothing: the page stays on the failure, with no box
// current, until the box is opened again, which sets it up anew.
TEST_F(CatalogueTest, ABoxThatAnswersTooLateStaysFailedUntilItIsOpenedAgain) {
  using peer_actions::PeerAction;
  using peer_actions::Said;
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
  // Picks the peer actions that belong to this page. The switch has no default and -Wswitch is an
  // error here, so a new PeerAction stops the build until someone decides whether this test must
  // cover it.
  const auto onTheCatalogue = [](PeerAction action) {
    switch (action) {
      case PeerAction::BoxSetUp:
        return true;
      // Other peers' actions.
      case PeerAction::SocketThermostatSwitch:
      case PeerAction::SocketThermostatTemperature:
      case PeerAction::SocketSleepCurve:
      case PeerAction::SocketTimerSave:
      case PeerAction::SocketDelayTimerSave:
      case PeerAction::SocketTimerDelete:
      case PeerAction::SocketTimerSwitch:
      case PeerAction::SocketUsb:
      case PeerAction::SocketRepeat:
      case PeerAction::SocketRename:
      case PeerAction::FamilyGroupCard:
      case PeerAction::FamilyGroupNote:
      case PeerAction::FamilyPortrait:
      case PeerAction::FamilyJoin:
      case PeerAction::FamilyLeave:
      case PeerAction::HubMemo:
      case PeerAction::HubTimerAdd:
      case PeerAction::HubTimerEdit:
      case PeerAction::HubTimerSwitch:
        return false;
    }
    // Reached only by a value that is none of the enumerators; without it the lambda could end
    // without returning a value.
    return false;
  };
#pragma GCC diagnostic pop
  // Counts the finished rounds. One action in two ways makes 2, so the test can't pass by skipping
  // every action, and a second action of this page would need the number changed.
  int ran = 0;
  for (PeerAction action : peer_actions::allPeerActions()) {
    if (!onTheCatalogue(action)) continue;
    ASSERT_EQ(peer_actions::peerAction(action).late, peer_actions::LateAnswer::NeverLate);
    for (const bool paused : {true, false}) {
      SCOPED_TRACE(paused ? "paused, then resumed" : "stopped, then started again");
      const size_t failuresBefore = posted("updateTitleNotification").size();
      openCatalogue();
      // Kept from before the failure, so that the late answer below goes to the set-up's own
      // connection.
      const auto conn = transport_->lastConn();
      if (paused) {
        // Taken by the box's system, the question goes out and waits.
        transport_->connected(conn);
        advance(1);
        settle();
        // Converts the read time-out from milliseconds to seconds. The extra second carries the
        // clock past the limit even if the division drops a fraction.
        advance(MVBoxService::Config().readMs / 1000 + 1);
        settle();
      } else {
        refuseVersion();
      }
      EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{peer_actions::said(action, Said::Failed)});
      EXPECT_EQ(box_->boxConnectStatus(), 3);
      EXPECT_FALSE(box_->boxServer());
      // The failure toast must be gone before the late answer, or the check for no toast below
      // couldn't tell an old one from a new one.
      advance(3);

      if (paused) {
        // The same answer that would succeed in time: a header with the body's length, then the
        // body. It is written out because answerVersion would first report the connection as
        // connected again.
        const Bytes body = testing_support::text("1.0.7#");
        transport_->reply(conn, testing_support::header(static_cast<uint32_t>(body.size())));
        transport_->reply(conn, body);
        settle();
      }
      advance(1);
      settle();
      EXPECT_TRUE(toasts(*nav_->view()).empty()) << "said after the failure";
      EXPECT_EQ(box_->boxConnectStatus(), 3);
      EXPECT_FALSE(box_->boxServer()) << "a box current that failed its set-up";
      // Compared with the count at the start of the round, so the other round's posts don't
      // matter. The failure posts one and the late answer adds none.
      EXPECT_EQ(posted("updateTitleNotification").size(), failuresBefore + 1);

      // Opened again, the box answering.
      openCatalogue();
      // The second opening has made a connection of its own, which is now the latest, so this
      // answer reaches the new set-up and not the failed one.
      answerVersion("1.0.7");
      EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{peer_actions::said(action, Said::Succeeded)});
      EXPECT_EQ(box_->boxConnectStatus(), 1);
      ASSERT_TRUE(box_->boxServer());
      EXPECT_EQ(box_->boxServer()->address, "127.0.0.2");
      advance(3);
      ++ran;
    }
  }
  EXPECT_EQ(ran, 2);
}

// Status 0, a check still without an answer, doesn't hold playing back, unlike statuses 2 and 3. A
// programme of one episode is sent with its own id as the episode id and "1" as the episode
// number.
TEST_F(CatalogueTest, UncheckedBoxPlaysTheWholeProgramme) {
  openCatalogue();  // the version never answers: status 0
  loadSections();
  select(2, 1);
  const auto requests = playRequests();
  ASSERT_EQ(requests.size(), 1u);
  const Json& r = requests[0];
  // The exact number of fields, so one added to or lost from the request fails here even though
  // just four are looked at by name.
  EXPECT_EQ(r.size(), 11u);
  EXPECT_EQ(r["vid"], "t102-p1-2");
  EXPECT_EQ(r["sonid"], "t102-p1-2");
  EXPECT_EQ(r["tvid"], "1");
  EXPECT_EQ(r["source"], "");
}

// Holds back all five replies and releases them last to first. The sections must still come out in
// tag order, and none may show before the fifth reply.
TEST_F(CatalogueTest, SectionsFollowTheTagsWhateverTheOrderOfTheReplies) {
  tagSizes = {{"101", 7}, {"102", 2}, {"103", 0}, {"104", 6}, {"105", 1}};
  openCatalogue();
  // Set after the opening and before the tab is turned to, so that the section requests are the
  // ones kept.
  held_->holding = true;
  ppp_->tabDidChanged();
  ASSERT_TRUE(waitFor([&] { return held_->held.size() == 5; }));
  EXPECT_TRUE(ppp_->showPPPForecasts().empty());
  // The test and the decrement are one step, so the body runs with i from 4 down to 0 and the
  // unsigned index never wraps inside it. After each release but the last, the list must still be
  // empty.
  for (size_t i = 5; i-- > 0;) {
    held_->release(i);
    if (i > 0) { EXPECT_TRUE(ppp_->showPPPForecasts().empty()) << "reloaded before every tag answered"; }
  }
  settle();
  ASSERT_EQ(ppp_->collectionView()->numberOfSections(), 5);
  // A section shows at most six programmes: the tag with 7 gives 6, the one with 6 keeps them all.
  // A tag without programmes keeps its place as an empty section.
  const std::vector<int> items = {6, 2, 0, 6, 1};
  const std::vector<std::string> names = {"动作", "喜剧", "爱情", "科幻", "悬疑"};
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ppp_->collectionView()->numberOfItemsInSection(s), items[static_cast<size_t>(s)]);
    // Brings the header on screen so that headerOf can find it. The offset is capped at the last
    // one the content allows: with content 1000 high in a view of 600, a header at 800 is reached
    // with offset 400. The inner max keeps the cap from going below 0 when the content is shorter
    // than the view.
    ppp_->collectionView()->setContentOffset(
        ui::Point{0, std::min(ppp_->collectionView()->frameForHeader(s).y(),
                              std::max(0.0, ppp_->collectionView()->contentSize().height -
                                                ppp_->collectionView()->bounds().height()))});
    EXPECT_EQ(headerOf(s), names[static_cast<size_t>(s)]);
    // The third section is empty and has no first programme to look up.
    if (items[static_cast<size_t>(s)] > 0) {
      EXPECT_EQ(*ppp_->programAt(ui::IndexPath::forItem(0, s))->_vid, "t10" + std::to_string(s + 1) + "-p1-0");
    }
  }
  EXPECT_FALSE(spinning(*ppp_->view()));
  saveSnapshot("catalogue-sections.png");
}

TEST_F(CatalogueTest, TheCategoryMenuShowsWholeTitlesInEitherLanguage) {
  for (const char* language : {"zh-Hans", "en"}) {
    SCOPED_TRACE(language);
    // The language is set before the page is made, so the menu's titles are built in it.
    ASSERT_TRUE(platform::setLanguage(language));
    openCatalogue();
    answerVersion("1.0.7");
    advance(3);  // the toast goes
    auto menu = ppp_->menuButton();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(tap(*menu->homeButtonView()));
    settle();
    ASSERT_FALSE(menu->buttons().empty());
    for (const auto& button : menu->buttons()) {
      SCOPED_TRACE(button->currentTitle());
      const ui::Label& label = *button->titleLabel();
      // Measures the text in the label's own font against the width it was given. The checks after
      // it keep the label within its button and the button within the window, so a title can't fit
      // merely by running off the screen.
      EXPECT_LE(ui::textWidth(label.text(), label.font()), label.frame().width()) << "the title is cut";
      EXPECT_LE(label.frame().maxX(), button->bounds().width());
      const ui::Point origin = button->convertPoint({0, 0}, nullptr);
      EXPECT_GE(origin.x, 0);
      EXPECT_LE(origin.x + button->frame().width(), window().bounds().width());
    }
    saveSnapshot(std::string("catalogue-menu-") + language + ".png");
  }
}

TEST_F(CatalogueTest, CategoryChangeDropsTheOlderReplies) {
  openCatalogue();
  answerVersion("1.0.7");
  advance(3);  // the toast goes
  loadSections();
  // The menu opens upwards and offers every category.
  auto menu = ppp_->menuButton();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttons().size(), 4u);
  ASSERT_TRUE(tap(*menu->homeButtonView()));
  settle();
  EXPECT_FALSE(menu->isCollapsed());
  // y grows downwards, so a smaller y means the first button lies above the home button.
  EXPECT_LT(menu->buttons()[0]->convertPoint({0, 0}, nullptr).y,
            menu->homeButtonView()->convertPoint({0, 0}, nullptr).y);
  saveSnapshot("catalogue-menu.png");
  // The first category's sections are in by now, so what is held from here on are the replies of
  // the two category changes.
  held_->holding = true;
  ASSERT_TRUE(tap(*menu->buttons()[2]));  // 综艺: two tags
  settle();
  EXPECT_TRUE(menu->isCollapsed());
  EXPECT_EQ(ppp_->categoryIndex(), 2);
  ASSERT_TRUE(waitFor([&] { return held_->held.size() == 2; }));
  // Another category while those replies are out: they are dropped.
  ppp_->changeCategoryAction(3);  // 动漫: two tags
  ASSERT_TRUE(waitFor([&] { return held_->held.size() == 4; }));
  // Released oldest first: 0 and 1 answer the category left behind, 2 and 3 the one now shown.
  // Were the old pair counted, it would complete a load of two sections by itself, and the ids
  // starting with t4 below would not be found.
  for (size_t i = 0; i < 4; ++i) held_->release(i);
  settle();
  ASSERT_EQ(ppp_->collectionView()->numberOfSections(), 2);
  EXPECT_EQ(headerOf(0), "热血");
  EXPECT_EQ(*ppp_->programAt(ui::IndexPath::forItem(0, 0))->_vid, "t401-p1-0");
  EXPECT_EQ(*ppp_->programAt(ui::IndexPath::forItem(0, 1))->_vid, "t402-p1-0");
  const auto stored = platform::UserDefaults::standard().dictionaryForKey("selectedCategory");
  ASSERT_TRUE(stored);
  // The choice is stored as one entry, the category's index as the key and its title as the value.
  EXPECT_EQ(*stored, (Json{{"3", "动漫"}}));
  // Choosing the shown category again asks nothing.
  const size_t posted = held_->posted;
  ppp_->changeCategoryAction(3);
  settle();
  EXPECT_EQ(held_->posted, posted);
}

// The stored key must be the number of an existing category. "3" is taken up and titles the tab;
// "x" is no number and "9" lies past the four categories, so both fall back to index 0 and leave
// the tab's given title. What was stored stays as it was in all three rows.
TEST_F(CatalogueTest, RememberedCategoryTitlesTheTab) {
  struct Row {
    Json stored;
    int64_t index;
    std::string title;
  };
  const std::vector<Row> rows = {
      {Json{{"3", "动漫"}}, 3, "动漫"}, {Json{{"x", "动漫"}}, 0, "视频点播"}, {Json{{"9", "动漫"}}, 0, "视频点播"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored.dump());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("selectedCategory", row.stored));
    auto container = ui::make<ui::HMSegmentedControlViewController>();
    auto first = ui::make<ui::PlaceholderViewController>("boxRemote", "box");
    ppp_ = std::dynamic_pointer_cast<Catalogue>(ui::Storyboard::instantiate("TV", "ppp"));
    container->setViewControllers({first, ppp_}, {"遥控", "视频点播"}, nullptr);
    open(container);
    // The container opens on its first tab, so the page's view is asked for here to make it load
    // and read the stored choice.
    ppp_->view();
    settle();
    EXPECT_EQ(ppp_->categoryIndex(), row.index);
    EXPECT_EQ(container->titles().at(1), row.title);
    EXPECT_EQ(platform::UserDefaults::standard().dictionaryForKey("selectedCategory"), row.stored);
  }
}

TEST_F(CatalogueTest, AnEmptyCategorySaysSoAndChoosingTheShownOneNamesIt) {
  tagSizes = {{"101", 0}, {"102", 0}, {"103", 0}, {"104", 0}, {"105", 0}};
  auto container = ui::make<ui::HMSegmentedControlViewController>();
  auto first = ui::make<ui::PlaceholderViewController>("boxRemote", "box");
  ppp_ = std::dynamic_pointer_cast<Catalogue>(ui::Storyboard::instantiate("TV", "ppp"));
  container->setViewControllers({first, ppp_}, {"遥控", "视频点播"}, nullptr);
  open(container);
  ppp_->tabDidChanged();
  // Waits on the sections and the spinner together: five empty sections have to be in place and
  // the loading over before the note is looked for.
  ASSERT_TRUE(waitFor([&] { return ppp_->collectionView()->numberOfSections() == 5 && !spinning(*ppp_->view()); }));
  settle();
  auto* note = dynamic_cast<ui::Label*>(ppp_->collectionView()->viewWithIdentifier("emptyNote"));
  ASSERT_TRUE(note) << "an empty category says nothing";
  EXPECT_EQ(note->text(), "这里还没有内容");
  // Under the five section titles, not over them.
  const double titlesEnd = ppp_->collectionView()->contentSize().height;
  EXPECT_GT(titlesEnd, 0);
  EXPECT_GE(note->frame().minY(), titlesEnd) << "the note covers the section titles";
  saveSnapshot("catalogue-empty.png");

  // "电影", the category shown before any choice: named in the tab and kept,
  // and not asked for again.
  const size_t posted = held_->posted;
  ppp_->changeCategoryAction(0);
  settle();
  EXPECT_EQ(held_->posted, posted);
  EXPECT_EQ(container->titles().at(1), "电影");
  EXPECT_EQ(platform::UserDefaults::standard().dictionaryForKey("selectedCategory"), (Json{{"0", "电影"}}));

  // A category with programmes: the note goes.
  ppp_->changeCategoryAction(1);
  ASSERT_TRUE(waitFor([&] { return ppp_->collectionView()->numberOfSections() == 3 && !spinning(*ppp_->view()); }));
  settle();
  EXPECT_FALSE(ppp_->collectionView()->viewWithIdentifier("emptyNote"));
}

// The fake announces 2 pages and gives 30 programmes on each, so the list must grow from 30 to 60
// and then stop asking.
TEST_F(CatalogueTest, TagListPagesUntilTheAnnouncedEnd) {
  tagPages = 2;
  tagSizes = {{"101", 30}};
  openCatalogue();
  answerVersion("1.0.7");
  advance(3);  // the toast goes
  loadSections();
  ppp_->detailAction(0);
  settle();
  auto list = std::dynamic_pointer_cast<PPPDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "动作");
  EXPECT_EQ(list->tag(), 101);
  ASSERT_TRUE(waitFor([&] { return list->searchResult().size() == 30u; }));
  settle();
  // Already includes the section requests and the list's first page, so what follows is measured
  // from here.
  const size_t first = requestsFor("core.video.list");
  // Scrolling to the end asks for page 2, then never again.
  auto& grid = *list->collectionView();
  // Asks for an offset of at least 1, so the grid really moves even if its content is no higher
  // than the view.
  scrollTo(grid, ui::Point{0, std::max(1.0, grid.contentSize().height - grid.bounds().height())});
  ASSERT_TRUE(waitFor([&] { return list->searchResult().size() == 60u; }));
  settle();
  EXPECT_FALSE(list->footer()->isLoading());
  // Leaves the end and comes back, since a second arrival is what could wrongly ask for a third
  // page.
  scrollTo(grid, ui::Point{0, 0});
  scrollTo(grid, ui::Point{0, std::max(1.0, grid.contentSize().height - grid.bounds().height())});
  settle();
  EXPECT_FALSE(list->footer()->isLoading());
  EXPECT_EQ(requestsFor("core.video.list"), first + 1);
  // Names the page to ask for next: after pages 1 and 2 it stands at 3, past the announced 2.
  EXPECT_EQ(list->page()->_page_index, 3);
  saveSnapshot("catalogue-tag-list.png");
  // A programme of one episode plays, as in the grid.
  list->collectionView()->tapItem(ui::IndexPath::forItem(0, 0));
  settle();
  const auto plays = playRequests();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0]["vid"], "t101-p1-0");
  // Cancel leaves.
  list->btnCancelAction();
  settle();
  EXPECT_EQ(nav_->topViewController(), ppp_);
}

TEST_F(CatalogueTest, ProgrammeOfSeveralEpisodesOpensItsDetail) {
  openCatalogue();
  answerVersion("1.0.7");
  loadSections();
  auto program = ppp_->programAt(ui::IndexPath::forItem(0, 0));
  // Changes the programme the page itself holds, as the fake service gives one episode to each.
  // With "12" the tap opens the detail and sends nothing to the box; "0" in _isend makes the state
  // read as still running, up to episode 12.
  program->_unum = "12";
  program->_isend = "0";
  program->_starring = "甲, 乙";
  program->_director = "丙";
  program->_desc = "一部电影。";
  select(0, 0);
  auto detail = std::dynamic_pointer_cast<TVListViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), *program->_name);
  EXPECT_EQ(detail->stateLabel()->text(), "更新至12集");
  EXPECT_EQ(detail->textView()->text(), "一部电影。");
  EXPECT_TRUE(playRequests().empty());
  ASSERT_TRUE(waitFor([&] { return detail->tvlist().size() == 3u; }));
  settle();
  EXPECT_EQ(detail->searchPage()->_page_size, 40);
  saveSnapshot("catalogue-episodes-story.png");
}

// Opens the programme detail directly, without the catalogue page and so without its version
// check. The fake service gives three episodes a page, numbered on from page to page, such as 4 to
// 6 on page 2.
class EpisodesTest : public CatalogueTest {
 protected:
  std::shared_ptr<TVListViewController> openEpisodes(const std::string& isend) {
    auto program = MVPPProgram::objectWithDictionary(
        Json{{"vid", "v9"}, {"name", "长剧"}, {"unum", "12"}, {"isend", isend}, {"category", "2"}});
    auto list = std::dynamic_pointer_cast<TVListViewController>(ui::Storyboard::instantiate("TV", "tvlist"));
    // The programme is given before the page opens, so it is there when the view loads.
    list->setProgram(program);
    open(list);
    return list;
  }
  void scrollGridToEnd(TVListViewController& list) {
    auto& grid = *list.episodes();
    scrollTo(grid, ui::Point{0, 1});
    settle();
  }
};

TEST_F(EpisodesTest, CompletionState) {
  struct Row {
    const char* isend;
    const char* shown;
  };
  for (const auto& row : std::vector<Row>{{"1", "已完结"}, {"0", "更新至12集"}}) {
    SCOPED_TRACE(row.isend);
    auto list = openEpisodes(row.isend);
    EXPECT_EQ(list->stateLabel()->text(), row.shown);
  }
}

// Whether the first page was the last one announced or failed with a 500, a further pull on the
// footer must send no request and must not leave the spinner running.
TEST_F(EpisodesTest, PagesEndAtTheAnnouncedCountOrAFailure) {
  struct Row {
    const char* name;
    bool fail;
  };
  for (const auto& row : std::vector<Row>{{"one page", false}, {"failed page", true}}) {
    SCOPED_TRACE(row.name);
    failEpisodes = row.fail;
    // The server's record spans both rows, so each row counts from its own start.
    const size_t before = requestsFor("core.video.tvlist");
    auto list = openEpisodes("0");
    // The first page does not run the footer's spinner, so the wait is for
    // its episodes (a failed page leaves none).
    const size_t shown = row.fail ? 0u : 3u;
    ASSERT_TRUE(waitFor([&] {
      // No single condition is enough: the footer is idle from the start, and in the failing row
      // the list is empty before the reply as well as after it. The request count shows that the
      // page was really asked for.
      return requestsFor("core.video.tvlist") == before + 1 && !list->footer()->isLoading() &&
             list->tvlist().size() == shown;
    }));
    settle();
    EXPECT_EQ(list->tvlist().size(), shown);
    // Pulls the footer by hand, as a user at the end of the grid would.
    list->footer()->triggerLoad();
    settle();
    EXPECT_FALSE(list->footer()->isLoading());
    EXPECT_EQ(requestsFor("core.video.tvlist"), before + 1);
  }
}

TEST_F(EpisodesTest, SegmentFollowsTheRestingPage) {
  auto list = openEpisodes("0");
  ASSERT_TRUE(waitFor([&] { return list->tvlist().size() == 3u; }));
  settle();
  EXPECT_EQ(list->segment()->selectedSegmentIndex(), 0);
  // The segment scrolls the pager.
  list->segment()->setSelectedSegmentIndex(1);
  tap(*list->segment());
  settle();
  // Swiping the pager to the second page selects "选集".
  auto pager = list->pager();
  // One pager width to the right is the second page. Setting the offset makes no fling, so the end
  // of the movement is reported by hand on the next line.
  pager->setContentOffset(ui::Point{pager->bounds().width(), 0});
  list->scrollViewDidEndDecelerating(*pager);
  settle();
  EXPECT_EQ(list->segment()->selectedSegmentIndex(), 1);
  saveSnapshot("catalogue-episodes-grid.png");
  // A vertical fling of the episode grid comes to rest at x 0: "剧情", while the grid stays.
  list->scrollViewDidEndDecelerating(*list->episodes());
  EXPECT_EQ(list->segment()->selectedSegmentIndex(), 0);
  EXPECT_DOUBLE_EQ(pager->contentOffset().x, pager->bounds().width());
  // Cells are a quarter of the screen wide and 0.4 of that high.
  const ui::Rect frame = list->episodes()->frameForItem(ui::IndexPath::forItem(0, 0));
  // On a screen 320 wide, for example, a cell is 80 wide and 32 high.
  EXPECT_DOUBLE_EQ(frame.width(), platform::deviceProfile().width / 4);
  EXPECT_DOUBLE_EQ(frame.height(), platform::deviceProfile().width / 4 * 0.4);
}

TEST_F(EpisodesTest, EpisodePlaysWithoutConsultingTheBox) {
  // In the catalogue this status brings an alert instead of playing; here the episode must play
  // all the same.
  box_->setBoxConnectStatus(2);
  auto list = openEpisodes("0");
  ASSERT_TRUE(waitFor([&] { return list->tvlist().size() == 3u; }));
  settle();
  list->episodes()->tapItem(ui::IndexPath::forItem(1, 0));
  settle();
  EXPECT_FALSE(frontAlert());
  const auto plays = playRequests();
  ASSERT_EQ(plays.size(), 1u);
  // Item 1 is the second episode of page 1: number 2, id "e2". The programme's own id goes along
  // as vid, so the box gets both.
  EXPECT_EQ(plays[0]["tvid"], "2");
  EXPECT_EQ(plays[0]["sonid"], "e2");
  EXPECT_EQ(plays[0]["vid"], "v9");
  EXPECT_EQ(plays[0]["playtime"], "0");
}

}  // namespace
