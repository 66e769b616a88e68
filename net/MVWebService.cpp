// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVWebService.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "account/MVSuggestion.h"
#include "account/MVUser.h"
#include "finding/MVComment.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"
#include "model/MVBrand.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVModel.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "model/MVSceneRemoteSettings.h"
#include "net/MVHttpClientUtilV1.h"
#include "net/MVNetUtil.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "tv/MVChannelNum.h"
#include "tv/MVCityProviderRemote.h"
#include "tv/MVPPProgram.h"
#include "tv/MVRoomConfigSetting.h"
#include "tv/MVStar.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvForeNotice.h"
#include "tv/MVTvShow.h"

// ---------------------------------------------------------------- fallbacks

bool WebServiceFallbacks::beforeSending(MVWebService&, int64_t, Json&, const WebServiceAnswers&) { return false; }
bool WebServiceFallbacks::afterReply(MVWebService&, const WebServiceServerAnswer&, const WebServiceAnswers&) {
  return false;
}
bool WebServiceFallbacks::afterTransportFailure(MVWebService&, int64_t, const WebServiceAnswers&) { return false; }

// ---------------------------------------------------------------- the request table

namespace {

// A reply as the client reads it.
struct Reply {
  int64_t type = 0;
  int32_t code = 1;  // 0 usable, 1 no usable reply, 2 server failure
  std::optional<MVWebResponseParam> response;

  bool usable() const { return code == 0 && response.has_value(); }
  int32_t resultType() const { return response ? response->resultType() : 0; }
  const Json& data() const {
    static const Json kNull;
    return response ? response->data() : kNull;
  }
  bool dataPresent() const { return usable() && !data().is_null(); }
  bool dataObject() const { return usable() && data().is_object(); }
};

enum class Server { User, Official, Guide, Forum, Video };

// What a reply gives: whether the type's test passed, how to hand the result
// on, and the server's remotes for the built-in join.
struct Evaluation {
  bool success = false;
  std::function<void(MVWebService&, const WebServiceAnswers&)> deliver;
  std::optional<WebRecords<MVRemote>> remotes;
};

using Evaluate = Evaluation (*)(MVWebService&, const Reply&);
using OwnCode = int64_t (*)(int32_t resultType);  // 0: the type has no code of its own for it

struct TypeEntry {
  int64_t type;
  Server server;
  const char* path;
  Evaluate evaluate;     // null: no success callback exists
  OwnCode ownCode;       // null: none
  bool everyFailureOne;  // programme guide and web images: every failure is code 1
};

// A callback without a result, sent when the result type is `expected`.
template <int32_t expected, auto slot>
Evaluation whenResult(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.usable() && reply.resultType() == expected;
  ev.deliver = [](MVWebService& service, const WebServiceAnswers& receiver) {
    const auto& fn = receiver.*slot;
    if (!fn) return;
    if constexpr (std::is_invocable_v<decltype(fn), MVWebService&>) {
      fn(service);
    } else {
      fn();
    }
  };
  return ev;
}

// A list of records made from the data, sent when the result type is `expected`.
template <class T, int32_t expected, auto slot>
Evaluation listResult(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == expected;
  if (!ev.success) return ev;
  auto list = T::objectsWithDictionaryArray(reply.data());
  if constexpr (std::is_same_v<T, MVRemote>) ev.remotes = list;
  ev.deliver = [list](MVWebService& service, const WebServiceAnswers& receiver) {
    const auto& fn = receiver.*slot;
    if (!fn) return;
    if constexpr (std::is_invocable_v<decltype(fn), MVWebService&, const WebRecords<T>&>) {
      fn(service, list);
    } else {
      fn(list);
    }
  };
  return ev;
}

// One record made from the data (an object), sent when the result type is `expected`.
template <class T, int32_t expected, auto slot>
Evaluation recordResult(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataObject() && reply.resultType() == expected;
  if (!ev.success) return ev;
  auto record = T::objectWithDictionary(reply.data());
  ev.deliver = [record](MVWebService& service, const WebServiceAnswers& receiver) {
    const auto& fn = receiver.*slot;
    if (!fn) return;
    if constexpr (std::is_invocable_v<decltype(fn), MVWebService&, std::shared_ptr<T>>) {
      fn(service, record);
    } else {
      fn(record);
    }
  };
  return ev;
}

Evaluation userRegistered(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataObject() && reply.resultType() == 0;
  if (!ev.success) return ev;
  auto user = MVUser::objectWithDictionary(reply.data());
  ev.deliver = [user](MVWebService& service, const WebServiceAnswers& receiver) {
    if (receiver.userRegisterFinished) receiver.userRegisterFinished(service, user);
  };
  return ev;
}

// The completeness flag of a login: "user_info_perfect" of the further values.
bool userInfoComplete(const MVWebResponseParam& response) {
  const Json& extra = response.extraData();
  auto it = extra.find("user_info_perfect");
  if (it == extra.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    return text == "true" || text == "YES" || text == "yes" || text == "1";
  }
  return false;
}

Evaluation userLoggedIn(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataObject() && reply.resultType() == 0;
  if (!ev.success) return ev;
  auto user = MVUser::objectWithDictionary(reply.data());
  const bool complete = userInfoComplete(*reply.response);
  ev.deliver = [user, complete](MVWebService& service, const WebServiceAnswers& receiver) {
    if (receiver.userLoginFinished) receiver.userLoginFinished(service, user, complete);
  };
  return ev;
}

Evaluation idListFetched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == 0;
  if (!ev.success) return ev;
  Json data = reply.data();
  ev.deliver = [data](MVWebService& service, const WebServiceAnswers& receiver) {
    if (receiver.fetchSelfRemoteIdListFinished) receiver.fetchSelfRemoteIdListFinished(service, data);
  };
  return ev;
}

