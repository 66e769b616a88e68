// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP client for tests that passes every request on to another one (the
// real client unless told otherwise), notes the addresses asked for in order
// at the moment they are asked, counts the posts whose outcome has been
// handled, so that a test can wait for an answer that changes nothing it
// could see, and notes the address of every request (post, download or
// upload) whose completion has run. Make it with std::make_shared.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/HttpClient.h"

namespace testing_support {

class AnsweredHttpClient final : public platform::HttpClient,
                                 public std::enable_shared_from_this<AnsweredHttpClient> {
 public:
  explicit AnsweredHttpClient(std::shared_ptr<platform::HttpClient> inner = std::make_shared<platform::CurlHttpClient>())
      : inner_(std::move(inner)) {}

  platform::HttpRequestHandle postForm(const std::string& url, const platform::HttpFields& fields,
                                       const platform::HttpOptions& options,
                                       platform::HttpCompletion completion) override {
    sent.push_back(url);
    // An answer can still arrive after the test let go of this client (the
    // harness runs the main queue once more when it goes): it is counted only
    // while the client is there.
    return inner_->postForm(url, fields, options,
                            [self = weak_from_this(), url, completion](const platform::HttpResult& result) {
                              completion(result);
                              if (auto client = self.lock()) {
                                ++client->answered;
                                client->handled.push_back(url);
                              }
                            });
  }
  platform::HttpRequestHandle download(const std::string& url, const std::string& dest, const std::string& temp,
                                       const platform::HttpOptions& options,
                                       platform::HttpCompletion completion) override {
    sent.push_back(url);
    return inner_->download(url, dest, temp, options, noted(url, std::move(completion)));
  }
  platform::HttpRequestHandle putFile(const std::string& url, const std::string& path,
                                      const platform::HttpOptions& options,
                                      platform::HttpCompletion completion) override {
    return inner_->putFile(url, path, options, noted(url, std::move(completion)));
  }

  // Requests under `base` ("http://127.0.0.1:8080", or a path below it)
  // whose completion has run; another port whose digits begin alike is not
  // under it.
  size_t handledUnder(const std::string& base) const {
    size_t n = 0;
    for (const auto& url : handled) {
      const bool under = url.rfind(base, 0) == 0 && (url.size() == base.size() || base.ends_with('/') ||
                                                     url[base.size()] == '/' || url[base.size()] == '?');
      n += under ? 1 : 0;
    }
    return n;
  }

  // The addresses of the posts and downloads, in the order they were asked for.
  std::vector<std::string> sent;
  // Posts answered so far (read on the main thread, where the answers run).
  size_t answered = 0;
  // The addresses of the requests of every kind whose completion has run, in
  // that order (read on the main thread).
  std::vector<std::string> handled;

 private:
  platform::HttpCompletion noted(const std::string& url, platform::HttpCompletion completion) {
    return [self = weak_from_this(), url, completion = std::move(completion)](const platform::HttpResult& result) {
      completion(result);
      if (auto client = self.lock()) client->handled.push_back(url);
    };
  }

  std::shared_ptr<platform::HttpClient> inner_;
};

}  // namespace testing_support
