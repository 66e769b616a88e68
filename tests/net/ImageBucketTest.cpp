// SPDX-License-Identifier: GPL-3.0-or-later
// The image bucket over an in-memory object store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/MVOssDataManager.h"
#include "platform/HttpObjectStore.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace {

using platform::ObjectStoreError;

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a content
// mismatch and not as an exception.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the content is on disk
// before the function returns and can be read back at once.
void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A bucket in memory. It checks the Content-MD5 of every put against the
// file, and finishes every request on a thread of its own.
class MemoryObjectStore final : public platform::ObjectStoreClient {
 public:
  // What one putObject call was given. The tests compare these records with the key and address
  // that the manager hands back.
  struct Put {
    std::string bucket, key, contentType, contentMd5;
  };
  std::vector<std::string> bucketsRequested;
  std::vector<Put> puts;
  // Stored contents by bucket, a slash and the key, so an object is found again when getObject
  // joins the same two parts.
  std::map<std::string, std::string> objects;
  // A failure for the next put or get. takeFailure clears it, so one assignment fails one request.
  std::optional<ObjectStoreError> failNext;

  // Leaves failNext untouched: a failure set by a test still waits for the next put or get even if
  // a bucket request comes first.
  void createBucket(const std::string& bucket, const std::string&, const std::string&,
                    platform::ObjectStoreCompletion completion) override {
    bucketsRequested.push_back(bucket);
    finish(std::move(completion), std::nullopt);
  }
  void putObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                 const std::string& contentType, const std::string& contentMd5,
                 platform::ObjectStoreCompletion completion) override {
    // Recorded before any check, so refused puts and puts of missing files are listed as well.
    // FailedUploadsStillGiveTheAddress reads their keys from here.
    puts.push_back({bucket, key, contentType, contentMd5});
    if (auto error = takeFailure()) return finish(std::move(completion), error);
    if (!std::filesystem::exists(filePath)) return finish(std::move(completion), ObjectStoreError{-1, "no file"});
    if (platform::base64Md5OfFile(filePath) != contentMd5)
      return finish(std::move(completion), ObjectStoreError{400, "BadDigest"});
    objects[bucket + "/" + key] = readFile(filePath);
    finish(std::move(completion), std::nullopt);
  }
  void getObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                 platform::ObjectStoreCompletion completion) override {
    if (auto error = takeFailure()) return finish(std::move(completion), error);
    auto it = objects.find(bucket + "/" + key);
    if (it == objects.end()) return finish(std::move(completion), ObjectStoreError{404, "NoSuchKey"});
    writeFile(filePath, it->second);
    finish(std::move(completion), std::nullopt);
  }

 private:
  std::optional<ObjectStoreError> takeFailure() {
    // The copy has to be taken before the reset, which would otherwise lose the error.
    auto error = failNext;
    failNext.reset();
    return error;
  }
  static void finish(platform::ObjectStoreCompletion completion, std::optional<ObjectStoreError> error) {
    if (!completion) return;
    // The join makes the capture by reference valid, since both parameters outlive the thread. It
    // also means the completion has finished, off the caller's thread, before the put or get
    // returns, so the store's containers need no lock here.
    std::thread([&] { completion(error); }).join();
  }
};

const std::string kPublicBase = "http://img.example.test/";
// regex_match has to cover the whole key, so an upper-case extension or a longer id fails.
const std::regex kKeyWithExt("quarrent/[0-9a-f]{32}\\.png");
const std::regex kKeyPlain("quarrent/[0-9a-f]{32}");

