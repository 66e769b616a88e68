// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT request channel of one smart socket: each request is published on
// a topic of its own under "v1/feeds/<token>/request/" and answered on the
// matching topic under "v1/feeds/<token>/response/", with a time-out.
//
// Completions run on the main queue, exactly once per request: the reply's
// streams, or no list (time-out, close). A message on a request's response
// topic that does not read as a reply (MVWiFiSocketOutletResponseUtil::
// readStreams) completes nothing: the request waits on. A request made while
// the channel cannot send (state 0 after asking the client to reconnect, or
// state 3) answers no list on the caller's thread before the call returns.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletMQTTConnection.h"
#include "socket/MVWiFiSocketOutletRequest.h"

class MVWiFiSocketOutlet;

// A request with its two topics.
class MVWiFiSocketOutletMQTTRequest : public MVWiFiSocketOutletRequest {
 public:
  MVWiFiSocketOutletMQTTRequest(std::string payload, MVWiFiSocketOutletStreamsCallback callback,
                                std::string publistTopic, std::string responseTopic)
      : MVWiFiSocketOutletRequest(std::move(payload), std::move(callback)),
        publistTopic_(std::move(publistTopic)),
        responseTopic_(std::move(responseTopic)) {}

  const std::string& publistTopic() const { return publistTopic_; }
  const std::string& responseTopic() const { return responseTopic_; }

 private:
  std::string publistTopic_;
  std::string responseTopic_;
};

class MVWiFiSocketOutletMQTTUtil : public std::enable_shared_from_this<MVWiFiSocketOutletMQTTUtil> {
 public:
  static constexpr int32_t kTimeoutSeconds = 20;
  static constexpr int32_t kLongTimeoutSeconds = 60;

  // Topics from the socket's token, the client id from the registry; starts
  // connecting at once.
  static std::shared_ptr<MVWiFiSocketOutletMQTTUtil> initWithDevice(const std::shared_ptr<MVWiFiSocketOutlet>& device);
  ~MVWiFiSocketOutletMQTTUtil();

  // State 2 and connect; the completion (may be empty) receives 0 when the
  // broker accepts, 100 otherwise, and again at every later reconnection.
  void connect(MVWiFiSocketOutletMQTTConnection::Completion completion);
  // Time-out 20 s.
  void sendMessage(const std::string& payload, MVWiFiSocketOutletStreamsCallback callback);
  // Time-out 60 s.
  void sendLongMessage(const std::string& payload, MVWiFiSocketOutletStreamsCallback callback);
  void sendMessage(const std::string& payload, int32_t timeoutSeconds, MVWiFiSocketOutletStreamsCallback callback);
  // Disconnects and ends every waiting request with no list (on the main queue).
  void close();

  int32_t connectionState() const { return connection_->connectionState(); }
  const std::string& clientId() const { return connection_->clientId(); }
  const std::string& publishTopic() const { return publishTopic_; }
  const std::string& responseTopic() const { return responseTopic_; }
  // Requests waiting for their reply.
  size_t pendingRequests() const;

  MVWiFiSocketOutletMQTTUtil(const MVWiFiSocketOutletMQTTUtil&) = delete;
  MVWiFiSocketOutletMQTTUtil& operator=(const MVWiFiSocketOutletMQTTUtil&) = delete;

 private:
  struct Pending {
    std::shared_ptr<MVWiFiSocketOutletMQTTRequest> request;
    platform::CancelHandle timeout;
  };

  explicit MVWiFiSocketOutletMQTTUtil(const std::string& token);
  void onMessage(const std::string& topic, const Bytes& payload);
  void onTimeout(const std::string& responseTopic);
  // Removes the request waiting on `responseTopic`, if any.
  std::shared_ptr<MVWiFiSocketOutletMQTTRequest> take(const std::string& responseTopic);

  const std::string publishTopic_;
  const std::string responseTopic_;
  std::shared_ptr<MVWiFiSocketOutletMQTTConnection> connection_;
  // Guards requestMap_ only; never held while a callback runs.
  mutable std::mutex lock_;
  std::map<std::string, Pending> requestMap_;
};
