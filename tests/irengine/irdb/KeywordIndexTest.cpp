// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword search's index against a plain scan of the tables, on the
// data set the build made and on a small fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

#include "IrDbTestUtil.h"
#include "finding/DeviceTypeList.h"
#include "irengine/IrDbSearchIndex.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "platform/Bundle.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "support/BuiltDataSet.h"

using namespace ir;

namespace {

std::string upperAZ(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// The words of a keyword as the facade makes them: word-boundary pieces
// that are not blank, upper-cased and sorted, each with its pinyin.
std::vector<IrDbSearchToken> tokensOf(const std::string& keyword) {
  std::vector<std::string> words;
  for (auto& w : mvstring::arrayWithWordTokenize(keyword))
    if (w.find_first_not_of(" \t\r\n") != std::string::npos) words.push_back(upperAZ(w));
  std::sort(words.begin(), words.end());
  std::vector<IrDbSearchToken> tokens;
  for (const auto& w : words) {
    std::string py = upperAZ(mvstring::trim(mvstring::toPinyin(w)));
    tokens.push_back({w, py == w ? std::string() : py});
  }
  return tokens;
}

struct Hit {
  int kind, machineType, source, group, variantKey, slot;
  bool operator==(const Hit&) const = default;
};

// The search as a plain scan: each machine type's keywords, then per run of
// groups of one brand its names, then each serial name, marking the words
// found on the way.
std::vector<Hit> scanned(const IrDbTables& t, const std::vector<IrDbSearchToken>& tokens, bool offline) {
  std::vector<Hit> hits;
  auto scanType = [&](int kind, int machineType) {
    const IrDbCollection* c = t.collection(kind, machineType);
    if (c == nullptr || !c->present()) return;
    std::vector<int> flags(tokens.size(), 0);
    auto check = [&](const std::string& text, int flag) {
      int missing = 0;
      for (size_t i = 0; i < tokens.size(); ++i) {
        if (flags[i]) continue;
        const bool found = text.find(tokens[i].text) != std::string::npos ||
                           (!tokens[i].pinyin.empty() && text.find(tokens[i].pinyin) != std::string::npos);
        if (found) {
          if (flag) flags[i] = flag;
        } else {
          ++missing;
        }
      }
      return missing;
    };
    const int unmatched = check(upperAZ(std::string(kIrDbMachineTypeTable[static_cast<size_t>(machineType)].keywords)), 1);
    const auto& names = kind == 0 ? t.serialNames0 : t.serialNames7;
    int prevBrand = -1;
    int brandResult = 0;
    for (size_t gi = 0; gi < c->groups.size(); ++gi) {
      const IrDbGroup& g = c->groups[gi];
      if (g.variants.empty()) continue;
      if (g.brandIndex != prevBrand) {
        prevBrand = g.brandIndex;
        for (int& f : flags)
          if (f == 2) f = 0;
        brandResult = 0;
        if (unmatched > 0 && g.brandIndex < t.brands.size()) {
          const IrDbBrand& b = t.brands[g.brandIndex];
          brandResult = unmatched;
          for (const std::string* name : {&b.cn, &b.en, &b.tw, &b.pinyin}) {
            if (name->empty()) continue;
            brandResult = check(upperAZ(*name), 2);
            if (brandResult == 0) break;
          }
        }
      }
      for (const IrDbVariant& v : g.variants)
        for (size_t slot = 0; slot < v.serials.size(); ++slot) {
          const uint16_t serial = v.serials[slot];
          if (serial == 0) continue;
          bool hit = brandResult == 0;
          if (!hit) hit = check(upperAZ(serial <= names.size() ? names[serial - 1] : std::string()), 0) == 0;
          if (hit) hits.push_back({kind, g.machineType, g.source, static_cast<int>(gi), v.key, static_cast<int>(slot)});
        }
    }
  };
  scanType(0, 2);
  if (offline)
    for (const int type : kIrDbKeywordTypes7) scanType(7, type);
  return hits;
}

std::vector<Hit> indexed(const IrDbSearchIndex& index, const std::vector<IrDbSearchToken>& tokens, bool offline,
                         const std::vector<std::string>& kindNames = {}) {
  std::vector<const IrDbSearchEntry*> found;
  index.search(tokens, offline, found, kindNames);
  std::vector<Hit> hits;
  for (const IrDbSearchEntry* e : found)
    hits.push_back({e->kind, e->machineType, e->source, e->group, e->variantKey, e->slot});
  return hits;
}

// Keywords of every kind: type words, brands, model fragments, one letter,
// mixed case, several words, Chinese (found by its pinyin), punctuation,
// nothing, and misses.
const char* const kKeywords[] = {
    "",        "tv",      "TV",       "Tv sony", "Philips", "philips tv", "sony",    "rm",       "RC",
    "a",       "A",       "z",        "1",       "-",       "%%%",        "zqzqzq",  "zqzqz",    "dvd",
    "amp",     "stb",     "fan",      "camera",  "AC",      "AC 1",       "air",     "空调",     "电视",
    "索尼",    "名",      "other",    "RM-",     "kdl",     "samsung bn", "lg 6710", "iptv",     "box",
    "b",       "x",       "0",        "9",       "Denon RC", "yamaha",    "p",       "TV DVD",   "ott box",
};

int characters(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// Where the text's last character begins.
size_t lastCharacter(const std::string& text) {
  size_t at = text.empty() ? 0 : text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The count as the rule is written, one character at a time: the keyword
// trimmed and a-z upper-cased is searched, then, while it finds nothing and
// is longer than one character, without its last character, trimmed again.
// The degree is the length of the keyword that found something.
MVSearchCount oneAtATime(const IrDbSearchIndex& index, const std::string& keyword, const IrDbKindNames& kinds) {
  std::string k = upperAZ(mvstring::trim(keyword));
  auto count = [&](const std::string& text) {
    std::vector<const IrDbSearchEntry*> found;
    index.search(tokensOf(text), true, found, kinds);
    return static_cast<int>(found.size());
  };
  int n = count(k);
  while (n == 0 && characters(k) > 1) {
    k = mvstring::trim(k.substr(0, lastCharacter(k)));
    if (k.empty()) break;
    n = count(k);
  }
  return {n, n > 0 ? characters(k) : 0};
}

// The facade's count, asked afresh (offline).
MVSearchCount facadeCount(const std::string& keyword) {
  MVLocalIrDb db;
  MVSearchPageInfo info;
  info._keyword = keyword;
  return db.getKeywordSearchCount(&info, true).value_or(MVSearchCount{-1, -1});
}

std::string repeated(const std::string& unit, int characterCount) {
  std::string out;
  int n = 0;
  for (const int each = characters(unit); n < characterCount; n += each) out += unit;
  for (; n > characterCount; --n) out.resize(lastCharacter(out));
  return out;
}

// Sets an interface language for the test, and English again after it.
struct InterfaceLanguage {
  explicit InterfaceLanguage(const std::string& code) {
    ok = platform::setLanguage(code, MORVEK_SOURCE_DIR "/resources/strings");
  }
  ~InterfaceLanguage() { platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings"); }
  bool ok = false;
};

// What a search lists as the remote search asks it (offline): its count,
// the length of the keyword it settled on, and the ids of its first page.
struct Listed {
  int count = -1;
  int degree = -1;
  std::vector<std::string> firstPage;
  bool operator==(const Listed&) const = default;
};

Listed listed(MVLocalIrDb& db, const std::string& keyword) {
  MVSearchPageInfo info;
  info._keyword = keyword;
  info._page_size = 30;
  info._page_index = 0;
  Listed out;
  if (const auto count = db.getKeywordSearchCount(&info, true)) {
    out.count = count->count;
    out.degree = count->degree;
  }
  if (const auto page = db.getKeywordSearchRemotes(&info, true))
    for (const auto& remote : *page) out.firstPage.push_back(remote->_id.value_or("?"));
  return out;
}

// The same in a database that has searched nothing before.
Listed listedAlone(const std::string& keyword) {
  MVLocalIrDb db;
  return listed(db, keyword);
}

std::ostream& operator<<(std::ostream& out, const Listed& l) {
  out << l.count << " found (degree " << l.degree << "), first page";
  for (size_t i = 0; i < l.firstPage.size() && i < 3; ++i) out << " " << l.firstPage[i];
  return out << (l.firstPage.size() > 3 ? " ..." : "");
}

}  // namespace

// The searches on the built data set share it, loaded and indexed once;
// each test that uses it has it installed as the application's while it
// runs (useBuiltSet).
class KeywordIndex : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    loaded_ = testing_support::builtDataSet();
    if (loaded_.ok()) index_.emplace(loaded_.tables);
  }
  static void TearDownTestSuite() {
    index_.reset();
    loaded_ = {};
  }
  void TearDown() override { installed_.reset(); }

  // Installs the built data set; false (with its load code said) when the
  // build made none.
  ::testing::AssertionResult useBuiltSet() {
    if (!loaded_.ok())
      return ::testing::AssertionFailure() << "the built data set irdb.bin: " << irDbLoadCodeName(loaded_.code);
    installed_.emplace(loaded_.tables);
    return ::testing::AssertionSuccess();
  }
  static const IrDbTables& built() { return loaded_.tables; }
  static const IrDbSearchIndex& builtIndex() { return *index_; }

 private:
  static inline LoadResult loaded_;
  static inline std::optional<IrDbSearchIndex> index_;
  std::optional<ScopedIrDbTables> installed_;
};

TEST_F(KeywordIndex, FindsWhatAPlainScanFindsOnTheBuiltDataSet) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbSearchIndex& index = builtIndex();
  size_t nonEmpty = 0;
  for (const char* keyword : kKeywords) {
    const auto tokens = tokensOf(keyword);
    for (const bool offline : {true, false}) {
      SCOPED_TRACE(std::string("\"") + keyword + (offline ? "\" offline" : "\" online"));
      const std::vector<Hit> want = scanned(built(), tokens, offline);
      EXPECT_EQ(indexed(index, tokens, offline), want);
      if (!want.empty()) ++nonEmpty;
      // The facade answers with the index's count (offline forced), the
      // kind names of the interface language read too.
      if (offline && !want.empty() && *keyword != 0) {
        MVLocalIrDb db;
        MVSearchPageInfo info;
        info._keyword = keyword;
        EXPECT_EQ(db.getKeywordSearchCount0(&info, true),
                  static_cast<int>(indexed(index, tokens, true, MVLocalIrDb::interfaceKindNames()).size()));
      }
    }
  }
  EXPECT_GT(nonEmpty, std::size(kKeywords));  // the table is not all misses
}

// A maker's names in either script, in English or in pinyin find its
// remotes, under the whole keyword (it does not shrink to a shorter one).
TEST_F(KeywordIndex, FindsMakersByTheirNamesInEveryLanguageOnTheBuiltDataSet) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbTables& t = built();
  const IrDbSearchIndex& index = builtIndex();
  struct Case {
    const char* keyword;
    const char* brand;  // English name of a maker found
    int machineType;    // with remotes of this type among those found
  };
  const Case cases[] = {
      {"索尼", "Sony", 1},      {"Sony", "Sony", 1},      {"格力", "Gree", 2},    {"Gree", "Gree", 2},
      {"Daikin", "Daikin", 2},  {"大金", "Daikin", 2},    {"飛利浦", "Philips", 1}, {"东芝", "Toshiba", 1},
      {"海尔", "Haier", 2},     {"美的", "Midea", 2},     {"三菱", "Mitsubishi", 2}, {"松下", "Panasonic", 2},
      {"夏普", "Sharp", 2},     {"日立", "Hitachi", 2},   {"san xing", "Samsung", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::vector<const IrDbSearchEntry*> found;
    index.search(tokensOf(c.keyword), true, found);
    const bool makerFound = std::any_of(found.begin(), found.end(), [&](const IrDbSearchEntry* e) {
      return e->brand >= 0 && t.brands.at(static_cast<size_t>(e->brand)).en == c.brand &&
             e->machineType == c.machineType;
    });
    EXPECT_TRUE(makerFound) << found.size() << " found";
    // The facade finds as many, under the whole keyword.
    MVLocalIrDb db;
    MVSearchPageInfo info;
    info._keyword = c.keyword;
    const auto count = db.getKeywordSearchCount(&info, true);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->count, static_cast<int>(found.size()));
    const std::string keyword = c.keyword;
    const auto characters = std::count_if(keyword.begin(), keyword.end(),
                                          [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
    EXPECT_EQ(count->degree, static_cast<int>(characters));
  }
}

// The fixture's corners: a brand row past the brand table, a serial index
// past the names, groups whose collection type differs from their own, a
// brand with no names but its pinyin, and runs of the same brand apart.
TEST_F(KeywordIndex, FindsWhatAPlainScanFindsOnTheFixture) {
  IrDbTables t = irdbtest::fixtureTables();
  IrDbCollection& tv = *t.collection(7, 1);
  ASSERT_FALSE(tv.groups.empty());
  IrDbGroup stray = tv.groups.front();
  stray.brandIndex = static_cast<uint16_t>(t.brands.size() + 3);
  tv.groups.push_back(stray);
  IrDbGroup unnamed = tv.groups.front();
  unnamed.variants = {{1, 1, {static_cast<uint16_t>(t.serialNames7.size() + 9)}}};
  tv.groups.push_back(unnamed);
  tv.groups.push_back(tv.groups.front());
  tv.keySets.resize(tv.groups.size());
  const IrDbSearchIndex index(t);
  for (const char* keyword : {"", "tv", "sony", "名", "a", "x90", "zz", "tv sony x", "air", "Other"}) {
    const auto tokens = tokensOf(keyword);
    for (const bool offline : {true, false}) {
      SCOPED_TRACE(std::string("\"") + keyword + (offline ? "\" offline" : "\" online"));
      EXPECT_EQ(indexed(index, tokens, offline), scanned(t, tokens, offline));
    }
  }
  EXPECT_EQ(indexed(index, {{"", ""}}, true).size(), index.size());  // an empty word is in every text
}

TEST_F(KeywordIndex, TextRunFindsEachTextOnceAndNeverAcrossTwo) {
  IrDbTextRun run;
  for (const char* text : {"ABAB", "", "BA", "XAB", "A"}) run.add(text);
  struct Case {
    std::string needle;
    std::vector<char> found;
  };
  const Case cases[] = {
      {"AB", {1, 0, 0, 1, 0}},
      {"A", {1, 0, 1, 1, 1}},
      {"BX", {0, 0, 0, 0, 0}},        // "BA" then "XAB": not across the end of a text
      {"ABA", {1, 0, 0, 0, 0}},
      {std::string("A\0B", 3), {0, 0, 0, 0, 0}},
      {"", {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needle);
    std::vector<char> found(run.size(), 0);
    run.mark(c.needle, found);
    EXPECT_EQ(found, c.found);
  }
}

// The count settles where the rule, shortening the keyword one character at
// a time, does: keywords of every script, a word cut inside, words added
// that find nothing, signs, blanks of other scripts, under interface
// languages whose kind names the search reads.
TEST_F(KeywordIndex, ShortensToWhereTheRuleOneCharacterAtATimeSettles) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbSearchIndex& index = builtIndex();
  const char* const keywords[] = {
      "Sony",        "SonyXY",       "sony kdlzz",   "tv sonyq",     "philips 42pfl", "zqzqzq",       "RM-ED",
      "a b c",       "samsung bn59 qq", "LG 6710 xx yy", "Sony!!!",   "tv - sony",     "AC-7",         "%%%",
      "1.5",         "Sony\u00A0TV", "TV\u3000Sony", "Телевизор",    "Самсунг",       "ТВ Acer",      "ТВ-бокс",
      "Кондиционер Gree", "щщщ",     "Телевізор",    "โทรทัศน์",      "ทีวี Acer",       "ซัมซุง",         "กล่องรับสัญญาณ",
      "索尼电视",    "海尔空调遥控器", "格力x",        "电视机",       "名字",          "टीवी",          "सैमसंग",
      "Sony 📺",     "👨‍👩‍👧",          "テレビ Sony",  "텔레비전",     "Acer テレビ",    "x",            "Á́́́",
      // A kind name begun by a head but not by a shorter one (a written
      // character of the name left open): Thai vowels above and below,
      // Chinese and Japanese kind names and their heads.
      "ทีวีซ",       "ทีวีx",         "ทีวีแอร",       "ทีวีทีว",       "เครื่องปรับอากาศx", "ทีวี ทีวีซ",    "กล่องรับx",
      "电视x",       "电视机顶盒x",   "空调遥控",     "投影仪q",      "機上盒x",       "テレビx",      "エアコンx",
      "プロジェクターq", "テレ",       "セットトップボックスx",
  };
  for (const char* language : {"en", "ru", "th", "ja", "zh-Hans", "zh-Hant"}) {
    InterfaceLanguage set(language);
    ASSERT_TRUE(set.ok) << language;
    const IrDbKindNames kinds(MVLocalIrDb::interfaceKindNames());
    for (const std::string keyword : keywords) {
      for (const std::string& asked : {keyword, keyword + "zq", keyword + " zq", keyword + "щ", keyword + " 索尼q"}) {
        SCOPED_TRACE(std::string(language) + ": \"" + asked + "\"");
        const MVSearchCount want = oneAtATime(index, asked, kinds);
        const MVSearchCount got = facadeCount(asked);
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.degree, want.degree);
      }
    }
  }
}

// A keyword of 10,000 characters of Latin, Cyrillic, Thai or Han letters
// after words that find something settles where its first 40 characters
// settle under the rule, and a keyword of any length and make answers.
TEST_F(KeywordIndex, ALongKeywordSettlesWhereItsStartDoes) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbSearchIndex& index = builtIndex();
  const IrDbKindNames kinds(MVLocalIrDb::interfaceKindNames());
  const std::string tails[] = {"zqxj zq ", "щ", "Щука ", "สวัสดีครับ", "你好世界", "ก"};
  for (const std::string start : {"", "Sony ", "tv", "索尼 ", "TV Sony "}) {
    for (const std::string& unit : tails) {
      const std::string shortKeyword = start + repeated(unit, 40);
      const std::string longKeyword = start + repeated(unit, 10000);
      SCOPED_TRACE("\"" + shortKeyword + "...\"");
      const MVSearchCount want = oneAtATime(index, shortKeyword, kinds);
      ASSERT_LT(want.degree, characters(mvstring::trim(shortKeyword))) << "the tail finds nothing";
      const MVSearchCount got = facadeCount(longKeyword);
      EXPECT_EQ(got.count, want.count);
      EXPECT_EQ(got.degree, want.degree);
    }
  }
  // Any length and any make: an answer, never beyond the keyword.
  const std::string loneSurrogate = "\xED\xA0\x80";
  const std::string family = "👨‍👩‍👧‍👦";
  const std::string flag = "🇺🇦";
  const std::string keywords[] = {
      "",
      " ",
      std::string("TV\0Sony", 7),
      repeated("!?%", 3),
      repeated("-", 100000),
      repeated("a", 100000),
      repeated("Щ", 100000),
      repeated("a ", 100000),
      repeated("电视", 100000),
      repeated(loneSurrogate, 1000),
      "Sony" + loneSurrogate,
      repeated(family, 2000),
      "TV " + repeated(flag, 5000),
      repeated("\u0301", 1000),
      "A" + repeated("\u0301", 10000),
      repeated("\u3000x", 1000),
  };
  for (const std::string& keyword : keywords) {
    SCOPED_TRACE(std::to_string(keyword.size()) + " bytes: \"" + keyword.substr(0, 24) + "\"");
    MVLocalIrDb db;
    MVSearchPageInfo info;
    info._keyword = keyword;
    info._page_size = 30;
    info._page_index = 0;
    const auto count = db.getKeywordSearchCount(&info, true);
    ASSERT_TRUE(count);
    EXPECT_GE(count->count, 0);
    EXPECT_GE(count->degree, 0);
    EXPECT_LE(count->degree, characters(keyword));
    if (count->count > 0) {
      const auto page = db.getKeywordSearchRemotes(&info, true);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->size(), std::min<size_t>(30, static_cast<size_t>(count->count)));
    }
  }
}

