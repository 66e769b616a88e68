// SPDX-License-Identifier: GPL-3.0-or-later
// The operations of the web client: each turns its arguments into the
// request data of its type and hands them to the sender of that type.
#include "net/MVWebService.h"

#include "account/MVSuggestion.h"
#include "account/MVUser.h"
#include "finding/MVComment.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"
#include "model/MVModel.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "model/MVSceneRemoteSettings.h"
#include "net/MVNetUtil.h"
#include "tv/MVTvChannel.h"

namespace {

// An absent text and an empty one count alike, so an operation guarded by this refuses the id ""
// just as it refuses a missing one.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// `ready` carries the caller's own condition and is worked out before this runs, so a caller that
// looks inside the record has to test the pointer itself. When the record is null or `ready` is
// false, nothing is sent and `answers` is dropped without being called.
template <class Record>
void MVWebService::sendRecord(int64_t type, const std::shared_ptr<Record>& record, Answers answers, bool ready) {
  if (!record || !ready) return;
  send(type, record->toJsonObject(), std::move(answers));
}

// The text itself becomes the request data, as a bare JSON string and not as a field of an object.
// An absent or empty text ends here, without a request and without an answer.
void MVWebService::sendText(int64_t type, const std::optional<std::string>& text, Answers answers) {
  if (!present(text)) return;
  send(type, Json(*text), std::move(answers));
}

void MVWebService::downloadHelpDocument(Answers answers) {
  // Without an address for the type no download starts, and `answers` is not called from here.
  auto url = getRequestURL(kHelpDocument);
  if (!url) return;
  doDownloadRequest(kHelpDocument, *url, MVNetUtil::documentDirectory() + "/help.pdf",
                    MVNetUtil::cacheDirectory() + "/help.pdf", std::move(answers));
}

void MVWebService::userRegister(const std::shared_ptr<MVUser>& user, Answers answers) {
  if (!user) return;
  // Registration issues two requests. The BBS one goes first and is given no answers, so its
  // outcome does not reach the caller; only the second request carries `answers`.
  userRegisterOnBBS(user);
  send(kUserRegister, user->toJsonObject(), std::move(answers));
}

void MVWebService::userRegisterOnBBS(const std::shared_ptr<MVUser>& user) {
  if (!user) return;
  Json data = Json::object();
  // An absent field is written as JSON null instead of being left out, so the three keys are
  // present in every request.
  data["email"] = user->_email ? Json(*user->_email) : Json();
  data["nickName"] = user->_nickName ? Json(*user->_nickName) : Json();
  data["password"] = user->_password ? Json(*user->_password) : Json();
  bbsPostRequest(kUserRegisterOnBBS, data);
}

void MVWebService::userLoginWithEmail(const std::optional<std::string>& email,
                                      const std::optional<std::string>& password, Answers answers) {
  // Nothing is checked here, unlike in the operations that need an id: a login without an email or
  // password is still handed on, with null in the place of the missing value.
  Json data = Json::object();
  data["email"] = email ? Json(*email) : Json();
  data["password"] = password ? Json(*password) : Json();
  send(kUserLogin, data, std::move(answers));
}

void MVWebService::userRetrievePassword(const std::shared_ptr<MVUser>& user, Answers answers) {
  if (!user) return;
  // Only the email is sent, not the whole user record that the other user operations serialize.
  Json data = Json::object();
  data["email"] = user->_email ? Json(*user->_email) : Json();
  send(kRetrievePassword, data, std::move(answers));
}

void MVWebService::updateUserInfo(const std::shared_ptr<MVUser>& user, Answers answers) {
  sendRecord(kUpdateUserInfo, user, std::move(answers));
}

void MVWebService::postComment(const std::shared_ptr<MVComment>& comment, Answers answers) {
  // The pointer is tested in the argument because arguments are evaluated before sendRecord makes
  // its own null check; without it a null comment would be dereferenced here.
  sendRecord(kPostComment, comment, std::move(answers), comment && present(comment->_controller_id));
}

void MVWebService::postSuggestion(const std::shared_ptr<MVSuggestion>& suggestion, Answers answers) {
  sendRecord(kPostSuggestion, suggestion, std::move(answers), suggestion && present(suggestion->_userId));
}

void MVWebService::fetchSelfRemoteIdList(const std::optional<std::string>& userId, Answers answers) {
  sendText(kSelfRemoteIdList, userId, std::move(answers));
}

void MVWebService::downloadRemote(const std::optional<std::string>& remoteId,
                                  const std::optional<std::string>& userId, Answers answers) {
  if (!present(remoteId)) return;
  // The id decides the request type. Both branches build the same three-element array, so the type
  // is the only difference between them.
  if (MVRemoteUtil::isOfficialRemoteId(remoteId)) {
    downloadOfficialRemote(remoteId, userId, std::move(answers));
    return;
  }
  // The values are told apart by position: remote, user, device. A missing user is sent as "" so
  // that the device id stays third.
  send(kDownloadRemote, Json::array({*remoteId, userId.value_or(""), MVNetUtil::getUserDeviceUUID()}),
       std::move(answers));
}

void MVWebService::downloadOfficialRemote(const std::optional<std::string>& remoteId,
                                          const std::optional<std::string>& userId, Answers answers) {
  // This can also be called directly, and then only the presence of the id is checked, not whether
  // it is an official one.
  if (!present(remoteId)) return;
  send(kDownloadOfficialRemote, Json::array({*remoteId, userId.value_or(""), MVNetUtil::getUserDeviceUUID()}),
       std::move(answers));
}

void MVWebService::uploadRemote(const std::shared_ptr<MVRemote>& remote, Answers answers) {
  // A remote that does not belong to the current user is dropped silently. The null test has to
  // stand first, since the ownership test is called through the pointer.
  if (!remote || !remote->belongToCurrentUser()) return;
  Json data = remote->toJsonObject();
  // Set after the record has been serialized, so the value computed here replaces any "visibility"
  // that toJsonObject wrote.
  data["visibility"] = MVRemoteUtil::checkRemoteVisibility(remote);
  send(kUploadRemote, data, std::move(answers));
}

void MVWebService::uploadUserModefiedRemoteModel(const std::optional<Json>& first,
                                                 const std::optional<std::string>& model, Answers answers) {
  // A JSON null counts as missing, like an absent value. Generated model names are held back, so
  // only names that are not recognized as generated are uploaded.
  if (!first || first->is_null() || !model || MVRemoteUtil::isGeneratedModelName(model)) return;
  send(kUploadUserModel, Json::array({*first, *model}), std::move(answers));
}

void MVWebService::deleteRemote(const std::optional<std::string>& remoteId, const std::optional<std::string>& userId,
                                Answers answers) {
  // Deleting needs a user id as well, whereas a download accepts a missing one and sends "".
  if (!present(remoteId) || !present(userId)) return;
  send(kDeleteRemote, Json::array({*remoteId, *userId, MVNetUtil::getUserDeviceUUID()}), std::move(answers));
}

// Nothing without a keyword; the empty text is one (a search screen opens with it).
void MVWebService::searchRemote(const std::shared_ptr<MVSearchPageInfo>& info, Answers answers) {
  sendRecord(kSearchRemote, info, std::move(answers), info && info->_keyword);
}

void MVWebService::searchOfficialRemote(const std::shared_ptr<MVSearchPageInfo>& info, Answers answers) {
  // `_keyword` is tested for presence, not for content: "" passes, while an absent keyword stops
  // the request.
  sendRecord(kSearchOfficialRemote, info, std::move(answers), info && info->_keyword);
}

void MVWebService::matchRemote(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  sendRecord(kMatchRemote, info, std::move(answers));
}

void MVWebService::matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  sendRecord(kMatchOfficialRemote, info, std::move(answers));
}

