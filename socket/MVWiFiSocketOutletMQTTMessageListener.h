// SPDX-License-Identifier: GPL-3.0-or-later
// Waits, on a broker connection of its own, for the next message a smart
// socket publishes on one stream topic "v1/feeds/<token or MAC>/streams/<id>"
// (the firmware-upgrade finish, the provisioning record). Its client id is
// the stream id followed by the socket's client id.
//
// listen() calls back exactly once, on the main queue: the streams of the
// first message on the topic that reads as a reply
// (MVWiFiSocketOutletResponseUtil::readStreams; others are passed over), or
// no list when the time is up first.
// Closing the listener does not cancel the time-out, so a caller is always
// answered. Without a connection it answers no list at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "socket/MVWiFiSocketOutletMQTTConnection.h"
#include "socket/MVWiFiSocketOutletRequest.h"

class MVWiFiSocketOutletMQTTMessageListener
    : public std::enable_shared_from_this<MVWiFiSocketOutletMQTTMessageListener> {
 public:
  // `device`: the socket's token, or its MAC during provisioning. Starts
  // connecting at once.
  static std::shared_ptr<MVWiFiSocketOutletMQTTMessageListener> initWithDevice(const std::string& device,
                                                                                int32_t type);
  ~MVWiFiSocketOutletMQTTMessageListener();

  void connect(MVWiFiSocketOutletMQTTConnection::Completion completion);
  void close();
  void listen(int32_t seconds, MVWiFiSocketOutletStreamsCallback callback);

  int32_t connectionState() const { return connection_->connectionState(); }
  const std::string& clientId() const { return connection_->clientId(); }
  const std::string& topic() const { return topic_; }

  MVWiFiSocketOutletMQTTMessageListener(const MVWiFiSocketOutletMQTTMessageListener&) = delete;
  MVWiFiSocketOutletMQTTMessageListener& operator=(const MVWiFiSocketOutletMQTTMessageListener&) = delete;

 private:
  // One wait: the callback and the flag that lets only the first of message
  // and time-out call it. Shared with the time-out, which outlives the listener.
  struct Wait {
    std::mutex lock;  // guards `done` only
    bool done = false;
    MVWiFiSocketOutletStreamsCallback callback;
    // Sets `done`; true for the first caller only.
    bool finish();
  };

  MVWiFiSocketOutletMQTTMessageListener(const std::string& device, int32_t type);
  void onMessage(const std::string& topic, const Bytes& payload);

  const std::string topic_;
  std::shared_ptr<MVWiFiSocketOutletMQTTConnection> connection_;
  std::shared_ptr<Wait> wait_;  // main thread only
};
