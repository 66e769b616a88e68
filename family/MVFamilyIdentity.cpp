// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyIdentity.h"

#include "account/MVUser.h"
#include "family/MVFamilyClient.h"
#include "family/MVFamilyGroupParams.h"
#include "family/MVFamilyUserInfo.h"
#include "family/MVYuntxIMHelper.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"

namespace {

std::shared_ptr<MVUser> loggedInUser() {
  auto store = MVDataManager::sharedManager();
  return store ? store->curUser() : nullptr;
}

}  // namespace

MVFamilyIdentity MVFamilyIdentity::current() {
  MVFamilyIdentity out;
  if (auto user = loggedInUser()) {
    out.accountId = user->_id;
    out.userId = user->_user_id;
    out.memberId = user->_member_id;
    out.imToken = user->_im_token;
    out.nickName = user->_nickName;
    return out;
  }
  auto store = MVDataManager::sharedManager();
  if (store) {
    out.userId = store->getCurUserId();
    out.memberId = store->getMemberId();
    out.imToken = store->getCurUserImToken();
  }
  return out;
}

void MVFamilyIdentity::storeUserId(int64_t userId) {
  auto& defaults = platform::UserDefaults::standard();
  // Written at once: ids the family service gave are not asked for again.
  if (!defaults.setObject("user_id", Json(std::to_string(userId)))) {
    // Silence is right: the family service's id, asked for again at the next
    // start when it is not stored.
  }
  if (auto user = loggedInUser()) user->_user_id = userId;
}

void MVFamilyIdentity::storeAccount(const MVFamilyUserInfo& account) {
  auto& defaults = platform::UserDefaults::standard();
  // Both ids in one write (no token: the key removed).
  if (!defaults.setValues({{"member_id", std::to_string(account._id)},
                           {"im_token", account._im_token ? Json(*account._im_token) : Json()}})) {
    // Silence is right: the family service's ids, asked for again at the next
    // start when they are not stored.
  }
  if (auto user = loggedInUser()) {
    user->_member_id = account._id;
    user->_im_token = account._im_token;
  }
}

void MVFamilyIdentity::setUpOnService(const MVFamilyIdentity& me, std::function<void()> done) {
  MVFamilyClient::sharedClient().getNewUserIdByOldId(me.accountId, [done = std::move(done), me](int32_t, uint64_t newId) {
    const auto userId = static_cast<int64_t>(newId);
    storeUserId(userId);
    if (userId == 0) return done();
    MVFamilyClient::sharedClient().wexoSignUp(
        userId, me.nickName.value_or(""), std::string(),
        [done](int32_t, const std::shared_ptr<MVFamilyUserInfo>& account) {
          storeAccount(account ? *account : MVFamilyUserInfo());
          done();
        });
  });
}

void MVFamilyIdentity::setUpAndLogIn(std::function<void(int32_t code)> done) {
  auto logIn = [done = std::move(done)] {
    const MVFamilyIdentity me = current();
    MVYuntxIMHelper::sharedInstance()->login(me.imToken, std::string(), [done](int32_t code) {
      if (done) done(code);
    });
  };
  // A user id without the account it signs up (a sign-up that failed) is
  // set up again: the service answers an id it knows with its account.
  const MVFamilyIdentity me = current();
  if (me.userId != 0 && me.memberId != 0 && me.imToken && !me.imToken->empty()) return logIn();
  setUpOnService(me, std::move(logIn));
}

void MVFamilyIdentity::forgetAccount() {
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.setValues({{"member_id", nullptr}, {"im_token", nullptr}})) {
    // Silence is right: an account kept by mistake is asked of the service
    // again by the family roads, which answer the one it knows.
  }
  if (auto user = loggedInUser()) {
    user->_member_id = 0;
    user->_im_token.reset();
  }
}

void MVFamilyIdentity::joinGroup(const MVFamilyGroupJoinParam& param, std::function<void(int32_t code)> done) {
  MVFamilyClient::sharedClient().joinGroup(param, [param, done = std::move(done)](int32_t code) mutable {
    if (code != MVFamilyClient::kNoSuchGroup && code != MVFamilyClient::kNotAMember) return done(code);
    forgetAccount();
    setUpAndLogIn([param, done = std::move(done), code](int32_t) mutable {
      const MVFamilyIdentity me = current();
      // No account could be made: the service's refusal stands.
      if (me.memberId == 0 || !me.imToken || me.imToken->empty()) return done(code);
      MVFamilyGroupJoinParam again = param;
      again._member_id = me.memberId;
      MVFamilyClient::sharedClient().joinGroup(again, std::move(done));
    });
  });
}
