// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the blood-pressure service: the family members known to a
// meter, and a page of a member's readings.
//
// Every request is a form post through V2Client under the "manometer" base
// address of ServiceEndpoints (the "ServiceEndpoints" user default moves it),
// with "Accept-Encoding: gzip, deflate". Every callback gets a result code:
//   10000   success; the list holds one record per object of the reply's
//           "data" when that is an array (other elements are skipped), and
//           is absent otherwise
//   10001   no reply, a refused reply (status, content type) or a reply
//           that is not a readable reply object
//   other   the service's own errcode (0 when it sent none); no list
// Exactly one callback per request, on the main queue. No cache, no retry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/MVManometerUser.h"
#include "net/V2Client.h"

class MVManometerClient {
 public:
  static constexpr int32_t kSuccess = 10000;
  static constexpr int32_t kFailed = 10001;

  template <class T>
  using List = std::optional<std::vector<std::shared_ptr<T>>>;

  // The process-wide client, made on first use with the configured base.
  static MVManometerClient& sharedClient();
  // Drops the shared client; the next sharedClient() makes a fresh one.
  static void resetForTesting();

  MVManometerClient();
  explicit MVManometerClient(V2ClientConfig config);

  const V2Client& http() const { return http_; }

  // Posts `param` (no form field when absent) to base + `path`; exactly one
  // of the two blocks runs, on the main queue.
  platform::HttpRequestHandle doPost(const std::string& path, const std::optional<Json>& param,
                                     V2Client::Success onSuccess, V2Client::Failure onFailure) const;

  // "get_users" {"device": id, "" when absent}.
  void getUserList(const std::optional<std::string>& device,
                   std::function<void(int32_t code, const List<MVManometerUser>& users)> callback) const;
  // "getMeasureDataByUserId" {"user_id", "page_index", "page_size"}.
  void getUserMeasureData(int64_t userId, int32_t pageIndex, int32_t pageSize,
                          std::function<void(int32_t code, const List<MVManometerUserMeasureData>& readings)>
                              callback) const;

 private:
  V2Client http_;
};