// The names the interface gives the kinds are matched from the start of the
// name or of one of its words, up to a whole written character: a word cut
// short never finds another kind inside its name. Everyday words and makers
// in other scripts list only what they find without the kind names, or the
// kinds whose names begin with what was used of them; the table's own names
// and the match screen's hand-over find their kind under the whole keyword.
TEST_F(KeywordIndex, AKindNameIsMatchedOnlyFromTheStartOfItsWords) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbTables& t = built();
  const IrDbSearchIndex& index = builtIndex();
  struct Row {
    const char* language;
    const char* keyword;
    std::set<int> kinds;  // the kinds the interface's names may bring
    int whole;            // a kind found under the whole keyword (0: none asked)
    const char* maker;    // a maker of it among them ("": any)
  };
  const Row rows[] = {
      {"ru", "Телевизор", {1, 11}, 0, ""},
      {"ru", "Телевизор Acer", {1, 11}, 0, ""},
      {"ru", "Самсунг", {5}, 0, ""},  // "С" begins "спутник" (STB/Sat.)
      {"ru", "Кондиционер", {2}, 2, ""},
      {"ru", "ТВ", {1, 11}, 1, ""},
      {"ru", "ТВ Acer", {1, 11}, 1, "Acer"},
      {"uk", "Телевізор", {1, 11}, 0, ""},
      {"uk", "Самсунг", {5}, 0, ""},  // "С" begins "супутник"
      {"uk", "ТВ Acer", {1, 11}, 1, "Acer"},
      {"th", "โทรทัศน์", {}, 0, ""},
      {"th", "ซัมซุง", {}, 0, ""},
      {"th", "ทีวี", {1}, 1, ""},
      {"th", "ทีวี Acer", {1}, 1, "Acer"},
      {"hi", "टीवी", {}, 0, ""},
      {"hi", "टेलीविज़न", {}, 0, ""},
      {"hi", "सैमसंग", {5}, 0, ""},  // "सै" begins "सैट."
      {"hi", "प्रोजेक्टर", {4}, 4, ""},
      {"ja", "テレビ", {1}, 1, ""},
      {"ja", "Acer テレビ", {1}, 1, "Acer"},
      {"ja", "サムスン", {}, 0, ""},
      {"ko", "텔레비전", {}, 0, ""},
      {"ko", "삼성", {}, 0, ""},
      {"ko", "셋톱박스", {5}, 5, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.language) + ": \"" + row.keyword + "\"");
    InterfaceLanguage set(row.language);
    ASSERT_TRUE(set.ok);
    const MVSearchCount count = facadeCount(row.keyword);
    ASSERT_GE(count.count, 0);
    // What the count used of the keyword, found with and without the
    // interface's kind names.
    std::string used = upperAZ(mvstring::trim(row.keyword));
    while (characters(used) > count.degree) used.resize(lastCharacter(used));
    std::vector<const IrDbSearchEntry*> found, plain;
    if (!used.empty()) {
      index.search(tokensOf(used), true, found, MVLocalIrDb::interfaceKindNames());
      index.search(tokensOf(used), true, plain);
    }
    EXPECT_EQ(static_cast<int>(found.size()), count.count);
    const std::set<const IrDbSearchEntry*> plainSet(plain.begin(), plain.end());
    std::set<int> listed;
    for (const IrDbSearchEntry* e : found)
      if (!plainSet.count(e)) listed.insert(e->machineType);
    for (const int kind : listed) EXPECT_TRUE(row.kinds.count(kind)) << "kind " << kind << " listed by its name";
    if (row.whole == 0) continue;
    EXPECT_EQ(count.degree, characters(row.keyword)) << "found only under a shorter keyword";
    const bool kindFound = std::any_of(found.begin(), found.end(), [&](const IrDbSearchEntry* e) {
      return e->machineType == row.whole &&
             (*row.maker == 0 || (e->brand >= 0 && t.brands.at(static_cast<size_t>(e->brand)).en == row.maker));
    });
    EXPECT_TRUE(kindFound) << found.size() << " found";
  }
}