Evaluation remoteDownloaded(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataObject() && reply.resultType() == 0;
  if (!ev.success) return ev;
  auto remote = MVRemote::objectWithDictionary(reply.data());
  ev.remotes = WebRecords<MVRemote>{remote};
  ev.deliver = [remote](MVWebService& service, const WebServiceAnswers& receiver) {
    service.notifyRemoteDownloaded(receiver, remote);
  };
  return ev;
}

// An upload answered with result type -2 and a brand: the server knows the
// machine's brand better; the stored machine takes it before the callback.
Evaluation remoteUploaded(MVWebService& service, const Reply& reply) {
  Evaluation ev;
  const int32_t result = reply.resultType();
  ev.success = reply.usable() && (result == 0 || result == -2);
  if (!ev.success) return ev;
  if (result == -2 && service.currentRequestType() == MVWebService::kUploadRemote && reply.data().is_object() &&
      service.requestData() && service.requestData()->is_object()) {
    auto brand = MVBrand::objectWithDictionary(reply.data());
    auto remote = MVRemote::objectWithDictionary(*service.requestData());
    auto machine = remote->machine();
    if (machine) {
      machine->setBrand(brand);
      machine->_brand_number = brand->_brand_number;
      if (auto store = MVDataManager::sharedManager()) store->saveMachine(machine);
    }
  }
  ev.deliver = [](MVWebService& s, const WebServiceAnswers& receiver) {
    if (receiver.uploadRemoteFinished) receiver.uploadRemoteFinished(s);
  };
  return ev;
}

// The exact match answers whenever the server did not fail the request; a
// reply that did not open counts as a plain answer without remotes.
Evaluation exactMatched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  const int32_t responseType = reply.response ? reply.response->responseType() : 0;
  ev.success = reply.code == 1 || responseType == 0;
  if (reply.usable() && reply.resultType() == 1000 && !reply.data().is_null())
    ev.remotes = MVRemote::objectsWithDictionaryArray(reply.data());
  if (!ev.success) return ev;
  auto remotes = ev.remotes;
  ev.deliver = [remotes](MVWebService& service, const WebServiceAnswers& receiver) {
    if (receiver.exactMatchRemoteFinished) receiver.exactMatchRemoteFinished(service, remotes);
  };
  return ev;
}

// The forecasts of a date are kept as a property list in Documents, with the
// time of the fetch, for the programme guide to read back.
Evaluation forecastsByDate(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == 0;
  if (!ev.success) return ev;
  // The time of the fetch is kept only with the file it dates.
  if (platform::PropertyList::writeFile(MVNetUtil::documentDirectory() + "/" + MVWebService::kForecastsFile,
                                        reply.data())) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setDate(MVWebService::kForecastsTimeKey, platform::currentClock()->now());
    defaults.synchronize();
  }
  auto list = MVTvForeNotice::objectsWithDictionaryArray(reply.data());
  ev.deliver = [list](MVWebService&, const WebServiceAnswers& receiver) {
    if (receiver.fetchTVForecastByDateAndChannelFinished) receiver.fetchTVForecastByDateAndChannelFinished(list);
  };
  return ev;
}

Evaluation providerConfigFetched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent() && reply.resultType() == 0;
  if (!ev.success) return ev;
  const Json& data = reply.data();
  Json nums = data.is_object() && data.contains("nums") ? data["nums"] : Json::array();
  auto list = MVChannelNum::objectsWithDictionaryArray(nums);
  ev.deliver = [list](MVWebService&, const WebServiceAnswers& receiver) {
    if (receiver.fetchProviderConfigFinished) receiver.fetchProviderConfigFinished(list);
  };
  return ev;
}

Evaluation webImageFetched(MVWebService&, const Reply& reply) {
  Evaluation ev;
  ev.success = reply.dataPresent();
  if (!ev.success) return ev;
  Json data = reply.data();
  ev.deliver = [data](MVWebService&, const WebServiceAnswers& receiver) {
    if (receiver.fetchWebImageFinished) receiver.fetchWebImageFinished(data);
  };
  return ev;
}

int64_t registerCode(int32_t result) { return result == -1 ? 3 : 0; }
int64_t loginCode(int32_t result) { return result == -1 ? 4 : 0; }
int64_t retrieveCode(int32_t result) {
  switch (result) {
    case -1: return 5;
    case -2: return 6;
    case -3: return 7;
    default: return 0;
  }
}
int64_t updateCode(int32_t result) { return result == -2 ? 9 : 8; }
int64_t commentCode(int32_t result) { return result == 2 ? 10 : result == 3 ? 11 : 0; }
int64_t downloadCode(int32_t result) { return result == 3 ? 12 : result == 2 ? 13 : 0; }

using A = WebServiceAnswers;

