// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyClient.h"

#include <memory>
#include <mutex>
#include <utility>

#include "family/MVYuntxIMHelper.h"
#include "model/MVModel.h"
#include "net/MVOssDataManager.h"
#include "net/ServiceEndpoints.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace {

// Guards the making and the reset of the shared client, not the calls made on it.
std::mutex gSharedMutex;
std::unique_ptr<MVFamilyClient> gShared;

V2ClientConfig defaultConfig() {
  V2ClientConfig config;
  // Read once, when the shared client is made; a later change of the stored endpoints reaches it
  // only through setBaseUrl.
  config.baseUrl = ServiceEndpoints::fromUserDefaults().family;
  return config;
}

// Whether a reply with `code` and `data` carries a result of `kind`.
bool carries(int32_t code, int32_t accepted, const std::optional<Json>& data, Json::value_t kind) {
  // `accepted` is a second code that also brings a result for the given request. Callers without
  // one pass kSuccess again.
  if (code != MVFamilyClient::kSuccess && code != accepted) return false;
  // The JSON type must match exactly, so the record factories get only the object or array they
  // expect. Otherwise the callback still gets the service's code, but without a result: kSuccess
  // can come with a null group.
  return data && data->type() == kind;
}

// What a request that got no usable reply came to: refused by the service
// (a reply it would not give) or never sent (no connection), or sent and
// not answered (the service may still act on it).
int32_t codeOf(const V2Failure& failure) {
  // A failure with no transport error had a reply, so it counts as refused. Any transport error
  // other than Connect leaves the outcome open and gives kUnanswered.
  if (!failure.transport || *failure.transport == platform::HttpError::Connect) return MVFamilyClient::kFailed;
  return MVFamilyClient::kUnanswered;
}

}  // namespace

MVFamilyClient& MVFamilyClient::sharedClient() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) gShared = std::make_unique<MVFamilyClient>(defaultConfig());
  return *gShared;
}

void MVFamilyClient::resetForTesting() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  // References handed out by sharedClient before this call are invalid after it; the next call
  // makes a new client from the stored endpoints.
  gShared.reset();
}

MVFamilyClient::MVFamilyClient(V2ClientConfig config) : http_(std::move(config)) {}

void MVFamilyClient::setBaseUrl(const std::string& baseUrl) {
  // Copies the present settings and changes only the address, so the rest of the configuration
  // survives.
  V2ClientConfig config = http_.config();
  config.baseUrl = baseUrl;
  http_.setConfig(std::move(config));
}

platform::HttpRequestHandle MVFamilyClient::doPost(const std::string& path, const std::optional<Json>& param,
                                                   V2Client::Success onSuccess, V2Client::Failure onFailure) const {
  // The raw way in: the caller gets the reply and the failure as they are, without the code
  // mapping or the notification of post, and a handle to the request.
  return http_.doPost(path, param, std::move(onSuccess), std::move(onFailure));
}

void MVFamilyClient::request(const std::string& path, const Json& param,
                             std::function<void(int32_t, const std::optional<Json>&)> done) const {
  post(http_, path, param, std::move(done));
}

void MVFamilyClient::post(const V2Client& http, const std::string& path, const Json& param,
                          std::function<void(int32_t, const std::optional<Json>&)> done) {
  // The success and the failure handler both need the callback, so they share one object; it lives
  // until both handlers are gone.
  auto shared = std::make_shared<std::function<void(int32_t, const std::optional<Json>&)>>(std::move(done));
  http.doPost(
      path, param,
      [shared](const std::optional<MVHttpResponse>& reply) {
        // An empty callback returns before the notification. The request helpers below wrap their
        // caller's callback in a lambda, so their replies are announced even when that caller
        // passed none.
        if (!*shared) return;
        if (!reply) return (*shared)(kFailed, std::nullopt);
        // Posted for each reply, whatever its error code, and before the callback runs. Failures
        // and absent replies don't post it.
        platform::NotificationCenter::defaultCenter().post(kHeardNotification);
        (*shared)(reply->errcode(), reply->data());
      },
      [shared](const V2Failure& failure) {
        if (*shared) (*shared)(codeOf(failure), std::nullopt);
      });
}

