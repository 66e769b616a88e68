// SPDX-License-Identifier: GPL-3.0-or-later
// The add-remote screen: opened from anywhere it starts on the infrared
// page; taps on the titles and swipes between the pages keep the two in
// step without feeding back; the pages stay as large as the scroll view;
// the first page leads on to the brands, the match and the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/screens/MVSmartViewController.h"
#include "finding/BrandIndex.h"
#include "finding/FoundRemoteAdder.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/screens/AddRemoteViewController.h"
#include "finding/screens/AddingScreenFixture.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/DeviceTypeViewController.h"
#include "finding/screens/MatchViewController.h"
#include "finding/screens/OperatorRoadFixture.h"
#include "finding/screens/SearchRemoteViewController.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/RemoteIdParts.h"
#include "net/MVWebServiceFallbacks.h"
#include "tv/screens/ScanBoxViewController.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::Point;
using ui::Rect;

class AddRemoteScreenTest : public adding_screens::AddingScreenTest {
 protected:
  // The screen pushed over a plain root screen, settled.
  std::shared_ptr<AddRemoteViewController> pushed() {
    openStack();
    auto add = std::dynamic_pointer_cast<AddRemoteViewController>(ui::Storyboard::instantiate("remote", "add_remote"));
    EXPECT_TRUE(add) << "\"add_remote\" of \"remote\" is not the add-remote screen";
    if (!add) return nullptr;
    nav_->push(add, true);
    settle();
    return add;
  }

  void tapSegment(AddRemoteViewController& add, int index) {
    auto control = add.segmentedControl();
    tapAt(control->convertPoint(control->segmentFrame(index).center(), nullptr));
  }

  int selected(AddRemoteViewController& add) { return add.segmentedControl()->selectedSegmentIndex(); }
};

