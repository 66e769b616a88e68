// SPDX-License-Identifier: GPL-3.0-or-later
// The brand list's index and choices over a real brand table: the sections
// of each interface language and machine type, the mainstream rows, the
// brands without a Latin name, what a choice writes into the store, and the
// picker settings of the self-made remote's finishing step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "finding/BrandIndex.h"
#include "finding/BrandRows.h"
#include "store/StoreFixture.h"

namespace {

// Each section: its key and the pinyin of its brands, in row order.
using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

Sections sectionsOf(const BrandIndex& index) {
  Sections out;
  for (int s = 0; s < index.numberOfSections(); ++s) {
    std::vector<std::string> rows;
    for (int r = 0; r < index.numberOfRows(s); ++r) rows.push_back(index.brandAt(s, r)->_pinyin.value_or("?"));
    out.emplace_back(index.keyOf(s), std::move(rows));
  }
  return out;
}

class RecordingBrandDelegate : public BrandListTableViewControllerDelegate {
 public:
  void onBrandSelected(const std::shared_ptr<MVBrand>& brand) override {
    told.push_back(brand ? brand->_pinyin.value_or("?") : "<null>");
  }
  std::vector<std::string> told;
};

class BrandIndexTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(brand_rows::saveRows());
  }

  // A picker loaded for the language and machine type.
  BrandPicker loaded(int32_t lang, int32_t machineType) {
    brand_rows::useLanguage(lang);
    store()->setMachineType(machineType);
    BrandPicker picker;
    picker.load();
    return picker;
  }
  // The position of the row showing `pinyin` in `section`.
  static int rowOf(const BrandIndex& index, int section, const std::string& pinyin) {
    for (int r = 0; r < index.numberOfRows(section); ++r)
      if (index.brandAt(section, r)->_pinyin == pinyin) return r;
    return -1;
  }
};

