// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/MVManometerClient.h"

#include <mutex>
#include <utility>

#include "net/ServiceEndpoints.h"

namespace {

// Asks the blood-pressure service for members and readings and turns the replies into typed lists.
// The two typed requests go through V2Client::postForCode, whose result code decides whether
// listOf looks at the data at all. One lazily made client is shared by the process; gSharedMutex
// guards its creation and its reset, not the requests made through it.
std::mutex gSharedMutex;
std::unique_ptr<MVManometerClient> gShared;

// Read when a client is constructed, so a later change of the user default does not reach a client
// that already exists.
V2ClientConfig defaultConfig() {
  V2ClientConfig config;
  config.baseUrl = ServiceEndpoints::fromUserDefaults().manometer;
  return config;
}

// An empty array gives a present, empty list, while missing data or data that is not an array
// gives no list. Callers can thus tell "no records" from "no usable data".
template <class T>
MVManometerClient::List<T> listOf(const std::optional<Json>& data) {
  if (!data || !data->is_array()) return std::nullopt;
  return T::objectsWithDictionaryArray(*data);
}

}  // namespace

MVManometerClient& MVManometerClient::sharedClient() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) gShared = std::make_unique<MVManometerClient>();
  return *gShared;
}

// Destroys the client, so a reference from an earlier sharedClient() must not be used afterwards.
void MVManometerClient::resetForTesting() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gShared.reset();
}

MVManometerClient::MVManometerClient() : MVManometerClient(defaultConfig()) {}

MVManometerClient::MVManometerClient(V2ClientConfig config) : http_(std::move(config)) {}

platform::HttpRequestHandle MVManometerClient::doPost(const std::string& path, const std::optional<Json>& param,
                                                      V2Client::Success onSuccess, V2Client::Failure onFailure) const {
  return http_.doPost(path, param, std::move(onSuccess), std::move(onFailure));
}

// The request is sent even without a callback. Data that comes with a code other than kSuccess is
// dropped.
void MVManometerClient::getUserList(const std::optional<std::string>& device,
                                    std::function<void(int32_t, const List<MVManometerUser>&)> callback) const {
  http_.postForCode("get_users", Json{{"device", device.value_or(std::string())}}, kFailed, kFailed,
                    [callback = std::move(callback)](int32_t code, const std::optional<Json>& data) {
                      if (!callback) return;
                      callback(code, code == kSuccess ? listOf<MVManometerUser>(data) : std::nullopt);
                    });
}

void MVManometerClient::getUserMeasureData(
    int64_t userId, int32_t pageIndex, int32_t pageSize,
    std::function<void(int32_t, const List<MVManometerUserMeasureData>&)> callback) const {
  const Json param = {{"user_id", userId}, {"page_index", pageIndex}, {"page_size", pageSize}};
  http_.postForCode("getMeasureDataByUserId", param, kFailed, kFailed,
                    [callback = std::move(callback)](int32_t code, const std::optional<Json>& data) {
                      if (!callback) return;
                      callback(code, code == kSuccess ? listOf<MVManometerUserMeasureData>(data) : std::nullopt);
                    });
}
