// SPDX-License-Identifier: GPL-3.0-or-later
// The appliance-type grid: its cells per data language, their sizes, where
// each choice leads (brand list, locating then the TV operators, self-made
// remote, socket provisioning or the demonstration socket) and what it
// leaves in the store, and the search bar that only opens the search screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVGeoLocationManager.h"
#include "account/MVUser.h"
#include "finding/screens/AddingScreenFixture.h"
#include "finding/screens/DeviceTypeCell.h"
#include "finding/screens/DeviceTypeViewController.h"
#include "finding/screens/OperatorRoadFixture.h"
#include "finding/screens/OperatorViewController.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "platform/Analytics.h"
#include "platform/Location.h"
#include "platform/SimLocation.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteItemValue.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::IndexPath;

using adding_screens::kEnglish;
// These are the store's data-language numbers. With 0 and 1 the grid gains a socket cell; with 0
// the set-top box also asks for a location before it moves on.
constexpr int kSimplified = 0;
constexpr int kTraditional = 1;
// What the store holds before a choice that sets no machine type.
constexpr int32_t kUnchosen = 42;
// The simulated location answers this long after it is asked.
constexpr int64_t kAnswerMs = 200;

// One fixture serves the whole table of a test: open() builds a new stack for each row, while the
// analytics recorder and the simulated location live on and keep counting. The members are public
// because the rows' lambdas reach them through a DeviceTypeScreenTest reference; a test body
// belongs to a derived class and could not use protected members that way.
class DeviceTypeScreenTest : public adding_screens::AddingScreenTest {
 public:
  void SetUp() override {
    AddingScreenTest::SetUp();
    // The recorder and the simulated location are installed for the whole process, so TearDown has
    // to take them out again.
    platform::setAnalytics(analytics_);
    location_->install();
    // The location manager is shared too; reset here, it carries no outcome of an earlier test
    // into this one.
    MVGeoLocationManager::resetForTesting();
  }
  void TearDown() override {
    // Drops the fixture's own reference first, so that it does not keep the grid alive through the
    // base class's teardown.
    grid_.reset();
    AddingScreenTest::TearDown();
    MVGeoLocationManager::resetForTesting();
    platform::setLocationService(nullptr);
    platform::setReverseGeocoder(nullptr);
    platform::setAnalytics(nullptr);
  }

  // The grid made from its scene for a data language, pushed over a root
  // screen (as the socket panel pushes it).
  void open(int lang) {
    // The language is set before the scene is instantiated, because the set of cells depends on
    // it.
    store()->setCurLang(lang);
    // 42 is none of the type numbers these tests expect from a choice (1 to 9 and 11), so a choice
    // that writes nothing can be told from one that does.
    store()->setMachineType(kUnchosen);
    // A new stack for each call lets a test open the grid once per row and still find exactly the
    // root and the grid below whatever a choice pushes.
    openStack();
    grid_ = std::dynamic_pointer_cast<DeviceTypeViewController>(ui::Storyboard::instantiate("remote", "deviceTypeList"));
    ASSERT_TRUE(grid_) << "\"deviceTypeList\" of \"remote\" is not the grid";
    nav_->push(grid_, false);
    settle();
  }

  // Dereferences grid_, so it may be used only after open() has succeeded.
  ui::CollectionView& collection() { return *grid_->collectionView(); }

  // Scrolls the item into view and lays the grid out there before looking up its cell. Starting
  // from the top each time makes the result independent of the item asked for before. The grid
  // stays scrolled afterwards, and the result is null if there is no cell or it has another class.
  std::shared_ptr<DeviceTypeCell> cell(IndexPath ip) {
    collection().setContentOffset({0, 0}, false);
    collection().scrollRectToVisible(collection().frameForItem(ip), false);
    collection().layoutIfNeeded();
    return std::dynamic_pointer_cast<DeviceTypeCell>(collection().cellForItemAtIndexPath(ip));
  }

  // A missing cell gets a placeholder name, so the later names keep their positions and a
  // comparison shows which item is absent.
  std::vector<std::string> names(int section) {
    std::vector<std::string> out;
    for (int i = 0; i < collection().numberOfItemsInSection(section); ++i) {
      auto c = cell(IndexPath::forItem(i, section));
      out.push_back(c ? c->nameLabel()->text() : "<no cell>");
    }
    return out;
  }

