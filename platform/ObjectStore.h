// SPDX-License-Identifier: GPL-3.0-or-later
// What the image bucket asks of an object-storage service: a client made
// from an endpoint, a key pair and a configuration, which creates buckets,
// puts files as objects and gets objects into files. Every request is
// asynchronous and ends in exactly one completion whose argument is an error
// or none; completions may arrive on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct ObjectStoreError {
  int64_t code = 0;  // the service's HTTP status, or -1 without a reply
  std::string message;
  bool operator==(const ObjectStoreError&) const = default;
};

struct ObjectStoreCredentials {
  std::string accessKeyId;
  std::string accessKeySecret;
};

struct ObjectStoreConfig {
  int maxRetries = 3;                     // on transport failures only
  int64_t requestTimeoutMs = 30000;       // one small request
  int64_t transferTimeoutMs = 86400000;   // one whole file transfer
};

using ObjectStoreCompletion = std::function<void(const std::optional<ObjectStoreError>& error)>;

class ObjectStoreClient {
 public:
  virtual ~ObjectStoreClient() = default;
  virtual void createBucket(const std::string& bucket, const std::string& acl, const std::string& location,
                            ObjectStoreCompletion completion) = 0;
  // Sends the file at `filePath` under `key` with its content type and the
  // Base64 MD5 of its bytes (which the service checks).
  virtual void putObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                         const std::string& contentType, const std::string& contentMd5,
                         ObjectStoreCompletion completion) = 0;
  // Writes the object into `filePath`; the file is left as it was on error.
  virtual void getObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                         ObjectStoreCompletion completion) = 0;
};

using ObjectStoreFactory = std::function<std::shared_ptr<ObjectStoreClient>(
    const std::string& endpoint, const ObjectStoreCredentials& credentials, const ObjectStoreConfig& config)>;

// The Base64 of the MD5 digest of a file's bytes; absent when it cannot be read.
std::optional<std::string> base64Md5OfFile(const std::string& path);

}  // namespace platform
