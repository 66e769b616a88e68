// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletNetClient.h"

#include <mutex>
#include <utility>

#include "net/ServiceEndpoints.h"
#include "socket/MVWiFiSocketOutletHelper.h"

namespace {

// Sends the smart-socket service calls as JSON POSTs and returns each result as a code, in some
// calls with parsed models. Calls pass through request(), which folds success and failure into one
// optional reply. On top of it, requestStatus() forwards the reply's own code, while requestData()
// lets data through only when the code and the JSON shape are right. Loading a user's devices also
// updates the Wi-Fi map in the shared helper, and the firmware query uses request() directly to
// keep the service's error code.
std::mutex gSharedMutex;
// Created on first use; read and replaced only under gSharedMutex.
std::unique_ptr<MVWiFiSocketOutletNetClient> gShared;

// An absent value is sent as "", so its key is still present in the request.
std::string textOrEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// A record's request JSON: its present fields; an absent record is null.
Json recordParam(const std::shared_ptr<MVModel>& record) { return record ? record->toJsonObject() : Json(); }

// Missing data stays "no list", which the callers report as kFailed; otherwise the model type
// parses the array.
template <class T>
MVWiFiSocketOutletNetClient::List<T> listOf(const std::optional<Json>& data) {
  if (!data) return std::nullopt;
  return T::objectsWithDictionaryArray(*data);
}

// Read when the shared client is created, so a changed base URL takes effect only once
// resetForTesting() has dropped that client.
V2ClientConfig defaultConfig() {
  V2ClientConfig config;
  config.baseUrl = ServiceEndpoints::fromUserDefaults().airplug;
  return config;
}

}  // namespace

// The lock covers the creation, not the use of the returned reference.
MVWiFiSocketOutletNetClient& MVWiFiSocketOutletNetClient::sharedClient() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) gShared = std::make_unique<MVWiFiSocketOutletNetClient>(defaultConfig());
  return *gShared;
}

// Destroys the shared client: a reference obtained earlier from sharedClient() must not be used
// after this.
void MVWiFiSocketOutletNetClient::resetForTesting() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gShared.reset();
}

MVWiFiSocketOutletNetClient::MVWiFiSocketOutletNetClient(V2ClientConfig config) : http_(std::move(config)) {}

platform::HttpRequestHandle MVWiFiSocketOutletNetClient::doPost(const std::string& path,
                                                                const std::optional<Json>& param,
                                                                V2Client::Success onSuccess,
                                                                V2Client::Failure onFailure) const {
  return http_.doPost(path, param, std::move(onSuccess), std::move(onFailure));
}

// Runs `done` with the reply, or with nothing on failure, whose details are dropped here. `done`
// is called without a check, so it must not be empty. The request handle is not passed on, so
// calls made this way cannot be cancelled by their caller.
void MVWiFiSocketOutletNetClient::request(const std::string& path, const std::optional<Json>& param,
                                          std::function<void(const std::optional<MVHttpResponse>&)> done) const {
  // Both handlers need the same function, and it can be moved only once, so they share it.
  auto shared = std::make_shared<decltype(done)>(std::move(done));
  doPost(
      path, param, [shared](const std::optional<MVHttpResponse>& reply) { (*shared)(reply); },
      [shared](const V2Failure&) { (*shared)(std::nullopt); });
}

void MVWiFiSocketOutletNetClient::requestStatus(const std::string& path, const Json& param,
                                                CodeCallback callback) const {
  request(path, param, [callback = std::move(callback)](const std::optional<MVHttpResponse>& reply) {
    // kFailed stands for a request without a reply; with a reply, the service's own code goes
    // through unchanged, whether success or error.
    if (callback) callback(reply ? reply->errcode() : kFailed);
  });
}