  // Taps the cell named `name`.
  void choose(const std::string& name) {
    // Walks both sections in order and taps the first match. cell() has just scrolled that item
    // into view, so the tap meets a laid-out cell.
    for (int section = 0; section < 2; ++section)
      for (int i = 0; i < collection().numberOfItemsInSection(section); ++i) {
        auto c = cell(IndexPath::forItem(i, section));
        if (c && c->nameLabel()->text() == name) {
          tap(*c);
          return;
        }
      }
    // This failure does not end the test: the caller's expectations still run, with nothing
    // tapped.
    ADD_FAILURE() << "no cell " << name;
  }

  // Looks on the navigation controller's view, not the grid's; null means that no spinner is up.
  std::shared_ptr<ui::ProgressHUD> hud() { return ui::ProgressHUD::HUDForView(nav_->view().get()); }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<platform::SimLocation> location_ = std::make_shared<platform::SimLocation>();
  std::shared_ptr<DeviceTypeViewController> grid_;
};

TEST_F(DeviceTypeScreenTest, CellsByDataLanguage) {
  // The order counts as well as the names, since the lists are compared as whole vectors.
  const std::vector<std::string> types = {"Air Cond", "Projector", "OTT Box", "DVD", "Amplifier",
                                          "Camera",   "Fan",       "IR Switch", "DIY"};
  std::vector<std::string> withSocket = {"Socket"};
  // The socket stands at the head of the second section, so its nine cells become ten and the
  // others move one place on.
  withSocket.insert(withSocket.end(), types.begin(), types.end());
  struct Row {
    int lang;
    std::vector<std::string> second;
  };
  // The -1 row stands for a language number that is neither Chinese one: it gets the same cells as
  // English, without the socket.
  for (const auto& row : std::vector<Row>{{kEnglish, types}, {-1, types}, {kSimplified, withSocket},
                                          {kTraditional, withSocket}}) {
    SCOPED_TRACE(row.lang);
    open(row.lang);
    EXPECT_EQ(grid_->title(), "Appliance Type");
    EXPECT_EQ(names(0), (std::vector<std::string>{"TV", "STB/Sat."}));
    EXPECT_EQ(names(1), row.second);
    // Only the socket wears the badge, turned by 45 degrees.
    for (int section = 0; section < 2; ++section)
      for (int i = 0; i < collection().numberOfItemsInSection(section); ++i) {
        auto c = cell(IndexPath::forItem(i, section));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->reuseIdentifier(), "device_type");
        EXPECT_FALSE(c->imageView()->image().isNull()) << c->nameLabel()->text();
        // The badge is checked both ways, shown on the socket and hidden on the other cells, so a
        // badge left on the wrong cell fails too.
        const bool socket = c->nameLabel()->text() == "Socket";
        EXPECT_EQ(ui::test::isShown(*c->badge()), socket) << c->nameLabel()->text();
        if (socket) {
          // The rotation is in radians: atan(1) is a quarter of pi, about 0.785, which is 45
          // degrees.
          EXPECT_DOUBLE_EQ(c->badge()->rotation(), std::atan(1.0));
        }
      }
    if (row.lang == kSimplified) {
      // The loop above left the grid scrolled to its last item; the picture is to start at the
      // top.
      collection().setContentOffset({0, 0}, false);
      saveSnapshot("grid-simplified.png");
    }
  }
}

// The socket's ribbon speaks the interface language like the rest of the grid.
TEST_F(DeviceTypeScreenTest, TheRibbonFollowsTheInterfaceLanguage) {
  struct Row {
    const char* language;
    const char* ribbon;
  };
  // The interface language changes from row to row while the data language stays simplified
  // Chinese, one of the two that have a socket cell at all.
  for (const auto& row : std::vector<Row>{{"en", "NEW"}, {"zh-Hans", "新"}, {"zh-Hant", "新"}}) {
    SCOPED_TRACE(row.language);
    // Set before open(), so that the grid and its cells are created under the row's language.
    ASSERT_TRUE(platform::setLanguage(row.language, MORVEK_SOURCE_DIR "/resources/strings"));
    open(kSimplified);
    std::vector<std::string> ribbons;
    for (int i = 0; i < collection().numberOfItemsInSection(1); ++i) {
      auto c = cell(IndexPath::forItem(i, 1));
      ASSERT_TRUE(c);
      if (ui::test::isShown(*c->badge())) ribbons.push_back(c->badge()->text());
    }
    // Comparing with a one-element list checks two things at once: exactly one ribbon is shown,
    // and it has the expected text.
    EXPECT_EQ(ribbons, std::vector<std::string>{row.ribbon});
    if (std::string(row.language) == "zh-Hans") saveSnapshot("grid-ribbon-zh.png");
  }
}