// Sets up a manual main loop, a temporary folder and a memory store for each test. A manager from
// makeManager talks to store_, and its completions arrive when the test runs loop_, so a test
// controls the moment of delivery and can then inspect store_.
class ImageBucketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults are pointed at the temporary folder first, so that settings written by a test
    // stay inside it.
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    photo_ = (dir_ / "photo.PNG").string();
    // The explicit length counts 8 signature bytes and 14 bytes of text. The content holds CR and
    // LF, which is why the file helpers open in binary mode.
    writeFile(photo_, std::string("\x89PNG\r\n\x1a\n picture bytes", 22));
  }
  void TearDown() override {
    // The shared manager outlives a single test, so it is dropped here, while the main queue is
    // still installed. Otherwise a store factory from one test would reach the next.
    MVOssDataManager::resetForTesting();
    platform::setMainQueue(nullptr);
  }
  MVOssDataManager makeManager(std::string publicBase = kPublicBase) {
    // A local copy lets the factory hold the shared pointer by value instead of capturing the
    // fixture.
    auto store = store_;
    return MVOssDataManager({"http://storage.test", std::move(publicBase)},
                            [store](const std::string&, const platform::ObjectStoreCredentials&,
                                    const platform::ObjectStoreConfig&) { return store; });
  }
  struct Upload {
    std::optional<ObjectStoreError> error;
    std::string url;
    // Taken inside the completion, since the loop's answer depends on the thread that asks.
    bool onMain = false;
  };
  // Returns nullopt when the completion did not run, which callers tell apart from an upload that
  // ran and failed. The lambda captures locals by reference, so the loop has to be drained before
  // the return.
  std::optional<Upload> upload(MVOssDataManager& manager, const std::string& path) {
    std::optional<Upload> result;
    manager.asyncUpload(path, [&](const std::optional<ObjectStoreError>& error, const std::string& url) {
      result = Upload{error, url, loop_->isMainThread()};
    });
    // The memory store has already finished its request by now. An empty result therefore shows
    // that the manager queued the completion instead of calling it on the store's thread.
    EXPECT_FALSE(result) << "completions wait for the main queue";
    loop_->runUntilIdle();
    return result;
  }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  testing_support::TempDir dir_;
  std::shared_ptr<MemoryObjectStore> store_ = std::make_shared<MemoryObjectStore>();
  std::string photo_;
};

TEST_F(ImageBucketTest, UploadKeysTakeTheLowerCaseExtension) {
  auto manager = makeManager();
  // In "album.v2/photo" the dot belongs to a folder, so the key gets no extension. "photo.PNG"
  // gives ".png".
  const std::vector<std::pair<std::string, const std::regex*>> cases = {
      {"photo.PNG", &kKeyWithExt}, {"photo", &kKeyPlain}, {"album.v2/photo", &kKeyPlain}, {"/tmp/a/b.png", &kKeyWithExt}};
  for (const auto& [path, pattern] : cases) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(std::regex_match(manager.getUploadFileKey(path), *pattern)) << manager.getUploadFileKey(path);
  }
}

TEST_F(ImageBucketTest, UploadPutsTheFileWithItsDigestAndGivesThePublicAddress) {
  auto manager = makeManager();
  auto result = upload(manager, photo_);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->error);
  EXPECT_TRUE(result->onMain);
  ASSERT_EQ(store_->puts.size(), 1u);
  const auto& put = store_->puts[0];
  EXPECT_EQ(put.bucket, "iquendar-imgs");
  EXPECT_EQ(put.contentType, "application/octet-stream");
  EXPECT_EQ(put.contentMd5, platform::base64Md5OfFile(photo_));
  EXPECT_TRUE(std::regex_match(put.key, kKeyWithExt));
  EXPECT_EQ(result->url, kPublicBase + put.key);
  EXPECT_EQ(store_->objects.at("iquendar-imgs/" + put.key), readFile(photo_));
}

// Keys do not depend on the content or the path, so a second upload of the same file does not
// overwrite the first.
TEST_F(ImageBucketTest, TwoUploadsOfOneFileMakeTwoObjects) {
  auto manager = makeManager();
  auto first = upload(manager, photo_);
  auto second = upload(manager, photo_);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->url, second->url);
  EXPECT_EQ(store_->objects.size(), 2u);
}

TEST_F(ImageBucketTest, FailedUploadsStillGiveTheAddress) {
  auto manager = makeManager();
  store_->failNext = ObjectStoreError{503, "busy"};
  auto refused = upload(manager, photo_);
  ASSERT_TRUE(refused && refused->error);
  EXPECT_EQ(refused->error->code, 503);
  // The put was recorded although it was refused, so its key is the one the returned address must
  // end with.
  EXPECT_EQ(refused->url, kPublicBase + store_->puts.back().key);

  // Nothing was written under this name. The address is compared with the newest put, so this
  // upload too must reach the store, which then reports the missing file.
  auto missing = upload(manager, (dir_ / "gone.jpg").string());
  ASSERT_TRUE(missing && missing->error);
  EXPECT_EQ(missing->url, kPublicBase + store_->puts.back().key);
}

