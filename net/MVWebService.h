// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the older web services: the user and remote server, the
// official remote server, the programme-guide server, the forum and the
// video catalogue service.
//
// Each operation turns its arguments into request data and hands them to one
// of four send primitives: an enveloped form post (the V1 envelope), the
// forum sign-up post, the video catalogue post and a file download. Replies
// come back on the main queue and are evaluated by their request type alone
// (one table: type -> server, path, sender, evaluation, callback, own failure
// codes).
//
// Who hears the outcome:
//  - An operation may be given its own WebServiceAnswers. They stay with the
//    request, and its outcome goes to them alone, also when the object that
//    sent the request is gone (the closures decide what they keep alive).
//  - Without them, the outcome goes to the delegate that is current when the
//    reply is handled (a weak reference; the last one set wins).
//  - A callback goes out only when its slot is set; otherwise the outcome is
//    dropped without a trace.
//
// Everything runs on the main thread; nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/MVWebResponseParam.h"
#include "net/ServiceEndpoints.h"
#include "platform/HttpClient.h"
#include "platform/Types.h"

class MVBrand;
class MVComment;
class MVExactMatchPageInfo;
class MVIrKey;
class MVMatchPageInfo;
class MVModel;
class MVPPProgram;
class MVRemote;
class MVRoomConfigSetting;
class MVSceneRemoteSettings;
class MVSearchPageInfo;
class MVSuggestion;
class MVTvChannel;
class MVTvForeNotice;
class MVTvShow;
class MVChannelNum;
class MVCityProviderRemote;
class MVStar;
class MVUser;
class MVWebService;

template <class T>
using WebRecords = std::vector<std::shared_ptr<T>>;

// The 31 answers of the web client, in the order of its callbacks. A slot
// that is set answers its callback.
struct WebServiceAnswers {
  std::function<void(MVWebService&, int64_t requestType, int64_t errorCode)> requestFailed;
  std::function<void(MVWebService&, const std::string& path)> downloadHelpDocumentFinished;
  std::function<void(MVWebService&, std::shared_ptr<MVUser>)> userRegisterFinished;
  std::function<void(MVWebService&, std::shared_ptr<MVUser>, bool userInfoComplete)> userLoginFinished;
  std::function<void(MVWebService&)> userRetrievePasswordFinished;
  std::function<void(MVWebService&)> updateUserInfoFinished;
  std::function<void(MVWebService&)> postCommentFinished;
  std::function<void(MVWebService&)> postSuggestionFinished;
  std::function<void(MVWebService&, const Json& idList)> fetchSelfRemoteIdListFinished;
  std::function<void(MVWebService&, std::shared_ptr<MVRemote>)> downloadRemoteFinished;
  std::function<void(MVWebService&)> uploadRemoteFinished;
  std::function<void(MVWebService&)> deleteRemoteFinished;
  std::function<void(MVWebService&, const WebRecords<MVRemote>&)> searchRemoteFinished;
  std::function<void(MVWebService&, const WebRecords<MVRemote>&)> matchRemoteFinished;
  // No list when neither the server nor the built-in database gave remotes.
  std::function<void(MVWebService&, const std::optional<WebRecords<MVRemote>>&)> exactMatchRemoteFinished;
  std::function<void(MVWebService&, const WebRecords<MVRemote>&)> searchRemoteModelFinished;
  std::function<void(MVWebService&, const WebRecords<MVIrKey>&)> fetchRemoteTestKeysFinished;
  std::function<void(MVWebService&)> uploadSceneRemoteSettingsFinished;
  std::function<void(MVWebService&, std::shared_ptr<MVSceneRemoteSettings>)> downloadSceneRemoteSettingsFinished;
  std::function<void(const WebRecords<MVTvForeNotice>&)> fetchTVForecastByTypeFinished;
  std::function<void(const WebRecords<MVTvForeNotice>&)> fetchTVForecastByDateAndChannelFinished;
  std::function<void(const WebRecords<MVTvChannel>&)> fetchChannelInfoFinished;
  std::function<void(std::shared_ptr<MVTvShow>)> fetchProgramInfoFinished;
  std::function<void(const WebRecords<MVChannelNum>&)> fetchProviderConfigFinished;
  std::function<void(std::shared_ptr<MVRoomConfigSetting>)> fetchChannelConfigFinished;
  std::function<void(const WebRecords<MVCityProviderRemote>&)> fetchRecommendRemotesFinished;
  std::function<void(std::shared_ptr<MVStar>)> fetchStarInfoFinished;
  std::function<void()> uploadWatchRecsFinished;
  std::function<void()> uploadProviderConfigFinished;
  std::function<void()> uploadChannelConfigFinished;
  std::function<void(const Json& data)> fetchWebImageFinished;
};