TEST_F(DeviceTypeScreenTest, TwoLargeCellsAndThreeSmallOnesPerLine) {
  open(kSimplified);
  // Three small cells take 334 of the 375 points, about 111.33 each. From the left inset at 10 to
  // the right one at 365 that leaves 21 points, or 10.5 for each of the two gaps.
  const double small = (375.0 - 41) / 3;
  struct Row {
    IndexPath ip;
    ui::Rect frame;
  };
  // The large cells end at 10 + 172.5 + 10 + 172.5 = 365, and their height is 0.7 of their width.
  // The second section starts 10 below them, at 10 + 120.75 + 10 = 140.75. Small item 3 opens the
  // second line, another small height (about 89.07) and 10 further down.
  const std::vector<Row> rows = {
      {IndexPath::forItem(0, 0), {10, 10, 172.5, 120.75}},
      {IndexPath::forItem(1, 0), {192.5, 10, 172.5, 120.75}},
      {IndexPath::forItem(0, 1), {10, 140.75, small, small * 0.8}},
      {IndexPath::forItem(3, 1), {10, 140.75 + small * 0.8 + 10, small, small * 0.8}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.ip.section << "/" << row.ip.item());
    const ui::Rect frame = collection().frameForItem(row.ip);
    // The widths are thirds that a double cannot hold exactly, so the comparison allows for the
    // last bits of rounding.
    EXPECT_DOUBLE_EQ(frame.x(), row.frame.x());
    EXPECT_DOUBLE_EQ(frame.y(), row.frame.y());
    EXPECT_DOUBLE_EQ(frame.width(), row.frame.width());
    EXPECT_DOUBLE_EQ(frame.height(), row.frame.height());
  }
  // The third small cell ends the line at the right inset.
  EXPECT_NEAR(collection().frameForItem(IndexPath::forItem(2, 1)).maxX(), 365, 1e-9);
  saveSnapshot("add-remote-grid.png");
}

TEST_F(DeviceTypeScreenTest, ATypeIsWrittenAndOpensTheBrandListWithABriefBorder) {
  struct Row {
    const char* name;
    int32_t type;
  };
  // The set-top box is absent here because its road depends on the language and the location; DIY
  // and the socket are absent because they write no type.
  const std::vector<Row> rows = {{"TV", 1},  {"Air Cond", 2},  {"Projector", 4}, {"OTT Box", 11}, {"DVD", 6},
                                 {"Amplifier", 9}, {"Camera", 7}, {"Fan", 3},       {"IR Switch", 8}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Opening again puts the type back to 42, so a row cannot pass on the number its predecessor
    // wrote.
    open(kSimplified);
    std::shared_ptr<DeviceTypeCell> chosen;
    // Searches by itself instead of calling choose(), because the cell is needed after the tap to
    // read its border.
    for (int s = 0; s < 2 && !chosen; ++s)
      for (int i = 0; i < collection().numberOfItemsInSection(s); ++i)
        if (auto c = cell(IndexPath::forItem(i, s)); c && c->nameLabel()->text() == row.name) chosen = c;
    ASSERT_TRUE(chosen);
    tap(*chosen);
    EXPECT_EQ(store()->machineType, row.type);
    // The border has to be read before the clock moves: five milliseconds later it is already
    // gone.
    EXPECT_EQ(chosen->borderWidth(), 1);
    EXPECT_EQ(chosen->borderColor(), ui::Color::blueColor());
    advance(0.005);
    EXPECT_EQ(chosen->borderWidth(), 0);
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "deviceTypeList", "BrandTableList"}));
    // The data language is the one in which the set-top box locates, yet none of these types
    // starts a request; the count runs over the rows so far.
    EXPECT_EQ(location_->starts(), 0);
  }
}