// A keyword searched right after one that was shortened lists its own
// remotes, not those of the shortened keyword it begins with: "Tvx" settles
// on "TV" (every television), "TV Philips" then lists the Philips ones; in
// Russian, "Телевизор Samsung" settles on "Телевизор", "ТВ Samsung" then
// lists the Samsung ones.
TEST_F(KeywordIndex, AKeywordAfterAShortenedOneListsWhatItListsAlone) {
  ASSERT_TRUE(useBuiltSet());
  struct Row {
    const char* language;
    const char* before;
    const char* keyword;
  };
  const Row rows[] = {
      {"en", "Tvx", "TV Philips"},
      {"ru", "Телевизор Samsung", "ТВ Samsung"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.language) + ": \"" + row.before + "\" then \"" + row.keyword + "\"");
    InterfaceLanguage set(row.language);
    ASSERT_TRUE(set.ok);
    const Listed first = listedAlone(row.before);
    const Listed alone = listedAlone(row.keyword);
    ASSERT_LT(first.degree, characters(row.before)) << "the first keyword is shortened";
    ASSERT_GT(alone.count, 0);
    ASSERT_LT(alone.count, first.count) << "the second lists fewer alone";
    MVLocalIrDb db;
    listed(db, row.before);
    EXPECT_EQ(listed(db, row.keyword), alone);
  }
}