// A screen that hears the requests sent without answers of their own.
class MVWebServiceDelegate {
 public:
  virtual ~MVWebServiceDelegate() = default;
  // Read when an outcome is delivered.
  WebServiceAnswers answers;
};

// One tracked request of the client: an enveloped post or a download.
struct WebServiceRequest {
  int64_t type = 0;
  std::string url;
  std::string destPath;  // downloads
  std::string tempPath;  // downloads
  // The request's own receiver; none: the delegate current at its outcome.
  std::optional<WebServiceAnswers> answers;
  platform::HttpRequestHandle handle;
  bool silenced = false;  // cancelled: its outcome reaches nobody
};

// What the server answered to a request of type 11, 12, 17, 19 or 20, as the
// client read it, for the built-in database to add to or stand in for.
struct WebServiceServerAnswer {
  int64_t type = 0;
  // 0 usable, 1 no usable reply, 2 the server failed the request.
  int32_t replyCode = 1;
  std::optional<MVWebResponseParam> response;
  // The server's remotes: the downloaded remote (11, 12) or the success list
  // (17, 19; 20 only with result type 1000); none when the reply gave none.
  std::optional<WebRecords<MVRemote>> remotes;
};

// The hook of the built-in database. Each step answers true when it has
// answered the request itself (through `receiver`, with the helpers of
// MVWebService); false lets the plain server road run. This default answers
// false everywhere.
class WebServiceFallbacks {
 public:
  virtual ~WebServiceFallbacks() = default;
  // Before a request of type 12, 17, 19, 20 or 22 is sent. `data` is the
  // request data and may be changed (a shifted page index) before it goes out.
  virtual bool beforeSending(MVWebService& service, int64_t type, Json& data, const WebServiceAnswers& receiver);
  // After a reply of type 11, 12, 17, 19 or 20.
  virtual bool afterReply(MVWebService& service, const WebServiceServerAnswer& answer,
                          const WebServiceAnswers& receiver);
  // After a transport failure of type 11, 12, 17, 19 or 20.
  virtual bool afterTransportFailure(MVWebService& service, int64_t type, const WebServiceAnswers& receiver);
};

class MVWebService {
 public:
  // Request types.
  enum : int64_t {
    kHelpDocument = 1,
    kUserRegister = 2,
    kUserRegisterOnBBS = 3,
    kUserLogin = 4,
    kForgotPassword = 5,
    kRetrievePassword = 6,
    kUpdateUserInfo = 7,
    kPostComment = 8,
    kPostSuggestion = 9,
    kSelfRemoteIdList = 10,
    kDownloadRemote = 11,
    kDownloadOfficialRemote = 12,
    kUploadRemote = 13,
    kUploadUserModel = 14,
    kDeleteRemote = 15,
    kSearchRemote = 16,
    kSearchOfficialRemote = 17,
    kMatchRemote = 18,
    kMatchOfficialRemote = 19,
    kExactMatchOfficialRemote = 20,
    kSearchRemoteModel = 21,
    kSearchOfficialRemoteModel = 22,
    kRemoteTestKeys = 23,
    kOfficialRemoteTestKeys = 24,
    kUploadSceneSettings = 25,
    kDownloadSceneSettings = 26,
    kForecastByType = 27,
    kForecastByDate = 28,
    kChannelInfo = 29,
    kProgramInfo = 30,
    kUploadWatchRecs = 31,
    kProviderConfig = 32,
    kUploadProviderConfig = 33,
    kUploadChannelConfig = 34,
    kChannelConfig = 35,
    kRecommendRemotes = 36,
    kStarInfo = 37,
    kVideoCatalogue = 38,
    kWebImage = 39,
  };

  static constexpr int64_t kPostTimeoutMs = 30000;
  static constexpr int64_t kDownloadTimeoutMs = 60000;
  static constexpr const char* kDownloadEvent = "下载遥控器";
  static constexpr const char* kForecastsFile = "forecasts";
  static constexpr const char* kForecastsTimeKey = "lastUpdateForecastsTime";
  static constexpr const char* kVideoAppToken = "7b10d4e2a96f35c8014be7d93a62f0b1";

