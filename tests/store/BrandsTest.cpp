// SPDX-License-Identifier: GPL-3.0-or-later
// Brands, machines, key images and match keys.
#include <algorithm>

#include "RemoteFactory.h"
#include "StoreFixture.h"

namespace store_test {
namespace {

class BrandsTest : public StoreTest {
 protected:
  // The cases bring their own brands.
  void SetUp() override {
    // The base runs first because the next line already uses the store. Rows left in the table
    // would add numbers to the exact lists the cases expect.
    StoreTest::SetUp();
    ASSERT_TRUE(store()->db()->execute("DELETE FROM tb_brand"));
  }

  // Writes the row with plain SQL, past the store's own saving, so tags and names are stored
  // exactly as given. Bound values let a quote such as the one in o'k through, and a missing name
  // or pinyin becomes NULL. A failed ASSERT here leaves only this helper, not the calling test.
  void addBrand(const std::string& number, const std::string& cn, const std::optional<std::string>& en,
                const std::string& remarks, const std::optional<std::string>& pinyin = std::nullopt) {
    ASSERT_TRUE(store()->db()->execute(
        "INSERT INTO tb_brand (brand_number, brand_cn, brand_en, remarks, pinyin) VALUES (?,?,?,?,?)",
        {Json(number), Json(cn), en ? Json(*en) : Json(), Json(remarks), pinyin ? Json(*pinyin) : Json()}));
  }

