// SPDX-License-Identifier: GPL-3.0-or-later
// Equality and hashing of the id variants.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "model/ModelFixtures.h"

namespace {

using Record = std::shared_ptr<MVModel>;

// Builds records that differ in id, id kind or class and checks how they compare and hash. The two
// helpers below make such a record behind a base pointer, a table of pairs runs through isEqual
// and hash, and a last test uses the same rules as the key policy of an unordered set. The rules
// pinned here must change together, because a hash that disagrees with equality breaks those sets.
template <class T>
Record textId(std::optional<std::string> id) {
  auto r = std::make_shared<T>();
  r->_id = std::move(id);
  return r;
}

template <class T>
Record numberId(int64_t id) {
  auto r = std::make_shared<T>();
  // The cast goes to the declared type of the id member, so one helper serves both integer widths
  // without a narrowing warning.
  r->_id = static_cast<decltype(r->_id)>(id);
  return r;
}

TEST(ModelEqualityTest, IdVariantsCompareAsTheirKindDemands) {
  // A plain record equals only itself, so the equal case needs this one object on both sides.
  const Record same = std::make_shared<MVModel>();
  struct Case {
    std::string what;
    Record lhs;
    Record rhs;
    bool equal;
  };
  // Equality is not symmetric: FxBase "abc" equals FxChild "ABC", but with the sides swapped the
  // result is false. Two absent ids never match, while two ids of 0 do.
  const std::vector<Case> cases = {
      {"text ids ignore case", textId<FxBase>("abc"), textId<FxBase>("ABC"), true},
      {"text ids beyond ASCII ignore case", textId<FxBase>("\xC3\x84rger"), textId<FxBase>("\xC3\xA4RGER"), true},
      {"case folding expands sharp s", textId<FxBase>("Stra\xC3\x9F" "e"), textId<FxBase>("STRASSE"), true},
      {"different text ids", textId<FxBase>("abc"), textId<FxBase>("abd"), false},
      {"case-sensitive ids differ in case", textId<FxCase>("abc"), textId<FxCase>("ABC"), false},
      {"case-sensitive ids equal", textId<FxCase>("abc"), textId<FxCase>("abc"), true},
      {"two absent text ids", textId<FxBase>(std::nullopt), textId<FxBase>(std::nullopt), false},
      {"two absent case-sensitive ids", textId<FxCase>(std::nullopt), textId<FxCase>(std::nullopt), false},
      {"one absent text id", textId<FxBase>("abc"), textId<FxBase>(std::nullopt), false},
      {"base record against subclass record", textId<FxBase>("abc"), textId<FxChild>("ABC"), true},
      {"subclass record against base record", textId<FxChild>("abc"), textId<FxBase>("ABC"), false},
      {"unrelated text-id classes", textId<FxBase>("abc"), textId<FxCase>("abc"), false},
      {"long ids equal", numberId<FxLong>(9000000000), numberId<FxLong>(9000000000), true},
      {"long ids differ", numberId<FxLong>(9000000000), numberId<FxLong>(9000000001), false},
      {"default long ids", numberId<FxLong>(0), numberId<FxLong>(0), true},
      {"int ids equal", numberId<FxInt>(7), numberId<FxInt>(7), true},
      {"int ids differ", numberId<FxInt>(7), numberId<FxInt>(-7), false},
      {"long against int", numberId<FxLong>(7), numberId<FxInt>(7), false},
      {"plain records are equal to themselves", same, same, true},
      {"plain records are not equal to others", std::make_shared<MVModel>(), std::make_shared<MVModel>(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.lhs->isEqual(c.rhs), c.equal);
    EXPECT_EQ(c.lhs->isEqual(*c.rhs), c.equal);
    // Equal records must share a hash. Unequal ones may collide, so nothing is asked of them.
    if (c.equal) {
      EXPECT_EQ(c.lhs->hash(), c.rhs->hash());
    }
  }
  EXPECT_FALSE(textId<FxBase>("abc")->isEqual(static_cast<const MVModel*>(nullptr)));
}

TEST(ModelEqualityTest, RecordsWorkAsKeysOfUnorderedSets) {
  std::unordered_set<std::shared_ptr<FxBase>, MVModelHash, MVModelEqual> set;
  for (const char* id : {"abc", "ABC", "Abc", "xyz"}) {
    auto r = std::make_shared<FxBase>();
    // The id is set before the insert, since a key whose hash changes inside the set can no longer
    // be found.
    r->_id = id;
    set.insert(r);
  }
  // The three spellings of abc collapse into one entry and xyz adds the second.
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