  // The one client, made on first use with the endpoints of the user
  // defaults.
  static MVWebService& sharedWebService();
  // Drops the shared client (open requests are cancelled); the next
  // sharedWebService() makes a new one.
  static void resetForTesting();

  MVWebService();
  ~MVWebService();
  MVWebService(const MVWebService&) = delete;
  MVWebService& operator=(const MVWebService&) = delete;

  // ---- configuration
  const ServiceEndpoints& endpoints() const { return endpoints_; }
  void setEndpoints(ServiceEndpoints endpoints) { endpoints_ = std::move(endpoints); }
  int64_t postTimeoutMs() const { return postTimeoutMs_; }
  void setPostTimeoutMs(int64_t ms) { postTimeoutMs_ = ms; }
  int64_t downloadTimeoutMs() const { return downloadTimeoutMs_; }
  void setDownloadTimeoutMs(int64_t ms) { downloadTimeoutMs_ = ms; }
  // Null restores the default, which answers nothing.
  void setFallbacks(std::shared_ptr<WebServiceFallbacks> fallbacks);
  WebServiceFallbacks& fallbacks() { return *fallbacks_; }

  // ---- state
  std::shared_ptr<MVWebServiceDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MVWebServiceDelegate>& delegate) { delegate_ = delegate; }
  bool inProgress() const { return inProgress_; }
  // While a requestFailed answer is delivered: whether the request reached
  // no server at all (the transfer failed: no connection, no answer in
  // time), as opposed to a reply that refused it or could not be used.
  bool failureReachedNoServer() const { return transportFailure_; }
  int64_t currentRequestType() const { return currentRequestType_; }
  int32_t localSearchPageIndex() const { return localSearchPageIndex_; }
  void setLocalSearchPageIndex(int32_t index) { localSearchPageIndex_ = index; }
  const std::optional<Json>& requestData() const { return requestData_; }
  void setRequestData(std::optional<Json> data) { requestData_ = std::move(data); }
  std::shared_ptr<WebServiceRequest> postRequest() const { return postRequest_; }
  void setPostRequest(std::shared_ptr<WebServiceRequest> request) { postRequest_ = std::move(request); }
  std::shared_ptr<WebServiceRequest> getRequest() const { return getRequest_; }
  void setGetRequest(std::shared_ptr<WebServiceRequest> request) { getRequest_ = std::move(request); }
  std::shared_ptr<WebServiceRequest> downloadRequest() const { return downloadRequest_; }
  void setDownloadRequest(std::shared_ptr<WebServiceRequest> request) { downloadRequest_ = std::move(request); }

  // ---- the send primitives
  // The server base followed by the type's path; nothing for a type without one.
  std::optional<std::string> getRequestURL(int64_t type) const;
  // Sends `data` in the V1 envelope. Missing data, a type without an address
  // or data the envelope cannot carry drop the request silently.
  void doPostRequest(int64_t type, const std::optional<Json>& data,
                     std::optional<WebServiceAnswers> answers = std::nullopt);
  // The forum sign-up (type 3 only): untracked, its reply is not read.
  void bbsPostRequest(int64_t type, const std::optional<Json>& data);
  // A video catalogue post: the fields "apptoken" and then one per entry of
  // `data` (a map; texts as they are, other values as JSON text). The reply of
  // any status goes to `completion` decoded as JSON (nothing when it is not)
  // with flag 0; a transport failure gives nothing with flag 1. Untracked.
  void pppPostRequest(int64_t type, const std::optional<Json>& data,
                      std::function<void(const std::optional<Json>&, int flag)> completion);
  // Downloads `url` to `destPath` (through `tempPath` when given). Needs both.
  void doDownloadRequest(int64_t type, const std::string& url, const std::string& destPath,
                         const std::string& tempPath = {}, std::optional<WebServiceAnswers> answers = std::nullopt);
  // Sends nothing; clears inProgress.
  void doGetRequest(int64_t type);
  // Cancels the tracked requests held; their outcomes reach nobody. The
  // fields keep their values.
  void cancelRequest();
  // The analytics event of a remote download, labelled by machine type.
  void addDownloadRemoteTalkingData(int32_t machineType);
  static std::string downloadLabel(int32_t machineType);

  // ---- helpers for answering (also used by the built-in fallbacks)
  // The receiver of a request: its own answers, else the current delegate's.
  WebServiceAnswers receiverFor(const std::optional<WebServiceAnswers>& answers) const;
  // requestFailed, when the receiver answers it.
  void notifyFailure(const WebServiceAnswers& receiver, int64_t type, int64_t code);
  // downloadRemoteFinished, when answered, and then the download analytics.
  void notifyRemoteDownloaded(const WebServiceAnswers& receiver, const std::shared_ptr<MVRemote>& remote);

  // ---- operations
  using Answers = std::optional<WebServiceAnswers>;
  void downloadHelpDocument(Answers answers = std::nullopt);
  void userRegister(const std::shared_ptr<MVUser>& user, Answers answers = std::nullopt);
  void userRegisterOnBBS(const std::shared_ptr<MVUser>& user);
  void userLoginWithEmail(const std::optional<std::string>& email, const std::optional<std::string>& password,
                          Answers answers = std::nullopt);
  void userRetrievePassword(const std::shared_ptr<MVUser>& user, Answers answers = std::nullopt);
  void updateUserInfo(const std::shared_ptr<MVUser>& user, Answers answers = std::nullopt);
  void postComment(const std::shared_ptr<MVComment>& comment, Answers answers = std::nullopt);
  void postSuggestion(const std::shared_ptr<MVSuggestion>& suggestion, Answers answers = std::nullopt);
  void fetchSelfRemoteIdList(const std::optional<std::string>& userId, Answers answers = std::nullopt);
  void downloadRemote(const std::optional<std::string>& remoteId, const std::optional<std::string>& userId,
                      Answers answers = std::nullopt);
  void downloadOfficialRemote(const std::optional<std::string>& remoteId, const std::optional<std::string>& userId,
                              Answers answers = std::nullopt);
  void uploadRemote(const std::shared_ptr<MVRemote>& remote, Answers answers = std::nullopt);
  void uploadUserModefiedRemoteModel(const std::optional<Json>& first, const std::optional<std::string>& model,
                                     Answers answers = std::nullopt);
  void deleteRemote(const std::optional<std::string>& remoteId, const std::optional<std::string>& userId,
                    Answers answers = std::nullopt);
  void searchRemote(const std::shared_ptr<MVSearchPageInfo>& info, Answers answers = std::nullopt);
  void searchOfficialRemote(const std::shared_ptr<MVSearchPageInfo>& info, Answers answers = std::nullopt);
  void matchRemote(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers = std::nullopt);
  void matchOfficialRemote(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers = std::nullopt);
  void exactMatchOfficialRemote(const std::shared_ptr<MVExactMatchPageInfo>& info, Answers answers = std::nullopt);
  void searchRemoteModel(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers = std::nullopt);
  void searchOfficialRemoteModel(const std::shared_ptr<MVMatchPageInfo>& info, Answers answers = std::nullopt);
  void fetchRemoteTestKeys(const std::optional<std::string>& remoteId, Answers answers = std::nullopt);
  void uploadSceneRemoteSettings(const std::shared_ptr<MVSceneRemoteSettings>& settings,
                                 Answers answers = std::nullopt);
  void downloadSceneRemoteSettings(const std::optional<std::string>& userId, Answers answers = std::nullopt);
  void fetchTVForecastingByType(int64_t type, Answers answers = std::nullopt);
  void fetchTVForecastingByDate(const std::optional<std::string>& date,
                                const std::optional<WebRecords<MVTvChannel>>& channels,
                                Answers answers = std::nullopt);
  void fetchChannelInfo(const std::optional<Json>& value, Answers answers = std::nullopt);
  void fetchProgramInfo(int64_t programId, Answers answers = std::nullopt);
  void uploadWatchRecs(const std::optional<WebRecords<MVModel>>& records, Answers answers = std::nullopt);
  void fetchProviderConfig(int64_t cityId, const std::shared_ptr<MVModel>& provider, Answers answers = std::nullopt);
  void uploadProviderConfig(const std::shared_ptr<MVModel>& setting, Answers answers = std::nullopt);
  void uploadChannelConfig(const std::shared_ptr<MVModel>& setting, Answers answers = std::nullopt);
  void fetchChannelConfig(const std::optional<Json>& value, Answers answers = std::nullopt);
  void fetchRecommendRemotes(int64_t cityId, int64_t providerId, Answers answers = std::nullopt);
  void fetchStarInfo(const std::optional<Json>& value, Answers answers = std::nullopt);
  void fetchWebImage(Answers answers = std::nullopt);

  // ---- video catalogue
  // Plain posts of type 38 to the video catalogue service, answered through
  // the caller's completion (on the main queue) with a flag: 0 when a reply
  // arrived or a valid cache file was read, 1 when the transport failed or
  // there was no valid cache file. A reply counts when its "status" is 200.
  static constexpr const char* kProgramCacheFile = "program.plist";
  static constexpr int64_t kProgramCacheLifetimeS = 86400;
  using VideoCompletion = std::function<void(const std::optional<Json>& data, int flag)>;
  // "core.video.list", one page ("page" = the page info's page index, which
  // counts from 1 at the provider): "data" as it came.
  void fetchProgramByCategory(int64_t category, int64_t tag, const std::shared_ptr<MVSearchPageInfo>& info,
                              VideoCompletion completion);
  // "core.video.search" for the page info's keyword: "data" as it came.
  void fetchProgramByPage(const std::shared_ptr<MVSearchPageInfo>& info, VideoCompletion completion);
  // "core.video.searchsuggest": up to five names for the typed text, in order.
  void fetchsearchSuggestListByKey(
      const std::optional<std::string>& key,
      std::function<void(const std::optional<std::vector<std::string>>& names, int flag)> completion);
  // "core.video.tvlist": the episodes of a programme, "data" as it came.
  void fetchTVListByVid(const std::optional<std::string>& vid, const std::shared_ptr<MVSearchPageInfo>& info,
                        VideoCompletion completion);
  // The first page of a category and tag, from the one-day cache file when it
  // holds it (answered at once), else fetched and stored there. Failures give
  // an empty list.
  void fetchProgramListByCategory(int64_t category, int64_t tag, const std::shared_ptr<MVSearchPageInfo>& info,
                                  std::function<void(const WebRecords<MVPPProgram>& programs, int flag)> completion);
  // The cached list of a category and tag texts, answered at once. No file:
  // nothing with flag 1. A file older than a day is deleted: nothing with
  // flag 1. Otherwise the entry (nothing when absent, or when the file cannot
  // be read) with flag 0.
  void pppLocalPlistByCategory(const std::string& category, const std::string& tag,
                               const std::function<void(const std::optional<Json>& list, int flag)>& completion);
  // Stores `list` under the category and tag texts, replacing an older entry;
  // the file keeps its creation time. The file is written whole, atomically.
  // A missing list changes nothing.
  void writePlistWithType(const std::string& category, const std::string& tag, const std::optional<Json>& list);
  // Documents/program.plist
  static std::string programCachePath();

 private:
  void requestStarted(const std::shared_ptr<WebServiceRequest>& request);
  void requestFinished(const std::shared_ptr<WebServiceRequest>& request, const platform::HttpResponse& response);
  void requestFailed(const std::shared_ptr<WebServiceRequest>& request);
  void handleReply(const std::shared_ptr<WebServiceRequest>& request, const platform::HttpResponse& response);
  void handleHelpDownload(const std::shared_ptr<WebServiceRequest>& request, const platform::HttpResponse& response);
  // Posts `data` through the sender the request table gives its type:
  // straight to the server, or first offered to the built-in database.
  void send(int64_t type, const std::optional<Json>& data, Answers answers);
  // Sends the record's JSON when there is a record and `ready` holds.
  template <class Record>
  void sendRecord(int64_t type, const std::shared_ptr<Record>& record, Answers answers, bool ready = true);
  // Sends the text itself when it is present and not empty.
  void sendText(int64_t type, const std::optional<std::string>& text, Answers answers);
  std::optional<std::string> baseFor(int64_t type) const;

  ServiceEndpoints endpoints_;
  int64_t postTimeoutMs_ = kPostTimeoutMs;
  int64_t downloadTimeoutMs_ = kDownloadTimeoutMs;
  std::shared_ptr<WebServiceFallbacks> fallbacks_;
  // Shared with the completions, which do nothing once the client is gone.
  std::shared_ptr<MVWebService*> self_;

  bool inProgress_ = false;
  bool transportFailure_ = false;
  int32_t localSearchPageIndex_ = -1;
  std::weak_ptr<MVWebServiceDelegate> delegate_;
  std::shared_ptr<WebServiceRequest> postRequest_;
  std::shared_ptr<WebServiceRequest> getRequest_;
  std::shared_ptr<WebServiceRequest> downloadRequest_;
  int64_t currentRequestType_ = 0;
  std::optional<Json> requestData_;
};