TEST_F(AddRemoteScreenTest, OpensOnTheInfraredPageWhoeverOpenedIt) {
  struct Opener {
    const char* name;
    std::function<void(const ui::ViewControllerPtr&)> open;
  };
  const std::vector<Opener> openers = {
      {"pushed over the remote list",
       [this](const ui::ViewControllerPtr& add) {
         openStack();
         nav_->push(add, true);
       }},
      {"in place of the top screen",
       [this](const ui::ViewControllerPtr& add) {
         openStack();
         nav_->push(ui::make<ui::ViewController>(), false);
         nav_->setViewControllers({nav_->viewControllers().front(), add}, false);
       }},
      {"as the root", [this](const ui::ViewControllerPtr& add) {
         nav_ = ui::make<ui::NavigationController>(add);
         setRoot(nav_);
       }}};
  for (const auto& opener : openers) {
    SCOPED_TRACE(opener.name);
    auto add = std::dynamic_pointer_cast<AddRemoteViewController>(ui::Storyboard::instantiate("remote", "add_remote"));
    ASSERT_TRUE(add);
    opener.open(add);
    settle();
    EXPECT_EQ(topViewController(), add);
    EXPECT_EQ(add->title(), "Add control");
    EXPECT_FALSE(nav_->isNavigationBarHidden());
    auto control = add->segmentedControl();
    EXPECT_EQ(control->sectionTitles(), (std::vector<std::string>{"IR Remote", "Morvek Smart", "OTT Box"}));
    EXPECT_EQ(selected(*add), 0);
    EXPECT_EQ(add->scrollView()->contentOffset(), (Point{0, 0}));
    // The pages: the grid, the maker's devices, and the box scan.
    const auto& pages = add->viewControllers();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DeviceTypeViewController>(pages[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<MVSmartViewController>(pages[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ScanBoxViewController>(pages[2]));
    for (const auto& page : pages) EXPECT_EQ(page->parentViewController(), add);
  }
}

TEST_F(AddRemoteScreenTest, TheControlAlongTheTopAndThePagesSideBySide) {
  auto add = pushed();
  ASSERT_TRUE(add);
  const Rect b = add->view()->bounds();
  auto control = add->segmentedControl();
  auto scroll = add->scrollView();
  EXPECT_EQ(control->frame(), Rect(0, 0, b.width(), 44));
  EXPECT_EQ(control->backgroundColor(), ui::Color::whiteColor());
  EXPECT_FALSE(control->isVerticalDividerEnabled());
  // A pure blue stripe, 1 point high, under the whole selected segment.
  EXPECT_EQ(control->selectionIndicatorFrame(), Rect(0, 43, b.width() / 3, 1));
  EXPECT_EQ(control->selectionIndicatorColor(), ui::Color::rgba(0, 0, 1, 1));

  EXPECT_EQ(scroll->frame(), Rect(0, 44, b.width(), b.height() - 44));
  EXPECT_EQ(scroll->backgroundColor(), ui::Color::rgba(0.7, 0.7, 0.7, 1));
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
  EXPECT_FALSE(scroll->delaysContentTouches());
  const double w = scroll->bounds().width(), h = scroll->bounds().height();
  EXPECT_EQ(scroll->contentSize(), (ui::Size{3 * w, h}));
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(add->viewControllers()[i]->view()->frame(), Rect(static_cast<double>(i) * w, 0, w, h)) << i;
}

TEST_F(AddRemoteScreenTest, SwipesSelectTheirPageAndTapsScrollBackAnimated) {
  auto add = pushed();
  ASSERT_TRUE(add);
  auto scroll = add->scrollView();
  const double w = scroll->bounds().width();
  scrollTo(*scroll, {w, 0});
  EXPECT_EQ(selected(*add), 1);
  scrollTo(*scroll, {2 * w, 0});
  EXPECT_EQ(selected(*add), 2);
  EXPECT_EQ(add->segmentedControl()->sectionTitles()[2], "OTT Box");
  EXPECT_EQ(scroll->contentOffset(), (Point{2 * w, 0}));

  // The tap selects at once; the content follows in an animation and does
  // not select again on its way.
  tapSegment(*add, 0);
  EXPECT_EQ(selected(*add), 0);
  EXPECT_EQ(scroll->contentOffset(), (Point{2 * w, 0}));
  advance(ui::ScrollView::kSettleDuration / 2);
  EXPECT_EQ(selected(*add), 0);
  advance(ui::ScrollView::kSettleDuration);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(selected(*add), 0);
}

TEST_F(AddRemoteScreenTest, ASwipeThatSpringsBackLeavesTheSelection) {
  auto add = pushed();
  ASSERT_TRUE(add);
  auto scroll = add->scrollView();
  const double w = scroll->bounds().width();
  scrollTo(*scroll, {w, 0});
  ASSERT_EQ(selected(*add), 1);
  // A short slow drag towards the first page, let go: it returns to page 1.
  slowDrag(scroll->convertPoint(scroll->bounds().center(), nullptr), {40, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{w, 0}));
  EXPECT_EQ(selected(*add), 1);
}

TEST_F(AddRemoteScreenTest, AResizeKeepsEveryPageAsLargeAsTheScrollView) {
  auto add = pushed();
  ASSERT_TRUE(add);
  auto scroll = add->scrollView();
  scrollTo(*scroll, {scroll->bounds().width(), 0});
  add->view()->setFrame(Rect(0, 0, 300, 500));
  runUntilIdle();
  EXPECT_EQ(scroll->frame(), Rect(0, 44, 300, 456));
  EXPECT_EQ(scroll->contentSize(), (ui::Size{900, 456}));
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(add->viewControllers()[i]->view()->frame(), Rect(static_cast<double>(i) * 300, 0, 300, 456)) << i;
  EXPECT_EQ(scroll->contentOffset(), (Point{300, 0}));
  EXPECT_EQ(selected(*add), 1);
}

// The road a new user takes from the add-remote screen: the appliance type
// on the first page, a brand, the match screen; and the search bar of the
// same page. The other two pages are a swipe away.
class AddRemoteRoadTest : public operator_road::OperatorRoadTest {
 protected:
  void SetUp() override {
    operator_road::OperatorRoadTest::SetUp();
    // As in the application: the built-in code database answers what the
    // (here unscripted) server cannot.
    MVWebServiceFallbacks::install(MVWebService::sharedWebService());
  }
  // The match screen asks as it appears, and its answers come through the
  // loopback server's thread. With no emitter nothing can be tried, so the
  // match ends with its first answer: the first candidate added (back on the
  // screen below the adding screens) or, with none, the search screen in its
  // place. Waits for that end.
  void waitForMatchToEnd() {
    loop().runUntil([this] { return !std::dynamic_pointer_cast<MatchViewController>(topViewController()); },
                    operator_road::kWaitMs);
    settle();
  }
  std::shared_ptr<AddRemoteViewController> openAddRemote() {
    auto add = std::dynamic_pointer_cast<AddRemoteViewController>(ui::Storyboard::instantiate("remote", "add_remote"));
    EXPECT_TRUE(add);
    if (add) open(add);
    return add;
  }
  std::shared_ptr<DeviceTypeViewController> grid(AddRemoteViewController& add) {
    return std::dynamic_pointer_cast<DeviceTypeViewController>(add.viewControllers().at(0));
  }
};

TEST_F(AddRemoteRoadTest, TheFirstPageLeadsToTheBrandsTheMatchAndTheSearch) {
  store()->setCurLang(adding_screens::kEnglish);
  store()->setMachineType(0);
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_number = "00000000000000000000000000000aaa";
  brand->_brand_en = "Acme";
  brand->_pinyin = "acme";
  brand->_brand_cn = "Acme";
  brand->_remarks = MVBrand::mergeTag(1);
  ASSERT_TRUE(store()->saveBrand(brand, 1));
  auto add = openAddRemote();
  ASSERT_TRUE(add);
  saveSnapshot("add-remote-ir.png");

  // "TV" on the grid of the first page: the brand list of the TV brands.
  auto page = grid(*add);
  ASSERT_TRUE(page);
  auto tv = page->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
  ASSERT_TRUE(tv);
  ASSERT_TRUE(tap(*tv));
  settle();
  EXPECT_EQ(store()->machineType, 1);
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "add_remote", "BrandTableList"}));
  auto list = std::dynamic_pointer_cast<BrandListTableViewController>(topViewController());
  ASSERT_TRUE(list);
  const auto& keys = list->picker().index().indexKeyArray();
  const int section = static_cast<int>(std::find(keys.begin(), keys.end(), "A") - keys.begin());
  ASSERT_LT(section, static_cast<int>(keys.size()));
  // The brand's row among the shipped brands of the letter.
  auto table = list->tableView();
  ui::TableViewCellPtr row;
  for (int r = 0; r < table->numberOfRowsInSection(section) && !row; ++r) {
    table->scrollToRow({section, r}, ui::TableView::ScrollPosition::Middle, false);
    auto cell = table->cellForRowAtIndexPath({section, r});
    if (cell && cell->textLabel()->text() == "Acme") row = cell;
  }
  ASSERT_TRUE(row);
  ASSERT_TRUE(tap(*row));
  settle();
  EXPECT_EQ(store()->brandNumbers, std::vector<std::string>{"00000000000000000000000000000aaa"});
  EXPECT_EQ(store()->brandMatchType, 1);
  // The brand has no codes anywhere: matching hands over to the search
  // screen, which takes its place with the brand's words.
  waitForMatchToEnd();
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "add_remote", "BrandTableList", "search_remote"}));
  auto search = std::dynamic_pointer_cast<SearchRemoteViewController>(topViewController());
  ASSERT_TRUE(search);
  EXPECT_NE(search->searchStr().value_or("").find("Acme"), std::string::npos) << search->searchStr().value_or("");

  // Back on the add-remote screen, the search bar opens the search screen.
  nav_->popTo(add.get(), false);
  settle();
  ASSERT_EQ(topViewController(), add);
  ASSERT_TRUE(tap(*page->searchBar()->searchField()));
  // Typing goes on at once, in the search screen's field.
  pressKey("S");
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "add_remote", "search_remote"}));
  auto searching = std::dynamic_pointer_cast<SearchRemoteViewController>(topViewController());
  ASSERT_TRUE(searching);
  EXPECT_TRUE(searching->remoteSearchBar()->searchField()->isFirstResponder()) << "the field is not focused";
  EXPECT_EQ(searching->remoteSearchBar()->text(), "s");
}