const std::array<TypeEntry, 39>& typeTable() {
  static const std::array<TypeEntry, 39> table = {{
      {1, Server::Forum, "app/", nullptr, nullptr, false},
      {2, Server::User, "users/register", &userRegistered, &registerCode, false},
      {3, Server::Forum, "member.php", nullptr, nullptr, false},
      {4, Server::User, "users/login", &userLoggedIn, &loginCode, false},
      {5, Server::User, "users/forgot_password", nullptr, nullptr, false},
      {6, Server::User, "users/retrieve_password", &whenResult<0, &A::userRetrievePasswordFinished>, &retrieveCode,
       false},
      {7, Server::User, "users/update", &whenResult<0, &A::updateUserInfoFinished>, &updateCode, false},
      {8, Server::User, "general/comment", &whenResult<0, &A::postCommentFinished>, &commentCode, false},
      {9, Server::User, "general/suggest", &whenResult<0, &A::postSuggestionFinished>, nullptr, false},
      {10, Server::User, "remote/get_my_remotes", &idListFetched, nullptr, false},
      {11, Server::User, "remote/download_remote", &remoteDownloaded, &downloadCode, false},
      {12, Server::Official, "remote/download_remote", &remoteDownloaded, &downloadCode, false},
      {13, Server::User, "remote/upload_remote", &remoteUploaded, nullptr, false},
      {14, Server::User, "remote/upload_user_real_serialnumber", nullptr, nullptr, false},
      {15, Server::User, "remote/delete_remote", &whenResult<0, &A::deleteRemoteFinished>, nullptr, false},
      {16, Server::User, "remote/search_remote", &listResult<MVRemote, 0, &A::searchRemoteFinished>, nullptr, false},
      {17, Server::Official, "remote/search_remote", &listResult<MVRemote, 0, &A::searchRemoteFinished>, nullptr,
       false},
      {18, Server::User, "remote/match_remote", &listResult<MVRemote, 0, &A::matchRemoteFinished>, nullptr, false},
      {19, Server::Official, "remote/match_remote", &listResult<MVRemote, 0, &A::matchRemoteFinished>, nullptr,
       false},
      {20, Server::Official, "remote/exact_match_remote", &exactMatched, nullptr, false},
      {21, Server::User, "remote/match_remote", &listResult<MVRemote, 0, &A::searchRemoteModelFinished>, nullptr,
       false},
      {22, Server::Official, "remote/match_remote", &listResult<MVRemote, 0, &A::searchRemoteModelFinished>, nullptr,
       false},
      {23, Server::User, "remote/load_test_keys", &listResult<MVIrKey, 0, &A::fetchRemoteTestKeysFinished>, nullptr,
       false},
      {24, Server::Official, "remote/load_test_keys", &listResult<MVIrKey, 0, &A::fetchRemoteTestKeysFinished>,
       nullptr, false},
      {25, Server::User, "remote/upload_scene_remote_settings",
       &whenResult<0, &A::uploadSceneRemoteSettingsFinished>, nullptr, false},
      {26, Server::User, "remote/download_scene_remote_settings",
       &recordResult<MVSceneRemoteSettings, 0, &A::downloadSceneRemoteSettingsFinished>, nullptr, false},
      {27, Server::Guide, "load_forenotices_playing",
       &listResult<MVTvForeNotice, 0, &A::fetchTVForecastByTypeFinished>, nullptr, true},
      {28, Server::Guide, "load_tv_forenotices", &forecastsByDate, nullptr, true},
      {29, Server::Guide, "load_channels", &listResult<MVTvChannel, 0, &A::fetchChannelInfoFinished>, nullptr, true},
      {30, Server::Guide, "load_tvshow", &recordResult<MVTvShow, 2001, &A::fetchProgramInfoFinished>, nullptr, true},
      {31, Server::Guide, "upload_tv_watch_records", &whenResult<0, &A::uploadWatchRecsFinished>, nullptr, true},
      {32, Server::Guide, "load_provider_channel_num_settings", &providerConfigFetched, nullptr, true},
      {33, Server::Guide, "upload_provider_setting", &whenResult<600, &A::uploadProviderConfigFinished>, nullptr,
       true},
      {34, Server::Guide, "sync_channel_settings_upload", &whenResult<0, &A::uploadChannelConfigFinished>, nullptr,
       true},
      {35, Server::Guide, "sync_channel_settings_download",
       &recordResult<MVRoomConfigSetting, 0, &A::fetchChannelConfigFinished>, nullptr, true},
      {36, Server::Guide, "load_provider_remotes",
       &listResult<MVCityProviderRemote, 700, &A::fetchRecommendRemotesFinished>, nullptr, true},
      {37, Server::Guide, "load_star", &recordResult<MVStar, 800, &A::fetchStarInfoFinished>, nullptr, true},
      {38, Server::Video, "", nullptr, nullptr, false},
      {39, Server::User, "general/load_messages2", &webImageFetched, nullptr, true},
  }};
  return table;
}

const TypeEntry* entryOf(int64_t type) {
  if (type < 1 || type > 39) return nullptr;
  const TypeEntry& entry = typeTable()[static_cast<size_t>(type - 1)];
  return entry.type == type ? &entry : nullptr;
}

// The types whose replies and failures the built-in database may answer.
bool joinsBuiltIn(int64_t type) {
  return type == MVWebService::kDownloadRemote || type == MVWebService::kDownloadOfficialRemote ||
         type == MVWebService::kSearchOfficialRemote || type == MVWebService::kMatchOfficialRemote ||
         type == MVWebService::kExactMatchOfficialRemote;
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string helpFileName(int32_t language) {
  switch (language) {
    case 0: return "iQuendarHelp.pdf";
    case 1: return "iQuendarHelpTC.pdf";
    default: return "iQuendarHelpEng.pdf";
  }
}

int32_t currentLanguage() {
  auto store = MVDataManager::sharedManager();
  return store ? store->curLang() : -1;
}

// A value of the video catalogue form: texts as they are, anything else as JSON text.
std::string formValue(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return MVModel::jsonEncode(value).value_or("");
}

std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<MVWebService>& sharedSlot() {
  static std::unique_ptr<MVWebService> service;
  return service;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

MVWebService& MVWebService::sharedWebService() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<MVWebService>();
    slot->setEndpoints(ServiceEndpoints::fromUserDefaults());
  }
  return *slot;
}

void MVWebService::resetForTesting() {
  std::unique_ptr<MVWebService> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    old = std::move(sharedSlot());
  }
}