TEST_F(DeviceTypeScreenTest, TheSetTopBoxGoesToTheBrandsUnlessLocatedInSimplifiedChinese) {
  // `script` prepares the location's answer, `locates` tells whether a request and a spinner are
  // expected, and `next` is the screen on top at the end.
  struct Row {
    const char* name;
    int lang;
    std::function<void(DeviceTypeScreenTest&)> script;
    bool locates;
    std::string next;
  };
  const std::vector<Row> rows = {
      {"English", kEnglish, [](DeviceTypeScreenTest&) {}, false, "BrandTableList"},
      {"traditional Chinese", kTraditional, [](DeviceTypeScreenTest&) {}, false, "BrandTableList"},
      {"simplified Chinese, refused", kSimplified,
       [](DeviceTypeScreenTest& t) { t.location_->scriptFailure(platform::SimLocation::refusedError(), kAnswerMs); },
       true, "BrandTableList"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this an outcome kept from one row could answer the next without a new request.
    MVGeoLocationManager::resetForTesting();
    const int startsBefore = location_->starts();
    row.script(*this);
    open(row.lang);
    choose("STB/Sat.");
    // The type is written at the tap, before any answer, so it holds whichever screen follows.
    EXPECT_EQ(store()->machineType, 5);
    EXPECT_EQ(location_->starts() - startsBefore, row.locates ? 1 : 0);
    EXPECT_EQ(hud() != nullptr, row.locates) << "the spinner while locating";
    if (row.locates) {
      // Nothing moves until the answer.
      EXPECT_EQ(stack().size(), 2u);
      // Dividing by a double gives 0.2 seconds; an integer division of 200 by 1000 would give 0
      // and the answer would not come due.
      advance(kAnswerMs / 1000.0);
    }
    settle();
    EXPECT_EQ(hud(), nullptr);
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "deviceTypeList", row.next}));
  }
}

TEST_F(DeviceTypeScreenTest, ALocationFixThatNeverComesFallsBackAfterThirtySeconds) {
  // No answer is scripted, so the request stays open and the time-out alone can end the wait.
  open(kSimplified);
  choose("STB/Sat.");
  // The two steps enclose the limit: at 29.9 seconds the spinner still turns, at 30.1 the brand
  // list takes over.
  advance(29.9);
  EXPECT_TRUE(hud());
  EXPECT_EQ(stack().size(), 2u);
  advance(0.2);
  settle();
  EXPECT_EQ(hud(), nullptr);
  EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "deviceTypeList", "BrandTableList"}));
}

TEST_F(DeviceTypeScreenTest, DiyAndTheSocketLeaveTheMachineType) {
  // A login stores the user's row: the store works on real database files.
  testing_support::DocumentsFolder documents;
  // Opens the store on the test's folder and logs a user in without adding a socket, which is the
  // state that leads to the demonstration.
  auto login = [&documents] {
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents.path()));
    auto user = std::make_shared<MVUser>();
    user->_id = "user-1";
    user->_token = "account-1";
    EXPECT_TRUE(store()->login(user)) << "the user row and the settings are stored";
  };
  // Goes through the same login and then stores one socket; that socket is the whole difference
  // between the two "Socket" rows.
  auto addSocket = [&] {
    login();
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_mac = "AA:BB:CC:DD:EE:FF";
    socket->_token = "device-1";
    ASSERT_TRUE(store()->addWifiSocket(socket));
  };
  struct Row {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> stack;
    bool demo;
  };
  // The demonstration row ends on the root screen, as the grid leaves the stack; the other two
  // rows push a screen over the grid.
  const std::vector<Row> rows = {
      {"DIY", [] {}, {"ViewController", "deviceTypeList", "diy"}, false},
      {"Socket", login, {"ViewController"}, true},
      {"Socket", addSocket, {"ViewController", "deviceTypeList", "SocketConfigViewController"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.demo ? " without sockets" : ""));
    // Has to come before prepare(), which fills the new store; afterwards it would discard the
    // login and the socket.
    MVDataManager::resetForTesting();
    row.prepare();
    // Both counts are taken after the preparation, so that whatever a login or an added socket
    // posts is not put down to the choice.
    const size_t eventsBefore = analytics_->events().size();
    const size_t postsBefore = posted("updateRemoteList").size();
    open(kSimplified);
    choose(row.name);
    settle();
    EXPECT_EQ(store()->machineType, kUnchosen);
    EXPECT_EQ(stack(), row.stack);
    const auto posts = posted("updateRemoteList");
    const auto events = analytics_->events();
    if (!row.demo) {
      EXPECT_EQ(posts.size(), postsBefore);
      EXPECT_EQ(events.size(), eventsBefore);
      continue;
    }
    // A new, empty socket is shown on the remote list.
    ASSERT_EQ(posts.size(), postsBefore + 1);
    // The new socket travels in the notification itself, under "showRemote". The size check before
    // this is needed because back() on an empty list is undefined.
    const auto it = posts.back().userInfo.find("showRemote");
    ASSERT_NE(it, posts.back().userInfo.end());
    auto socket = std::dynamic_pointer_cast<MVWiFiSocketOutlet>(remoteItemFromAny(it->second));
    ASSERT_TRUE(socket);
    // An unset hardware address marks the socket as the empty one, unlike the one addSocket
    // stores.
    EXPECT_FALSE(socket->_mac);
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(),
              (platform::AnalyticsEvent{"体验点击", "选择电器类型页面的“插座体验”", "demo_click_selectremotetype_socket"}));
  }
}