void MVFamilyClient::requestCode(const std::string& path, const Json& param, CodeCallback callback) const {
  // For requests whose only result is the code; data in the reply is ignored.
  request(path, param, [callback](int32_t code, const std::optional<Json>&) {
    if (callback) callback(code);
  });
}

void MVFamilyClient::requestGroup(const std::string& path, const Json& param, int32_t accepted,
                                  GroupCallback callback) const {
  request(path, param, [callback, accepted](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::shared_ptr<MVFamilyGroupInfo> group;
    // The group stays null when the code or the data does not fit, and the callback still runs
    // with the code, so callers must check both.
    if (carries(code, accepted, data, Json::value_t::object)) group = MVFamilyGroupInfo::objectWithDictionary(*data);
    callback(code, group);
  });
}

void MVFamilyClient::requestGroups(const std::string& path, const Json& param, GroupsCallback callback) const {
  request(path, param, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>> groups;
    // An empty array still goes through the factory; groups is absent only when the code is not
    // kSuccess or the data is no array.
    if (carries(code, kSuccess, data, Json::value_t::array)) groups = MVFamilyGroupInfo::objectsWithDictionaryArray(*data);
    callback(code, groups);
  });
}

// ---------------------------------------------------------------- accounts

void MVFamilyClient::getNewUserIdByOldId(const std::optional<std::string>& accountId,
                                         std::function<void(int32_t, uint64_t)> callback) {
  // Here user_id is sent as text, while wexoSignUp and loadGroupForUser send it as a number. An
  // absent id goes out as an empty string.
  const Json param = {{"user_id", accountId.value_or(std::string())}};
  request("user/loadUserByOldId", param, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    // Stays 0 when the call fails or the reply has no "id", so a caller can't take kSuccess alone
    // as proof of an id.
    uint64_t id = 0;
    if (code == kSuccess && data && data->is_object()) {
      auto it = data->find("id");
      if (it != data->end()) mvmodel_detail::readUInt64(*it, id);
    }
    callback(code, id);
  });
}

void MVFamilyClient::signUp(const std::optional<std::string>& device, const std::optional<std::string>& version,
                            UserCallback callback) {
  const Json param = {{"device", device.value_or(std::string())}, {"version", version.value_or(std::string())}};
  request("quarrent/signUp4Quarrent", param, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::shared_ptr<MVFamilyUserInfo> user;
    // kAccountSignedUp brings a user just as kSuccess does. The code is passed on unchanged, so
    // the caller can tell the two apart.
    if (carries(code, kAccountSignedUp, data, Json::value_t::object)) user = MVFamilyUserInfo::objectWithDictionary(*data);
    callback(code, user);
  });
}

void MVFamilyClient::wexoSignUp(int64_t userId, const std::optional<std::string>& name,
                                const std::optional<std::string>& portrait, UserCallback callback) {
  const Json param = {{"user_id", userId},
                      {"name", name.value_or(std::string())},
                      {"portrait_url", portrait.value_or(std::string())}};
  // Replies are handled as in signUp; only the path and the fields sent differ.
  request("quarrent/signUp4Iquendar", param, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::shared_ptr<MVFamilyUserInfo> user;
    if (carries(code, kAccountSignedUp, data, Json::value_t::object)) user = MVFamilyUserInfo::objectWithDictionary(*data);
    callback(code, user);
  });
}

// ---------------------------------------------------------------- groups

void MVFamilyClient::signUpGroup(const MVFamilyGroupSignUpParam& param, GroupCallback callback) {
  // With kGroupSignedUp the reply's group is passed on too, next to that code.
  requestGroup("quarrent/signUpFamily", param.toJsonObject(), kGroupSignedUp, std::move(callback));
}

void MVFamilyClient::generateAuthCode(int64_t familyId, AuthCodeCallback callback) {
  request("quarrent/authCode", Json{{"family_id", familyId}}, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::optional<Json> authCode;
    if (carries(code, kSuccess, data, Json::value_t::object)) {
      auto it = data->find("code");
      // A missing "code" and a JSON null both give an absent result. Other values are passed on as
      // raw JSON with no check of their type, so the caller must handle text as well as numbers.
      if (it != data->end() && !it->is_null()) authCode = *it;
    }
    callback(code, authCode);
  });
}

