// SPDX-License-Identifier: GPL-3.0-or-later
// One streams request while a transport carries it: the JSON text sent and
// the callback that waits for the reply's streams.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutletStream.h"

// The streams of one reply, in the order the socket wrote them.
using MVWiFiSocketOutletStreamList = std::vector<std::shared_ptr<MVWiFiSocketOutletStream>>;
// Receives the reply's streams, or nothing when no usable reply came.
using MVWiFiSocketOutletStreamsCallback = std::function<void(const std::optional<MVWiFiSocketOutletStreamList>&)>;

class MVWiFiSocketOutletRequest {
 public:
  MVWiFiSocketOutletRequest(std::string payload, MVWiFiSocketOutletStreamsCallback callback)
      : payload_(std::move(payload)), callback_(std::move(callback)) {}
  virtual ~MVWiFiSocketOutletRequest() = default;

  const std::string& payload() const { return payload_; }
  const MVWiFiSocketOutletStreamsCallback& callback() const { return callback_; }

 private:
  std::string payload_;
  MVWiFiSocketOutletStreamsCallback callback_;
};