// Any two keywords, each searched alone and right after the other: the
// second lists what it lists alone (count, degree and first page). Brands,
// kind words and slips in Latin and the interface's script, the keywords the
// slips settle on, longer and shorter keywords of one start, a keyword that
// finds nothing and the empty one.
TEST_F(KeywordIndex, EverySearchListsWhatItsKeywordListsAloneWhateverCameBefore) {
  ASSERT_TRUE(useBuiltSet());
  const std::vector<std::string> everywhere = {
      "", "%%%", "TV", "Tvx", "TV Philips", "tv philipsx", "Philips", "Philipsq", "Samsung", "Samsung TV", "Sony kdlzz",
  };
  struct Group {
    const char* language;
    std::vector<std::string> keywords;
  };
  const Group groups[] = {
      {"en", {"LG", "LG TV", "Set-top box", "Set-top boxx", "Air conditioner Gree", "Projectorq"}},
      {"ru", {"Телевизор", "Телевизор Samsung", "ТВ", "ТВ Samsung", "ТВщ", "ТВ Samsungщ", "Кондиционер Gree", "Самсунг"}},
      {"th", {"ทีวี", "ทีวีซ", "ทีวี Samsung", "ทีวีซ Samsung", "ทีวีแอร", "เครื่องปรับอากาศx", "ซัมซุง"}},
      {"ja", {"テレビ", "テレ", "テレビx", "テレビ Sony", "Sony テレビ", "エアコンx", "サムスン"}},
      {"zh-Hans", {"电视", "电视x", "电视机", "索尼电视", "索尼", "空调遥控", "格力x"}},
  };
  for (const Group& group : groups) {
    InterfaceLanguage set(group.language);
    ASSERT_TRUE(set.ok) << group.language;
    // Each keyword, and the keyword it settles on where it is shortened.
    std::vector<std::string> keywords = everywhere;
    keywords.insert(keywords.end(), group.keywords.begin(), group.keywords.end());
    std::map<std::string, Listed> alone;
    for (size_t i = 0, n = keywords.size(); i < n; ++i) {
      const Listed l = listedAlone(keywords[i]);
      alone[keywords[i]] = l;
      std::string settled = mvstring::trim(keywords[i]);
      while (characters(settled) > std::max(l.degree, 0)) settled.resize(lastCharacter(settled));
      if (!settled.empty() && std::find(keywords.begin(), keywords.end(), settled) == keywords.end()) {
        keywords.push_back(settled);
        alone[settled] = listedAlone(settled);
      }
    }
    for (const std::string& before : keywords)
      for (const std::string& keyword : keywords) {
        SCOPED_TRACE(std::string(group.language) + ": \"" + before + "\" then \"" + keyword + "\"");
        MVLocalIrDb db;
        EXPECT_EQ(listed(db, before), alone[before]);
        EXPECT_EQ(listed(db, keyword), alone[keyword]);
      }
  }
}

