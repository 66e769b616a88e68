// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVOssDataManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <utility>

#include "net/MVNetUtil.h"
#include "platform/HttpObjectStore.h"
#include "platform/MainQueue.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"

namespace {

// Guards gShared and gFactory together, so the shared manager is made at most once and a factory
// swap cannot fall in the middle of its creation.
std::mutex gSharedMutex;
std::unique_ptr<MVOssDataManager> gShared;
platform::ObjectStoreFactory gFactory;

// A missing key, a value that is not a string and an exception while reading all lead to the
// fallback. A stored empty string counts as a value and is returned as it is.
std::string textDefault(std::string_view key, std::string_view fallback) {
  try {
    if (auto value = platform::UserDefaults::standard().objectForKey(std::string(key)))
      if (value->is_string()) return value->get<std::string>();
  } catch (...) {
  }
  return std::string(fallback);
}

// Hands the completion to the main queue whatever thread the storage
// client finished on.
platform::ObjectStoreCompletion onMain(std::function<void(const std::optional<platform::ObjectStoreError>&)> fn) {
  // The inner lambda captures copies of the completion and the error, because the referenced error
  // may be gone by the time the main queue runs it. An empty completion queues nothing.
  return [fn = std::move(fn)](const std::optional<platform::ObjectStoreError>& error) {
    if (!fn) return;
    platform::sharedMainQueue()->async([fn, error] { fn(error); });
  };
}

}  // namespace

MVOssDataManager::Settings MVOssDataManager::settingsFromUserDefaults() {
  return Settings{textDefault(project::kObjectStorageEndpointKey, project::kDefaultObjectStorageEndpoint),
                  textDefault(project::kObjectStoragePublicBaseKey, project::kDefaultObjectStoragePublicBase)};
}

platform::ObjectStoreConfig MVOssDataManager::defaultConfig() { return platform::ObjectStoreConfig{}; }

MVOssDataManager& MVOssDataManager::sharedManager() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  // Settings are read when the manager is made, so later changes to the user defaults take effect
  // here only after resetForTesting().
  if (!gShared) gShared = std::make_unique<MVOssDataManager>(settingsFromUserDefaults(), gFactory);
  return *gShared;
}

// Destroys the shared manager, so a reference taken earlier from sharedManager() must not be used
// afterwards.
void MVOssDataManager::resetForTesting(platform::ObjectStoreFactory factory) {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gShared.reset();
  gFactory = std::move(factory);
}

MVOssDataManager::MVOssDataManager(Settings settings, platform::ObjectStoreFactory factory)
    : settings_(std::move(settings)) {
  if (!factory) factory = platform::HttpObjectStore::factory();
  try {
    client_ = factory(settings_.endpoint, platform::ObjectStoreCredentials{kAccessKeyId, kAccessKeySecret},
                      defaultConfig());
  } catch (...) {
    // A factory that throws leaves the manager usable but without a client; transfers then end
    // with error -1 instead of an exception.
    client_ = nullptr;
  }
  createBucket();
}

void MVOssDataManager::createBucket() {
  // An existing bucket or a refusal changes nothing: the answer is ignored.
  if (client_) client_->createBucket(kBucketName, kBucketAcl, kBucketLocation, nullptr);
}

// Each call makes a new key, even for the same path: "pics/Cat.PNG" gives "quarrent/", 32 hex
// digits and ".png".
std::string MVOssDataManager::getUploadFileKey(const std::string& path) const {
  std::string key = std::string(kKeyFolder) + MVNetUtil::newStringId();
  std::string ext;
  try {
    ext = std::filesystem::path(path).extension().string();
  } catch (...) {
  }
  // A file name ending in a dot has the extension ".", of length 1, which is dropped.
  if (ext.size() > 1) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    key += ext;
  }
  return key;
}

std::string MVOssDataManager::getUploadFileURL(const std::string& key) const {
  std::string base = settings_.publicBase;
  std::string_view rest = key;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // "base" with "/quarrent/a.png" and "base/" with "quarrent/a.png" both give
  // "base/quarrent/a.png". An empty base gets no slash, leaving the bare key.
  if (!base.empty() && base.back() != '/') base.push_back('/');
  return base + std::string(rest);
}

std::string MVOssDataManager::getDownloadFileKey(const std::string& url) {
  const std::string marker = std::string("/") + kKeyFolder;
  const size_t at = url.find(marker);
  if (at == std::string::npos) return url;
  // The match starts at the slash before the folder, so one more character is skipped:
  // "host/quarrent/a.png" gives "quarrent/a.png".
  return url.substr(at + 1);
}

void MVOssDataManager::asyncUpload(const std::string& path, UploadCallback callback) {
  const std::string key = getUploadFileKey(path);
  const std::string url = getUploadFileURL(key);
  auto done = onMain([callback, url](const std::optional<platform::ObjectStoreError>& error) {
    if (callback) callback(error, url);
  });
  // The error goes through the same wrapper as a real result, so the callback still runs from the
  // main queue.
  if (!client_) return done(platform::ObjectStoreError{-1, platform::HttpObjectStore::kNotConfigured});
  // Without a digest an empty string is passed and the upload goes ahead.
  const std::string md5 = platform::base64Md5OfFile(path).value_or(std::string());
  client_->putObject(kBucketName, key, path, kContentType, md5, std::move(done));
}

void MVOssDataManager::asyncDownload(const std::string& url, const std::string& path, DownloadCallback callback) {
  auto done = onMain(std::move(callback));
  if (!client_) return done(platform::ObjectStoreError{-1, platform::HttpObjectStore::kNotConfigured});
  client_->getObject(kBucketName, getDownloadFileKey(url), path, std::move(done));
}
