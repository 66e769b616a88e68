// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the family service. Requests are form posts through
// V2Client under the "family" base address of ServiceEndpoints (the
// "ServiceEndpoints" user default can move it). Completions run on the main
// queue with a result code first: 10000 success, the service's own errcode
// for a refusal, 10001 for a reply that cannot be read or no reply at all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/V2Client.h"

class MVFamilyClient {
 public:
  static constexpr int32_t kSuccess = 10000;
  static constexpr int32_t kFailed = 10001;

  // The process-wide client, made on first use with the configured base.
  static MVFamilyClient& sharedClient();
  // Drops the shared client; the next sharedClient() makes a fresh one.
  static void resetForTesting();

  explicit MVFamilyClient(V2ClientConfig config);

  const V2Client& http() const { return http_; }
  void setBaseUrl(const std::string& baseUrl);

  // The account's id on this service for its id on the user server (the
  // empty text for none): (10000, the "id" of the reply's data, 0 when data
  // is no object or has none), (errcode, 0) or (10001, 0).
  void getNewUserIdByOldId(const std::optional<std::string>& accountId,
                           std::function<void(int32_t code, uint64_t userId)> callback);

 private:
  // Posts and turns the outcome into a code and, for 10000, the reply's data.
  // `done` runs exactly once.
  void request(const std::string& path, const Json& param,
               std::function<void(int32_t code, const std::optional<Json>& data)> done) const;

  V2Client http_;
};
