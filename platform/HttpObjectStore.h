// SPDX-License-Identifier: GPL-3.0-or-later
// An object-storage client over the HTTP platform.
//
//   create bucket  PUT <endpoint>/<bucket>        (headers x-store-acl, x-store-location)
//   put object     PUT <endpoint>/<bucket>/<key>  (the file as body, Content-Type, Content-MD5)
//   get object     GET <endpoint>/<bucket>/<key>  (through the download primitive)
//
// Every request carries "Date" (RFC 1123, GMT) and
//   Authorization: MVS <access key id>:<signature>
// where signature = Base64(HMAC-SHA1(access key secret, string to sign)) and
// the string to sign is the lines
//   METHOD \n Content-MD5 \n Content-Type \n Date \n /<bucket>[/<key>]
// (empty lines for absent values, no line break after the resource).
// Transport failures, and a put or get that moves nothing for
// config.requestTimeoutMs (timed on the main queue's clock), are retried up
// to config.maxRetries times; a reply of
// any status ends the request (non-2xx is an error with that status). With
// an empty endpoint every request fails with "object storage not configured".
// Completions run on the main queue.
#pragma once

#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ObjectStore.h"

namespace platform {

class HttpObjectStore final : public ObjectStoreClient, public std::enable_shared_from_this<HttpObjectStore> {
 public:
  static constexpr const char* kNotConfigured = "object storage not configured";

  HttpObjectStore(std::string endpoint, ObjectStoreCredentials credentials, ObjectStoreConfig config,
                  std::shared_ptr<HttpClient> http = nullptr);

  static ObjectStoreFactory factory();

  void createBucket(const std::string& bucket, const std::string& acl, const std::string& location,
                    ObjectStoreCompletion completion) override;
  void putObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                 const std::string& contentType, const std::string& contentMd5,
                 ObjectStoreCompletion completion) override;
  void getObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                 ObjectStoreCompletion completion) override;

  // The signature of the scheme above (exposed for the fake server and tests).
  static std::string signature(const std::string& secret, const std::string& method, const std::string& contentMd5,
                               const std::string& contentType, const std::string& date,
                               const std::string& resource);

 private:
  enum class Kind { Put, Get };
  struct Call {
    Kind kind;
    std::string url;
    std::string file;
    HttpOptions options;
    ObjectStoreCompletion completion;
    int retriesLeft = 0;
    int tries = 0;  // the tries made so far; the last is the one running
    int ended = 0;  // the last try that ended
    HttpRequestHandle current;
    CancelHandle watchdog;  // the running try's stall
  };
  void run(std::shared_ptr<Call> call);
  HttpOptions signedOptions(const std::string& method, const std::string& resource, const std::string& contentMd5,
                            const std::string& contentType, int64_t timeoutMs) const;
  bool failUnconfigured(const ObjectStoreCompletion& completion) const;
  std::shared_ptr<HttpClient> http() const;

  std::string endpoint_;  // without a trailing "/"
  ObjectStoreCredentials credentials_;
  ObjectStoreConfig config_;
  std::shared_ptr<HttpClient> http_;
};

}  // namespace platform
