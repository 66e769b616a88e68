// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyIdentity.h"

#include "account/MVUser.h"
#include "family/MVFamilyUserInfo.h"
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
  platform::UserDefaults::standard().setObject("user_id", Json(std::to_string(userId)));
  if (auto user = loggedInUser()) user->_user_id = userId;
}

void MVFamilyIdentity::storeAccount(const MVFamilyUserInfo& account) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject("member_id", Json(std::to_string(account._id)));
  if (account._im_token) defaults.setObject("im_token", Json(*account._im_token));
  else defaults.removeObjectForKey("im_token");
  if (auto user = loggedInUser()) {
    user->_member_id = account._id;
    user->_im_token = account._im_token;
  }
}
