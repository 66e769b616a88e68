// SPDX-License-Identifier: GPL-3.0-or-later
// Records the completions of the socket's MQTT channels for the tests: each
// result, whether it came on the main queue, and whether it came while an
// MQTT client's event handler was running.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletRequest.h"

namespace socket_tests {

class MqttChannelRecorder {
 public:
  using Streams = std::optional<MVWiFiSocketOutletStreamList>;

  // `insideHandler` tells whether an MQTT client event is being handled now.
  explicit MqttChannelRecorder(std::function<bool()> insideHandler = {}) : insideHandler_(std::move(insideHandler)) {}

  MVWiFiSocketOutletStreamsCallback callback() {
    return [this](const Streams& streams) {
      note();
      results.push_back(streams);
    };
  }
  std::function<void(int32_t)> codes() {
    return [this](int32_t code) {
      note();
      codeResults.push_back(code);
    };
  }

  // The first stream's id of result `i`, or -1 for no list or an empty one.
  int32_t firstId(size_t i) const {
    const auto& r = results.at(i);
    return r && !r->empty() ? r->front()->_id : -1;
  }

  std::vector<Streams> results;
  std::vector<int32_t> codeResults;
  bool offMainQueue = false;
  bool insideHandler = false;

 private:
  void note() {
    offMainQueue |= !platform::mainQueue().isMainThread();
    if (insideHandler_) insideHandler |= insideHandler_();
  }
  std::function<bool()> insideHandler_;
};

}  // namespace socket_tests
