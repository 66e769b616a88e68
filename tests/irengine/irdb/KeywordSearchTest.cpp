// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "IrDbTestUtil.h"
#include "platform/MVStringUtil.h"

using namespace ir;
using namespace irdbtest;

// The fixture plus two more TV models: Sony "KDL-55" and Acme "ACME 9".
// Scanned offline: 6 air conditioners, 4 TVs, 1 camera.
class KeywordSearch : public IrDbTest {
 protected:
  IrDbTables makeTables() override {
    IrDbBuilder b;
    b.tables() = fixtureTables();
    IrDbKeySet keys;
    keys.plain = {{800, 0}};
    b.remote7(1, kSony, keys, 3, 0, 0, 0, b.serial7("KDL-55"));
    b.remote7(1, kAcme, keys, 3, 0, 0, 0, b.serial7("ACME 9"));
    return b.build();
  }

  MVSearchCount count(const std::string& keyword, bool force = true, int language = 0) {
    MVSearchPageInfo info;
    info._keyword = keyword;
    info._langue = language;
    auto c = db_->getKeywordSearchCount(&info, force);
    EXPECT_TRUE(c);
    return c.value_or(MVSearchCount{-1, -1});
  }
};

TEST_F(KeywordSearch, CountsAndDegrees) {
  struct Case {
    const char* keyword;
    int count;
    int degree;
  };
  const Case cases[] = {
      {" tv ", 4, 2},     // trimmed and upper-cased: every TV
      {"TV", 4, 2},
      {"SonyXY", 3, 4},   // matches only as "SONY": two TVs and the camera
      {"tv sony", 2, 7},  // type word plus brand: every Sony TV
      {"sony kdl", 1, 8},
      {"名", 1, 1},        // only its pinyin "MING" is found (brand pinyin "wuming")
      {"AC-7", 6, 4},     // air-conditioner serials
      {"%%%", 0, 0},      // shrinks to nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    db_->close();
    MVSearchCount r = count(c.keyword);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.degree, c.degree);
  }
}

TEST_F(KeywordSearch, PinyinOfTheWordIsSearchedToo) {
  EXPECT_EQ(mvstring::toPinyin("名"), "ming");
}

TEST_F(KeywordSearch, RepeatedKeywordAnswersFromMemory) {
  EXPECT_EQ(count("tv").count, 4);
  {
    // The tables change, but the same keyword is not searched again.
    ScopedIrDbTables empty(IrDbTables{});
    EXPECT_EQ(count("TV").count, 4);
    EXPECT_EQ(count(" tv").count, 4);
    db_->close();  // drops the memory and the hits
    EXPECT_EQ(count("TV").count, 0);
  }
}

// The memory answers a keyword searched last, or the keyword it settled
// on, as found: another keyword, one beginning with the settled one
// included, is searched; so is the same keyword with the network gone, and
// the rows of its page carry the language they are asked in.
TEST_F(KeywordSearch, TheMemoryAnswersOnlyTheKeywordItWasFoundFor) {
  struct Case {
    const char* before;
    const char* keyword;
    int count;
    int degree;
  };
  const Case cases[] = {
      {"SonyXY", "sony kdl", 1, 8},  // "SONY KDL" begins with the settled "SONY"
      {"SonyXY", "Sony", 3, 4},      // the settled keyword itself
      {"SonyXY", "sonyxy", 3, 4},
      {"tv sonyq", "tv sony kdl", 1, 11},
      {"tv", "tv sony", 2, 7},
      {"tv sony", "tv", 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " then " + c.keyword);
    db_->close();
    count(c.before);
    const MVSearchCount r = count(c.keyword);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.degree, c.degree);
  }

  db_->close();
  setOnline(true);
  EXPECT_EQ(count("A", false).count, 6);  // online: the air conditioners only
  EXPECT_EQ(count("A", true).count, 6 + 4 + 1);

  MVSearchPageInfo info;
  info._keyword = "tv";
  info._page_size = 2;  // of 4: the query stays open
  for (const int language : {1, 2}) {
    info._langue = language;
    const auto page = db_->getKeywordSearchRemotes(&info, true);
    ASSERT_TRUE(page && page->size() == 2);
    EXPECT_EQ(page->front()->_langue, language);
  }
}

TEST_F(KeywordSearch, OnlineWithoutForceSeesOnlyAirConditioners) {
  setOnline(true);
  EXPECT_EQ(count("A", false).count, 6);
  db_->close();
  EXPECT_EQ(count("A", true).count, 6 + 4 + 1);
  db_->close();
  setOnline(false);
  EXPECT_EQ(count("A", false).count, 6 + 4 + 1);
}

TEST_F(KeywordSearch, EmptyKeywordAfterResetCountsEveryScannedRemote) {
  db_->reset();
  EXPECT_EQ(count("").count, 11);
  ScopedIrDbTables empty(IrDbTables{});
  EXPECT_EQ(count("").count, 11);  // from memory
}

TEST_F(KeywordSearch, NilRequest) {
  EXPECT_FALSE(db_->getKeywordSearchCount(nullptr, true));
  EXPECT_EQ(db_->getKeywordSearchCount0(nullptr, true), 0);
  EXPECT_FALSE(db_->getKeywordSearchRemotes(nullptr, true));
}

TEST_F(KeywordSearch, PagesOfRemotesWithoutKeys) {
  MVSearchPageInfo info;
  info._keyword = "tv";
  info._langue = 1;
  info._page_size = 3;
  info._page_index = 0;
  auto page = db_->getKeywordSearchRemotes(&info, true);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->size(), 3u);
  const auto& first = (*page)[0];
  EXPECT_EQ(first->_id, id7(1, kSonyId, 1, 0));
  EXPECT_EQ(first->_langue, 1);
  EXPECT_EQ(first->_model_id, std::string("3ec3b70802724cfe9e07a6ded347f9b7"));
  EXPECT_EQ(first->machine()->_serialnumber, "BRAVIA X90");
  EXPECT_EQ(first->machine()->brand()->_brand_en, "Sony");
  EXPECT_TRUE(db_->queryOpen());
  for (const auto& r : *page) EXPECT_FALSE(r->keys() && !r->keys()->empty());

  info._page_index = 1;  // the last, short page closes the query
  page = db_->getKeywordSearchRemotes(&info, true);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), 1u);
  EXPECT_FALSE(db_->queryOpen());

  info._page_index = 2;  // beyond the count
  EXPECT_FALSE(db_->getKeywordSearchRemotes(&info, true));
  info._page_index = 0;
  info._page_size = 0;
  EXPECT_FALSE(db_->getKeywordSearchRemotes(&info, true));
}