TEST_F(BrandIndexTest, SectionsByLanguageAndType) {
  using brand_rows::top;
  const std::vector<std::string> pseudo = {"All", "Other"};
  // Pinyin keys; the mainstream brands in the reverse of their pinyin order
  // and again under their letters.
  const Sections chineseTv = {{"#", pseudo},
                              {"##", {"kangjia", "haixin", "changhong"}},
                              {"#1", {"8848"}},
                              {"#2", {"@home"}},
                              {"A", {"acme"}},
                              {"C", {"changhong", "chuangwei"}},
                              {"H", {"haixin"}},
                              {"K", {"kangjia"}}};
  struct Case {
    const char* name;
    int32_t lang;
    int32_t machineType;
    Sections sections;
  };
  const std::vector<Case> cases = {
      // English names (Skyworth under "S"); no mainstream rows; a digit and
      // a sign have their own sections.
      {"English TV",
       2,
       1,
       {{"#", pseudo},
        {"##", {}},
        {"#1", {"8848"}},
        {"#2", {"@home"}},
        {"A", {"acme"}},
        {"C", {"changhong"}},
        {"H", {"haixin"}},
        {"K", {"kangjia"}},
        {"S", {"chuangwei"}}}},
      {"simplified Chinese TV", 0, 1, chineseTv},
      {"traditional Chinese TV", 1, 1, chineseTv},
      // A type without mainstream brands keeps the empty "##".
      {"simplified Chinese fan", 0, 3, {{"#", pseudo}, {"##", {}}, {"M", {"meidi"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = loaded(c.lang, c.machineType);
    EXPECT_EQ(sectionsOf(picker.index()), c.sections);
  }
}

TEST_F(BrandIndexTest, BrandWithoutLatinNameHasNoRow) {
  for (int32_t lang : {0, 2}) {
    SCOPED_TRACE(lang);
    auto picker = loaded(lang, 1);
    const auto& index = picker.index();
    // Eight TV brands are listed; the one without pinyin or English name is
    // in the list but in no section.
    size_t rows = 0;
    for (int s = 0; s < index.numberOfSections(); ++s) rows += static_cast<size_t>(index.numberOfRows(s));
    const size_t mainstream = lang == 0 ? 3 : 0;
    EXPECT_EQ(index.brandList().size(), 2 + mainstream + 8);
    EXPECT_EQ(rows, 2 + mainstream + 7);
  }
}

TEST_F(BrandIndexTest, ChoicesWriteTheStore) {
  using brand_rows::top;
  const std::string skyworth = "00000000000000000000000000000001";
  const std::string digits = "00000000000000000000000000000002";
  const std::string sign = "00000000000000000000000000000003";
  const std::string none = "00000000000000000000000000000004";
  // List order: the mainstream copies (Chinese only), then the brands by
  // pinyin, the nameless one first; it has no row but its number counts.
  const std::vector<std::string> english = {none, digits, sign, top(0), top(1), top(3), skyworth};
  const std::vector<std::string> chinese = {top(3), top(1), top(0),   none,   digits,
                                            sign,   top(0), skyworth, top(1), top(3)};
  struct Case {
    const char* name;
    int32_t lang;
    std::string key;
    std::string pinyin;
    std::vector<std::string> numbers;
    int32_t matchType;
    std::string brandName;
  };
  const std::vector<Case> cases = {
      {"English All", 2, "#", "All", english, 0, "All"},
      {"English Other", 2, "#", "Other", english, -1, "Other"},
      {"English brand", 2, "S", "chuangwei", {skyworth}, 1, "Skyworth"},
      {"Chinese All", 0, "#", "All", chinese, 0, "全部"},
      {"Chinese Other", 0, "#", "Other", chinese, -1, "其他"},
      {"Chinese mainstream row", 0, "##", "haixin", {top(1)}, 1, "海信"},
      {"Chinese brand", 0, "C", "chuangwei", {skyworth}, 1, "创维"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = loaded(c.lang, 1);
    const auto& keys = picker.index().indexKeyArray();
    const int section = static_cast<int>(std::find(keys.begin(), keys.end(), c.key) - keys.begin());
    const int row = rowOf(picker.index(), section, c.pinyin);
    ASSERT_GE(row, 0);
    auto delegate = std::make_shared<RecordingBrandDelegate>();
    EXPECT_EQ(picker.choose(section, row, delegate), BrandPicker::Next::OpenMatch);
    EXPECT_EQ(store()->brandName, c.brandName);
    EXPECT_EQ(store()->brandNumbers, c.numbers);
    EXPECT_EQ(store()->brandMatchType, c.matchType);
    EXPECT_EQ(delegate->told, std::vector<std::string>{c.pinyin});
  }
}

TEST_F(BrandIndexTest, PickerOfTheSelfMadeRemote) {
  auto picker = loaded(2, 1);
  picker.loadAllBrandOnAllSelected = true;
  picker.backOnOtherSelected = true;
  picker.backAfterDone = true;
  auto delegate = std::make_shared<RecordingBrandDelegate>();
  const size_t typeBrands = picker.index().brandList().size();
  EXPECT_FALSE(picker.allBrandLoaded());

  // "All" switches to every brand and back, telling no one.
  EXPECT_EQ(picker.choose(0, 0, delegate), BrandPicker::Next::Reload);
  EXPECT_TRUE(picker.allBrandLoaded());
  EXPECT_EQ(picker.index().brandList().size(), typeBrands + 1);
  EXPECT_GE(rowOf(picker.index(), static_cast<int>(picker.index().indexKeyArray().size()) - 2, "meidi"), 0);
  EXPECT_EQ(picker.choose(0, 0, delegate), BrandPicker::Next::Reload);
  EXPECT_FALSE(picker.allBrandLoaded());
  EXPECT_EQ(picker.index().brandList().size(), typeBrands);
  EXPECT_TRUE(delegate->told.empty());

  // "Other" and a brand tell the delegate and go back.
  store()->brandNumbers = {"untouched"};
  EXPECT_EQ(picker.choose(0, 1, delegate), BrandPicker::Next::GoBack);
  EXPECT_EQ(store()->brandNumbers, std::vector<std::string>{"untouched"});
  const int last = picker.index().numberOfSections() - 1;
  EXPECT_EQ(picker.choose(last, 0, delegate), BrandPicker::Next::GoBack);
  EXPECT_EQ(delegate->told, (std::vector<std::string>{"Other", "chuangwei"}));
  EXPECT_EQ(store()->brandMatchType, 1);
}

TEST_F(BrandIndexTest, EveryTypeListedStaysOnAll) {
  // Opened for every type, "All" as a switch has nothing to switch back to.
  auto picker = loaded(2, 0);
  picker.loadAllBrandOnAllSelected = true;
  EXPECT_TRUE(picker.allBrandLoaded());
  EXPECT_EQ(picker.choose(0, 0, nullptr), BrandPicker::Next::Nothing);
  EXPECT_TRUE(picker.allBrandLoaded());
  EXPECT_EQ(picker.choose(0, 99, nullptr), BrandPicker::Next::Nothing);
  EXPECT_EQ(picker.choose(-1, 0, nullptr), BrandPicker::Next::Nothing);
}

}  // namespace