void MVFamilyClient::modifyGroupName(int64_t familyId, const std::optional<std::string>& name,
                                     CodeCallback callback) {
  // An absent name is sent as "", not left out, so the service sees the field in either case. The
  // other modify calls with optional text do the same.
  requestCode("quarrent/modifyFamilyName", Json{{"family_id", familyId}, {"family_name", name.value_or("")}},
              std::move(callback));
}

void MVFamilyClient::modifyGroupPortrait(int64_t familyId, const std::optional<std::string>& portrait,
                                         CodeCallback callback) {
  requestCode("quarrent/modifyFamilyPortrait", Json{{"family_id", familyId}, {"portrait_url", portrait.value_or("")}},
              std::move(callback));
}

void MVFamilyClient::peekGroup(const std::optional<std::string>& code, BriefCallback callback) {
  // The lambda calls the service's answer `result`, because `code` here is the text being looked
  // up.
  request("quarrent/peekFamily", Json{{"code", code.value_or(std::string())}},
          [callback](int32_t result, const std::optional<Json>& data) {
            if (!callback) return;
            std::shared_ptr<MVFamilyGroupBriefInfo> brief;
            if (carries(result, kSuccess, data, Json::value_t::object))
              brief = MVFamilyGroupBriefInfo::objectWithDictionary(*data);
            callback(result, brief);
          });
}

void MVFamilyClient::joinGroup_(const MVFamilyGroupJoinParam& param, CodeCallback callback) {
  // Tells only the family service; joinGroup enters the messaging group first and then sends this
  // same request.
  requestCode("quarrent/joinFamily", param.toJsonObject(), std::move(callback));
}

void MVFamilyClient::joinGroup(const MVFamilyGroupJoinParam& param, CodeCallback callback) {
  // The body and the group id are copied now, because `param` is a reference that may be gone by
  // the time the messaging side answers.
  const Json body = param.toJsonObject();
  const std::optional<std::string> groupId = param._groupId;
  // The post goes out with the client as it is now, so the completion does
  // not depend on this object.
  MVYuntxIMHelper::sharedInstance()->joinGroup(groupId, [http = http_, body, callback](int32_t joined) {
    // Anything but 0 means the messaging group was not joined. The family service is then not
    // asked, so it never lists a member on account of a join that failed here.
    if (joined != 0) {
      // The facade may refuse at once, inside this call: answer on a later turn.
      platform::mainQueue().async([callback] {
        if (callback) callback(kFailed);
      });
      return;
    }
    // Runs only after the messaging join succeeded, and the callback gets the code of this second
    // step. The static post is used with the captured client, so `this` is not needed.
    post(http, "quarrent/joinFamily", body, [callback](int32_t code, const std::optional<Json>&) {
      if (callback) callback(code);
    });
  });
}

void MVFamilyClient::loadGroup(int64_t familyId, GroupCallback callback) {
  // No second success code here: only kSuccess brings a group.
  requestGroup("quarrent/loadFamily", Json{{"family_id", familyId}}, kSuccess, std::move(callback));
}

void MVFamilyClient::loadGroupMember(int64_t familyId, MembersCallback callback) {
  request("quarrent/loadMembers", Json{{"family_id", familyId}}, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::optional<std::vector<std::shared_ptr<MVFamilyMemberInfo>>> members;
    // The list is absent, not empty, when the reply fails or its data is not an array.
    if (carries(code, kSuccess, data, Json::value_t::array))
      members = MVFamilyMemberInfo::objectsWithDictionaryArray(*data);
    callback(code, members);
  });
}

void MVFamilyClient::loadGroupForMember(int64_t memberId, GroupsCallback callback) {
  // Looks groups up by member id; loadGroupForUser takes a user id. Both are int64_t, so the
  // compiler won't notice one passed for the other.
  requestGroups("quarrent/loadFamilies", Json{{"member_id", memberId}}, std::move(callback));
}