// `wantObject` chooses the accepted shape: true for a JSON object, false for an array. Data of the
// other shape counts as a failure.
void MVWiFiSocketOutletNetClient::requestData(const std::string& path, const Json& param, bool wantObject,
                                              std::function<void(const std::optional<Json>&)> done) const {
  request(path, param, [wantObject, done = std::move(done)](const std::optional<MVHttpResponse>& reply) {
    // The order matters: the reply is tested before its code, and the data before its shape. For
    // example, a successful reply carrying [] when an object is wanted gives no data. The
    // service's error code is lost here, so callers can only report kFailed.
    const bool ok = reply && reply->errcode() == kSuccess && reply->data() &&
                    (wantObject ? reply->data()->is_object() : reply->data()->is_array());
    done(ok ? reply->data() : std::nullopt);
  });
}

void MVWiFiSocketOutletNetClient::saveAuthInfo(const std::shared_ptr<MVWiFiSocketOutletAuthInfo>& info,
                                               CodeCallback callback) {
  // A null record is sent as JSON null and not refused.
  requestStatus("auth", recordParam(info), std::move(callback));
}

void MVWiFiSocketOutletNetClient::generateAuthCode(
    const std::optional<std::string>& deviceToken, const std::optional<std::string>& userToken, int32_t authLevel,
    std::function<void(int32_t, std::shared_ptr<MVWiFiSocketOutletAuthCode>)> callback) {
  Json param = {{"device_token", textOrEmpty(deviceToken)}, {"user_token", textOrEmpty(userToken)},
                {"level", authLevel}};
  // The request goes out even when the callback is empty; only its answer is then dropped.
  requestData("buildAuthCode", param, true, [callback = std::move(callback)](const std::optional<Json>& data) {
    if (!callback) return;
    if (!data) return callback(kFailed, nullptr);
    callback(kSuccess, MVWiFiSocketOutletAuthCode::objectWithDictionary(*data));
  });
}

void MVWiFiSocketOutletNetClient::getAuthInfo(
    const std::optional<std::string>& deviceToken, const std::optional<std::string>& authCode,
    std::function<void(int32_t, const std::optional<std::string>&)> callback) {
  Json param = {{"device_token", textOrEmpty(deviceToken)}, {"code", textOrEmpty(authCode)}};
  requestData("grantByCode", param, true, [callback = std::move(callback)](const std::optional<Json>& data) {
    if (!callback) return;
    if (!data) return callback(kFailed, std::nullopt);
    auto it = data->find("host_token");
    std::optional<std::string> hostToken;
    // A missing host_token, or one that is not a string, still ends in kSuccess but without a
    // token, so callers must check both arguments.
    if (it != data->end() && it->is_string()) hostToken = it->get<std::string>();
    callback(kSuccess, hostToken);
  });
}

void MVWiFiSocketOutletNetClient::loadDeviceUsers(
    const std::optional<std::string>& deviceToken, const std::optional<std::string>& mainAccount,
    std::function<void(int32_t, const List<MVWiFiSocketOutletUserToken>&)> callback) {
  // The main account travels under the key "host_token", the name under which getAuthInfo()
  // receives it.
  Json param = {{"device_token", textOrEmpty(deviceToken)}, {"host_token", textOrEmpty(mainAccount)}};
  requestData("loadDeviceUsers", param, false, [callback = std::move(callback)](const std::optional<Json>& data) {
    if (callback) callback(data ? kSuccess : kFailed, listOf<MVWiFiSocketOutletUserToken>(data));
  });
}