namespace {

// A remote of the data set where the search lists it: its collection and
// its serial slot.
using RemoteAt = std::tuple<int, int, int, int, int>;  // kind, collection type, group, variant, slot

RemoteAt remoteAt(const IrDbSearchEntry& e) { return {e.kind, e.listType, e.group, e.variantKey, e.slot}; }

// Every remote the data set holds for the keyword search, read from its
// collections (the air conditioners' own one, the kind-7 one of every other
// type), with its brand row.
std::map<RemoteAt, uint16_t> dataRemotes(const IrDbTables& t) {
  std::map<RemoteAt, uint16_t> out;
  for (int type = 1; type < kIrDbMachineTypes; ++type) {
    const int kind = type == 2 ? 0 : 7;
    const IrDbCollection* c = t.collection(kind, type);
    if (c == nullptr) continue;
    for (size_t g = 0; g < c->groups.size(); ++g)
      for (const IrDbVariant& v : c->groups[g].variants)
        for (size_t slot = 0; slot < v.serials.size(); ++slot)
          if (v.serials[slot] != 0)
            out[{kind, type, static_cast<int>(g), v.key, static_cast<int>(slot)}] = c->groups[g].brandIndex;
  }
  return out;
}

// The lines of a kind's names as the search reads them.
std::vector<std::string> linesOf(const std::string& names) {
  std::vector<std::string> lines;
  std::stringstream in(names);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Each kind's add-remote tile says the word its result rows say, in every
// language the interface offers; the tile's word, typed into the search,
// lists every remote of the kind the data holds under the whole word, and
// the rows it lists call them by that word (a camera of the reflex template
// by the kind's other name, "SLR").
TEST_F(KeywordIndex, EachKindIsCalledOnItsTileWhatItsRowsCallItAndItsTileWordFindsIt) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbTables& t = built();
  const IrDbSearchIndex& index = builtIndex();
  std::map<int, std::set<RemoteAt>> ofKind;
  for (const auto& [at, brand] : dataRemotes(t)) ofKind[std::get<1>(at)].insert(at);
  std::vector<DeviceTypeEntry> tiles = DeviceTypeList::firstSection();
  for (const DeviceTypeEntry& e : DeviceTypeList::secondSection(0)) tiles.push_back(e);
  const std::vector<std::string> languages = testing_support::offeredLanguages();
  ASSERT_EQ(languages.size(), 21u);
  for (const std::string& language : languages) {
    InterfaceLanguage set(language);
    ASSERT_TRUE(set.ok) << language;
    const std::vector<std::string> names = MVLocalIrDb::interfaceKindNames();
    for (const DeviceTypeEntry& tile : tiles) {
      if (!tile.machineType) continue;
      const int type = *tile.machineType;
      const std::string word = platform::localized(tile.nameKey);
      SCOPED_TRACE(language + ": tile \"" + tile.nameKey + "\", \"" + word + "\"");
      EXPECT_EQ(word, MVRemoteUtil::localeMachineTypeName(type, std::nullopt, std::nullopt));

      std::vector<const IrDbSearchEntry*> found;
      index.search(tokensOf(word), true, found, names);
      std::set<RemoteAt> listedOfKind;
      for (const IrDbSearchEntry* e : found)
        if (e->listType == type) listedOfKind.insert(remoteAt(*e));
      EXPECT_EQ(listedOfKind.size(), ofKind[type].size());
      EXPECT_TRUE(listedOfKind == ofKind[type]);
      const MVSearchCount count = facadeCount(word);
      EXPECT_EQ(count.degree, characters(word)) << "found only under a shorter keyword";
      EXPECT_EQ(count.count, static_cast<int>(found.size()));

      // The rows listed call the kind by the tile's word or by another of
      // the kind's names; the first page that shows the kind is read.
      const std::vector<std::string> kindNames = linesOf(names[static_cast<size_t>(type)]);
      MVLocalIrDb db;
      MVSearchPageInfo info;
      info._keyword = word;
      info._page_size = 60;
      bool kindShown = false;
      for (info._page_index = 0; !kindShown && info._page_index < 40; ++info._page_index) {
        const auto page = db.getKeywordSearchRemotes(&info, true);
        if (!page || page->empty()) break;
        for (const auto& remote : *page) {
          const auto machine = remote->machine();
          if (!machine || machine->_machineType != type) continue;
          kindShown = true;
          const std::string rowWord = machine->getLocaleName(remote->_model_id);
          EXPECT_TRUE(rowWord == word ||
                      std::find(kindNames.begin(), kindNames.end(), IrDbSearchIndex::foldCase(rowWord)) !=
                          kindNames.end())
              << "a row says \"" << rowWord << "\"";
        }
      }
      EXPECT_TRUE(kindShown || ofKind[type].empty());
    }
  }
}

// A brand lists the same remotes of its own under each of its names: its
// Chinese names, its English one, its pinyin as the data set writes it (the
// syllables in one run) and typed with blanks between the syllables; "sanxing"
// and "san xing" list every one of Samsung's, under the whole keyword. Other
// brands' remotes found through their model names may differ.
TEST_F(KeywordIndex, ABrandListsItsOwnRemotesUnderEachOfItsNames) {
  ASSERT_TRUE(useBuiltSet());
  const IrDbTables& t = built();
  const IrDbSearchIndex& index = builtIndex();
  InterfaceLanguage set("zh-Hans");
  ASSERT_TRUE(set.ok);
  const std::vector<std::string> kindNames = MVLocalIrDb::interfaceKindNames();
  std::map<size_t, std::set<RemoteAt>> ofBrand;
  for (const auto& [at, brand] : dataRemotes(t)) ofBrand[brand].insert(at);
  auto brandListed = [&](const std::string& keyword, size_t brand) {
    std::vector<const IrDbSearchEntry*> found;
    index.search(tokensOf(keyword), true, found, kindNames);
    std::set<RemoteAt> out;
    for (const IrDbSearchEntry* e : found)
      if (e->brand == static_cast<int32_t>(brand)) out.insert(remoteAt(*e));
    return out;
  };

  size_t samsung = t.brands.size(), named = 0;
  for (size_t b = 0; b < t.brands.size(); ++b) {
    const IrDbBrand& brand = t.brands[b];
    SCOPED_TRACE(brand.en + " \"" + brand.pinyin + "\"");
    if (brand.en == "Samsung") samsung = b;
    if (brand.cn.empty()) continue;
    EXPECT_EQ(brand.pinyin.find(' '), std::string::npos) << "pinyin written with blanks";
    if (ofBrand[b].empty()) continue;
    ++named;
    std::vector<std::string> keywords = {brand.cn, brand.tw, brand.en, brand.pinyin};
    // The reading of the Chinese name, syllables apart, where it is the
    // brand's pinyin.
    const std::string reading = mvstring::trim(mvstring::toPinyin(brand.cn));
    std::string run = reading;
    run.erase(std::remove(run.begin(), run.end(), ' '), run.end());
    if (run == brand.pinyin && reading != run) keywords.push_back(reading);
    for (const std::string& keyword : keywords) {
      if (keyword.empty()) continue;
      SCOPED_TRACE("\"" + keyword + "\"");
      EXPECT_TRUE(brandListed(keyword, b) == ofBrand[b]) << brandListed(keyword, b).size() << " of "
                                                           << ofBrand[b].size() << " listed";
    }
  }
  EXPECT_GT(named, 20u);  // the Chinese names are in the data set

  ASSERT_LT(samsung, t.brands.size());
  ASSERT_FALSE(ofBrand[samsung].empty());
  for (const char* keyword : {"sanxing", "san xing", "SanXing", "三星", "Samsung"}) {
    SCOPED_TRACE(keyword);
    EXPECT_TRUE(brandListed(keyword, samsung) == ofBrand[samsung]);
    std::vector<const IrDbSearchEntry*> found;
    index.search(tokensOf(keyword), true, found, kindNames);
    const MVSearchCount count = facadeCount(keyword);
    EXPECT_EQ(count.degree, characters(keyword)) << "found only under a shorter keyword";
    EXPECT_EQ(count.count, static_cast<int>(found.size()));
  }
}