MVWebService::MVWebService()
    : endpoints_(ServiceEndpoints::defaults()),
      fallbacks_(std::make_shared<WebServiceFallbacks>()),
      self_(std::make_shared<MVWebService*>(this)) {}

MVWebService::~MVWebService() {
  *self_ = nullptr;
  for (const auto& request : {postRequest_, getRequest_, downloadRequest_}) {
    if (request) request->handle.cancel();
  }
}

void MVWebService::setFallbacks(std::shared_ptr<WebServiceFallbacks> fallbacks) {
  fallbacks_ = fallbacks ? std::move(fallbacks) : std::make_shared<WebServiceFallbacks>();
}

// ---------------------------------------------------------------- addresses

std::optional<std::string> MVWebService::baseFor(int64_t type) const {
  const TypeEntry* entry = entryOf(type);
  if (!entry) return std::nullopt;
  switch (entry->server) {
    case Server::User: return endpoints_.user;
    case Server::Official: return endpoints_.official;
    case Server::Guide: return endpoints_.guide;
    case Server::Forum: return endpoints_.forum;
    case Server::Video: return endpoints_.video;
  }
  return std::nullopt;
}

std::optional<std::string> MVWebService::getRequestURL(int64_t type) const {
  auto base = baseFor(type);
  if (!base) return std::nullopt;
  std::string path = entryOf(type)->path;
  if (type == kHelpDocument) path += helpFileName(currentLanguage());
  return *base + path;
}

// ---------------------------------------------------------------- answering

WebServiceAnswers MVWebService::receiverFor(const std::optional<WebServiceAnswers>& answers) const {
  if (answers) return *answers;
  if (auto delegate = delegate_.lock()) return delegate->answers;
  return {};
}

void MVWebService::notifyFailure(const WebServiceAnswers& receiver, int64_t type, int64_t code) {
  if (receiver.requestFailed) receiver.requestFailed(*this, type, code);
}

void MVWebService::notifyRemoteDownloaded(const WebServiceAnswers& receiver, const std::shared_ptr<MVRemote>& remote) {
  if (!receiver.downloadRemoteFinished) return;
  receiver.downloadRemoteFinished(*this, remote);
  if (!remote) return;
  auto machine = remote->machine();
  addDownloadRemoteTalkingData(machine ? machine->_machineType : -1);
}

std::string MVWebService::downloadLabel(int32_t machineType) {
  switch (machineType) {
    case 1: return "电视";
    case 2: return "空调";
    case 4: return "投影仪";
    case 5: return "机顶盒";
    case 6: return "DVD";
    case 7: return "单反";
    case 8: return "灯泡";
    case 9: return "功放";
    case 10: return "IPTV";
    case 11: return "盒子";
    default: return "其他类型";
  }
}

void MVWebService::addDownloadRemoteTalkingData(int32_t machineType) {
  if (auto recorder = platform::analytics()) recorder->event(kDownloadEvent, downloadLabel(machineType));
}

// ---------------------------------------------------------------- send primitives

void MVWebService::doPostRequest(int64_t type, const std::optional<Json>& data,
                                 std::optional<WebServiceAnswers> answers) {
  inProgress_ = false;
  if (!data || data->is_null()) return;
  auto url = getRequestURL(type);
  if (!url) return;
  auto envelope = MVHttpClientUtilV1::buildRequestParam(data);
  if (!envelope) return;
  if (type != kSearchOfficialRemote) localSearchPageIndex_ = -1;
  currentRequestType_ = type;

  auto request = std::make_shared<WebServiceRequest>();
  request->type = type;
  request->url = *url;
  request->answers = std::move(answers);

  std::weak_ptr<MVWebService*> weak = self_;
  platform::HttpOptions options;
  options.timeoutMs = postTimeoutMs_;
  options.tag = std::to_string(type);
  options.started = [weak, request] {
    if (auto self = weak.lock(); self && *self) (*self)->requestStarted(request);
  };
  auto client = platform::httpClient();
  if (!client) return;
  request->handle = client->postForm(*url, {{"client_request_params", *envelope}}, options,
                                     [weak, request](const platform::HttpResult& result) {
                                       auto self = weak.lock();
                                       if (!self || !*self || request->silenced) return;
                                       if (result.ok()) {
                                         (*self)->requestFinished(request, *result.response);
                                       } else {
                                         (*self)->requestFailed(request);
                                       }
                                     });
  postRequest_ = request;
  requestData_ = data;
}

void MVWebService::bbsPostRequest(int64_t type, const std::optional<Json>& data) {
  if (type != kUserRegisterOnBBS || !data || data->is_null()) return;
  currentRequestType_ = type;
  Json params = Json::object();
  params["app_version"] = 90;
  params["params"] = *data;
  auto text = MVModel::jsonEncode(params);
  auto url = getRequestURL(type);
  auto client = platform::httpClient();
  if (!text || !url || !client) return;
  platform::HttpOptions options;
  options.timeoutMs = postTimeoutMs_;
  options.tag = std::to_string(type);
  // Nobody reads the forum's answer.
  client->postForm(*url, {{"client", "iphone"}, {"action", "register_bbs"}, {"params", *text}}, options,
                   [](const platform::HttpResult&) {});
}

void MVWebService::pppPostRequest(int64_t type, const std::optional<Json>& data,
                                  std::function<void(const std::optional<Json>&, int)> completion) {
  if (!data || data->is_null()) return;
  auto url = getRequestURL(type);
  auto client = platform::httpClient();
  if (!url || !client) return;
  currentRequestType_ = type;
  platform::HttpFields fields{{"apptoken", kVideoAppToken}};
  if (data->is_object()) {
    for (const auto& [name, value] : data->items()) fields.emplace_back(name, formValue(value));
  }
  platform::HttpOptions options;
  options.timeoutMs = postTimeoutMs_;
  options.tag = std::to_string(type);
  client->postForm(*url, fields, options, [completion](const platform::HttpResult& result) {
    if (!completion) return;
    if (!result.ok()) {
      completion(std::nullopt, 1);
      return;
    }
    completion(MVModel::jsonDecodeData(result.response->body), 0);
  });
}