TEST_F(ImageBucketTest, DownloadFetchesTheObjectOfAnAddress) {
  auto manager = makeManager();
  auto uploaded = upload(manager, photo_);
  ASSERT_TRUE(uploaded && !uploaded->error);

  struct DownloadCase {
    const char* name;
    std::string url;
    std::optional<int64_t> errorCode;
  };
  // The second address lacks the "quarrent/" folder, so the whole address becomes the key. No
  // object has that name and the store answers 404.
  const std::vector<DownloadCase> cases = {
      {"its public address", uploaded->url, std::nullopt},
      {"an address without the folder", "http://img.example.test/other/x.png", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = dir_ / "copy.png";
    // Removes the copy left by the previous case, so that it cannot pass for a fresh download.
    std::filesystem::remove(target);
    // The outer optional tells whether the completion ran, the inner one whether it reported an
    // error. Assigning a nullopt error still fills the outer level.
    std::optional<std::optional<ObjectStoreError>> result;
    bool onMain = false;
    manager.asyncDownload(c.url, target.string(), [&](const std::optional<ObjectStoreError>& error) {
      result = error;
      onMain = loop_->isMainThread();
    });
    loop_->runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(result->has_value() ? std::optional<int64_t>((*result)->code) : std::nullopt, c.errorCode);
    if (!c.errorCode) {
      EXPECT_EQ(readFile(target), readFile(photo_));
    }
  }
}

TEST_F(ImageBucketTest, AddressesAndKeysConvert) {
  // The key starts at the first "quarrent/", so a second one further on stays part of it. Text
  // without that folder comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"http://img.example.test/quarrent/abc.png", "quarrent/abc.png"},
      {"http://h/a/quarrent/b/quarrent/c.jpg", "quarrent/b/quarrent/c.jpg"},
      {"http://img.example.test/photos/abc.png", "http://img.example.test/photos/abc.png"},
      {"quarrent/abc.png", "quarrent/abc.png"},
  };
  for (const auto& [url, key] : keys) EXPECT_EQ(MVOssDataManager::getDownloadFileKey(url), key) << url;

  // With or without a slash at the end of the base or the start of the key, exactly one slash
  // joins them.
  for (const std::string base : {"http://img.example.test/", "http://img.example.test"}) {
    auto manager = makeManager(base);
    EXPECT_EQ(manager.getUploadFileURL("quarrent/k.png"), "http://img.example.test/quarrent/k.png");
    EXPECT_EQ(manager.getUploadFileURL("/quarrent/k.png"), "http://img.example.test/quarrent/k.png");
  }
}

TEST_F(ImageBucketTest, TheBucketIsRequestedOnceAtFirstUse) {
  auto store = store_;
  // The checks inside the factory run when the manager creates its client. The timeouts are in
  // milliseconds: 30000 is 30 seconds and 86400000 is 24 hours.
  MVOssDataManager::resetForTesting(
      [store](const std::string&, const platform::ObjectStoreCredentials& credentials,
              const platform::ObjectStoreConfig& config) {
        EXPECT_EQ(credentials.accessKeyId, "Lm7JaVe3Pd8XuVu1");
        EXPECT_EQ(config.maxRetries, 3);
        EXPECT_EQ(config.requestTimeoutMs, 30000);
        EXPECT_EQ(config.transferTimeoutMs, 86400000);
        return store;
      });
  EXPECT_TRUE(store_->bucketsRequested.empty());
  MVOssDataManager::sharedManager();
  // A second access and a key request must not ask for the bucket again.
  MVOssDataManager::sharedManager().getUploadFileKey("x");
  loop_->runUntilIdle();
  EXPECT_EQ(store_->bucketsRequested, std::vector<std::string>{"iquendar-imgs"});
}

TEST_F(ImageBucketTest, WithoutAnEndpointEveryTransferFails) {
  MVOssDataManager::resetForTesting();  // the HTTP adapter, default settings
  auto& manager = MVOssDataManager::sharedManager();
  EXPECT_EQ(manager.settings().endpoint, "");
  auto uploaded = upload(manager, photo_);
  ASSERT_TRUE(uploaded && uploaded->error);
  EXPECT_EQ(uploaded->error->message, platform::HttpObjectStore::kNotConfigured);

  // Nested as in the download test: the outer level shows that the completion ran, the inner one
  // holds the error.
  std::optional<std::optional<ObjectStoreError>> downloaded;
  manager.asyncDownload("http://img.example.test/quarrent/a.png", (dir_ / "a.png").string(),
                        [&](const std::optional<ObjectStoreError>& error) { downloaded = error; });
  loop_->runUntilIdle();
  ASSERT_TRUE(downloaded && downloaded->has_value());
  EXPECT_EQ((*downloaded)->message, platform::HttpObjectStore::kNotConfigured);
  // A failed download must not leave a file at the target path.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.png"));
}

TEST_F(ImageBucketTest, SettingsComeFromTheUserDefaults) {
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_TRUE(defaults.setString("ObjectStorageEndpoint", "http://127.0.0.1:9/oss"));
  EXPECT_TRUE(defaults.setString("ObjectStoragePublicBase", "http://img.example.test/"));
  const auto settings = MVOssDataManager::settingsFromUserDefaults();
  EXPECT_EQ(settings.endpoint, "http://127.0.0.1:9/oss");
  EXPECT_EQ(settings.publicBase, "http://img.example.test/");
}

}  // namespace
