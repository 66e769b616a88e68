// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "emitters/MVLiteRemote.h"

namespace {

// Checks the plain records of a remote, its keys and their codes: the choice of the store
// location, the empty defaults and the two sorts. The small builders make keys and codes that
// differ only in the fields a test needs. Lists hold shared pointers, so comparing them compares
// identity, and a sort passes only if it moves the same objects into the expected order.
std::shared_ptr<MVLiteKey> keyAt(int32_t location, int32_t type = 0) {
  auto key = std::make_shared<MVLiteKey>();
  key->location = location;
  key->type = type;
  return key;
}

std::shared_ptr<MVLiteInfrared> codeOf(int32_t func, int32_t mark, int32_t type = 0) {
  auto code = std::make_shared<MVLiteInfrared>();
  code->func = func;
  code->mark = mark;
  code->type = type;
  return code;
}

TEST(MVLiteRemoteTest, DefaultStoreLocationByMachineType) {
  // Location 4 also serves as the fallback, as the types 0, -1, 12 and 13 show.
  const std::vector<std::pair<std::vector<int32_t>, int32_t>> cases = {
      {{1}, 1},
      {{2}, 3},
      {{5, 10, 11}, 2},
      {{3, 4, 6, 7, 8, 9, 0, -1, 12, 13}, 4},
  };
  for (const auto& [types, location] : cases) {
    for (const int32_t type : types) {
      EXPECT_EQ(MVLiteRemote::getDefaultStoreLocation(type), location) << "machine type " << type;
    }
  }
}

TEST(MVLiteRemoteTest, ChosenStoreLocationWinsOnlyWhenValid) {
  struct Case {
    int32_t type;
    int32_t storeLoc;
    int32_t expected;
  };
  // 0, 5 and -1 are not valid choices, so the default of the type applies. 4 and 2 are valid and
  // win, for example over the default 3 of type 2.
  const std::vector<Case> cases = {
      {1, 0, 1}, {1, 5, 1}, {5, -1, 2}, {2, 4, 4}, {1, 4, 4}, {8, 2, 2},
  };
  for (const auto& c : cases) {
    MVLiteRemote remote;
    remote.type = c.type;
    remote.storeLoc = c.storeLoc;
    EXPECT_EQ(remote.effectiveStoreLocation(), c.expected) << "type " << c.type << " storeLoc " << c.storeLoc;
  }
}

TEST(MVLiteRemoteTest, NewRecordsAreEmpty) {
  const MVLiteRemote remote;
  EXPECT_EQ(remote.type, 0);
  EXPECT_EQ(remote.kind, 0);
  EXPECT_EQ(remote.extra_flag, 0u);
  EXPECT_EQ(remote.protocol, 0);
  EXPECT_EQ(remote.storeLoc, 0);
  EXPECT_FALSE(remote._id);
  EXPECT_FALSE(remote.name);
  EXPECT_FALSE(remote.keys);
  EXPECT_FALSE(MVLiteKey().infrareds);
  EXPECT_FALSE(MVLiteInfrared().data);
}

TEST(MVLiteRemoteTest, SortKeysKeepsTheOrderWithinALocation) {
  const auto a = keyAt(6, 807);
  const auto four = keyAt(4);
  const auto b = keyAt(6, 828);
  const auto digit = keyAt(48);
  MVLiteRemote remote;
  // Both keys at location 6 must keep their order, a before b. Their types only tell them apart
  // and play no part in the sort.
  remote.keys = std::vector{a, four, b, digit};
  remote.sortKeys();
  EXPECT_EQ(*remote.keys, (std::vector{four, a, b, digit}));

  // Sorting again changes nothing.
  remote.sortKeys();
  EXPECT_EQ(*remote.keys, (std::vector{four, a, b, digit}));
}

TEST(MVLiteRemoteTest, SortInfraredsByFunctionThenMark) {
  const auto c02 = codeOf(0, 2);
  const auto c01 = codeOf(0, 1);
  const auto c10 = codeOf(1, 0);
  const auto c01b = codeOf(0, 1, 99);  // equal to c01 in both: stays behind it
  MVLiteKey key;
  key.infrareds = std::vector{c02, c01, c10, c01b};
  key.sortInfrareds();
  // Function decides first, so c10 comes last although its mark, 0, is the lowest.
  EXPECT_EQ(*key.infrareds, (std::vector{c01, c01b, c02, c10}));
}

TEST(MVLiteRemoteTest, SortingShortOrMissingListsChangesNothing) {
  MVLiteRemote none;
  none.sortKeys();
  EXPECT_FALSE(none.keys);

  MVLiteRemote empty;
  // An empty list is not the same as a missing one: sorting must leave it present and empty.
  empty.keys.emplace();
  empty.sortKeys();
  EXPECT_TRUE(empty.keys->empty());

  const auto only = keyAt(48);
  MVLiteRemote single;
  single.keys = std::vector{only};
  single.sortKeys();
  EXPECT_EQ(*single.keys, std::vector{only});

  MVLiteKey noCodes;
  noCodes.sortInfrareds();
  EXPECT_FALSE(noCodes.infrareds);

  const auto code = codeOf(3, 2);
  MVLiteKey oneCode;
  oneCode.infrareds = std::vector{code};
  oneCode.sortInfrareds();
  EXPECT_EQ(*oneCode.infrareds, std::vector{code});
}

}  // namespace