void MVWebService::doDownloadRequest(int64_t type, const std::string& url, const std::string& destPath,
                                     const std::string& tempPath, std::optional<WebServiceAnswers> answers) {
  if (url.empty() || destPath.empty()) return;
  auto client = platform::httpClient();
  if (!client) return;
  currentRequestType_ = type;
  auto request = std::make_shared<WebServiceRequest>();
  request->type = type;
  request->url = url;
  request->destPath = destPath;
  request->tempPath = tempPath.empty() ? destPath + ".download" : tempPath;
  request->answers = std::move(answers);

  std::weak_ptr<MVWebService*> weak = self_;
  platform::HttpOptions options;
  options.timeoutMs = downloadTimeoutMs_;
  options.tag = std::to_string(type);
  options.started = [weak, request] {
    if (auto self = weak.lock(); self && *self) (*self)->requestStarted(request);
  };
  request->handle = client->download(url, destPath, request->tempPath, options,
                                     [weak, request](const platform::HttpResult& result) {
                                       auto self = weak.lock();
                                       if (!self || !*self || request->silenced) return;
                                       if (result.ok()) {
                                         (*self)->requestFinished(request, *result.response);
                                       } else {
                                         (*self)->requestFailed(request);
                                       }
                                     });
  downloadRequest_ = request;
}

void MVWebService::doGetRequest(int64_t) { inProgress_ = false; }

void MVWebService::cancelRequest() {
  for (const auto& request : {postRequest_, getRequest_, downloadRequest_}) {
    if (!request) continue;
    request->silenced = true;
    request->handle.cancel();
  }
}

// ---------------------------------------------------------------- outcomes

void MVWebService::requestStarted(const std::shared_ptr<WebServiceRequest>& request) {
  if (!request->silenced) inProgress_ = true;
}

void MVWebService::requestFinished(const std::shared_ptr<WebServiceRequest>& request,
                                   const platform::HttpResponse& response) {
  inProgress_ = false;
  if (!request->destPath.empty()) {
    handleHelpDownload(request, response);
  } else {
    handleReply(request, response);
  }
}

// A download counts only with a 2xx status; the HTTP client has then moved
// the file onto its destination, and otherwise left the old file alone.
void MVWebService::handleHelpDownload(const std::shared_ptr<WebServiceRequest>& request,
                                      const platform::HttpResponse& response) {
  const WebServiceAnswers receiver = receiverFor(request->answers);
  if (response.status < 200 || response.status > 299) {
    notifyFailure(receiver, request->type, 1);
    return;
  }
  if (request->type == kHelpDocument && receiver.downloadHelpDocumentFinished)
    receiver.downloadHelpDocumentFinished(*this, request->destPath);
}

void MVWebService::handleReply(const std::shared_ptr<WebServiceRequest>& request,
                               const platform::HttpResponse& response) {
  const int64_t type = request->type;
  const WebServiceAnswers receiver = receiverFor(request->answers);

  // The HTTP status of an enveloped post is not looked at: the envelope decides.
  Reply reply;
  reply.type = type;
  if (auto body = MVModel::jsonDecodeData(response.body)) reply.response = MVHttpClientUtilV1::extractResponseParam(*body);
  reply.code = !reply.response ? 1 : reply.response->responseType() == -1 ? 2 : 0;

  const TypeEntry* entry = entryOf(type);
  if (!entry || !entry->evaluate) {
    if (reply.code != 0) notifyFailure(receiver, type, reply.code);
    return;
  }
  Evaluation ev = entry->evaluate(*this, reply);
  if (joinsBuiltIn(type)) {
    WebServiceServerAnswer answer;
    answer.type = type;
    answer.replyCode = reply.code;
    answer.response = reply.response;
    answer.remotes = ev.remotes;
    if (fallbacks_->afterReply(*this, answer, receiver)) return;
  }
  if (ev.success) {
    if (ev.deliver) ev.deliver(*this, receiver);
    return;
  }
  int64_t code = reply.code;
  if (entry->everyFailureOne) {
    code = 1;
  } else if (code == 0 && entry->ownCode) {
    if (const int64_t own = entry->ownCode(reply.resultType())) code = own;
  }
  notifyFailure(receiver, type, code == 0 ? 1 : code);
}

void MVWebService::requestFailed(const std::shared_ptr<WebServiceRequest>& request) {
  inProgress_ = false;
  const WebServiceAnswers receiver = receiverFor(request->answers);
  if (joinsBuiltIn(request->type) && fallbacks_->afterTransportFailure(*this, request->type, receiver)) return;
  transportFailure_ = true;
  notifyFailure(receiver, request->type, 1);
  transportFailure_ = false;
}

void MVWebService::sendWithFallback(int64_t type, Json data, Answers answers) {
  const WebServiceAnswers receiver = receiverFor(answers);
  if (fallbacks_->beforeSending(*this, type, data, receiver)) return;
  doPostRequest(type, data, std::move(answers));
}

// ---------------------------------------------------------------- operations

void MVWebService::downloadHelpDocument(Answers answers) {
  auto url = getRequestURL(kHelpDocument);
  if (!url) return;
  doDownloadRequest(kHelpDocument, *url, MVNetUtil::documentDirectory() + "/help.pdf",
                    MVNetUtil::cacheDirectory() + "/help.pdf", std::move(answers));
}

