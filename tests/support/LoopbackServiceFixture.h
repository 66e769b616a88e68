// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of tests that talk to a loopback fake web server: fresh user
// defaults, a ManualRunLoop as main queue and clock, the real HTTP client
// (noting which answers it has handled),
// and the server started with the user default "ServiceEndpoints" set to
// overrides that point bases at it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fakes/FakeWebServer.h"
#include "net/ServiceEndpoints.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ManualRunLoop.h"
#include "platform/UserDefaults.h"
#include "support/AnsweredHttpClient.h"
#include "support/TempDir.h"

namespace testing_support {

class LoopbackServiceTest : public ::testing::Test {
 protected:
  // `overrides` makes the "ServiceEndpoints" map from every base at the server.
  void startServer(const std::function<Json(const ServiceEndpoints& atServer)>& overrides) {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    platform::setCurrentClock(loop_->clock());
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints",
                                                 overrides(ServiceEndpoints::allAt(server_.baseUrl()))));
  }
  void TearDown() override {
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    platform::setCurrentClock(nullptr);
    platform::setMainQueue(nullptr);
  }

  // Requests the server answered whose answer the client has handled.
  size_t handledAnswers() const { return http_->handledUnder(server_.baseUrl()); }

  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  TempDir dir_;
  fakes::FakeWebServer server_;
  std::shared_ptr<AnsweredHttpClient> http_ = std::make_shared<AnsweredHttpClient>();
};

}  // namespace testing_support
