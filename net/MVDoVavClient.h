// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the task and common service: gold-coin tasks and the
// products they buy, the delivery address, the province/city/district lists,
// the notice messages, the push token and reports of missing remote models.
//
// Every request is a form post through V2Client under the "task" base
// address of ServiceEndpoints (so the "ServiceEndpoints" user default can
// move it), with "Accept-Encoding: gzip, deflate" and a 60 s time-out.
// Every completion gets a result code first:
//   10000   success (the results are read from the reply's data)
//   other   the service's own refusal, passed on (results zero/absent)
//   10002   a required argument is missing; nothing was sent
//   16005   no reply, a non-2xx status or a foreign content type
//   16006   a reply that is not a readable reply object
// Completions run on the main queue, except the 10002 answers, which run
// before the call returns. Requests are independent: no queue, no retry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVNoticeMessage.h"
#include "account/MVTask.h"
#include "net/V2Client.h"

class MVDoVavClient {
 public:
  static constexpr int32_t kSuccess = 10000;
  static constexpr int32_t kMissingArgument = 10002;
  static constexpr int32_t kTransportFailed = 16005;
  static constexpr int32_t kUnreadableReply = 16006;

  template <class T>
  using List = std::optional<std::vector<std::shared_ptr<T>>>;
  using CodeCallback = std::function<void(int32_t code)>;

  // The process-wide client, made on first use with the configured base.
  static MVDoVavClient& sharedClient();
  // Drops the shared client; the next sharedClient() makes a fresh one.
  static void resetForTesting();

  explicit MVDoVavClient(V2ClientConfig config);

  const V2Client& http() const { return http_; }
  void setHttp(V2Client http) { http_ = std::move(http); }
  void setBaseUrl(const std::string& baseUrl);
  void setTimeoutMs(int64_t timeoutMs);

  platform::HttpRequestHandle doPost(const std::string& path, const std::optional<Json>& param,
                                     V2Client::Success onSuccess, V2Client::Failure onFailure) const;

  // ---- user
  void setUmengPushToken(int64_t userId, const std::optional<std::string>& pushToken, CodeCallback callback);

  // ---- tasks
  void getUserTaskGold(int64_t userId, std::function<void(int32_t code, int32_t gold)> callback);
  void getTaskProductList(std::function<void(int32_t code, const List<MVTaskProduct>& products)> callback);
  void exchangeTaskProduct(int64_t userId, int32_t productId, int64_t addressId, CodeCallback callback);
  void getTaskUserAddress(int64_t userId,
                          std::function<void(int32_t code, std::shared_ptr<MVTaskUserAddress> address)> callback);
  // An absent address answers (10002, 0) at once.
  void submitTaskAddress(const std::shared_ptr<MVTaskUserAddress>& address,
                         std::function<void(int32_t code, int64_t addressId)> callback);
  // An absent task answers (10002) at once.
  void completeTask(const std::shared_ptr<MVTask>& task, CodeCallback callback);
  void getUserCompletedTask(int64_t userId, std::function<void(int32_t code, const List<MVTask>& tasks)> callback);
  void getTaskFirstGold(const std::optional<std::string>& deviceToken,
                        std::function<void(int32_t code, int32_t gold, int32_t average)> callback);
  void getAllProvince(std::function<void(int32_t code, const List<MVTaskProvince>& provinces)> callback);
  void getAllCity(const std::optional<std::string>& provinceId,
                  std::function<void(int32_t code, const List<MVTaskCity>& cities)> callback);
  void getAllArea(const std::optional<std::string>& cityId,
                  std::function<void(int32_t code, const List<MVTaskArea>& areas)> callback);
  void getTaskEnable(std::function<void(int32_t code, bool enable)> callback);

  // ---- general
  // A non-empty list is stored with MVDoVavUtil::saveNoticeMessage before
  // the completion runs.
  void loadNoticeMessage(std::function<void(int32_t code, const List<MVNoticeMessage>& notices)> callback);
  // Sends the model trimmed of white space and line breaks; nothing when
  // that leaves it empty. No completion: the outcome is ignored.
  void reportMissingRemoteModel(int32_t applianceType, int64_t brandId, const std::optional<std::string>& model);

 private:
  // Posts and turns the outcome into a code and, for 10000, the reply's data
  // (absent when it had none). `done` runs exactly once.
  void request(const std::string& path, const std::optional<Json>& param,
               std::function<void(int32_t code, const std::optional<Json>& data)> done) const;

  V2Client http_;
};
