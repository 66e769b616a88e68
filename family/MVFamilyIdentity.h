// SPDX-License-Identifier: GPL-3.0-or-later
// The current user's ids as the family screens use them: from the logged-in
// user when there is one, else the ids kept in the user defaults ("user_id",
// "member_id", "im_token"), with no account id and no nick name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class MVFamilyUserInfo;
class MVFamilyGroupJoinParam;

struct MVFamilyIdentity {
  std::optional<std::string> accountId;  // the application account (_id)
  int64_t userId = 0;                    // on the family service
  int64_t memberId = 0;
  std::optional<std::string> imToken;  // the messaging account
  std::optional<std::string> nickName;

  static MVFamilyIdentity current();

  // Keeps the family user id: in the user defaults as decimal text and on
  // the logged-in user, if any.
  static void storeUserId(int64_t userId);
  // Keeps the member id and messaging account of a sign-up the same way
  // ("im_token" removed when the account has none).
  static void storeAccount(const MVFamilyUserInfo& account);
  // Gets the user's family id for the application account `me.accountId`
  // from the family service, keeps it, signs that id up (with `me`'s nick
  // name) and keeps the account it gives; then calls `done`. A conversion
  // that gave no id signs nobody up (not as user 0: that account would be
  // shared by everyone whose conversion failed); `done` is called anyway.
  static void setUpOnService(const MVFamilyIdentity& me, std::function<void()> done);
  // What every family road needs first, the family tab's and the hub's
  // alike: the ids (setUpOnService when the user has no family user id, no
  // member id or no messaging account yet),
  // then the messaging login with the user's messaging account. `done` gets
  // the login's code (0: logged in) on the main thread, at once when there
  // is no messaging account to log in with.
  static void setUpAndLogIn(std::function<void(int32_t code)> done);
  // Forgets the member account and messaging account kept on this side (the
  // user defaults and the logged-in user): the next setUpAndLogIn asks the
  // service for them again, which answers an account it knows with it and
  // signs up anew one it lost. A login does this.
  static void forgetAccount();
  // The service's join of `param` (MVFamilyClient::joinGroup) as the current
  // member. A service that answers "no such group" or "not a member" for a
  // group just found no longer knows the member account kept here (it lost
  // it in a restart): the account is set up again as a login does
  // (forgetAccount, setUpAndLogIn) and the join asked once more as the new
  // member. `done` hears the last answer on the main thread.
  static void joinGroup(const MVFamilyGroupJoinParam& param, std::function<void(int32_t code)> done);
};
