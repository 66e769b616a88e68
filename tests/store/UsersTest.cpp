// SPDX-License-Identifier: GPL-3.0-or-later
// The login state and the users.
#include <fstream>
#include <iterator>

#include "StoreFixture.h"

namespace store_test {
namespace {

using UsersTest = StoreTest;

// Logs users in and out through the store and checks what stays in the settings, in the user rows
// and in memory. This helper builds the record a login is given, and the tests then compare what
// the store returns with what defaults() holds. The two share state: a test changes a setting
// behind the store's back and expects the next store call to show it. Tests that need a missing
// row or a settled file close the store first.
std::shared_ptr<MVUser> user(const std::string& id, const std::string& email, const std::string& token) {
  auto u = std::make_shared<MVUser>();
  u->_id = id;
  u->_email = email;
  u->_token = token;
  return u;
}

TEST_F(UsersTest, LoginSurvivesARestart) {
  EXPECT_TRUE(store()->login(user("u1", "a@b.c", "T")));
  restart();
  // The store is fetched only after the restart, so the checks below see what was saved and not
  // the object that did the login.
  auto s = store();
  EXPECT_TRUE(s->isLogin());
  ASSERT_TRUE(s->curUser());  // loaded at start-up
  auto current = s->getCurrentUser();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->_token, std::optional<std::string>("T"));
  EXPECT_EQ(current->_id, std::optional<std::string>("u1"));
  // Shared pointers compare by address: both calls must return the same object, not two equal
  // copies.
  EXPECT_EQ(s->curUser(), current);
}

TEST_F(UsersTest, LogoutKeepsTheEmailAndTokenAndClosesOnlyAConnectedSocketEmitter) {
  struct Case {
    int64_t type;
    bool connected;
    int closes;
  };
  // Type 4 is closed once, and only while connected; types 1 and 3 are left open even when
  // connected.
  const std::vector<Case> cases = {{4, true, 1}, {4, false, 0}, {1, true, 0}, {3, true, 0}};
  for (const auto& c : cases) {
    auto s = store();
    // Each round logs in again because the logout of the round before ended the login.
    EXPECT_TRUE(s->login(user("u1", "a@b.c", "T")));
    EXPECT_TRUE(defaults().setInteger("user_id", 7));
    EXPECT_TRUE(defaults().setInteger("member_id", 8));
    EXPECT_TRUE(defaults().setString("im_token", "im"));
    auto emitter = std::make_shared<FakeEmitter>();
    emitter->type = c.type;
    emitter->connected = c.connected;
    s->irSender()->setDevice(emitter);
    EXPECT_TRUE(s->logout());
    EXPECT_EQ(emitter->closeCount, c.closes) << c.type << " " << c.connected;
    EXPECT_FALSE(s->isLogin());
    EXPECT_EQ(s->curUser(), nullptr);
    // The keys must be gone, not set to zero or to empty text, which objectForKey would still
    // find.
    for (const char* key : {"user_id", "member_id", "im_token"}) EXPECT_FALSE(defaults().objectForKey(key)) << key;
    EXPECT_EQ(s->getLastLoginUserName(), std::optional<std::string>("a@b.c"));
    EXPECT_EQ(s->getCurUserToken(), std::optional<std::string>("T"));
    EXPECT_TRUE(s->getUser(std::string("a@b.c")));  // rows stay
  }
}

TEST_F(UsersTest, CurUserFillsItsIdentityFromTheDefaults) {
  auto s = store();
  EXPECT_TRUE(s->login(user("u1", "a@b.c", "T")));
  auto current = s->curUser();
  // Blanks the token in the object the store handed out; the next curUser() call must put "T" back
  // from the settings.
  current->_token = "";
  EXPECT_EQ(s->curUser()->_token, std::optional<std::string>("T"));
  EXPECT_EQ(s->curUser()->_user_id, 0);

  EXPECT_TRUE(defaults().setString("user_id", "12345"));  // decimal text
  EXPECT_TRUE(defaults().setInteger("member_id", 99));
  EXPECT_TRUE(defaults().setString("im_token", "im-token"));
  // No new login is needed: curUser() takes up the changed settings when it is called, the user id
  // from text and the member id from a number.
  auto filled = s->curUser();
  EXPECT_EQ(filled->_user_id, 12345);
  EXPECT_EQ(filled->_member_id, 99);
  EXPECT_EQ(filled->_im_token, std::optional<std::string>("im-token"));
}

TEST_F(UsersTest, NumbersReadAsNumberOrDecimalText) {
  auto s = store();
  EXPECT_EQ(s->getCurUserId(), 0);
  EXPECT_EQ(s->getMemberId(), 0);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reading by way of a double
  // would give ...992. Text that is no number and values of another type read as 0.
  const std::vector<std::pair<Json, int64_t>> cases = {
      {Json(42), 42}, {Json("9007199254740993"), 9007199254740993LL}, {Json("junk"), 0}, {Json::array(), 0}};
  for (const auto& [value, expected] : cases) {
    EXPECT_TRUE(defaults().setObject("user_id", value));
    EXPECT_EQ(s->getCurUserId(), expected) << value.dump();
  }
}

TEST_F(UsersTest, PasswordsNeverReachTheFile) {
  auto s = store();
  auto u = user("u1", "a@b.c", "T");
  u->_password = "Secret-Passw0rd-xyz";
  u->_passwordNew = "Other-Secret-abc";
  EXPECT_TRUE(s->login(u));
  // Login, update and save are separate ways to write the user, so each is taken once with both
  // passwords set.
  EXPECT_TRUE(s->updateLoginUser(u));
  EXPECT_TRUE(s->saveUser(u));
  // The password is still there in memory; only the files must not have it.
  EXPECT_EQ(s->curUser()->_password, std::optional<std::string>("Secret-Passw0rd-xyz"));
  s->close();
  // SQLite can keep recent writes in the -wal file, so it is searched too. A file that is gone
  // after the close reads as empty bytes.
  for (const auto& path : {documents_.remoteDatabasePath(), documents_.remoteDatabasePath() + "-wal",
                           defaults().filePath()}) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Secret-Passw0rd-xyz"), std::string::npos) << path;
    EXPECT_EQ(bytes.find("Other-Secret-abc"), std::string::npos) << path;
  }
}

// A login whose user row cannot be stored is no login: the settings saying
// logged in without the row would log the user out at the next start.
TEST_F(UsersTest, ALoginWhoseRowFailsIsNotRecorded) {
  auto s = store();
  // With the store closed the user row cannot be written, which makes the login fail.
  s->close();
  EXPECT_FALSE(s->login(user("u1", "a@b.c", "T")));
  EXPECT_FALSE(defaults().boolForKey("login"));
  EXPECT_EQ(s->curUser(), nullptr);
  EXPECT_EQ(s->getUser(std::string("")), nullptr);
  EXPECT_EQ(s->getUserByID(""), nullptr);
}

}  // namespace
}  // namespace store_test
