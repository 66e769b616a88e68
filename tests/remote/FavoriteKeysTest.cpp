// SPDX-License-Identifier: GPL-3.0-or-later
// Favourite channels and macro keys: the codes they copy, the key stored in
// one store transaction, and the remote made the user's own first.
#include <set>

#include "RemoteRecordsFixture.h"
#include "remote/FavoriteKeys.h"
#include "support/KeyNameAlone.h"

namespace remote_records_test {
namespace {

using remote::FavoriteKeys;
using CodeList = FavoriteKeys::CodeList;

// Copies are checked against codes read from the store, not against the remote in memory, so both
// helpers need the remote to have been stored first.
class FavoriteKeysTest : public RemoteRecordsTest {
 protected:
  // The stored code of key `type` at place `index`, read back fresh.
  std::shared_ptr<MVInfrared> sourceCode(const std::string& remoteId, int32_t type, size_t index) {
    // Key ids are the remote's id, "-k" and the key type: key 7 of "tv0" is looked up as "tv0-k7".
    // Remotes stored for these tests must use the same form, or no source is found.
    auto codes = store()->getKeyInfraredsByKeyID(remoteId + "-k" + std::to_string(type));
    // An index past the last code gives null, which stops expectCopies at its ASSERT_TRUE instead
    // of reading out of range.
    return index < codes.size() ? codes[index] : nullptr;
  }

