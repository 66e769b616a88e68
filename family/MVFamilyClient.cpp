// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyClient.h"

#include <memory>
#include <mutex>
#include <utility>

#include "model/MVModel.h"
#include "net/ServiceEndpoints.h"

namespace {

std::mutex gSharedMutex;
std::unique_ptr<MVFamilyClient> gShared;

V2ClientConfig defaultConfig() {
  V2ClientConfig config;
  config.baseUrl = ServiceEndpoints::fromUserDefaults().family;
  return config;
}

}  // namespace

MVFamilyClient& MVFamilyClient::sharedClient() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) gShared = std::make_unique<MVFamilyClient>(defaultConfig());
  return *gShared;
}

void MVFamilyClient::resetForTesting() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gShared.reset();
}

MVFamilyClient::MVFamilyClient(V2ClientConfig config) : http_(std::move(config)) {}

void MVFamilyClient::setBaseUrl(const std::string& baseUrl) {
  V2ClientConfig config = http_.config();
  config.baseUrl = baseUrl;
  http_.setConfig(std::move(config));
}

void MVFamilyClient::request(const std::string& path, const Json& param,
                             std::function<void(int32_t, const std::optional<Json>&)> done) const {
  auto shared = std::make_shared<decltype(done)>(std::move(done));
  http_.doPost(
      path, param,
      [shared](const std::optional<MVHttpResponse>& reply) {
        if (!*shared) return;
        if (!reply) return (*shared)(kFailed, std::nullopt);
        if (reply->errcode() != kSuccess) return (*shared)(reply->errcode(), std::nullopt);
        (*shared)(kSuccess, reply->data());
      },
      [shared](const V2Failure&) {
        if (*shared) (*shared)(kFailed, std::nullopt);
      });
}

void MVFamilyClient::getNewUserIdByOldId(const std::optional<std::string>& accountId,
                                         std::function<void(int32_t, uint64_t)> callback) {
  const Json param = {{"user_id", accountId.value_or(std::string())}};
  request("user/loadUserByOldId", param, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    uint64_t id = 0;
    if (data && data->is_object()) {
      auto it = data->find("id");
      if (it != data->end()) mvmodel_detail::readUInt64(*it, id);
    }
    callback(code, id);
  });
}
