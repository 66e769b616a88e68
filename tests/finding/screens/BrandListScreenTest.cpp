// SPDX-License-Identifier: GPL-3.0-or-later
// The brand list driven as a user would: a brand's row writes the choice
// into the store and opens the match screen, "Cancel" returns, and the
// section index at the side jumps to the sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "finding/BrandRows.h"
#include "finding/screens/BrandListTableViewController.h"
#include "finding/screens/OperatorRoadFixture.h"
#include "model/BrandKindName.h"
#include "net/MVNetUtil.h"
#include "platform/DataFolderNotice.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "support/BuiltDataSet.h"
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

// ---------------------------------------------------------------- the data set's brands

// The list on the shipped brand table, as the build makes it from the data
// set: a brand whose English name is also a word of the interface ("Yes" a
// satellite operator, "Hot" a cable one) shows by its own names.
class DataSetBrandListTest : public operator_road::OperatorRoadTest {
 protected:
  // The list of every brand, in the interface language of `language`.
  std::shared_ptr<BrandList> openAllIn(const startup::InterfaceLanguage& language) {
    EXPECT_TRUE(platform::setLanguage(std::string(language.code), MORVEK_SOURCE_DIR "/resources/strings"));
    store()->uiCurLang = language.index;
    store()->setCurLang(startup::dataLanguage(language.index));
    store()->setMachineType(0);
    auto list = std::dynamic_pointer_cast<BrandList>(ui::Storyboard::instantiate("remote", "BrandTableList"));
    EXPECT_TRUE(list);
    if (list) open(list);
    return list;
  }
  void TearDown() override {
    platform::setLanguage("en", "");
    OperatorRoadTest::TearDown();
  }
};

// Every brand of the data set whose English name is a key of the interface's
// table, in every offered language: each row of it shows one of the brand's
// own names, or its entry among the tables' brand names, never the
// interface's word for its English name.
TEST_F(DataSetBrandListTest, ABrandNamedLikeAnInterfaceWordShowsByItsOwnNamesInEveryLanguage) {
  const auto interface = testing_support::stringTable("en");
  std::set<std::string> met;  // the English names of the brands that meet an interface key
  for (const auto& brand : store()->getBrandList(0))
    if (brand->_brand_en && interface.contains(*brand->_brand_en)) met.insert(*brand->_brand_en);
  // The data set holds some: an empty walk proves nothing.
  for (const char* known : {"Yes", "Hot", "Other"}) EXPECT_TRUE(met.contains(known)) << known;
  for (const auto& language : startup::interfaceLanguages()) {
    SCOPED_TRACE(std::string(language.code));
    const auto table = testing_support::stringTable(std::string(language.code));
    auto list = openAllIn(language);
    ASSERT_TRUE(list);
    auto table_view = list->tableView();
    const BrandIndex& index = list->picker().index();
    std::set<std::string> seen;
    for (int s = 0; s < index.numberOfSections(); ++s) {
      for (int r = 0; r < index.numberOfRows(s); ++r) {
        const auto brand = index.brandAt(s, r);
        if (!brand || !brand->_brand_en || !met.contains(*brand->_brand_en)) continue;
        // A pseudo row ("All", "Other") stands for no brand of the table.
        if (!brand->_brand_number) continue;
        SCOPED_TRACE(*brand->_brand_en);
        std::set<std::string> own;
        for (const auto* name : {&brand->_brand_cn, &brand->_brand_tw, &brand->_brand_en, &brand->_brand_ja,
                                 &brand->_brand_other, &brand->_pinyin})
          if (*name && !(*name)->empty()) own.insert(**name);
        if (auto entry = table.find("Brand_" + *brand->_brand_en); entry != table.end()) own.insert(entry->second);
        const ui::IndexPath ip{s, r};
        table_view->scrollToRow(ip, ui::TableView::ScrollPosition::Middle, false);
        auto cell = table_view->cellForRowAtIndexPath(ip);
        ASSERT_TRUE(cell);
        const std::string shown = cell->textLabel()->text();
        EXPECT_TRUE(own.contains(shown)) << "shown as \"" << shown << "\"";
        seen.insert(*brand->_brand_en);
      }
    }
    EXPECT_EQ(seen, met) << "every such brand is listed";
    nav_->pop(false);
    settle();
  }
}

// The road a user takes: the brand "Yes" in Japanese and "Hot" in Hindi are
// chosen by their rows, and the match screen and the remote it adds are
// named by them.
TEST_F(DataSetBrandListTest, YesInJapaneseAndHotInHindiAreChosenAndNamedAsThemselves) {
  struct Road {
    const char* code;
    const char* brand;
  };
  for (const Road& road : {Road{"ja", "Yes"}, Road{"hi", "Hot"}}) {
    SCOPED_TRACE(std::string(road.code) + " " + road.brand);
    const auto language = std::find_if(startup::interfaceLanguages().begin(), startup::interfaceLanguages().end(),
                                       [&](const startup::InterfaceLanguage& l) { return l.code == road.code; });
    ASSERT_NE(language, startup::interfaceLanguages().end());
    auto list = openAllIn(*language);
    ASSERT_TRUE(list);
    const BrandIndex& index = list->picker().index();
    std::optional<ui::IndexPath> row;
    for (int s = 0; s < index.numberOfSections() && !row; ++s)
      for (int r = 0; r < index.numberOfRows(s) && !row; ++r)
        if (index.brandAt(s, r)->_brand_number && index.brandAt(s, r)->_brand_en == road.brand) row = {s, r};
    ASSERT_TRUE(row);
    auto table = list->tableView();
    table->scrollToRow(*row, ui::TableView::ScrollPosition::Middle, false);
    auto cell = table->cellForRowAtIndexPath(*row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), road.brand);
    const auto brand = index.brandAt(row->section, row->row);
    EXPECT_EQ(mvnames::brandKindName(brand, "TV"), platform::format(platform::localized("%1$@ %2$@"), {road.brand, "TV"}));
    tap(*cell);
    settle();
    EXPECT_EQ(stack().back(), "Match");
    EXPECT_EQ(store()->brandName, std::optional<std::string>(road.brand));
    nav_->popToRoot(false);
    settle();
  }
}

}  // namespace