void MVWebService::exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& info, Answers answers) {
  sendRecord(kExactMatchOfficialRemote, info, std::move(answers));
}

void MVWebService::searchRemoteModel(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  sendRecord(kSearchRemoteModel, info, std::move(answers));
}

void MVWebService::searchOfficialRemoteModel(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  sendRecord(kSearchOfficialRemoteModel, info, std::move(answers));
}

void MVWebService::fetchRemoteTestKeys(const std::optional<std::string>& remoteId, Answers answers) {
  // The type is chosen before sendText looks at the id. For an absent or empty id the choice has
  // no effect, because nothing is sent then.
  sendText(MVRemoteUtil::isOfficialRemoteId(remoteId) ? kOfficialRemoteTestKeys : kRemoteTestKeys, remoteId,
           std::move(answers));
}

void MVWebService::uploadSceneRemoteSettings(const std::shared_ptr<MVSceneRemoteSettings>& settings,
                                             Answers answers) {
  sendRecord(kUploadSceneSettings, settings, std::move(answers));
}

void MVWebService::downloadSceneRemoteSettings(const std::optional<std::string>& userId, Answers answers) {
  sendText(kDownloadSceneSettings, userId, std::move(answers));
}

void MVWebService::fetchTVForecastingByType(int64_t type, Answers answers) {
  // The type travels as text, not as a number: 3 becomes "3", while 0 becomes the empty text.
  send(kForecastByType, Json(type == 0 ? std::string() : std::to_string(type)), std::move(answers));
}