// Air conditioners: the makers of the built-in protocols, in both interface
// languages; a maker opens matching over its own protocols, which (nothing
// can send here) adds one of them.
TEST_F(AddRemoteRoadTest, AirConditionersListTheMakersAndAMakerMatchesItsProtocols) {
  struct Row {
    const char* what;
    int lang;
    const char* section;
    const char* daikin;
  };
  const std::vector<Row> rows = {{"English", adding_screens::kEnglish, "D", "Daikin"},
                                 {"simplified Chinese", 0, "D", "大金"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    store()->setCurLang(row.lang);
    store()->uiCurLang = row.lang;
    store()->setMachineType(0);
    auto add = openAddRemote();
    ASSERT_TRUE(add);
    auto page = grid(*add);
    ASSERT_TRUE(page);
    // "Air Cond" opens the first small cell after the socket, if any.
    auto air = page->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(row.lang <= 1 ? 1 : 0, 1));
    ASSERT_TRUE(air);
    ASSERT_TRUE(tap(*air));
    settle();
    EXPECT_EQ(store()->machineType, 2);
    auto list = std::dynamic_pointer_cast<BrandListTableViewController>(topViewController());
    ASSERT_TRUE(list);
    const BrandIndex& index = list->picker().index();
    size_t brands = 0;
    for (const auto& [key, positions] : index.indexDict())
      if (key != "#" && key != "##") brands += positions.size();
    EXPECT_GE(brands, 40u);

    // The maker's row under its letter.
    const auto& keys = index.indexKeyArray();
    const int section = static_cast<int>(std::find(keys.begin(), keys.end(), row.section) - keys.begin());
    ASSERT_LT(section, static_cast<int>(keys.size()));
    auto table = list->tableView();
    ui::TableViewCellPtr daikin;
    for (int r = 0; r < table->numberOfRowsInSection(section) && !daikin; ++r) {
      table->scrollToRow({section, r}, ui::TableView::ScrollPosition::Middle, false);
      auto cell = table->cellForRowAtIndexPath({section, r});
      if (cell && cell->textLabel()->text() == row.daikin) daikin = cell;
    }
    ASSERT_TRUE(daikin);
    if (row.lang == adding_screens::kEnglish) saveSnapshot("air-brands.png");
    ASSERT_TRUE(tap(*daikin));
    settle();
    ASSERT_EQ(store()->brandNumbers.size(), 1u);
    EXPECT_EQ(store()->brandMatchType, 1);
    // Nothing can send here: the maker's first code is added untested.
    waitForMatchToEnd();
    EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});

    // Matching over the built-in data set offers the maker's protocols.
    MVMatchPageInfo info;
    info._machineType = 2;
    info._match_type = 1;
    info._page_size = 30;
    info._brand_numbers = Json::array({store()->brandNumbers.front()});
    MVLocalIrDb* db = MVLocalIrDb::getIrDb();
    ASSERT_TRUE(db);
    const auto remotes = db->getMatchRemotes(&info, true);
    ASSERT_TRUE(remotes);
    std::set<uint16_t> protocols;
    for (const auto& remote : *remotes) {
      const auto parts = ir::parseRemoteId(remote->_id.value_or(""), ir::irDbTables().brands);
      ASSERT_TRUE(parts);
      EXPECT_EQ(parts->machineType, 2u);
      protocols.insert(static_cast<uint16_t>(parts->position));
    }
    EXPECT_EQ(protocols, (std::set<uint16_t>{151, 152, 153, 694, 714}));
    EXPECT_TRUE(std::any_of(remotes->begin(), remotes->end(), [](const auto& remote) {
      return FoundRemoteAdder::findInCurrentScene(remote->_id.value_or("")) != nullptr;
    })) << "none of the maker's codes was added";
    nav_->popToRoot(false);
    settle();
  }
}

TEST_F(AddRemoteRoadTest, TheMakersDevicesAndTheBoxScanAreTheOtherPages) {
  store()->setCurLang(adding_screens::kEnglish);
  auto add = openAddRemote();
  ASSERT_TRUE(add);
  auto scroll = add->scrollView();
  const double w = scroll->bounds().width();
  struct Row {
    int index;
    const char* snapshot;
  };
  for (const Row& row : {Row{1, "add-remote-smart.png"}, Row{2, "add-remote-box.png"}}) {
    SCOPED_TRACE(row.index);
    auto control = add->segmentedControl();
    tapAt(control->convertPoint(control->segmentFrame(row.index).center(), nullptr));
    EXPECT_EQ(control->selectedSegmentIndex(), row.index);
    advance(ui::ScrollView::kSettleDuration);
    settle();
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{row.index * w, 0}));
    // The page in view is the page of the title.
    EXPECT_EQ(add->viewControllers().at(static_cast<size_t>(row.index))->view()->frame().minX(), row.index * w);
    saveSnapshot(row.snapshot);
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<MVSmartViewController>(add->viewControllers().at(1)));
}

}  // namespace
