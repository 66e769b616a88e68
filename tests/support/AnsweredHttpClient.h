// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP client for tests that passes every request on to another one (the
// real client unless told otherwise), notes the addresses asked for in order
// at the moment they are asked, and counts the posts whose outcome has been
// handled, so that a test can wait for an answer that changes nothing it
// could see. Make it with std::make_shared.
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
                            [self = weak_from_this(), completion](const platform::HttpResult& result) {
                              completion(result);
                              if (auto client = self.lock()) ++client->answered;
                            });
  }
  platform::HttpRequestHandle download(const std::string& url, const std::string& dest, const std::string& temp,
                                       const platform::HttpOptions& options,
                                       platform::HttpCompletion completion) override {
    sent.push_back(url);
    return inner_->download(url, dest, temp, options, std::move(completion));
  }

  // The addresses of the posts and downloads, in the order they were asked for.
  std::vector<std::string> sent;
  // Posts answered so far (read on the main thread, where the answers run).
  size_t answered = 0;

 private:
  std::shared_ptr<platform::HttpClient> inner_;
};

}  // namespace testing_support