void MVWebService::userRegister(const std::shared_ptr<MVUser>& user, Answers answers) {
  if (!user) return;
  userRegisterOnBBS(user);
  doPostRequest(kUserRegister, user->toJsonObject(), std::move(answers));
}

void MVWebService::userRegisterOnBBS(const std::shared_ptr<MVUser>& user) {
  if (!user) return;
  Json data = Json::object();
  data["email"] = user->_email ? Json(*user->_email) : Json();
  data["nickName"] = user->_nickName ? Json(*user->_nickName) : Json();
  data["password"] = user->_password ? Json(*user->_password) : Json();
  bbsPostRequest(kUserRegisterOnBBS, data);
}

void MVWebService::userLoginWithEmail(const std::optional<std::string>& email,
                                      const std::optional<std::string>& password, Answers answers) {
  Json data = Json::object();
  data["email"] = email ? Json(*email) : Json();
  data["password"] = password ? Json(*password) : Json();
  doPostRequest(kUserLogin, data, std::move(answers));
}

void MVWebService::userRetrievePassword(const std::shared_ptr<MVUser>& user, Answers answers) {
  if (!user) return;
  Json data = Json::object();
  data["email"] = user->_email ? Json(*user->_email) : Json();
  doPostRequest(kRetrievePassword, data, std::move(answers));
}

void MVWebService::updateUserInfo(const std::shared_ptr<MVUser>& user, Answers answers) {
  if (!user) return;
  doPostRequest(kUpdateUserInfo, user->toJsonObject(), std::move(answers));
}

void MVWebService::postComment(const std::shared_ptr<MVComment>& comment, Answers answers) {
  if (!comment || !present(comment->_controller_id)) return;
  doPostRequest(kPostComment, comment->toJsonObject(), std::move(answers));
}

void MVWebService::postSuggestion(const std::shared_ptr<MVSuggestion>& suggestion, Answers answers) {
  if (!suggestion || !present(suggestion->_userId)) return;
  doPostRequest(kPostSuggestion, suggestion->toJsonObject(), std::move(answers));
}

void MVWebService::fetchSelfRemoteIdList(const std::optional<std::string>& userId, Answers answers) {
  if (!present(userId)) return;
  doPostRequest(kSelfRemoteIdList, Json(*userId), std::move(answers));
}

void MVWebService::downloadRemote(const std::optional<std::string>& remoteId,
                                  const std::optional<std::string>& userId, Answers answers) {
  if (!present(remoteId)) return;
  if (MVRemoteUtil::isOfficialRemoteId(remoteId)) {
    downloadOfficialRemote(remoteId, userId, std::move(answers));
    return;
  }
  doPostRequest(kDownloadRemote, Json::array({*remoteId, userId.value_or(""), MVNetUtil::getUserDeviceUUID()}),
                std::move(answers));
}

void MVWebService::downloadOfficialRemote(const std::optional<std::string>& remoteId,
                                          const std::optional<std::string>& userId, Answers answers) {
  if (!present(remoteId)) return;
  sendWithFallback(kDownloadOfficialRemote,
                   Json::array({*remoteId, userId.value_or(""), MVNetUtil::getUserDeviceUUID()}), std::move(answers));
}

void MVWebService::uploadRemote(const std::shared_ptr<MVRemote>& remote, Answers answers) {
  if (!remote || !remote->belongToCurrentUser()) return;
  Json data = remote->toJsonObject();
  data["visibility"] = MVRemoteUtil::checkRemoteVisibility(remote);
  doPostRequest(kUploadRemote, data, std::move(answers));
}

void MVWebService::uploadUserModefiedRemoteModel(const std::optional<Json>& first,
                                                 const std::optional<std::string>& model, Answers answers) {
  if (!first || first->is_null() || !model || MVRemoteUtil::isGeneratedModelName(model)) return;
  doPostRequest(kUploadUserModel, Json::array({*first, *model}), std::move(answers));
}

void MVWebService::deleteRemote(const std::optional<std::string>& remoteId, const std::optional<std::string>& userId,
                                Answers answers) {
  if (!present(remoteId) || !present(userId)) return;
  doPostRequest(kDeleteRemote, Json::array({*remoteId, *userId, MVNetUtil::getUserDeviceUUID()}), std::move(answers));
}

// Nothing without a keyword; the empty text is one (a search screen opens with it).
void MVWebService::searchRemote(const std::shared_ptr<MVSearchPageInfo>& info, Answers answers) {
  if (!info || !info->_keyword) return;
  doPostRequest(kSearchRemote, info->toJsonObject(), std::move(answers));
}

void MVWebService::searchOfficialRemote(const std::shared_ptr<MVSearchPageInfo>& info, Answers answers) {
  if (!info || !info->_keyword) return;
  sendWithFallback(kSearchOfficialRemote, info->toJsonObject(), std::move(answers));
}

void MVWebService::matchRemote(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  if (!info) return;
  doPostRequest(kMatchRemote, info->toJsonObject(), std::move(answers));
}

void MVWebService::matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  if (!info) return;
  sendWithFallback(kMatchOfficialRemote, info->toJsonObject(), std::move(answers));
}

void MVWebService::exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& info, Answers answers) {
  if (!info) return;
  sendWithFallback(kExactMatchOfficialRemote, info->toJsonObject(), std::move(answers));
}

void MVWebService::searchRemoteModel(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  if (!info) return;
  doPostRequest(kSearchRemoteModel, info->toJsonObject(), std::move(answers));
}

void MVWebService::searchOfficialRemoteModel(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers) {
  if (!info) return;
  sendWithFallback(kSearchOfficialRemoteModel, info->toJsonObject(), std::move(answers));
}