void MVWebService::fetchTVForecastingByDate(const std::optional<std::string>& date,
                                            const std::optional<WebRecords<MVTvChannel>>& channels,
                                            Answers answers) {
  // Starts as an array so that absent channels are sent as [] and not as null.
  Json ids = Json::array();
  if (channels) {
    for (const auto& channel : *channels) {
      // Null entries are skipped, so the id list can be shorter than the channel list.
      if (!channel) continue;
      Json id = channel->objectForKey("channel_id");
      // "channel_id" wins and keeps the JSON type it has; `_id` is used only when that value is
      // null. Repeated ids are not merged.
      ids.push_back(id.is_null() ? Json(channel->_id) : id);
    }
  }
  Json data = Json::object();
  data["channel_ids"] = ids;
  data["date"] = date ? Json(*date) : Json();
  send(kForecastByDate, data, std::move(answers));
}

void MVWebService::fetchChannelInfo(const std::optional<Json>& value, Answers answers) {
  // The value is passed on unchecked, so an absent one reaches `send` as it is.
  send(kChannelInfo, value, std::move(answers));
}

void MVWebService::fetchProgramInfo(int64_t programId, Answers answers) {
  send(kProgramInfo, Json(programId), std::move(answers));
}

void MVWebService::uploadWatchRecs(const std::optional<WebRecords<MVModel>>& records, Answers answers) {
  // Absent records still produce a request, with an empty list as its data.
  Json list = Json::array();
  if (records) list = MVModel::objectToJsonArray(*records);
  send(kUploadWatchRecs, list, std::move(answers));
}

void MVWebService::fetchProviderConfig(int64_t cityId, const std::shared_ptr<MVModel>& provider, Answers answers) {
  // A null provider keeps its place as JSON null, so city 5 without a provider is sent as [5,
  // null].
  send(kProviderConfig, Json::array({cityId, provider ? provider->toJsonObject() : Json()}), std::move(answers));
}

void MVWebService::uploadProviderConfig(const std::shared_ptr<MVModel>& setting, Answers answers) {
  sendRecord(kUploadProviderConfig, setting, std::move(answers));
}

void MVWebService::uploadChannelConfig(const std::shared_ptr<MVModel>& setting, Answers answers) {
  sendRecord(kUploadChannelConfig, setting, std::move(answers));
}

void MVWebService::fetchChannelConfig(const std::optional<Json>& value, Answers answers) {
  send(kChannelConfig, value, std::move(answers));
}

void MVWebService::fetchRecommendRemotes(int64_t cityId, int64_t providerId, Answers answers) {
  // City first, provider second. Both are plain integers, so the compiler would not notice if they
  // were swapped.
  send(kRecommendRemotes, Json::array({cityId, providerId}), std::move(answers));
}

void MVWebService::fetchStarInfo(const std::optional<Json>& value, Answers answers) {
  send(kStarInfo, value, std::move(answers));
}

// The operation has no argument; the number 0 fills the place of the request data.
void MVWebService::fetchWebImage(Answers answers) { send(kWebImage, Json(0), std::move(answers)); }
