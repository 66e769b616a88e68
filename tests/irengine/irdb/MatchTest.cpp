// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "IrDbTestUtil.h"

using namespace ir;
using namespace irdbtest;

namespace {

// Runs the match searches of the local database against small in-memory tables: plain match by
// machine type and brand list, exact match by key marks, and model search. The helpers build the
// request objects, and each test compares counts, page rows and whether the query is still open.
// The database keeps a query between calls, so table-driven tests close it before each case.
// Network state matters too: online and without the force flag, kind-7 remotes are left out.
std::shared_ptr<MVMatchedIrMark> markOf(int keyType, int mark) {
  auto m = std::make_shared<MVMatchedIrMark>();
  m->_key_type = keyType;
  m->_ir_mark = mark;
  return m;
}

// An absent page and an empty page both give an empty list, so tests that care about the
// difference check the page itself first. A remote without an id shows up as "" and keeps its
// place in the order.
std::vector<std::string> idsOf(const MVLocalIrDb::Remotes& remotes) {
  std::vector<std::string> out;
  if (remotes)
    for (const auto& r : *remotes) out.push_back(r->_id.value_or(""));
  return out;
}

}  // namespace

// The fixture plus `extra` Acme kind-7 TV remotes with a power key.
class Match : public IrDbTest {
 protected:
  // Starts from the shared fixture and appends to it, so rows the other tests rely on keep their
  // positions. The number of added remotes is read here, at build time.
  IrDbTables makeTables() override {
    IrDbBuilder b;
    b.tables() = fixtureTables();
    IrDbKeySet keys;
    keys.plain = {{800, 0}, {809, 1}};
    for (int i = 0; i < extra_; ++i) b.remote7(1, kAcme, keys);
    return b.build();
  }

  // Match type 0 takes every brand, 1 the listed ones and -1 those not listed. Without brands the
  // list is still a JSON array, not null, which is what the "empty list" case depends on.
  MVMatchPageInfo matchInfo(int machineType, int matchType = 0, std::vector<std::string> brands = {}) {
    MVMatchPageInfo info;
    info._machineType = machineType;
    info._match_type = matchType;
    Json list = Json::array();
    for (const auto& b : brands) list.push_back(b);
    info._brand_numbers = list;
    return info;
  }

  // Each pair is a key type followed by a mark. Both mark lists are set even when empty, so the
  // requests differ in content and not in which fields exist.
  MVExactMatchPageInfo exactInfo(int machineType, int next, std::vector<std::pair<int, int>> ok = {},
                                 std::vector<std::pair<int, int>> wrong = {}) {
    MVExactMatchPageInfo info;
    info._machineType = machineType;
    info._match_type = 0;
    info._next_key = next;
    info._page_size = 10;
    std::vector<std::shared_ptr<MVMatchedIrMark>> o, w;
    for (auto [t, m] : ok) o.push_back(markOf(t, m));
    for (auto [t, m] : wrong) w.push_back(markOf(t, m));
    info._okMarks = o;
    info._wrongMarks = w;
    return info;
  }

  // makeTables() reads this, so a derived fixture sets it before it calls Match::SetUp().
  int extra_ = 0;
};

