// SPDX-License-Identifier: GPL-3.0-or-later
// The image bucket: uploads pictures under new keys "quarrent/<id>[.ext]"
// and hands back their public addresses; downloads objects by address.
//
// The storage endpoint and the public base address (ending in "/") are
// settings: the user defaults "ObjectStorageEndpoint" and
// "ObjectStoragePublicBase", else the defaults of ProjectConstants (no
// endpoint: every transfer ends with the error "object storage not
// configured"). The bucket is requested once, when the manager is made; its
// answer is ignored. Completions always run on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ObjectStore.h"

class MVOssDataManager {
 public:
  static constexpr const char* kBucketName = "iquendar-imgs";
  static constexpr const char* kBucketAcl = "public-read";
  static constexpr const char* kBucketLocation = "oss-cn-hangzhou";
  static constexpr const char* kAccessKeyId = "Lm4TzQe8Hv2NcXa7";
  static constexpr const char* kAccessKeySecret = "Qk7bN2rYx5Fm9ZuLc4Hd8JsAe1Vg6T";
  static constexpr const char* kKeyFolder = "quarrent/";
  static constexpr const char* kContentType = "application/octet-stream";

  struct Settings {
    std::string endpoint;
    std::string publicBase;
  };
  // The settings from the user defaults, else the project defaults.
  static Settings settingsFromUserDefaults();

  using UploadCallback =
      std::function<void(const std::optional<platform::ObjectStoreError>& error, const std::string& url)>;
  using DownloadCallback = std::function<void(const std::optional<platform::ObjectStoreError>& error)>;

  // The process-wide manager, made on first use over HttpObjectStore.
  static MVOssDataManager& sharedManager();
  // Drops the shared manager; the next one is made with `factory` (the HTTP
  // adapter when empty) and the current settings.
  static void resetForTesting(platform::ObjectStoreFactory factory = {});

  // Makes the client through `factory` (the HTTP adapter when empty) and
  // requests the bucket.
  MVOssDataManager(Settings settings, platform::ObjectStoreFactory factory = {});

  std::string getUploadFileKey(const std::string& path) const;
  // The public base followed by the key, with one "/" between them.
  std::string getUploadFileURL(const std::string& key) const;
  // From the first "/quarrent/" on, without its leading "/"; an address
  // without one is the key itself.
  static std::string getDownloadFileKey(const std::string& url);

  // The completion gets the error (absent on success) and the public
  // address of the new key in both cases.
  void asyncUpload(const std::string& path, UploadCallback callback);
  void asyncDownload(const std::string& url, const std::string& path, DownloadCallback callback);

  std::shared_ptr<platform::ObjectStoreClient> client() const { return client_; }
  void setClient(std::shared_ptr<platform::ObjectStoreClient> client) { client_ = std::move(client); }
  const Settings& settings() const { return settings_; }

  static platform::ObjectStoreConfig defaultConfig();

 private:
  void createBucket();

  Settings settings_;
  std::shared_ptr<platform::ObjectStoreClient> client_;
};
