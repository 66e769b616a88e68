// SPDX-License-Identifier: GPL-3.0-or-later
// The family service's records: how they read the service's JSON and what
// they send.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "account/MVUser.h"
#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyGroupParams.h"
#include "family/MVFamilyIdentity.h"
#include "family/MVFamilyUserInfo.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace family_records_test {

// The same object whatever the order of its keys.
nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

TEST(FamilyServiceRecords, AGroupReadsItsMembersAndTheirJoiningTime) {
  auto group = MVFamilyGroupInfo::objectWithDictionary(
      Json{{"id", 42}, {"members", Json::array({{{"member_id", 7}, {"add_time", "2026-03-04 05:06:07"}},
                                                 {{"member_id", nullptr}, {"add_time", "yesterday"}}})}});
  EXPECT_EQ(group->_id, 42);
  ASSERT_TRUE(group->_members);
  // The damaged second entry is still kept as a member; its bad values do not remove it from the
  // list.
  ASSERT_EQ(group->_members->size(), 2u);
  const auto& first = group->_members->at(0);
  EXPECT_EQ(first->_member_id, 7);
  ASSERT_TRUE(first->_add_time);
  std::tm local{};
  // 126 is 2026 - 1900, and month 2 is March, because tm counts months from 0.
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  // Both sides read the text as local time, so the check holds in whatever zone the test runs. It
  // compares whole seconds, which is all the service's text carries.
  EXPECT_EQ(std::chrono::system_clock::to_time_t(*first->_add_time), std::mktime(&local));
  const auto& second = group->_members->at(1);
  // A null id reads as 0 and a time that cannot be parsed as absent, without an exception.
  EXPECT_EQ(second->_member_id, 0);
  EXPECT_FALSE(second->_add_time);
}

TEST(FamilyServiceRecords, SentRecordsLeaveAbsentTextsOutAndKeepIdsAsNumbers) {
  MVFamilyGroupJoinParam join;
  // This is 2^53 + 1, the smallest positive integer a double cannot hold. An id passed through a
  // floating-point number would come out as 9007199254740992.
  join._member_id = 9007199254740993;
  join._family_id = 42;
  join._member_name = "Ann";
  join._groupId = "g42";
  EXPECT_EQ(unordered(join.toJsonObject()),
            unordered(Json{{"member_id", 9007199254740993}, {"family_id", 42}, {"member_name", "Ann"}, {"groupId", "g42"}}));

  auto account = MVFamilyUserInfo::objectWithDictionary(
      Json{{"id", 7}, {"user_id", 8}, {"name", "Ann"}, {"portrait_url", nullptr}, {"im_token", "me"}, {"extra", 1}});
  EXPECT_EQ(account->_id, 7);
  EXPECT_EQ(account->_user_id, 8);
  // A null reads as absent, so portrait_url is missing from what is sent below and does not go
  // back as null. The unknown key "extra" is dropped on the same way.
  EXPECT_FALSE(account->_portrait_url);
  EXPECT_EQ(unordered(account->toJsonObject()),
            unordered(Json{{"id", 7}, {"user_id", 8}, {"name", "Ann"}, {"im_token", "me"}}));

  auto brief = MVFamilyGroupBriefInfo::objectWithDictionary(
      Json{{"family_id", 42}, {"im_token", "g42"}, {"name", "Home"}, {"url", "http://p/1.png"}});
  EXPECT_EQ(brief->_family_id, 42);
  EXPECT_EQ(brief->_im_token, "g42");
  EXPECT_EQ(brief->_url, "http://p/1.png");

  MVFamilyGroupSignUpParam signUp;
  signUp._host_id = 3;
  EXPECT_EQ(signUp.toJsonObject(), (Json{{"host_id", 3}}));
  MVFamilyCommunityGroupParam community;
  community._community_name = "East";
  // Unlike texts, the coordinates are plain numbers with no absent state, so they are sent as 0.0
  // even though nobody set them.
  EXPECT_EQ(unordered(community.toJsonObject()), unordered(Json{{"community_name", "East"}, {"lat", 0.0}, {"lon", 0.0}}));
}

TEST(FamilyServiceRecords, ANewGroupIsTheCurrentUsersFromTheStoredIds) {
  testing_support::TempDir dir;
  // The store is pointed at the temporary folder before any value is written, so the ids below are
  // this test's own.
  platform::UserDefaults::resetForTesting(dir.str());
  auto& defaults = platform::UserDefaults::standard();
  // The id is stored as text and has to come back as the number 77 in _host_id.
  EXPECT_TRUE(defaults.setObject("user_id", Json("77")));
  EXPECT_TRUE(defaults.setObject("im_token", Json("me")));
  auto group = MVFamilyGroupInfo::create();
  EXPECT_EQ(group->_name, "家人群聊");
  EXPECT_EQ(group->_declare, "Morvek超级遥控");
  EXPECT_EQ(group->_host_id, 77);
  EXPECT_EQ(group->_owner, "me");
  EXPECT_EQ(group->_type, 1);
  EXPECT_EQ(group->_id, 0);
  // The stored im_token belongs to the user and becomes the owner; the group has no token of its
  // own yet.
  EXPECT_FALSE(group->_im_token);

  MVFamilyUserInfo account;
  // Just the id is set. As this account has no im_token, the "me" stored earlier must be gone
  // after the two calls below, or the new account would be paired with the old one's token.
  account._id = 12;
  MVFamilyIdentity::storeUserId(78);
  MVFamilyIdentity::storeAccount(account);
  EXPECT_EQ(defaults.objectForKey("user_id"), Json("78"));
  EXPECT_EQ(defaults.objectForKey("member_id"), Json("12"));
  EXPECT_FALSE(defaults.objectForKey("im_token"));
  const auto me = MVFamilyIdentity::current();
  // The user id and the account's id are kept under separate keys, so 78 and 12 must not replace
  // each other.
  EXPECT_EQ(me.userId, 78);
  EXPECT_EQ(me.memberId, 12);
  EXPECT_FALSE(me.imToken);
  EXPECT_FALSE(me.accountId);
}

}  // namespace family_records_test