TEST_F(Match, CountsByBrandChoiceAndNetwork) {
  struct Case {
    const char* name;
    MVMatchPageInfo info;
    bool force;
    bool online;
    int count;
  };
  // Sony has one kind-7 TV and two kind-0 ones, which gives 3 when it is listed. Excluding it
  // leaves the nameless brand's remote and Acme's, which gives 2.
  const Case cases[] = {
      // kind 7: 2 TVs; kind 0: Sony 2 + Acme 1
      {"all brands offline", matchInfo(1), true, true, 5},
      {"all brands online", matchInfo(1), false, true, 3},
      {"not forced, no network", matchInfo(1), false, false, 5},
      {"listed brand", matchInfo(1, 1, {brandNumber(kSony)}), true, false, 3},
      {"all but listed", matchInfo(1, -1, {brandNumber(kSony)}), true, false, 2},
      {"empty list", matchInfo(1, 1, {}), true, false, 0},
      {"invalid match type", matchInfo(1, 2), true, false, 0},
      {"invalid machine type", matchInfo(12), true, false, 0},
      {"air conditioners", matchInfo(2), true, false, 6},
      {"kind 1 set-top boxes", matchInfo(5), true, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing first makes each count come from a new search under this case's network state, not
    // from the previous case's query.
    db_->close();
    setOnline(c.online);
    EXPECT_EQ(db_->getMatchCount(&c.info, c.force), c.count);
  }
  EXPECT_EQ(db_->getMatchCount(nullptr, true), 0);
}

// Rows come with kind 7 first and kind 0 after it, in brand order within the kind. Five rows for a
// page of ten make a short page, which closes the query.
TEST_F(Match, PagesCarryTestKeys) {
  auto info = matchInfo(1);
  info._page_size = 10;
  auto page = db_->getMatchRemotes(&info, true);
  ASSERT_TRUE(page);
  EXPECT_EQ(idsOf(page), (std::vector<std::string>{id7(1, kSonyId, 1), id7(1, kNamelessId, 1), id0(1, 0, 0, kSony),
                                                   id0(1, 0, 1, kSony), id0(1, 1, 0, kAcme)}));
  const auto& first = (*page)[0];
  // Match pages leave machine and model unset, unlike model search pages, which carry the machine.
  EXPECT_FALSE(first->_machine_id);
  EXPECT_FALSE(first->_model_id);
  auto keys = first->keys();
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), 3u);  // 809, 800, 804 of the fixture's first TV
  EXPECT_EQ((*keys)[0]->_keyType, 809);
  EXPECT_FALSE(db_->queryOpen());  // short page
}

TEST_F(Match, AirConditionerPageSkipsInvalidProtocols) {
  IrDbTables t = fixtureTables();
  // A reference into t: the edits through it have to be finished before t is moved into the scope
  // below.
  auto& g = t.collection(0, 2)->groups[0];
  g.members.push_back(770);
  // The stored count has to follow the member list, or the added member would not be counted.
  g.countOrSubId = static_cast<uint16_t>(g.members.size());
  ScopedIrDbTables scope(std::move(t));
  auto info = matchInfo(2);
  // Room for more than the seven members now in the group, so the 6 rows come from skipping 770
  // and not from the page limit.
  info._page_size = 20;
  auto page = db_->getMatchRemotes(&info, true);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), 6u);
  for (const auto& r : *page) {
    auto keys = r->keys();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 4u);
  }
}

class BigMatch : public Match {
 protected:
  void SetUp() override {
    // Together with the fixture's 5 TVs this gives 75 matches, so a page of 60 shows the limit and
    // not a lack of rows.
    extra_ = 70;
    Match::SetUp();
  }
};

// The short-page test uses the size asked for, not the capped one: 60 rows are fewer than 100, so
// the query closes although 15 matches are left.
TEST_F(BigMatch, PageSizeAbove60CountsAs60) {
  auto info = matchInfo(1);
  info._page_size = 100;
  auto page = db_->getMatchRemotes(&info, true);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), 60u);
  EXPECT_FALSE(db_->queryOpen());  // fewer than asked for: closed
}

class ThirtyMatch : public Match {
 protected:
  void SetUp() override {
    extra_ = 29;  // plus the fixture's kind-0 Acme remote: 30
    Match::SetUp();
  }
};

// Page 1 of size 10 covers rows 10 to 19 of 30. Asking for it twice must give the same ids, so
// reading a page does not move the query on. It is a full page, so the query stays open.
TEST_F(ThirtyMatch, PagingThroughThirtyRemotes) {
  auto info = matchInfo(1, 1, {brandNumber(kAcme)});
  EXPECT_EQ(db_->getMatchCount(&info, true), 30);
  info._page_size = 10;
  info._page_index = 1;
  auto a = db_->getMatchRemotes(&info, true);
  auto b = db_->getMatchRemotes(&info, true);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 10u);
  EXPECT_EQ(idsOf(a), idsOf(b));
  EXPECT_TRUE(db_->queryOpen());

  // The page would start at row 2 * 30 = 60, beyond the 30 matches: the answer is no page, and the
  // open query is closed.
  info._page_size = 30;
  info._page_index = 2;
  EXPECT_FALSE(db_->getMatchRemotes(&info, true));
  EXPECT_FALSE(db_->queryOpen());
}

