// SPDX-License-Identifier: GPL-3.0-or-later
// The setting of a web service client test: a virtual main queue and clock,
// user defaults in a fresh folder, the libcurl client (noting which answers
// it has handled) and a loopback fake server.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "fakes/FakeWebServer.h"
#include "platform/ManualRunLoop.h"
#include "support/AnsweredHttpClient.h"
#include "support/TempDir.h"

namespace testing_support {

class WebClientFixture : public ::testing::Test {
 protected:
  static constexpr int64_t kCompletionWaitMs = 10000;

  void SetUp() override;
  void TearDown() override;

  // Starts an operation whose completion reports an outcome, and pumps the
  // main queue (bounded, real time) until it came. The outcome's `onMain`
  // tells whether the completion ran on the main thread.
  template <class Outcome>
  std::optional<Outcome> runOperation(const std::function<void(std::function<void(Outcome)>)>& start) {
    std::optional<Outcome> outcome;
    start([&](Outcome o) {
      o.onMain = loop_->isMainThread();
      outcome = o;
    });
    loop_->runUntil([&] { return outcome.has_value(); }, kCompletionWaitMs);
    return outcome;
  }

  // Requests the server answered whose answer the client has handled.
  size_t handledAnswers() const { return http_->handledUnder(server_.baseUrl()); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  TempDir dir_;
  fakes::FakeWebServer server_;
  std::shared_ptr<AnsweredHttpClient> http_ = std::make_shared<AnsweredHttpClient>();
};

}  // namespace testing_support