  static std::vector<std::string> numbers(const std::vector<std::shared_ptr<MVBrand>>& brands) {
    std::vector<std::string> out;
    for (const auto& b : brands) out.push_back(b->_brand_number.value_or(""));
    return out;
  }
};

// A brand matches when one of its comma-separated tags equals an asked one, or when it is tagged
// "all". So "st" finds B2 but not B1 with "stb", and "a_b" does not find "axb", as it would if the
// underscore acted as an SQL wildcard. Asking for "all", "other" or nothing gives every brand.
TEST_F(BrandsTest, TagsMatchWholeTagsOnly) {
  addBrand("B1", "甲", "Alpha", "stb,tv");
  addBrand("B2", "乙", "Beta", "st");
  addBrand("B3", "丙", "Gamma", "all");
  addBrand("B4", "丁", "Delta", "a_b");
  addBrand("B5", "戊", "Eps", "axb");
  addBrand("B6", "己", "Zeta", "5%");
  addBrand("B7", "庚", "Eta", "o'k");
  auto s = store();
  struct Case {
    std::string tags;
    std::vector<std::string> expected;  // sorted
  };
  const std::vector<Case> cases = {
      {"stb,iptv", {"B1", "B3"}},
      {"st", {"B2", "B3"}},
      {"a_b", {"B3", "B4"}},
      {"5%", {"B3", "B6"}},
      {"o'k", {"B3", "B7"}},
      {"all", {"B1", "B2", "B3", "B4", "B5", "B6", "B7"}},
      {"other", {"B1", "B2", "B3", "B4", "B5", "B6", "B7"}},
      {"", {"B1", "B2", "B3", "B4", "B5", "B6", "B7"}},
  };
  for (const auto& c : cases) {
    // Sorted because this case is about which brands match; their order has its own tests.
    auto got = numbers(s->getBrandListForTags(c.tags));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << c.tags;
  }
  auto stb = numbers(s->getBrandList(5));
  std::sort(stb.begin(), stb.end());
  EXPECT_EQ(stb, (std::vector<std::string>{"B1", "B3"}));
}

TEST_F(BrandsTest, SortOrderFollowsTheContentLanguage) {
  addBrand("C1", "长虹", "Zenith", "all", "changhong");
  addBrand("C2", "海尔", "Apple", "all", "haier");
  addBrand("C3", "创维", std::nullopt, "all");  // no English name: sorts by its pinyin
  auto s = store();
  struct Case {
    int32_t lang;
    std::vector<std::string> expected;
  };
  // C3 has no pinyin in its row either, so the store derives "chuang wei" from the Chinese name.
  // Under 2 and -1 it falls between Apple and Zenith only if case is ignored: by bytes, a small c
  // would come after Z.
  const std::vector<Case> cases = {
      {0, {"C1", "C3", "C2"}},   // changhong, chuang wei, haier
      {2, {"C2", "C3", "C1"}},   // Apple, chuang wei, Zenith
      {-1, {"C2", "C3", "C1"}},
  };
  for (const auto& c : cases) {
    s->setCurLang(c.lang);
    EXPECT_EQ(numbers(s->getBrandListForTags("all")), c.expected) << c.lang;
  }
  auto list = s->getBrandListForTags("all");
  auto c3 = std::find_if(list.begin(), list.end(), [](const auto& b) { return b->_brand_number == "C3"; });
  ASSERT_NE(c3, list.end());
  // The list fills the missing English name with the pinyin, but only in the objects it returns.
  EXPECT_EQ((*c3)->_brand_en, (*c3)->_pinyin);
  // Nothing is written back.
  EXPECT_FALSE(s->getBrandByNumber("C3")->_brand_en);
}

// The three English names are equal once case is ignored, so the rows must stay as inserted.
// Breaking the tie by pinyin would put D3 (bing) first.
TEST_F(BrandsTest, EqualNamesKeepTableOrder) {
  addBrand("D1", "甲", "Same", "all");
  addBrand("D2", "乙", "same", "all");
  addBrand("D3", "丙", "SAME", "all");
  auto s = store();
  s->setCurLang(2);
  EXPECT_EQ(numbers(s->getBrandListForTags("all")), (std::vector<std::string>{"D1", "D2", "D3"}));
}

TEST_F(BrandsTest, BrandByTheBeginningOfAText) {
  addBrand("E1", "海尔", "Haier", "all");
  addBrand("E2", " 长虹 ", "Changhong", "all");
  auto s = store();
  // Blanks are trimmed on both sides of the comparison: here from the text, for E2 from the stored
  // name. The name must open the text, so the same words in reverse order find nothing, and a
  // blank text gives null instead of matching some brand.
  EXPECT_EQ(s->getBrandByCityName("  海尔空调")->_brand_number, std::optional<std::string>("E1"));
  EXPECT_EQ(s->getBrandByCityName("长虹电视")->_brand_number, std::optional<std::string>("E2"));
  EXPECT_EQ(s->getBrandByCityName("空调海尔"), nullptr);
  EXPECT_EQ(s->getBrandByCityName("   "), nullptr);
  EXPECT_EQ(s->getBrandByCityName("it's"), nullptr);
  EXPECT_EQ(s->getBrandByNumber(""), nullptr);
}

// The three spellings must reach one brand row. Each machine brings a brand holding only a number,
// and after the save it must carry the stored one, with its row id and the name Alpha.
TEST_F(BrandsTest, SaveMachineCarriesTheStoredMergedBrand) {
  auto s = store();
  addBrand("ab12", "甲", "Alpha", "tv");
  const std::vector<std::string> numbersInCase = {"AB12", "ab12", "Ab12"};
  int32_t type = 5;
  for (const auto& number : numbersInCase) {
    auto machine = std::make_shared<MVMachine>();
    machine->_id = "m-" + number;
    machine->_machineType = type;
    machine->_brand_number = number;
    auto brand = std::make_shared<MVBrand>();
    brand->_brand_number = number;
    machine->setBrand(brand);
    EXPECT_TRUE(s->saveMachine(machine)) << number;
    ASSERT_TRUE(machine->brand());
    EXPECT_NE(machine->brand()->_id, 0);
    EXPECT_EQ(machine->brand()->_brand_en, std::optional<std::string>("Alpha"));
    // The saves use machine types 5, 2 and 3 in turn, so the brand gathers tags from different
    // types.
    type = type == 5 ? 2 : 3;
  }
  EXPECT_EQ(countRows(*s, "SELECT count(*) FROM tb_brand WHERE brand_number='ab12'"), 1);
  // Saving adds to the tags and does not replace them: "tv" from the first insert is still there
  // beside "stb" and "air".
  const std::string remarks = s->getBrandByNumber("AB12")->_remarks.value_or("");
  EXPECT_NE(remarks.find("tv"), std::string::npos);
  EXPECT_NE(remarks.find("stb"), std::string::npos);
  EXPECT_NE(remarks.find("air"), std::string::npos);

  // A machine without a brand is still saved; only a null machine is refused.
  auto plain = std::make_shared<MVMachine>();
  plain->_id = "no-brand";
  EXPECT_TRUE(s->saveMachine(plain));
  EXPECT_FALSE(s->saveMachine(nullptr));
  EXPECT_TRUE(s->getMachineByMachineID("no-brand"));
}

TEST_F(BrandsTest, KeyImagesAndMatchKeys) {
  auto s = store();
  const std::string power = s->getKeyImage(800);
  // rfind from position 0 tests the beginning of the string. The prefix has 6 characters, so a
  // longer result means an image name follows it.
  EXPECT_EQ(power.rfind("white/", 0), 0u);
  EXPECT_GT(power.size(), 6u);
  ASSERT_TRUE(s->db()->execute("INSERT OR REPLACE INTO tb_key_image (keyid, keyname, imgname) VALUES (-95, 'k', 'plain.png')"));
  EXPECT_EQ(s->getKeyImage(-95), "plain.png");
  // An unknown key gives the bare prefix, not an empty string, so callers cannot test for empty to
  // detect a missing image.
  EXPECT_EQ(s->getKeyImage(123456), "white/");
  EXPECT_TRUE(s->getKeyInfo(800));

  auto keys = s->getMatchKey(1);
  std::vector<int32_t> types;
  for (const auto& k : keys) types.push_back(k->_key_type);
  // Compared unsorted, since the order of the match keys is part of the result.
  EXPECT_EQ(types, (std::vector<int32_t>{809, 807, 800, 804, 1, 822}));
  EXPECT_TRUE(s->getMatchKey(2).empty());
}

TEST_F(BrandsTest, MachineIdOfARemote) {
  auto s = store();
  EXPECT_TRUE(s->saveCompletedRemote(makeRemote("r1")));
  EXPECT_EQ(s->getMachineIDByControllerID(std::string("r1")), std::optional<std::string>("machine-r1"));
  // An empty remote id gives no value, not an empty machine id.
  EXPECT_EQ(s->getMachineIDByControllerID(std::string("")), std::nullopt);
}

}  // namespace
}  // namespace store_test
