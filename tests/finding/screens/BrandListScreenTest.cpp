// SPDX-License-Identifier: GPL-3.0-or-later
// The brand list driven as a user would: a brand's row writes the choice
// into the store and opens the match screen, "Cancel" returns, and the
// section index at the side jumps to the sections.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "finding/BrandRows.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/OperatorRoadFixture.h"
#include "net/MVNetUtil.h"
#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "support/TempDir.h"
#include "ui/kit/Label.h"

namespace {

using BrandList = BrandListTableViewController;

class BrandListScreenTest : public operator_road::OperatorRoadTest {
 protected:
  void SetUp() override {
    OperatorRoadTest::SetUp();
    ASSERT_TRUE(brand_rows::saveRows());
  }

  // The list for TV in the language, pushed above the root.
  std::shared_ptr<BrandList> openList(int32_t lang) {
    brand_rows::useLanguage(lang);
    store()->setMachineType(1);
    auto list = std::dynamic_pointer_cast<BrandList>(ui::Storyboard::instantiate("remote", "BrandTableList"));
    EXPECT_TRUE(list) << "\"BrandTableList\" of \"remote\" is not the brand list";
    if (list) open(list);
    return list;
  }
  static int sectionOf(BrandList& list, const std::string& key) {
    const auto& keys = list.picker().index().indexKeyArray();
    return static_cast<int>(std::find(keys.begin(), keys.end(), key) - keys.begin());
  }
  // Brings the row into view and taps it.
  void tapRow(BrandList& list, ui::IndexPath ip) {
    auto table = list.tableView();
    table->scrollToRow(ip, ui::TableView::ScrollPosition::Middle, false);
    auto cell = table->cellForRowAtIndexPath(ip);
    ASSERT_TRUE(cell);
    tap(*cell);
    settle();
  }
};

TEST_F(BrandListScreenTest, RowsShowNameAndLatinName) {
  auto list = openList(0);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "Select Brand");
  auto table = list->tableView();
  struct Row {
    std::string key;
    int row;
    std::string text, detail;
  };
  const std::vector<Row> rows = {
      {"#", 0, "全部", "All"},       {"#", 1, "其他", "Other"},       {"##", 0, "康佳", "Konka"},
      {"##", 2, "长虹", "Changhong"}, {"#1", 0, "8848", "8848"},       {"C", 1, "创维", "Skyworth"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key + " " + std::to_string(r.row));
    const ui::IndexPath ip{sectionOf(*list, r.key), r.row};
    table->scrollToRow(ip, ui::TableView::ScrollPosition::Middle, false);
    auto cell = table->cellForRowAtIndexPath(ip);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), BrandList::kCellIdentifier);
    EXPECT_EQ(cell->textLabel()->text(), r.text);
    EXPECT_EQ(cell->detailTextLabel()->text(), r.detail);
  }
  auto source = table->dataSource();
  EXPECT_EQ(source->titleForHeader(*table, sectionOf(*list, "##")), "Mainstream brands");
  EXPECT_EQ(source->titleForHeader(*table, sectionOf(*list, "#2")), "#2");
}

// "All" and "Other" read in the interface language, whatever language the
// brand names themselves are shown in.
TEST_F(BrandListScreenTest, TheTwoFirstRowsReadInTheInterfaceLanguage) {
  struct Row {
    const char* language;
    int32_t lang;
    const char* all;
    const char* other;
  };
  for (const auto& r : std::vector<Row>{{"zh-Hans", 0, "全部", "其他"},
                                        {"en", 2, "All", "Other"},
                                        {"ja", 4, "すべて", "その他"},
                                        {"de", 6, "Alle", "Sonstige"},
                                        {"th", 17, "ทั้งหมด", "อื่นๆ"},
                                        {"ru", 8, "Все", "Другое"}}) {
    SCOPED_TRACE(r.language);
    ASSERT_TRUE(platform::setLanguage(r.language, MORVEK_SOURCE_DIR "/resources/strings"));
    auto list = openList(r.lang);
    ASSERT_TRUE(list);
    auto table = list->tableView();
    const int pseudo = sectionOf(*list, BrandIndex::kPseudoKey);
    std::vector<std::string> shown;
    for (int row : {0, 1}) {
      auto cell = table->cellForRowAtIndexPath(ui::IndexPath{pseudo, row});
      ASSERT_TRUE(cell);
      shown.push_back(cell->textLabel()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{r.all, r.other}));
  }
  platform::setLocalizedStrings({});
}

