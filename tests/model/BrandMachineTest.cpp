// SPDX-License-Identifier: GPL-3.0-or-later
// Brands, machines and layout templates: shown names, the brand merge,
// brand equality and the machine type names in JSON.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/MVBrand.h"
#include "model/MVMachine.h"
#include "model/MVRemoteModel.h"
#include "model/MVRemoteUtil.h"
#include "model/RecordFakes.h"

namespace {

using Text = std::optional<std::string>;

// Checks brands, machines and layout templates as records: which name is shown for a content
// language, how a stored brand is merged into an incoming one, when two brands are equal, and how
// machine types are read from and written to JSON. Tests on RecordTest use its fake store, which
// supplies the content language and the brands looked up by number. The merge, equality and JSON
// tests work on plain objects. The helper fills the name fields in a fixed order, so the cases can
// state just what is missing.
std::shared_ptr<MVBrand> brand(Text cn, Text tw, Text en, Text ja, Text other, Text pinyin) {
  auto b = std::make_shared<MVBrand>();
  b->_brand_cn = std::move(cn);
  b->_brand_tw = std::move(tw);
  b->_brand_en = std::move(en);
  b->_brand_ja = std::move(ja);
  b->_brand_other = std::move(other);
  b->_pinyin = std::move(pinyin);
  return b;
}

// ---------------------------------------------------------------- shown names

TEST_F(RecordTest, BrandShownNameByContentLanguage) {
  // The tables' brand names name a brand; the interface's words never do.
  platform::setLocalizedString("Brand_Haier", "Haier (en)");
  // A trap: an English brand name "Yes" must not be looked up as this word. Brand names are
  // translated under a key with the "Brand_" prefix, which has no entry for "Yes", so the name is
  // shown as it stands.
  platform::setLocalizedString("Yes", "interface word");
  const auto full = brand("海尔", "海爾", "Haier", "ハイアール", "Haier-x", "haier");
  const auto noJa = brand("海尔", "海爾", "Haier", std::nullopt, std::nullopt, "haier");
  // The empty Chinese name counts as missing, just like an unset one, so simplified Chinese falls
  // through to English.
  const auto enOnly = brand("", std::nullopt, "Haier", std::nullopt, std::nullopt, std::nullopt);
  const auto pinyinOnly = brand(std::nullopt, "", std::nullopt, "", std::nullopt, "geli");
  const auto nothing = brand(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  const auto emptyEn = brand(std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt);
  const auto wordLike = brand(std::nullopt, std::nullopt, "Yes", std::nullopt, std::nullopt, "yes");
  struct Case {
    std::string what;
    std::shared_ptr<MVBrand> b;
    int32_t lang;
    Text shown;
  };
  // The language's own name comes first, then the translated English name, then the pinyin. For
  // noJa in Japanese, the missing name leads to "Haier", which is translated to "Haier (en)". If
  // nothing is set the result is unset, but a lone empty English name comes back as "" and not as
  // unset.
  const std::vector<Case> cases = {
      {"simplified", full, 0, "海尔"},
      {"traditional", full, 1, "海爾"},
      {"japanese", full, 4, "ハイアール"},
      {"japanese falls to english", noJa, 4, "Haier (en)"},
      {"english", full, 2, "Haier (en)"},
      {"english for -1", full, -1, "Haier (en)"},
      {"english only, simplified", enOnly, 0, "Haier (en)"},
      {"pinyin only, 0", pinyinOnly, 0, "geli"},
      {"pinyin only, 1", pinyinOnly, 1, "geli"},
      {"pinyin only, 4", pinyinOnly, 4, "geli"},
      {"pinyin only, 2", pinyinOnly, 2, "geli"},
      {"nothing", nothing, 0, std::nullopt},
      {"empty english", emptyEn, 2, ""},
      {"named like an interface word, english", wordLike, 2, "Yes"},
      {"named like an interface word, japanese", wordLike, 4, "Yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.b->getLocaleName(c.lang), c.shown);
    // localeName() takes the language from the store, so it must agree with the call that was
    // given the same language directly.
    store.lang = c.lang;
    EXPECT_EQ(c.b->localeName(), c.shown);
  }
}

// Machine type -1 shows the translated "Other Layout" even when the template has names of its own.
// For other types the name in the content language is used, and if it is empty or unset, the
// translated name of the machine type.
TEST_F(RecordTest, TemplateShownName) {
  platform::setLocalizedStrings({{"Other Layout", "Other layout"}, {"TV", "Television"}});
  struct Case {
    std::string what;
    int32_t machineType;
    Text name, enName, twName;
    int32_t lang;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"other template first", -1, "其他", "Other T.", "其他T", 0, "Other layout"},
      {"simplified", 1, "电视模板", "TV Temp.", "電視範本", 0, "电视模板"},
      {"traditional", 1, "电视模板", "TV Temp.", "電視範本", 1, "電視範本"},
      {"english", 1, "电视模板", "TV Temp.", "電視範本", 2, "TV Temp."},
      {"english falls to the type name", 1, "电视模板", "", "電視範本", 2, "Television"},
      {"no names", 1, std::nullopt, std::nullopt, std::nullopt, 0, "Television"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store.lang = c.lang;
    MVRemoteModel model;
    // The id is arbitrary, which shows that the machine type decides about the "other" template
    // here.
    model._id = "anything";
    model._machineType = c.machineType;
    model._name = c.name;
    model._enName = c.enName;
    model._twName = c.twName;
    EXPECT_EQ(model.localeName(), c.shown);
  }
}

// ---------------------------------------------------------------- merge

std::shared_ptr<MVBrand> tagged(Text remarks, Text cn = std::nullopt) {
  // Both sides of a merge get the same brand number, so the cases differ just in tags and names.
  auto b = std::make_shared<MVBrand>();
  b->_brand_number = "n1";
  b->_remarks = std::move(remarks);
  b->_brand_cn = std::move(cn);
  return b;
}

// Stored names are trimmed when they are taken over, and the tags of both sides are joined. The
// second merge finds the names and tags already in place and reports no change, although the
// stored name still has its blanks.
TEST(BrandMergeTest, IncomingBrandTakesStoredNamesAndAddsItsTag) {
  const auto stored = tagged("air,fan", " 海尔 ");
  auto incoming = tagged("tv");
  EXPECT_TRUE(incoming->mergeBrand(stored, 2));
  EXPECT_EQ(incoming->_brand_cn, "海尔");
  EXPECT_EQ(incoming->_remarks, "air,fan,tv");
  EXPECT_FALSE(incoming->mergeBrand(stored, 2)) << "nothing left to change";
}

TEST(BrandMergeTest, TagsOfTheMachineTypeAndSeparators) {
  struct Case {
    std::string what;
    Text stored;
    Text incoming;
    int32_t type;
    Text remarks;
    bool changed;
  };
  // The result is the sorted union of stored tags, incoming tags and those of the machine type,
  // without duplicates and joined by commas. Type 5 adds iptv and stb to "tv", giving
  // "iptv,stb,tv". Blanks, tabs, line ends and both comma forms separate tags. If no tag results,
  // the incoming text is left as it was, even when it consists of separators.
  const std::vector<Case> cases = {
      {"type 5", std::nullopt, "tv", 5, "iptv,stb,tv", true},
      {"type 10", std::nullopt, std::nullopt, 10, "iptv,stb", true},
      {"type 14 adds nothing", "tv", "tv", 14, "tv", false},
      {"type 4 adds both", "tv", std::nullopt, 4, "pjt,prj,tv", true},
      {"blanks, commas and full-width comma", "tv air", "fan\uff0ctv,,air", 14, "air,fan,tv", true},
      {"tabs and line ends", "tv\tair", "fan\r\nair", 14, "air,fan,tv", true},
      {"no parts at all", std::nullopt, std::nullopt, 14, std::nullopt, false},
      {"only separators", " , ", "\uff0c", 0, "\uff0c", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The merge writes into the incoming brand, so each case needs a new one.
    auto incoming = tagged(c.incoming);
    EXPECT_EQ(incoming->mergeBrand(tagged(c.stored), c.type), c.changed);
    EXPECT_EQ(incoming->_remarks, c.remarks);
  }
}

// True here means that the brand has to be written, not that it was altered. The remarks are
// neither split nor joined with the tag of the machine type.
TEST(BrandMergeTest, WithoutAStoredBrandTheBrandIsWrittenUnchanged) {
  auto incoming = tagged("tv , air");
  EXPECT_TRUE(incoming->mergeBrand(nullptr, 2));
  EXPECT_EQ(incoming->_remarks, "tv , air");
}

// Names already set on the incoming brand win, so "Mine" stays and "e" is dropped. The fields that
// were unset are filled from the stored brand, which is why brand_en is not in the list checked
// below.
TEST(BrandMergeTest, EveryNameFieldIsCompleted) {
  auto stored = std::make_shared<MVBrand>();
  stored->_brand_cn = "c";
  stored->_brand_tw = "t";
  stored->_brand_en = "e";
  stored->_brand_ja = "j";
  stored->_brand_other = "o";
  stored->_py = "y";
  stored->_pinyin = "p";
  stored->_remarks = "tv";
  auto incoming = std::make_shared<MVBrand>();
  incoming->_brand_en = "Mine";
  incoming->_remarks = "tv";
  EXPECT_TRUE(incoming->mergeBrand(stored, 1));
  EXPECT_EQ(incoming->_brand_en, "Mine");
  for (const char* field : {"brand_cn", "brand_tw", "brand_ja", "brand_other", "py", "pinyin"}) {
    EXPECT_EQ(incoming->objectForKey(field), stored->objectForKey(field)) << field;
  }
}

// ---------------------------------------------------------------- equality

TEST(BrandEqualityTest, ByNumberIgnoringCaseElseById) {
  auto make = [](Text number, int32_t id) {
    auto b = std::make_shared<MVBrand>();
    b->_brand_number = std::move(number);
    b->_id = id;
    return b;
  };
  struct Case {
    std::string what;
    std::shared_ptr<MVBrand> a, b;
    bool equal;
  };
  // Numbers decide when both brands have one, even against equal ids. If either number is missing,
  // the ids are compared instead.
  const std::vector<Case> cases = {
      {"numbers in other case", make("795F3202B17CB6BC", 1), make("795f3202b17cb6bc", 2), true},
      {"different numbers, same id", make("a", 1), make("b", 1), false},
      {"one without number, same id", make("a", 7), make(std::nullopt, 7), true},
      {"neither has a number, other id", make(std::nullopt, 7), make(std::nullopt, 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a->isEqual(c.b), c.equal);
    EXPECT_EQ(c.b->isEqual(c.a), c.equal);
    // Equal brands have to share a hash, or hashed containers would treat them as different. The
    // first case has unequal ids and the third has a number on one side only, so a hash of the id
    // alone or of the number alone would not do.
    if (c.equal) {
      EXPECT_EQ(c.a->hash(), c.b->hash());
    }
  }
  MVMachine machine;
  // A record of another class is not equal to a brand.
  EXPECT_FALSE(make("a", 0)->isEqual(machine));
}

// ---------------------------------------------------------------- machine

TEST(MachineJsonTest, MachineTypeAsNameOrNumber) {
  struct Case {
    std::string what;
    Json dict;
    int32_t type;
    std::string exportedName;
  };
  // Type names are matched with their exact case, and an unknown or empty name gives -1. A number
  // is taken as it is, also as text in machine_type_value, so "5" becomes 5. A value of an
  // unsuitable kind, like the list, leaves the type at 0.
  const std::vector<Case> cases = {
      {"name", Json{{"machineType", "air_conditioner"}}, 2, "air_conditioner"},
      {"capitalised name", Json{{"machineType", "Air_conditioner"}}, -1, "other"},
      {"number", Json{{"machineType", 6}}, 6, "DVx_VCx_CD_AV"},
      {"empty name", Json{{"machineType", ""}}, -1, "other"},
      {"list ignored", Json{{"machineType", Json::array({1})}}, 0, "other"},
      {"machine_type_value text", Json{{"machine_type_value", "5"}}, 5, "STB"},
      {"type outside the table", Json{{"machine_type_value", 12}}, 12, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = MVMachine::objectWithDictionary(c.dict);
    EXPECT_EQ(machine->_machineType, c.type);
    // The number is kept next to the name because several types export as "other": -1, 0 and 12
    // can be told apart by machine_type_value alone.
    EXPECT_EQ(machine->objectForKey("machine_type_value"), Json(c.type));
    const Json json = machine->toJsonObject();
    EXPECT_EQ(json.at("machine_type_value"), Json(c.type));
    EXPECT_EQ(json.at("machineType"), Json(c.exportedName));
  }
}

// The brand is looked up in the store on first use and then kept: two calls return the same
// object, but the store is asked once. A brand embedded in the JSON is used directly.
TEST_F(RecordTest, MachineLoadsItsBrandByNumber) {
  auto stored = std::make_shared<MVBrand>();
  stored->_brand_en = "Sony";
  store.brands["n1"] = stored;
  auto machine = MVMachine::objectWithDictionary(Json{{"brand_number", "n1"}});
  EXPECT_EQ(machine->brand(), stored);
  EXPECT_EQ(machine->brand(), stored);
  EXPECT_EQ(store.asked["brand"], 1);
  auto fromJson = MVMachine::objectWithDictionary(Json{{"brand", Json{{"brand_en", "LG"}}}});
  ASSERT_TRUE(fromJson->brand());
  EXPECT_EQ(fromJson->brand()->_brand_en, "LG");
}

// The SLR template id takes precedence over the machine type, so type 7 shows "Reflex" with it and
// "Kamera" without. For type -1 the trimmed remarks serve as the name.
TEST_F(RecordTest, MachineShownTypeName) {
  platform::setLocalizedStrings({{"SLR", "Reflex"}, {"Camera", "Kamera"}});
  MVMachine machine;
  machine._machineType = 7;
  EXPECT_EQ(machine.getLocaleName(MVRemoteUtil::kSlrTemplateId), "Reflex");
  EXPECT_EQ(machine.getLocaleName(std::nullopt), "Kamera");
  machine._machineType = -1;
  machine._remarks = "  Heater ";
  EXPECT_EQ(machine.getLocaleName(std::nullopt), "Heater");
}

// The table names are compared as literal text, so renaming a class cannot silently change the
// table its records belong to.
TEST(RecordTableTest, TableNames) {
  EXPECT_EQ(MVBrand::getTableName(), "tb_brand");
  EXPECT_EQ(MVMachine::getTableName(), "tb_machine");
  EXPECT_EQ(MVRemoteModel::getTableName(), "tb_controller_model");
}

}  // namespace