void MVWebService::fetchRemoteTestKeys(const std::optional<std::string>& remoteId, Answers answers) {
  if (!present(remoteId)) return;
  const int64_t type = MVRemoteUtil::isOfficialRemoteId(remoteId) ? kOfficialRemoteTestKeys : kRemoteTestKeys;
  doPostRequest(type, Json(*remoteId), std::move(answers));
}

void MVWebService::uploadSceneRemoteSettings(const std::shared_ptr<MVSceneRemoteSettings>& settings,
                                             Answers answers) {
  if (!settings) return;
  doPostRequest(kUploadSceneSettings, settings->toJsonObject(), std::move(answers));
}

void MVWebService::downloadSceneRemoteSettings(const std::optional<std::string>& userId, Answers answers) {
  if (!present(userId)) return;
  doPostRequest(kDownloadSceneSettings, Json(*userId), std::move(answers));
}

void MVWebService::fetchTVForecastingByType(int64_t type, Answers answers) {
  doPostRequest(kForecastByType, Json(type == 0 ? std::string() : std::to_string(type)), std::move(answers));
}

void MVWebService::fetchTVForecastingByDate(const std::optional<std::string>& date,
                                            const std::optional<WebRecords<MVTvChannel>>& channels,
                                            Answers answers) {
  Json ids = Json::array();
  if (channels) {
    for (const auto& channel : *channels) {
      if (!channel) continue;
      Json id = channel->objectForKey("channel_id");
      ids.push_back(id.is_null() ? Json(channel->_id) : id);
    }
  }
  Json data = Json::object();
  data["channel_ids"] = ids;
  data["date"] = date ? Json(*date) : Json();
  doPostRequest(kForecastByDate, data, std::move(answers));
}

void MVWebService::fetchChannelInfo(const std::optional<Json>& value, Answers answers) {
  doPostRequest(kChannelInfo, value, std::move(answers));
}

void MVWebService::fetchProgramInfo(int64_t programId, Answers answers) {
  doPostRequest(kProgramInfo, Json(programId), std::move(answers));
}

void MVWebService::uploadWatchRecs(const std::optional<WebRecords<MVModel>>& records, Answers answers) {
  Json list = Json::array();
  if (records) list = MVModel::objectToJsonArray(*records);
  doPostRequest(kUploadWatchRecs, list, std::move(answers));
}

void MVWebService::fetchProviderConfig(int64_t cityId, const std::shared_ptr<MVModel>& provider, Answers answers) {
  doPostRequest(kProviderConfig, Json::array({cityId, provider ? provider->toJsonObject() : Json()}),
                std::move(answers));
}

void MVWebService::uploadProviderConfig(const std::shared_ptr<MVModel>& setting, Answers answers) {
  if (!setting) return;
  doPostRequest(kUploadProviderConfig, setting->toJsonObject(), std::move(answers));
}

void MVWebService::uploadChannelConfig(const std::shared_ptr<MVModel>& setting, Answers answers) {
  if (!setting) return;
  doPostRequest(kUploadChannelConfig, setting->toJsonObject(), std::move(answers));
}

void MVWebService::fetchChannelConfig(const std::optional<Json>& value, Answers answers) {
  doPostRequest(kChannelConfig, value, std::move(answers));
}

void MVWebService::fetchRecommendRemotes(int64_t cityId, int64_t providerId, Answers answers) {
  doPostRequest(kRecommendRemotes, Json::array({cityId, providerId}), std::move(answers));
}

void MVWebService::fetchStarInfo(const std::optional<Json>& value, Answers answers) {
  doPostRequest(kStarInfo, value, std::move(answers));
}

void MVWebService::fetchWebImage(Answers answers) { doPostRequest(kWebImage, Json(0), std::move(answers)); }

// ---------------------------------------------------------------- video catalogue

namespace {

constexpr const char* kVideoExtendPaged = "name,cover,category,isend,unum,director,actor,desc,source,mins";
constexpr const char* kVideoExtendCached = "name,cover,category,isend,unum,director,desc,starring,source,mins";

// "data" of a provider reply whose "status" is 200, when it is an object.
std::optional<Json> videoData(const std::optional<Json>& reply) {
  if (!reply || !reply->is_object()) return std::nullopt;
  auto status = reply->find("status");
  if (status == reply->end()) return std::nullopt;
  const bool ok = (status->is_number() && status->get<double>() == 200) ||
                  (status->is_string() && status->get_ref<const std::string&>() == "200");
  if (!ok) return std::nullopt;
  auto data = reply->find("data");
  if (data == reply->end() || !data->is_object()) return std::nullopt;
  return *data;
}

// "data"."list" of a provider reply whose "status" is 200, when it is a list.
std::optional<Json> videoList(const std::optional<Json>& reply) {
  auto data = videoData(reply);
  if (!data) return std::nullopt;
  auto list = data->find("list");
  if (list == data->end() || !list->is_array()) return std::nullopt;
  return *list;
}

Json videoFields(const char* method) {
  Json fields = Json::object();
  fields["method"] = method;
  return fields;
}

// The cache file's creation time, when it holds a readable one.
std::optional<Date> cacheTime(const Json& cache) {
  if (!cache.is_object()) return std::nullopt;
  auto time = cache.find("time");
  if (time == cache.end()) return std::nullopt;
  return platform::UserDefaults::dateFromValue(*time);
}

}  // namespace

std::string MVWebService::programCachePath() { return MVNetUtil::documentDirectory() + "/" + kProgramCacheFile; }

