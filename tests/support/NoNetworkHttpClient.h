// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP client for tests of a machine without a network: every post and
// download either never answers (Silent) or fails to connect on a later
// main-queue turn (Refused). Nothing leaves the process, so a screen's
// outcome never depends on what listens on this machine's ports.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/HttpClient.h"
#include "platform/MainQueue.h"

namespace testing_support {

class NoNetworkHttpClient final : public platform::HttpClient {
 public:
  enum class Mode { Silent, Refused };
  explicit NoNetworkHttpClient(Mode mode) : mode_(mode) {}

  // The posts and downloads asked for so far.
  int requests() const { return requests_; }

  platform::HttpRequestHandle postForm(const std::string&, const platform::HttpFields&, const platform::HttpOptions&,
                                       platform::HttpCompletion completion) override {
    return answer(std::move(completion));
  }
  platform::HttpRequestHandle download(const std::string&, const std::string&, const std::string&,
                                       const platform::HttpOptions&, platform::HttpCompletion completion) override {
    return answer(std::move(completion));
  }

 private:
  platform::HttpRequestHandle answer(platform::HttpCompletion completion) {
    ++requests_;
    if (mode_ == Mode::Refused) {
      platform::mainQueue().async([completion = std::move(completion)] {
        platform::HttpResult result;
        result.error = platform::HttpError::Connect;
        completion(result);
      });
    }
    return platform::HttpRequestHandle(std::make_shared<std::atomic<bool>>(false));
  }

  Mode mode_;
  std::atomic<int> requests_{0};
};

}  // namespace testing_support