TEST_F(DeviceTypeScreenTest, TheSearchBarAndButtonOnlyOpenTheSearchScreen) {
  struct Row {
    const char* name;
    std::function<void(DeviceTypeScreenTest&)> act;
  };
  const std::vector<Row> rows = {
      {"bar", [](DeviceTypeScreenTest& t) { t.tap(*t.grid_->searchBar()->searchField()); }},
      {"button", [](DeviceTypeScreenTest& t) { t.tap(*t.grid_->searchButton()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(kEnglish);
    // No settle() follows the tap, so the key below arrives while the transition is still running.
    row.act(*this);
    // A key typed at once, while the search screen slides in, lands in its field.
    pressKey("T");
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"ViewController", "deviceTypeList", "search_remote"}));
    EXPECT_FALSE(grid_->searchBar()->isFirstResponder());
    auto search = std::dynamic_pointer_cast<SearchRemoteViewController>(topViewController());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->remoteSearchBar()->searchField()->isFirstResponder()) << "the field is not focused";
    // The key named "T" types a lower-case letter. With the grid's empty bar below, this shows
    // that the key reached the new screen alone.
    EXPECT_EQ(search->remoteSearchBar()->text(), "t");
    EXPECT_EQ(grid_->searchBar()->text(), "");
    EXPECT_EQ(store()->machineType, kUnchosen);
  }
}

// Located in simplified Chinese, the set-top box leads to the operators of
// the city, with the two rows of the brand road below them.
class DeviceTypeOperatorRoadTest : public operator_road::OperatorRoadTest {};

TEST_F(DeviceTypeOperatorRoadTest, ALocatedSetTopBoxListsTheOperatorsOfTheCity) {
  // The number of providers decides the row count at the end of the test.
  addProviders({"歌华有线", "北京联通", "北京电信"});
  scriptFixIn(operator_road::kCityText, kAnswerMs);
  store()->setCurLang(kSimplified);
  auto grid = std::dynamic_pointer_cast<DeviceTypeViewController>(ui::Storyboard::instantiate("remote", "deviceTypeList"));
  ASSERT_TRUE(grid);
  open(grid);
  // Item 1 of section 0 is the set-top box, next to the TV in the first line, so no scrolling is
  // needed to reach it.
  auto stb = grid->collectionView()->cellForItemAtIndexPath(IndexPath::forItem(1, 0));
  ASSERT_TRUE(stb);
  tap(*stb);
  EXPECT_EQ(store()->machineType, 5);
  EXPECT_TRUE(spinning(*nav_->view()));
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "deviceTypeList"}));
  advance(kAnswerMs / 1000.0);
  settle();
  EXPECT_FALSE(spinning(*nav_->view()));
  auto operators = std::dynamic_pointer_cast<OperatorViewController>(topViewController());
  ASSERT_TRUE(operators);
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "deviceTypeList", "operator_list"}));
  // This road shows the default rows; the one through the location screen opens the same list
  // without them.
  EXPECT_TRUE(operators->showDefault());
  ASSERT_TRUE(operators->location());
  EXPECT_EQ(operators->location()->_city, std::optional<std::string>(operator_road::kCityText));
  // Three operators and the two rows of the brand road make five.
  EXPECT_EQ(operators->tableView()->numberOfRowsInSection(0), 5);
}

}  // namespace