TEST_F(Match, ExactMatchCandidates) {
  struct Case {
    const char* name;
    MVExactMatchPageInfo info;
    int count;
  };
  // A wrong pair removes the key sets that hold it: mark 16 belongs to Acme's kind-0 set, so 5
  // becomes 4. An ok pair works the other way and keeps just the sets that hold it, with toggle
  // codes counting as well. A set also needs the next key to be a candidate.
  const Case cases[] = {
      // TV key sets with a power key: kind 7 (marks 101, 105), kind 0 (11, 11, 16)
      {"no ok pairs", exactInfo(1, 800), 5},
      {"a wrong pair", exactInfo(1, 800, {}, {{800, 16}}), 4},
      {"an ok pair", exactInfo(1, 800, {{809, 12}}), 2},
      {"ok pair met by a toggle code", exactInfo(1, 800, {{804, 14}}), 1},
      {"ok pair met nowhere", exactInfo(1, 800, {{809, 999}}), 0},
      {"negative next key", exactInfo(1, -1), 0},
      {"air conditioner", exactInfo(2, 800), 0},
      {"only an excluded key set has it", exactInfo(4, 800), 0},
      {"next key missing everywhere", exactInfo(1, 839), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db_->close();
    // This counts candidates before equal marks are merged. The first case gives 5, while the page
    // for the same request in the next test has 4 rows.
    EXPECT_EQ(db_->prepareExactMatch(&c.info, true), c.count);
  }
  // Without candidates the answer is no page at all, not an empty one.
  auto info = exactInfo(1, -1);
  EXPECT_FALSE(db_->getExactMatchRemotes(&info, true));
  info = exactInfo(2, 800);
  EXPECT_FALSE(db_->getExactMatchRemotes(&info, true));
}

// A mark shared by two key sets of one brand would test the same code twice, so one of them is
// enough. Each remote carries just the key asked for as next key, here 800.
TEST_F(Match, ExactMatchOffersEachMarkOncePerBrand) {
  auto info = exactInfo(1, 800);
  auto page = db_->getExactMatchRemotes(&info, true);
  ASSERT_TRUE(page);
  // Sony key sets 0 and 1 share the power mark: only the first is offered.
  EXPECT_EQ(idsOf(page), (std::vector<std::string>{id7(1, kSonyId, 1), id7(1, kNamelessId, 1), id0(1, 0, 0, kSony),
                                                   id0(1, 1, 0, kAcme)}));
  for (const auto& r : *page) {
    auto keys = r->keys();
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0]->_keyType, 800);
  }
  EXPECT_EQ((*(*(*page)[2]->keys())[0]->infrareds())[0]->_ir_mark, static_cast<int>(kSharedMark));
  EXPECT_FALSE(db_->queryOpen());  // every exact-match page ends the query
}

// Online and without force, TVs give no models and no page, while the six air conditioners are
// still found. Model pages carry the machine with its serial and the language of the request.
TEST_F(Match, ModelSearch) {
  auto info = matchInfo(1);
  info._page_size = 10;
  setOnline(true);
  EXPECT_EQ(db_->getModelSearchCount(&info, false), 0);  // kind 7 needs the offline flag
  EXPECT_FALSE(db_->getModelSearchRemotes(&info, false));

  auto air = matchInfo(2);
  air._page_size = 10;
  air._langue = 1;
  EXPECT_EQ(db_->getModelSearchCount(&air, false), 6);
  auto page = db_->getModelSearchRemotes(&air, false);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->size(), 6u);
  EXPECT_EQ((*page)[0]->_id, id0(2, 0, 1, kOther));
  EXPECT_EQ((*page)[0]->machine()->_serialnumber, "AC-7");
  EXPECT_EQ((*page)[0]->_langue, 1);

  // Offline, TV models: one per non-zero serial slot (kind 7 only).
  EXPECT_EQ(db_->getModelSearchCount(&info, true), 2);
}

// The marks are flattened to type, mark, type, mark, so count is in integers and not in pairs: two
// marks give 4. Copying an absent list into the same array resets the count, so earlier marks do
// not linger.
TEST_F(Match, CopyMarksMakesPairs) {
  DynArrayI32 out;
  MVLocalIrDb::copyMarks(out, std::vector<std::shared_ptr<MVMatchedIrMark>>{markOf(800, 5), markOf(809, 7)});
  EXPECT_EQ(out.count, 4);
  EXPECT_EQ(out.ints, (std::vector<int32_t>{800, 5, 809, 7}));
  EXPECT_GE(out.capacity, out.count);
  MVLocalIrDb::copyMarks(out, std::nullopt);
  EXPECT_EQ(out.count, 0);
}