void MVWiFiSocketOutletNetClient::loadUserAuthedDevices(
    const std::optional<std::string>& userToken,
    std::function<void(int32_t, const List<MVWiFiSocketOutletAuthDevice>&)> callback) {
  Json param = {{"user_token", textOrEmpty(userToken)}};
  requestData("loadAuthedDevices", param, false, [callback = std::move(callback)](const std::optional<Json>& data) {
    const auto devices = listOf<MVWiFiSocketOutletAuthDevice>(data);
    // A failed load leaves the map as it was. A successful one updates it even when no callback
    // was given.
    if (devices) {
      // Where each socket is reachable locally, learned before the caller hears.
      auto registry = MVWiFiSocketOutletHelper::sharedInstance();
      for (const auto& device : *devices) {
        // Both token and Wi-Fi name must be present and not empty. Other devices are skipped, and
        // entries already in the map for sockets not listed stay there.
        if (device->_device_token && !device->_device_token->empty() && device->_wifi_name &&
            !device->_wifi_name->empty())
          registry->deviceWiFiMap()[*device->_device_token] = *device->_wifi_name;
      }
      // Called once after the loop, when the new entries are all in the map.
      registry->syncDeviceWiFi();
    }
    if (callback) callback(devices ? kSuccess : kFailed, devices);
  });
}

void MVWiFiSocketOutletNetClient::deleteUserAccess(const std::optional<std::string>& deviceToken,
                                                   const std::optional<std::string>& mainAccount,
                                                   const std::optional<std::string>& user, CodeCallback callback) {
  // "host_token" names the main account and "user_token" the user whose access is removed.
  Json param = {{"device_token", textOrEmpty(deviceToken)},
                {"host_token", textOrEmpty(mainAccount)},
                {"user_token", textOrEmpty(user)}};
  requestStatus("deleteUser", param, std::move(callback));
}

void MVWiFiSocketOutletNetClient::saveDeviceRemote(const std::optional<std::string>& deviceToken,
                                                   const std::optional<std::string>& remoteId,
                                                   CodeCallback callback) {
  Json param = {{"device_token", textOrEmpty(deviceToken)}, {"remote_id", textOrEmpty(remoteId)}};
  requestStatus("saveDeviceRemote", param, std::move(callback));
}

void MVWiFiSocketOutletNetClient::loadSersorData(
    const std::shared_ptr<MVWiFiSocketOutletSensorDataPageInfo>& pageInfo,
    std::function<void(int32_t, const List<MVWiFiSocketOutletSensorData>&)> callback) {
  // false: the page of sensor data must be an array, and any other shape is reported as kFailed.
  requestData("loadSensorData", recordParam(pageInfo), false,
              [callback = std::move(callback)](const std::optional<Json>& data) {
                if (callback) callback(data ? kSuccess : kFailed, listOf<MVWiFiSocketOutletSensorData>(data));
              });
}

void MVWiFiSocketOutletNetClient::getLastestFirmwareInfo(
    std::function<void(int32_t, int32_t, const std::optional<std::string>&)> callback) {
  // Sent with no parameter at all, unlike a null record, which is sent as JSON null.
  request("upgrade", std::nullopt, [callback = std::move(callback)](const std::optional<MVHttpResponse>& reply) {
    if (!callback) return;
    if (!reply) return callback(kFailed, 0, std::nullopt);
    // An error reply passes on its own code. A successful reply without an object as data also
    // leaves here, as kSuccess with version 0 and no URL, so the code alone does not tell that
    // firmware is available.
    if (reply->errcode() != kSuccess || !reply->data() || !reply->data()->is_object())
      return callback(reply->errcode(), 0, std::nullopt);
    const Json& data = *reply->data();
    const auto version = data.find("version");
    const auto url = data.find("url");
    // Each field falls back by itself: {"url": 3} gives kSuccess, version 0 and no URL, because
    // the URL is taken only from a string.
    callback(kSuccess, version == data.end() ? 0 : MVHttpResponse::intValue(*version),
             url != data.end() && url->is_string() ? std::optional<std::string>(url->get<std::string>())
                                                   : std::nullopt);
  });
}

void MVWiFiSocketOutletNetClient::modifyDevice(const std::optional<std::string>& deviceToken,
                                               const std::optional<std::string>& name, CodeCallback callback) {
  // An absent name cannot be told from an empty one in the request: both are sent as "".
  Json param = {{"device_token", textOrEmpty(deviceToken)}, {"device_name", textOrEmpty(name)}};
  requestStatus("modifyDeviceName", param, std::move(callback));
}
