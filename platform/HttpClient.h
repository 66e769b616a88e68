// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP for the service clients: URL-encoded form posts and file downloads.
// Every completion arrives exactly once on the main queue
// (platform::MainQueue::async), unless the request was cancelled first.
// A process-wide client answers; the Linux adapter runs on libcurl.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace platform {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

enum class HttpError { TimedOut, Connect, Closed, TooLarge, Other };

struct HttpResponse {
  long status = 0;
  std::string contentType;
  HttpFields headers;  // in arrival order
  Bytes body;          // empty for downloads
};

// Either a response (any status) or a transport error.
struct HttpResult {
  std::optional<HttpResponse> response;
  std::optional<HttpError> error;
  bool ok() const { return response.has_value(); }
};

struct HttpOptions {
  int64_t timeoutMs = 30000;
  // A transfer that moves no byte for this long (whole seconds, at least
  // one), or whose connection is not made in this time, ends as timed out,
  // whatever its whole time allows; 0: none.
  int64_t stallMs = 0;
  HttpFields headers;
  std::string acceptEncoding;  // empty: none asked for
  std::string tag;
  // Posted to the main queue when the request is handed to the network.
  std::function<void()> started;
  // Posted to the main queue when bytes of the request or of its answer
  // moved since the last report (one report on its way at a time), so that
  // the caller can time a stall on its own clock.
  std::function<void()> moved;
};

using HttpCompletion = std::function<void(const HttpResult&)>;

// Refers to one request; copies refer to the same one.
class HttpRequestHandle {
 public:
  HttpRequestHandle() = default;
  explicit HttpRequestHandle(std::shared_ptr<std::atomic<bool>> cancelled, std::function<void()> onCancel = {})
      : cancelled_(std::move(cancelled)), onCancel_(std::move(onCancel)) {}
  // After cancel() no completion comes. Cancelling twice or an empty handle does nothing.
  void cancel() const {
    if (cancelled_ && !cancelled_->exchange(true) && onCancel_) onCancel_();
  }
  bool cancelled() const { return cancelled_ && cancelled_->load(); }
  bool valid() const { return cancelled_ != nullptr; }

 private:
  std::shared_ptr<std::atomic<bool>> cancelled_;
  std::function<void()> onCancel_;
};

class HttpClient {
 public:
  // Bodies above this size end in HttpError::TooLarge.
  static constexpr size_t kMaxBodySize = 64u * 1024u * 1024u;
  virtual ~HttpClient() = default;
  // POSTs `fields` URL-encoded in their order.
  virtual HttpRequestHandle postForm(const std::string& url, const HttpFields& fields, const HttpOptions& options,
                                     HttpCompletion completion) = 0;
  // GETs `url` into `temp` and renames it onto `dest` only on a 2xx status;
  // otherwise `dest` is left as it was and `temp` removed.
  virtual HttpRequestHandle download(const std::string& url, const std::string& dest, const std::string& temp,
                                     const HttpOptions& options, HttpCompletion completion) = 0;
  // PUTs the bytes of the file at `path` (an empty path sends an empty
  // body) with the headers of `options`; the reply body comes back as for a
  // post. A file that cannot be opened ends in HttpError::Other. Clients
  // without uploads answer HttpError::Other.
  virtual HttpRequestHandle putFile(const std::string& url, const std::string& path, const HttpOptions& options,
                                    HttpCompletion completion);
};

// The libcurl adapter: one worker thread drives all requests. Destroying it
// cancels what is open and joins the worker; no completion follows.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestHandle postForm(const std::string& url, const HttpFields& fields, const HttpOptions& options,
                             HttpCompletion completion) override;
  HttpRequestHandle download(const std::string& url, const std::string& dest, const std::string& temp,
                             const HttpOptions& options, HttpCompletion completion) override;
  HttpRequestHandle putFile(const std::string& url, const std::string& path, const HttpOptions& options,
                            HttpCompletion completion) override;

  // "a=1&b=x%20y": each name and value percent-encoded, in order.
  static std::string encodeForm(const HttpFields& fields);

  // Whether `library` loads and has every entry point the client calls; when
  // not, one line on standard error names it and the loader's reason (as the
  // first client does for libcurl.so.4). It stays loaded.
  static bool libraryUsable(const char* library);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The installed client; a CurlHttpClient is made on first use.
std::shared_ptr<HttpClient> httpClient();
void setHttpClient(std::shared_ptr<HttpClient> client);

}  // namespace platform