  // Each copy equals its source (every field but the four of a copy), takes
  // its place as priority, names the source key and has an id of its own.
  void expectCopies(const CodeList& copies, const std::string& remoteId,
                    const std::vector<std::pair<int32_t, size_t>>& sources) {
    // This has to be an ASSERT: the loop indexes `sources` by the position in `copies`, so a
    // shorter `sources` would be read past its end.
    ASSERT_EQ(copies.size(), sources.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < copies.size(); ++i) {
      SCOPED_TRACE("copy " + std::to_string(i));
      auto source = sourceCode(remoteId, sources[i].first, sources[i].second);
      ASSERT_TRUE(source);
      const auto& copy = copies[i];
      // Priority counts through the whole list and does not start again at each key: two codes
      // each of keys 1 and 2 give 0, 1, 2, 3.
      EXPECT_EQ(copy->_priority, static_cast<int32_t>(i));
      EXPECT_EQ(copy->_key_src_id, source->_key_id);
      ASSERT_TRUE(copy->_id);
      EXPECT_NE(copy->_id, source->_id);
      // The set drops repeated ids, so the size check after the loop also catches two copies of
      // one source sharing an id, as when channel 151 takes key 1 twice.
      ids.insert(*copy->_id);
      EXPECT_EQ(copy->_infraredValue, source->_infraredValue);
      EXPECT_EQ(copy->_freq, source->_freq);
      EXPECT_EQ(copy->_quality, source->_quality);
      EXPECT_EQ(copy->_keyType, source->_keyType);
      EXPECT_EQ(copy->_functionType, source->_functionType);
      EXPECT_EQ(copy->_remarks, source->_remarks);
      EXPECT_EQ(copy->_note, source->_note);
      EXPECT_EQ(copy->_ir_mark, source->_ir_mark);
    }
    EXPECT_EQ(ids.size(), copies.size()) << "fresh ids, each its own";
  }
};

TEST_F(FavoriteKeysTest, AChannelCopiesTheCodesOfItsDigitKeysInOrder) {
  struct Case {
    const char* name;
    int64_t channel;
    std::vector<KeyRecipe> keys;
    std::vector<std::pair<int32_t, size_t>> expected;  // (digit, code index)
  };
  // The expected pairs follow the digits from left to right, with all the codes of a digit before
  // the next digit. Channel 151 without key 5 leaves key 1 twice. The last remote has keys 800 and
  // 801 only, so an empty list is the right result there.
  const std::vector<Case> cases{
      {"one digit", 7, digitKeys(), {{7, 0}}},
      {"zero is the digit 0", 0, digitKeys(), {{0, 0}}},
      {"three digits, most significant first", 123, digitKeys(), {{1, 0}, {2, 0}, {3, 0}}},
      {"two codes per digit, priorities counted on", 12, digitKeys({1, 2}), {{1, 0}, {1, 1}, {2, 0}, {2, 1}}},
      {"a digit without a key is skipped", 151, digitKeys({}, {5}), {{1, 0}, {1, 0}}},
      {"a remote without digit keys", 12, {{800, {1}}, {801, {2}}}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh remote id for each case keeps its key ids, which are built from it, apart from those
    // of the earlier cases.
    const std::string id = "tv" + std::to_string(n++);
    auto remote = storeRemote(id, MVRemoteUtil::kAnonymousUserId, c.keys);
    ASSERT_TRUE(remote);
    expectCopies(FavoriteKeys::numToSignals(c.channel, remote->keys()), id, c.expected);
  }
}

TEST_F(FavoriteKeysTest, AMacroCopiesTheCodesOfItsStepsWithPrioritiesAcrossSteps) {
  auto remote = storeRemote("tv", MVRemoteUtil::kAnonymousUserId, {{800, {1, 2}}, {801, {}}});
  auto keys = remote->keys().value();
  // The steps rely on keys() keeping the order of the recipe: `a` is key 800 with two codes, `b`
  // is key 801 with none.
  auto a = keys[0];
  auto b = keys[1];
  struct Case {
    const char* name;
    FavoriteKeys::KeyList steps;
    std::vector<std::pair<int32_t, size_t>> expected;
  };
  // In a, b, a the middle step uses up no priority: the four copies are numbered 0 to 3, and the
  // second pass over key 800 gets copies with new ids.
  const std::vector<Case> cases{
      {"a step without codes adds nothing; a repeated step adds its codes again",
       {a, b, a},
       {{800, 0}, {800, 1}, {800, 0}, {800, 1}}},
      {"steps without codes only", {b, b}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectCopies(FavoriteKeys::macroCodes(c.steps), "tv", c.expected);
  }
}

TEST_F(FavoriteKeysTest, AFavouriteIsStoredWithItsCodesInOrderAndRemovedWithThem) {
  auto remote = storeRemote("tv", MVRemoteUtil::kAnonymousUserId, digitKeys({1, 2}));
  auto added = FavoriteKeys::addChannel(remote, 21, "News");
  ASSERT_TRUE(added.stored);
  EXPECT_FALSE(added.remoteCopied);
  // The id is kept because the key is looked up again by it after the restart, which shows that
  // the favourite is in the database and not just in memory.
  const std::string keyId = added.key->_id.value();

  restart();
  auto stored = store()->getKeysByCtrlID("tv");
  auto key = std::find_if(stored.begin(), stored.end(), [&](const auto& k) { return k->_id == keyId; });
  ASSERT_NE(key, stored.end());
  EXPECT_EQ((*key)->_keyType, -90);
  EXPECT_EQ((*key)->_displayText, std::optional<std::string>("News"));
  EXPECT_EQ(testing_support::nameAlone((*key)), "News");
  EXPECT_EQ((*key)->_controller_id, std::optional<std::string>("tv"));
  auto codes = store()->getKeyInfraredsByKeyID(keyId);
  ASSERT_EQ(codes.size(), 4u);
  // Channel 21 takes key 2 first, with its codes 2 and 102, then key 1 with 1 and 101. Digit order
  // thus comes before the order of codes within a key.
  const std::vector<std::vector<uint8_t>> blobs{{2, 0x5a}, {102, 0x5a}, {1, 0x5a}, {101, 0x5a}};
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(codes[i]->_priority, static_cast<int32_t>(i));
    EXPECT_EQ(codes[i]->_key_id, std::optional<std::string>(keyId));
    EXPECT_EQ(codes[i]->_infraredValue, std::optional<Bytes>(blobs[i]));
  }

  EXPECT_TRUE(store()->removeMacroKey(keyId));
  // Both tables are counted, since codes left behind without their key would not show in the key
  // list.
  EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE id=?", {Json(keyId)}), 0);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared WHERE key_id=?", {Json(keyId)}), 0);
}

// numToSignals and macroCodes pass over a digit or step without a code, but addChannel and
// addMacro refuse the whole favourite and report the first obstacle in `codelessKey`.
TEST_F(FavoriteKeysTest, AFavouriteWithADigitOrStepWithoutACodeIsRefusedAndNothingIsStored) {
  struct Case {
    const char* name;
    std::vector<KeyRecipe> keys;
    int64_t channel;                // -1: a macro of the keys of `steps`
    std::vector<int32_t> steps;
    std::optional<int32_t> namedKey;  // the key named, by type; none: the digit itself
    std::string missingDigit;
  };
  // In channel 123 only key 1 lacks a code, yet the usable keys 2 and 3 do not save the favourite.
  // In channel 151 there is no key 5 to name, so the digit "5" itself is reported.
  const std::vector<Case> cases{
      {"a digit key without a code", {{0, {1}}, {1, {}}, {2, {2}}, {3, {3}}}, 123, {}, 1, ""},
      {"a digit without a key", digitKeys({}, {5}), 151, {}, std::nullopt, "5"},
      {"a macro step without a code", {{800, {1}}, {801, {}}}, -1, {800, 801, 800}, 801, ""},
      {"a macro of code-less steps only", {{800, {}}}, -1, {800, 800}, 800, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "tv" + std::to_string(n++);
    // Another author's remote: a refused favourite does not even copy it.
    auto remote = storeRemote(id, "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b", c.keys);
    ASSERT_TRUE(remote);
    // Counted after the remote is stored, so its own keys and codes are part of the baseline.
    const int64_t keysBefore = rows("SELECT count(*) FROM tb_key");
    const int64_t codesBefore = rows("SELECT count(*) FROM tb_infrared");
    const auto keys = remote->keys().value_or(FavoriteKeys::KeyList{});
    FavoriteKeys::Added added;
    // Zero counts as a channel here, which is why the marker for a macro is -1.
    if (c.channel >= 0) {
      added = FavoriteKeys::addChannel(remote, c.channel, "Refused");
    } else {
      FavoriteKeys::KeyList steps;
      // Looping over the wanted types on the outside keeps their order and repeats: 800, 801, 800
      // gives three steps from two keys.
      for (int32_t type : c.steps)
        for (const auto& key : keys)
          if (key->_keyType == type) steps.push_back(key);
      added = FavoriteKeys::addMacro(remote, steps, "Refused");
    }
    EXPECT_FALSE(added.stored);
    EXPECT_FALSE(added.key);
    EXPECT_FALSE(added.remoteCopied);
    ASSERT_TRUE(added.codelessKey);
    if (c.namedKey) {
      for (const auto& key : keys)
        if (key->_keyType == *c.namedKey) { EXPECT_EQ(*added.codelessKey, testing_support::nameAlone(key)); }
    } else {
      EXPECT_EQ(*added.codelessKey, c.missingDigit);
    }
    EXPECT_EQ(rows("SELECT count(*) FROM tb_key"), keysBefore);
    EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared"), codesBefore);
    // A copy would have removed the row with the old id, as the next test shows, so one remaining
    // row means the remote was left in place.
    EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE id=?", {Json(id)}), 1) << "not copied";
  }
}

TEST_F(FavoriteKeysTest, TheRemoteIsMadeTheUsersOwnBeforeTheFavouriteIsAdded) {
  struct Case {
    const char* name;
    std::string author;
    bool copied;
  };
  const std::vector<Case> cases{
      {"another author's remote is copied", kOtherAuthorId, true},
      {"the user's own remote stays", kUserId, false},
      {"an anonymous remote is claimed for the user", MVRemoteUtil::kAnonymousUserId, false},
  };
  // The login has to come before the favourites, because whose remote it is gets decided against
  // the current user.
  logIn();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "tv" + std::to_string(n++);
    auto remote = storeRemote(id, c.author, digitKeys());
    auto added = FavoriteKeys::addChannel(remote, 5, "Five");
    ASSERT_TRUE(added.stored);
    EXPECT_EQ(added.remoteCopied, c.copied);
    // Read only after addChannel: a copy gives this same remote object its new id, so `id` no
    // longer names it.
    const std::string remoteId = remote->_id.value();
    EXPECT_EQ(remoteId != id, c.copied) << "a copy has a new id";
    EXPECT_EQ(added.key->_controller_id, std::optional<std::string>(remoteId));
    EXPECT_EQ(rows("SELECT count(*) FROM tb_key WHERE id=? AND controller_id=?",
                   {Json(*added.key->_id), Json(remoteId)}),
              1);
    // The copy replaces the original, leaving no row under the old id; a remote that was kept or
    // claimed still has its one row.
    EXPECT_EQ(rows("SELECT count(*) FROM tb_controller WHERE id=?", {Json(id)}), c.copied ? 0 : 1);
    if (!c.copied) {
      EXPECT_EQ(store()->getRemote(id)->_author_id, std::optional<std::string>(kUserId));
    }
    // The favourite's codes are those of the copied remote's key 5.
    auto codes = store()->getKeyInfraredsByKeyID(*added.key->_id);
    // digitKeys() without arguments gives each digit one code, so channel 5 yields exactly one.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0]->_infraredValue, std::optional<Bytes>(Bytes{5, 0x5a}));
  }
}

TEST_F(FavoriteKeysTest, AFavouriteTheStoreCannotWriteIsNotKept) {
  auto remote = storeRemote("tv", MVRemoteUtil::kAnonymousUserId, digitKeys());
  const int64_t codesBefore = rows("SELECT count(*) FROM tb_infrared");
  // Set after storeRemote, which has to write keys itself. The codes go in before the key, so the
  // refusal comes when there is already something to roll back.
  refuseWritesTo("tb_key");
  auto added = FavoriteKeys::addChannel(remote, 12, "News");
  EXPECT_FALSE(added.stored);
  EXPECT_EQ(rows("SELECT count(*) FROM tb_infrared"), codesBefore) << "the codes written first are rolled back";
  // A transaction left open would take in later writes on this connection, which would then be
  // lost or kept along with it.
  EXPECT_FALSE(store()->db()->isInTransaction());
}

}  // namespace
}  // namespace remote_records_test