TEST_F(BrandListScreenTest, ChoiceWritesTheStoreAndOpensMatch) {
  auto list = openList(2);
  ASSERT_TRUE(list);
  tapRow(*list, {sectionOf(*list, "S"), 0});
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "BrandTableList", "Match"}));
  EXPECT_EQ(store()->brandName, "Skyworth");
  EXPECT_EQ(store()->brandNumbers, std::vector<std::string>{"00000000000000000000000000000001"});
  EXPECT_EQ(store()->brandMatchType, 1);

  // Back on the list, no row stays selected; "Other" matches every other brand.
  nav_->pop(false);
  settle();
  EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
  tapRow(*list, {0, 1});
  EXPECT_EQ(stack().back(), "Match");
  EXPECT_EQ(store()->brandMatchType, -1);
  EXPECT_EQ(store()->brandNumbers.size(), 7u);
}

// The remote database that cannot be read holds the brands: the list says
// so above its rows, and "All" says it again rather than opening a search
// that could only blame the network.
TEST_F(BrandListScreenTest, AnUnreadableRemoteDatabaseIsSaidOnTheList) {
  namespace fs = std::filesystem;
  const fs::path file = documents() / "iquendar.db";
  {
    testing_support::ScopedPermissionsHold hold;  // refused also to root
    fs::permissions(file, fs::perms::none);
    MVDataManager::resetForTesting();
    auto list = openList(0);
    ASSERT_TRUE(list);
    const std::string notice = DataFolderNotice::text(DataFolderProblem::remotesUnreadable, MVNetUtil::documentDirectory());
    EXPECT_EQ(list->unreadNotice(), notice);
    auto* said = ui::test::find<ui::Label>(*list->view(), "brandsUnread");
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text(), notice);
    EXPECT_TRUE(ui::test::isShown(*said));
    tapRow(*list, {0, 0});
    EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:home", "BrandTableList"})) << "no search was opened";
    EXPECT_EQ(toasts(*list->view()), std::vector<std::string>{notice});
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }
  MVDataManager::resetForTesting();
  nav_->pop(false);
  settle();
  auto list = openList(0);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->unreadNotice(), "");
  EXPECT_FALSE(ui::test::find<ui::Label>(*list->view(), "brandsUnread"));
}

TEST_F(BrandListScreenTest, CancelReturns) {
  auto list = openList(2);
  ASSERT_TRUE(list);
  store()->brandName = "before";
  tapLeftBarItem();
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:home"});
  EXPECT_EQ(store()->brandName, "before");
}

TEST_F(BrandListScreenTest, IndexTitlesJumpToTheirSections) {
  // Enough "Z" brands for the sections to lie below the first screenful.
  for (int i = 0; i < 20; ++i) {
    auto brand = std::make_shared<MVBrand>();
    brand->_brand_number = "1000000000000000000000000000" + std::to_string(1000 + i);
    brand->_brand_en = "Zeta " + std::to_string(i);
    brand->_pinyin = "zeta" + std::to_string(i);
    brand->_remarks = "tv";
    ASSERT_TRUE(store()->saveBrand(brand, 1));
  }
  auto list = openList(0);
  ASSERT_TRUE(list);
  auto table = list->tableView();
  auto strip = table->sectionIndexView();
  ASSERT_TRUE(strip);
  const std::vector<std::string> keys = {"#", "##", "#1", "#2", "A", "C", "H", "K", "Z"};
  EXPECT_EQ(table->sectionIndexTitles(), keys);
  saveSnapshot("brand-list.png");
  for (const std::string key : {"K", "#1", "Z", "#"}) {
    SCOPED_TRACE(key);
    const int index = static_cast<int>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    tapAt(strip->convertPoint(strip->rectForTitle(index).center(), nullptr));
    settle();
    const double expected = std::min(table->rectForHeaderInSection(sectionOf(*list, key)).minY(),
                                     table->maximumOffset().y);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, expected);
    // The strip stays at the side of what shows; nothing is chosen.
    EXPECT_DOUBLE_EQ(strip->frame().minY(), table->contentOffset().y);
    EXPECT_EQ(stack().back(), "BrandTableList");
  }
  EXPECT_GT(table->maximumOffset().y, table->rectForHeaderInSection(sectionOf(*list, "K")).minY());
}

}  // namespace
