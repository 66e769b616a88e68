// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WebClientFixture.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace testing_support {

void WebClientFixture::SetUp() {
  platform::UserDefaults::resetForTesting(dir_.str());
  platform::setMainQueue(loop_);
  platform::setCurrentClock(loop_->clock());
  platform::setHttpClient(http_);
  ASSERT_TRUE(server_.start());
}

void WebClientFixture::TearDown() {
  platform::setHttpClient(nullptr);
  http_.reset();  // closes the kept-alive connections, so the server stops at once
  server_.stop();
  platform::setCurrentClock(nullptr);
  platform::setMainQueue(nullptr);
}

}  // namespace testing_support
