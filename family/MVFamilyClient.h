// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the family service. Requests are form posts through
// V2Client under the "family" base address of ServiceEndpoints (the
// "ServiceEndpoints" user default can move it): the operation's parameter
// object, compact JSON in the codec form, in the one form field "params".
//
// Completions run on the main queue, exactly once, with a result code first:
// 10000 success, the service's own errcode for a refusal (0 when the reply
// has none), 10001 for a reply that cannot be read, no reply at all, a
// failed messaging join or a failed photo upload. A result (record, list,
// text) comes only with 10000, or with the operation's accepted code (12011
// for the account sign-ups, 12000 for the group sign-up), and only when the
// reply's data is of the expected kind (an object for one record, an array
// for a list); otherwise the code is handed on alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyGroupParams.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVFamilyUserInfo.h"
#include "net/V2Client.h"

class MVFamilyClient {
 public:
  static constexpr int32_t kSuccess = 10000;
  // The service refused (its own code, or a reply it would not give), or
  // the request could not go out (no connection to the service), or
  // something it needs failed before it (the messaging group, the picture's
  // upload).
  static constexpr int32_t kFailed = 10001;
  // No reply: the request went out and no answer came (a time-out, the
  // connection closed); the service may still do what it asked.
  static constexpr int32_t kUnanswered = -2;
  // A read that tells nothing of what the service holds.
  static bool unheard(int32_t code) { return code == kFailed || code == kUnanswered; }
  static constexpr int32_t kGroupSignedUp = 12000;
  static constexpr int32_t kAccountSignedUp = 12011;
  static constexpr int32_t kInvalidCode = 12012;
  // Refusals of a member's operation on a group: the group (or the member's
  // account) is not known to the service, or the member is not in the group.
  static constexpr int32_t kNoSuchGroup = 12003;
  static constexpr int32_t kNotAMember = 12004;
  // Posted on the default notification centre on the main queue whenever
  // the service answers (any reply it gives, before the request's own
  // completion runs): the orders it did not confirm are read again then.
  static constexpr const char* kHeardNotification = "MVFamilyServiceHeard";

  using CodeCallback = std::function<void(int32_t code)>;
  using UserCallback = std::function<void(int32_t code, const std::shared_ptr<MVFamilyUserInfo>& user)>;
  using GroupCallback = std::function<void(int32_t code, const std::shared_ptr<MVFamilyGroupInfo>& group)>;
  using GroupsCallback =
      std::function<void(int32_t code, const std::optional<std::vector<std::shared_ptr<MVFamilyGroupInfo>>>& groups)>;
  using MembersCallback = std::function<void(
      int32_t code, const std::optional<std::vector<std::shared_ptr<MVFamilyMemberInfo>>>& members)>;
  using BriefCallback = std::function<void(int32_t code, const std::shared_ptr<MVFamilyGroupBriefInfo>& brief)>;
  // The "code" of the reply's data object as it comes (absent without one).
  using AuthCodeCallback = std::function<void(int32_t code, const std::optional<Json>& authCode)>;
  using UrlCallback = std::function<void(int32_t code, const std::optional<std::string>& url)>;

  // The process-wide client, made on first use with the configured base.
  static MVFamilyClient& sharedClient();
  // Drops the shared client; the next sharedClient() makes a fresh one.
  static void resetForTesting();

  explicit MVFamilyClient(V2ClientConfig config);

  const V2Client& http() const { return http_; }
  void setHttp(V2Client http) { http_ = std::move(http); }
  void setBaseUrl(const std::string& baseUrl);

  // One post: `param` (a record's or a dictionary's JSON) in "params", the
  // reply record (absent when unreadable) or the transport failure.
  platform::HttpRequestHandle doPost(const std::string& path, const std::optional<Json>& param,
                                     V2Client::Success onSuccess, V2Client::Failure onFailure) const;

  // ---- accounts
  // The account's id on this service for its id on the user server (the
  // empty text for none): (10000, the "id" of the reply's data, 0 when data
  // is no object or has none), (errcode, 0) or (10001, 0).
  void getNewUserIdByOldId(const std::optional<std::string>& accountId,
                           std::function<void(int32_t code, uint64_t userId)> callback);
  void signUp(const std::optional<std::string>& device, const std::optional<std::string>& version,
              UserCallback callback);
  void wexoSignUp(int64_t userId, const std::optional<std::string>& name, const std::optional<std::string>& portrait,
                  UserCallback callback);

  // ---- groups
  void signUpGroup(const MVFamilyGroupSignUpParam& param, GroupCallback callback);
  void generateAuthCode(int64_t familyId, AuthCodeCallback callback);
  void modifyGroupName(int64_t familyId, const std::optional<std::string>& name, CodeCallback callback);
  void modifyGroupPortrait(int64_t familyId, const std::optional<std::string>& portrait, CodeCallback callback);
  void peekGroup(const std::optional<std::string>& code, BriefCallback callback);
  // The service's join alone.
  void joinGroup_(const MVFamilyGroupJoinParam& param, CodeCallback callback);
  // Joins the messaging group `param._groupId` first; when that fails, 10001
  // and the service is not asked. A refused service join leaves the
  // messaging membership in place.
  void joinGroup(const MVFamilyGroupJoinParam& param, CodeCallback callback);
  void loadGroup(int64_t familyId, GroupCallback callback);
  void loadGroupMember(int64_t familyId, MembersCallback callback);
  void loadGroupForMember(int64_t memberId, GroupsCallback callback);
  void loadGroupForUser(int64_t userId, GroupsCallback callback);
  void modifyGroupMemberName(int64_t memberId, int64_t familyId, const std::optional<std::string>& name,
                             CodeCallback callback);
  void modifyGroupAlias(int64_t memberId, int64_t familyId, const std::optional<std::string>& alias,
                        CodeCallback callback);
  void quitGroup(int64_t memberId, int64_t familyId, CodeCallback callback);
  void deleteGroupMember(int64_t memberId, int64_t familyId, CodeCallback callback);
  // Note the order: the family id first.
  void modifyGroupMemberPortrait(int64_t familyId, int64_t memberId, const std::optional<std::string>& portrait,
                                 CodeCallback callback);
  void modifyGroupMember(const MVModel& record, CodeCallback callback);
  void deleteGroup(int64_t familyId, CodeCallback callback);
  void signUpCommunityGroup(const MVFamilyCommunityGroupParam& param, GroupCallback callback);
  void loadCommunityGroup(const MVModel& record, GroupCallback callback);

  // ---- pictures
  // Uploads the file to the image bucket under "quarrent/<new id>.<ext>":
  // (10000, its public address) or (10001, nothing).
  void saveUserPhoto(const std::string& path, UrlCallback callback);

 private:
  // Posts and reduces the outcome to the reply's errcode and data (data
  // whatever the code), or 10001 and nothing. `done` runs exactly once.
  void request(const std::string& path, const Json& param,
               std::function<void(int32_t code, const std::optional<Json>& data)> done) const;
  static void post(const V2Client& http, const std::string& path, const Json& param,
                   std::function<void(int32_t code, const std::optional<Json>& data)> done);
  void requestCode(const std::string& path, const Json& param, CodeCallback callback) const;
  void requestGroup(const std::string& path, const Json& param, int32_t accepted, GroupCallback callback) const;
  void requestGroups(const std::string& path, const Json& param, GroupsCallback callback) const;

  V2Client http_;
};
