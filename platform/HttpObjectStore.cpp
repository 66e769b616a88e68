// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HttpObjectStore.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/Base64.h"
#include "platform/MainQueue.h"

namespace platform {

namespace {

// Signs bucket and object requests, sends them and retries those that fail in transport. Each of
// the three requests first refuses an empty endpoint, then fills a shared Call and hands it to
// run, which starts one try through the HTTP client. The client's completion and a stall watchdog
// on the main queue lead to the same closure, where the first to arrive wins and either starts the
// next try or reports the outcome. The headers are signed once per Call, so a retry sends the same
// Date and signature.
std::string httpDate() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return std::string(text, n);
}

// Posts even when the outcome is known at once, so the caller's completion does not run inside the
// call that started the request. An empty completion is dropped here, because invoking an empty
// std::function would throw on the queue.
void completeOnMain(const ObjectStoreCompletion& completion, std::optional<ObjectStoreError> error) {
  if (!completion) return;
  sharedMainQueue()->async([completion, error = std::move(error)] { completion(error); });
}

std::string describe(HttpError error) {
  switch (error) {
    case HttpError::TimedOut: return "timed out";
    case HttpError::Connect: return "could not connect";
    case HttpError::Closed: return "connection closed";
    case HttpError::TooLarge: return "reply too large";
    case HttpError::Other: break;
  }
  return "transfer failed";
}

}  // namespace

HttpObjectStore::HttpObjectStore(std::string endpoint, ObjectStoreCredentials credentials, ObjectStoreConfig config,
                                 std::shared_ptr<HttpClient> http)
    : endpoint_(std::move(endpoint)), credentials_(std::move(credentials)), config_(config), http_(std::move(http)) {
  while (!endpoint_.empty() && endpoint_.back() == '/') endpoint_.pop_back();
}

ObjectStoreFactory HttpObjectStore::factory() {
  return [](const std::string& endpoint, const ObjectStoreCredentials& credentials, const ObjectStoreConfig& config) {
    // The store must be owned by a shared_ptr, since run calls shared_from_this; an instance on
    // the stack would make that throw.
    return std::make_shared<HttpObjectStore>(endpoint, credentials, config);
  };
}

// Without a client of its own the store looks up the installed one at each try, so a client
// replaced between two tries serves the later one.
std::shared_ptr<HttpClient> HttpObjectStore::http() const { return http_ ? http_ : httpClient(); }

std::string HttpObjectStore::signature(const std::string& secret, const std::string& method,
                                       const std::string& contentMd5, const std::string& contentType,
                                       const std::string& date, const std::string& resource) {
  // Absent values still leave their line: a PUT to bucket b with neither MD5 nor type signs "PUT",
  // two empty lines, the date and "/b". The service builds the same text from the request, so one
  // newline more or less makes the signatures differ.
  const std::string toSign = method + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n" + resource;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
            reinterpret_cast<const unsigned char*>(toSign.data()), toSign.size(), mac, &length))
    return {};
  // HMAC-SHA1 yields 20 bytes, which become 28 Base64 characters.
  return base64Encode(mac, length);
}

HttpOptions HttpObjectStore::signedOptions(const std::string& method, const std::string& resource,
                                           const std::string& contentMd5, const std::string& contentType,
                                           int64_t timeoutMs) const {
  HttpOptions options;
  options.timeoutMs = timeoutMs;
  // Taken once and used for both the header and the signature; a second call could fall into the
  // next second and the two would disagree.
  const std::string date = httpDate();
  options.headers.emplace_back("Date", date);
  if (!contentType.empty()) options.headers.emplace_back("Content-Type", contentType);
  if (!contentMd5.empty()) options.headers.emplace_back("Content-MD5", contentMd5);
  options.headers.emplace_back(
      "Authorization", "MVS " + credentials_.accessKeyId + ":" +
                           signature(credentials_.accessKeySecret, method, contentMd5, contentType, date, resource));
  return options;
}

// True means the failure has already been posted and the caller must return without starting a
// request.
bool HttpObjectStore::failUnconfigured(const ObjectStoreCompletion& completion) const {
  if (!endpoint_.empty()) return false;
  completeOnMain(completion, ObjectStoreError{-1, kNotConfigured});
  return true;
}