void MVWebService::fetchProgramByCategory(int64_t category, int64_t tag, const std::shared_ptr<MVSearchPageInfo>& info,
                                          VideoCompletion completion) {
  if (!info) return;
  Json fields = videoFields("core.video.list");
  fields["extend"] = kVideoExtendPaged;
  fields["category"] = category;
  fields["tag"] = tag;
  fields["page"] = info->_page_index;
  fields["pageSize"] = info->_page_size;
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (completion) completion(videoData(reply), flag);
  });
}

void MVWebService::fetchProgramByPage(const std::shared_ptr<MVSearchPageInfo>& info, VideoCompletion completion) {
  if (!info) return;
  Json fields = videoFields("core.video.search");
  fields["extend"] = kVideoExtendPaged;
  fields["ktype"] = "1";
  fields["key"] = info->_keyword.value_or("");
  fields["page"] = info->_page_index;
  fields["pageSize"] = info->_page_size;
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (completion) completion(videoData(reply), flag);
  });
}

void MVWebService::fetchsearchSuggestListByKey(
    const std::optional<std::string>& key,
    std::function<void(const std::optional<std::vector<std::string>>&, int)> completion) {
  Json fields = videoFields("core.video.searchsuggest");
  fields["extend"] = "name";
  fields["page"] = 1;
  fields["pageSize"] = 5;
  fields["ktype"] = "1";
  fields["key"] = key.value_or("");
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (!completion) return;
    auto list = videoList(reply);
    if (!list) {
      completion(std::nullopt, flag);
      return;
    }
    std::vector<std::string> names;
    for (const auto& item : *list) {
      if (!item.is_object()) continue;
      auto name = item.find("name");
      if (name != item.end() && name->is_string()) names.push_back(name->get<std::string>());
    }
    completion(names, flag);
  });
}

void MVWebService::fetchTVListByVid(const std::optional<std::string>& vid,
                                    const std::shared_ptr<MVSearchPageInfo>& info, VideoCompletion completion) {
  if (!info) return;
  Json fields = videoFields("core.video.tvlist");
  fields["page"] = info->_page_index;
  fields["pageSize"] = info->_page_size;
  fields["vid"] = vid.value_or("");
  pppPostRequest(kVideoCatalogue, fields, [completion](const std::optional<Json>& reply, int flag) {
    if (completion) completion(videoData(reply), flag);
  });
}

void MVWebService::fetchProgramListByCategory(
    int64_t category, int64_t tag, const std::shared_ptr<MVSearchPageInfo>& info,
    std::function<void(const WebRecords<MVPPProgram>&, int)> completion) {
  const std::string categoryText = std::to_string(category);
  const std::string tagText = std::to_string(tag);
  std::optional<Json> cached;
  int cacheFlag = 1;
  pppLocalPlistByCategory(categoryText, tagText, [&](const std::optional<Json>& list, int flag) {
    cached = list;
    cacheFlag = flag;
  });
  if (cached && cached->is_array()) {
    if (completion) completion(MVPPProgram::objectsWithDictionaryArray(*cached), cacheFlag);
    return;
  }
  Json fields = videoFields("core.video.list");
  fields["extend"] = kVideoExtendCached;
  fields["category"] = category;
  fields["tag"] = tag;
  fields["page"] = 1;
  fields["pageSize"] = info ? info->_page_size : 30;
  std::weak_ptr<MVWebService*> weak = self_;
  pppPostRequest(kVideoCatalogue, fields,
                 [weak, completion, categoryText, tagText](const std::optional<Json>& reply, int flag) {
                   auto list = videoList(reply);
                   if (!list) {
                     if (completion) completion({}, flag);
                     return;
                   }
                   if (auto self = weak.lock(); self && *self) (*self)->writePlistWithType(categoryText, tagText, list);
                   if (completion) completion(MVPPProgram::objectsWithDictionaryArray(*list), flag);
                 });
}

void MVWebService::pppLocalPlistByCategory(const std::string& category, const std::string& tag,
                                           const std::function<void(const std::optional<Json>&, int)>& completion) {
  const std::string path = programCachePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (completion) completion(std::nullopt, 1);
    return;
  }
  auto cache = platform::PropertyList::readStoredFile(path);
  auto created = cache ? cacheTime(*cache) : std::nullopt;
  // Compared this way round: the difference of two far-apart dates would not fit.
  if (created && *created < platform::currentClock()->now() - std::chrono::seconds(kProgramCacheLifetimeS)) {
    std::filesystem::remove(path, ec);
    if (completion) completion(std::nullopt, 1);
    return;
  }
  std::optional<Json> entry;
  if (cache && cache->is_object()) {
    auto data = cache->find("data");
    if (data != cache->end() && data->is_object()) {
      auto byCategory = data->find(category);
      if (byCategory != data->end() && byCategory->is_object()) {
        auto byTag = byCategory->find(tag);
        if (byTag != byCategory->end()) entry = *byTag;
      }
    }
  }
  if (completion) completion(entry, 0);
}

void MVWebService::writePlistWithType(const std::string& category, const std::string& tag,
                                      const std::optional<Json>& list) {
  if (!list || list->is_null()) return;
  const std::string path = programCachePath();
  // A file that cannot be read is moved aside first; one of the wrong shape
  // is replaced by a new one.
  std::optional<Json> cache = platform::PropertyList::readStoredFile(path);
  if (!cache || !cacheTime(*cache) || !cache->contains("data") || !(*cache)["data"].is_object()) {
    cache = Json::object();
    (*cache)["time"] = platform::UserDefaults::dateValue(platform::currentClock()->now());
    (*cache)["data"] = Json::object();
  }
  Json& data = (*cache)["data"];
  if (!data.contains(category) || !data[category].is_object()) data[category] = Json::object();
  data[category][tag] = *list;
  platform::PropertyList::writeFile(path, *cache);
}
