// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword search's index against a plain scan of the tables, on the
// data set the build made and on a small fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "IrDbTestUtil.h"
#include "irengine/IrDbSearchIndex.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "platform/Bundle.h"
#include "platform/MVStringUtil.h"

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

// The data set the build made, as loaded.
LoadResult builtDataSet() {
  const auto path = platform::Bundle::main().pathForResource("irdb", "bin");
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return loadIrDb(data);
}

}  // namespace

TEST(KeywordIndex, FindsWhatAPlainScanFindsOnTheBuiltDataSet) {
  const LoadResult loaded = builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const IrDbSearchIndex index(loaded.tables);
  ScopedIrDbTables installed(loaded.tables);
  size_t nonEmpty = 0;
  for (const char* keyword : kKeywords) {
    const auto tokens = tokensOf(keyword);
    for (const bool offline : {true, false}) {
      SCOPED_TRACE(std::string("\"") + keyword + (offline ? "\" offline" : "\" online"));
      const std::vector<Hit> want = scanned(loaded.tables, tokens, offline);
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
TEST(KeywordIndex, FindsMakersByTheirNamesInEveryLanguageOnTheBuiltDataSet) {
  const LoadResult loaded = builtDataSet();
  ASSERT_TRUE(loaded.ok()) << "the built data set irdb.bin: " << irDbLoadCodeName(loaded.code);
  const IrDbTables& t = loaded.tables;
  const IrDbSearchIndex index(t);
  ScopedIrDbTables installed(t);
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
TEST(KeywordIndex, FindsWhatAPlainScanFindsOnTheFixture) {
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

TEST(KeywordIndex, TextRunFindsEachTextOnceAndNeverAcrossTwo) {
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
