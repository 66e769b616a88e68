// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory family service that family-peer runs, driven through the
// real client: sign-up, joining by code, loading, changes and quitting.
#include <gtest/gtest.h>

#include <optional>

#include "fakes/FakeFamilyService.h"
#include "family/MVFamilyClient.h"
#include "support/LoopbackServiceFixture.h"

namespace fake_family_service_test {

// Walks one account through a whole membership over HTTP on the loopback server, each stage
// feeding the next: the user id yields the account, the account and the peeked brief fill the join
// parameters, and the loaded group shows what the service kept. Calls are asynchronous, so a
// callback stores its result in a local and wait runs the loop until that local is filled. The
// shared client is reset once the server has started and again before the fixture goes down.
class FakeFamilyServiceTest : public testing_support::LoopbackServiceTest {
 protected:
  void SetUp() override {
    startServer([](const ServiceEndpoints& at) { return Json{{"family", at.family}}; });
    MVFamilyClient::resetForTesting();
  }
  void TearDown() override {
    MVFamilyClient::resetForTesting();
    LoopbackServiceTest::TearDown();
  }
  template <class F>
  void wait(F&& done) {
    ASSERT_TRUE(loop_->runUntil(done, 10000));
  }
  MVFamilyClient& client() { return MVFamilyClient::sharedClient(); }
};

TEST_F(FakeFamilyServiceTest, AUserSignsUpJoinsByCodeChangesAndQuits) {
  fakes::FakeFamilyService service(server_);
  const auto demo = service.createGroup("Demo family", "family-host", "Host");
  EXPECT_EQ(demo.code.size(), 6u);

  std::optional<uint64_t> userId;
  client().getNewUserIdByOldId("acc-1", [&](int32_t code, uint64_t id) {
    EXPECT_EQ(code, 10000);
    userId = id;
  });
  wait([&] { return userId.has_value(); });
  ASSERT_NE(*userId, 0u);
  // A null account doubles as the sign that no reply has come, so a sign-up answered without a
  // record runs into the timeout.
  std::shared_ptr<MVFamilyUserInfo> account;
  client().wexoSignUp(static_cast<int64_t>(*userId), "Ann", "", [&](int32_t, const auto& a) { account = a; });
  wait([&] { return account != nullptr; });
  ASSERT_TRUE(account->_im_token);

  std::optional<int32_t> peekCode;
  std::shared_ptr<MVFamilyGroupBriefInfo> brief;
  client().peekGroup("000000", [&](int32_t c, const auto& b) { peekCode = c; brief = b; });
  wait([&] { return peekCode.has_value(); });
  EXPECT_EQ(*peekCode, 12012);
  // Without this reset the next wait would see the 12012 of the first peek and return before the
  // second reply.
  peekCode.reset();
  client().peekGroup(demo.code, [&](int32_t c, const auto& b) { peekCode = c; brief = b; });
  wait([&] { return peekCode.has_value(); });
  ASSERT_TRUE(brief);
  EXPECT_EQ(brief->_im_token, demo.imToken);

  MVFamilyGroupJoinParam join;
  join._member_id = account->_id;
  join._family_id = brief->_family_id;
  join._member_name = "Ann";
  join._groupId = brief->_im_token;
  std::optional<int32_t> joined;
  // Posts to the service directly; joinGroup would first join the messaging group, and this test
  // sets up no messaging client.
  client().joinGroup_(join, [&](int32_t c) { joined = c; });
  wait([&] { return joined.has_value(); });
  EXPECT_EQ(*joined, 10000);

  std::optional<int32_t> aliased;
  client().modifyGroupAlias(account->_id, demo.id, "Home", [&](int32_t c) { aliased = c; });
  wait([&] { return aliased.has_value(); });
  EXPECT_EQ(*aliased, 10000);

  std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>> groups;
  // A separate flag, because groups can stay empty even after a reply and so cannot show that one
  // came.
  bool loaded = false;
  client().loadGroupForUser(static_cast<int64_t>(*userId), [&](int32_t, const auto& g) {
    groups = g;
    loaded = true;
  });
  wait([&] { return loaded; });
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  // The host from createGroup is listed first, so the account that joined is at index 1.
  ASSERT_EQ(groups->front()->_members->size(), 2u);
  EXPECT_EQ(groups->front()->_members->at(1)->_family_alias, "Home");
  EXPECT_EQ(groups->front()->_members->at(1)->_im_token, account->_im_token);

  std::optional<int32_t> quit;
  client().quitGroup(account->_id, demo.id, [&](int32_t c) { quit = c; });
  wait([&] { return quit.has_value(); });
  EXPECT_EQ(*quit, 10000);
  EXPECT_EQ(service.group(demo.id)->members.size(), 1u);

  // A queued reply still overrides it.
  server_.enqueue("/mqir/mvtt/quarrent/loadFamily", fakes::ScriptedReply::v2({{"errcode", 12345}}));
  std::optional<int32_t> load;
  client().loadGroup(demo.id, [&](int32_t c, const auto&) { load = c; });
  wait([&] { return load.has_value(); });
  // The group still exists with its host, so 12345 shows that the queued reply was used.
  EXPECT_EQ(*load, 12345);
}

}  // namespace fake_family_service_test