void HttpObjectStore::run(std::shared_ptr<Call> call) {
  // The closures below hold this pointer, so the store outlives its owner's reference while a try
  // is open.
  auto self = shared_from_this();
  // Numbers the try from 1. The closures keep their own number, and a mismatch with call->tries
  // tells them that they belong to an earlier try.
  const int attempt = ++call->tries;
  // A try ends once: with its answer, its transport failure, or its stall
  // timed on the main queue's clock.
  auto ended = [self, call, attempt](const HttpResult& result) {
    // Drops a late answer of an older try and a second ending of this one; without it the
    // completion could run twice or one failure could use up two retries.
    if (call->tries != attempt || call->ended == attempt) return;
    call->ended = attempt;
    call->watchdog.cancel();
    if (!result.ok()) {
      // With retriesLeft at 2 there are at most three tries. The next one starts at once, without
      // a pause.
      if (call->retriesLeft > 0) {
        --call->retriesLeft;
        self->run(call);
        return;
      }
      // Called directly, because both the client's completion and the watchdog already run on the
      // main queue.
      if (call->completion) call->completion(ObjectStoreError{-1, describe(result.error.value_or(HttpError::Other))});
      return;
    }
    const long status = result.response->status;
    std::optional<ObjectStoreError> error;
    // An error status is final and is not retried; the reply body becomes the message.
    if (status < 200 || status >= 300) {
      const auto& body = result.response->body;
      error = ObjectStoreError{status, std::string(body.begin(), body.end())};
    }
    if (call->completion) call->completion(error);
  };
  HttpOptions options = call->options;
  if (options.stallMs > 0) {
    // Nothing moved for a request's time: the try has stalled (a service
    // that takes the connection and then answers nothing, as a stopped
    // process does). Each try gets that time and no more, so the tries of
    // a transfer that cannot get through end in their written time.
    const int64_t stallMs = options.stallMs;
    // Restarts the stall clock. The client calls it through options.moved at each report of
    // progress, so the watchdog fires only after stallMs without one. A report that was queued
    // before the try ended must not arm a new timer, hence the check.
    auto arm = [call, attempt, ended, stallMs] {
      if (call->tries != attempt || call->ended == attempt) return;
      call->watchdog.cancel();
      call->watchdog = sharedMainQueue()->after(stallMs, [call, attempt, ended] {
        if (call->tries != attempt) return;
        // Cancelling first keeps the abandoned request from completing; ended then treats the
        // stall like any other transport failure and may start the next try.
        call->current.cancel();
        ended(HttpResult{std::nullopt, HttpError::TimedOut});
      });
    };
    options.moved = arm;
    // Armed before the request is made, so that a try which never reports progress is timed too.
    arm();
  }
  try {
    if (call->kind == Kind::Put) {
      call->current = http()->putFile(call->url, call->file, options, ended);
    } else {
      // The bytes gather in the ".part" file, so an existing file at the destination stays
      // untouched unless the reply is a 2xx.
      call->current = http()->download(call->url, call->file, call->file + ".part", options, ended);
    }
  } catch (...) {
    call->watchdog.cancel();
    // Posted rather than called, since the first try runs inside the caller's own createBucket,
    // putObject or getObject.
    completeOnMain(call->completion, ObjectStoreError{-1, "transfer failed"});
  }
}

void HttpObjectStore::createBucket(const std::string& bucket, const std::string& acl, const std::string& location,
                                   ObjectStoreCompletion completion) {
  if (failUnconfigured(completion)) return;
  auto call = std::make_shared<Call>();
  call->kind = Kind::Put;
  call->url = endpoint_ + "/" + bucket;
  // The Call's file stays empty, which makes putFile send an empty body.
  call->options = signedOptions("PUT", "/" + bucket, "", "", config_.requestTimeoutMs);
  // These two headers are not among the signed lines, so adding them after signing leaves the
  // signature valid.
  call->options.headers.emplace_back("x-store-acl", acl);
  call->options.headers.emplace_back("x-store-location", location);
  call->completion = std::move(completion);
  call->retriesLeft = config_.maxRetries;
  run(std::move(call));
}

void HttpObjectStore::putObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                                const std::string& contentType, const std::string& contentMd5,
                                ObjectStoreCompletion completion) {
  if (failUnconfigured(completion)) return;
  std::error_code ec;
  // An empty path has to stop here, because putFile would take it as a request for an empty body.
  // The error_code overload reports a failed lookup as false instead of throwing.
  if (filePath.empty() || !std::filesystem::is_regular_file(filePath, ec)) {
    completeOnMain(completion, ObjectStoreError{-1, "no such file: " + filePath});
    return;
  }
  auto call = std::make_shared<Call>();
  call->kind = Kind::Put;
  call->url = endpoint_ + "/" + bucket + "/" + key;
  call->file = filePath;
  call->options = signedOptions("PUT", "/" + bucket + "/" + key, contentMd5, contentType, config_.transferTimeoutMs);
  // A whole file may take long; one that moves nothing for a request's time
  // has stalled (a service that stopped answering).
  call->options.stallMs = config_.requestTimeoutMs;
  call->completion = std::move(completion);
  call->retriesLeft = config_.maxRetries;
  run(std::move(call));
}

void HttpObjectStore::getObject(const std::string& bucket, const std::string& key, const std::string& filePath,
                                ObjectStoreCompletion completion) {
  if (failUnconfigured(completion)) return;
  auto call = std::make_shared<Call>();
  call->kind = Kind::Get;
  call->url = endpoint_ + "/" + bucket + "/" + key;
  call->file = filePath;
  call->options = signedOptions("GET", "/" + bucket + "/" + key, "", "", config_.transferTimeoutMs);
  // transferTimeoutMs bounds the whole try, while this bounds a stretch without progress; zero or
  // less sets no watchdog.
  call->options.stallMs = config_.requestTimeoutMs;
  call->completion = std::move(completion);
  call->retriesLeft = config_.maxRetries;
  run(std::move(call));
}

}  // namespace platform
