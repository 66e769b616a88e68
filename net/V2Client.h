// SPDX-License-Identifier: GPL-3.0-or-later
// The request and reply steps shared by the newer service clients.
//
// Request: the argument object becomes the form field "params", the codec
// form (MVNetUtil::encodeParam) of its compact JSON text; without an argument
// the form is empty. The form is posted URL-encoded to base + path.
// Reply: a 2xx reply whose content type is one of the accepted ones
// (compared without parameters) is read as UTF-8 text, passed through
// MVNetUtil::decodeParam and parsed as a JSON object into an MVHttpResponse;
// anything unreadable gives no record. A transport error, another status or
// another content type goes to the failure path.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/MVHttpResponse.h"
#include "platform/HttpClient.h"
#include "platform/Types.h"

// Why a request did not give a reply to read.
struct V2Failure {
  std::optional<platform::HttpError> transport;  // no reply at all
  long status = 0;                               // the refused reply's status
  std::string contentType;                       // the refused reply's content type
};

struct V2ClientConfig {
  std::string baseUrl;  // ends in "/"
  int64_t timeoutMs = 60000;
  std::string acceptEncoding = "gzip, deflate";  // replies are decoded transparently
  std::vector<std::string> acceptedContentTypes{"application/json", "application/xml", "text/plain"};
};

class V2Client {
 public:
  using Success = std::function<void(const std::optional<MVHttpResponse>&)>;
  using Failure = std::function<void(const V2Failure&)>;

  explicit V2Client(V2ClientConfig config = {});

  const V2ClientConfig& config() const { return config_; }
  void setConfig(V2ClientConfig config) { config_ = std::move(config); }

  // Posts the form of `argument` to base + path through platform::httpClient().
  // Exactly one of the two completions follows, on the main queue.
  platform::HttpRequestHandle doPost(const std::string& path, const std::optional<Json>& argument, Success onSuccess,
                                     Failure onFailure) const;

  // The same reduced to a result code: the reply's errcode, with the reply's
  // data (absent when it had none) for 10000; `unreadable` for a reply that
  // cannot be read, `failed` when there was no reply to read. `done` runs
  // exactly once, on the main queue.
  using CodeAndData = std::function<void(int32_t code, const std::optional<Json>& data)>;
  platform::HttpRequestHandle postForCode(const std::string& path, const std::optional<Json>& argument,
                                          int32_t unreadable, int32_t failed, CodeAndData done) const;

  // {"params": codec form of the compact JSON of `argument`}, or no field.
  static platform::HttpFields requestFields(const std::optional<Json>& argument);
  // The reply record of a body, or nothing.
  static std::optional<MVHttpResponse> readReply(const Bytes& body);
  static std::optional<MVHttpResponse> readReplyText(std::string_view text);
  // Whether `contentType` without its parameters, case-insensitive, is one
  // of `accepted`. A missing type is accepted only for an empty body.
  static bool acceptsContentType(std::string_view contentType, const std::vector<std::string>& accepted,
                                 bool emptyBody);

 private:
  V2ClientConfig config_;
};