void MVFamilyClient::loadGroupForUser(int64_t userId, GroupsCallback callback) {
  // familygroups::refresh uses this to fill the shared group list.
  requestGroups("quarrent/loadFamiliesByUserId", Json{{"user_id", userId}}, std::move(callback));
}

void MVFamilyClient::modifyGroupMemberName(int64_t memberId, int64_t familyId, const std::optional<std::string>& name,
                                           CodeCallback callback) {
  // The parameters come as member, then family, but modifyGroupMemberPortrait takes the family
  // first. Swapped ids still compile, so check the order at each call.
  requestCode("quarrent/modifyFamilyMemberName",
              Json{{"member_id", memberId}, {"family_id", familyId}, {"member_name", name.value_or("")}},
              std::move(callback));
}

void MVFamilyClient::modifyGroupAlias(int64_t memberId, int64_t familyId, const std::optional<std::string>& alias,
                                      CodeCallback callback) {
  requestCode("quarrent/modifyFamilyAlias",
              Json{{"member_id", memberId}, {"family_id", familyId}, {"family_alias", alias.value_or("")}},
              std::move(callback));
}

void MVFamilyClient::quitGroup(int64_t memberId, int64_t familyId, CodeCallback callback) {
  // Sends the same two ids as deleteGroupMember; only the path tells the service which of the two
  // is meant.
  requestCode("quarrent/quitFamily", Json{{"member_id", memberId}, {"family_id", familyId}}, std::move(callback));
}

void MVFamilyClient::deleteGroupMember(int64_t memberId, int64_t familyId, CodeCallback callback) {
  requestCode("quarrent/deleteFamilyMember", Json{{"member_id", memberId}, {"family_id", familyId}},
              std::move(callback));
}

void MVFamilyClient::modifyGroupMemberPortrait(int64_t familyId, int64_t memberId,
                                               const std::optional<std::string>& portrait, CodeCallback callback) {
  // The address must already exist, for example from saveUserPhoto; no picture is uploaded here.
  requestCode("quarrent/modifyFamilyMemberPortrait",
              Json{{"family_id", familyId}, {"member_id", memberId}, {"portrait_url", portrait.value_or("")}},
              std::move(callback));
}

void MVFamilyClient::modifyGroupMember(const MVModel& record, CodeCallback callback) {
  // Sends whatever fields the record writes to JSON, so the record's class decides what the
  // service receives.
  requestCode("quarrent/modifyFamilyMember", record.toJsonObject(), std::move(callback));
}

void MVFamilyClient::deleteGroup(int64_t familyId, CodeCallback callback) {
  // Only the service is asked; the shared list changes when the caller uses familygroups::drop or
  // refresh.
  requestCode("quarrent/deleteFamily", Json{{"family_id", familyId}}, std::move(callback));
}

void MVFamilyClient::signUpCommunityGroup(const MVFamilyCommunityGroupParam& param, GroupCallback callback) {
  // Unlike signUpGroup, a reply with kGroupSignedUp gives no group here, only the code.
  requestGroup("quarrent/signUpCommunityFamily", param.toJsonObject(), kSuccess, std::move(callback));
}

void MVFamilyClient::loadCommunityGroup(const MVModel& record, GroupCallback callback) {
  // The lookup fields come from the record's own JSON, as in modifyGroupMember.
  requestGroup("quarrent/loadCommunityFamily", record.toJsonObject(), kSuccess, std::move(callback));
}

// ---------------------------------------------------------------- pictures

void MVFamilyClient::saveUserPhoto(const std::string& path, UrlCallback callback) {
  // Goes to the object store and not through post, so this function posts no kHeardNotification.
  // The address is only handed to the callback; storing it with a user or group takes a further
  // call.
  MVOssDataManager::sharedManager().asyncUpload(
      path, [callback](const std::optional<platform::ObjectStoreError>& error, const std::string& url) {
        if (!callback) return;
        // Every store error becomes kFailed, without the kUnanswered case that codeOf has, and the
        // details of the error are dropped.
        if (error) return callback(kFailed, std::nullopt);
        callback(kSuccess, url);
      });
}
