// SPDX-License-Identifier: GPL-3.0-or-later
// Listens, on a broker connection of its own (client id "beat", or another
// prefix, followed by the socket's client id), to every stream topic of one smart socket and
// hands the live readings of streams 1300 to 1304, 300 and 301 to its
// delegate on the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "socket/MVWiFiSocketOutletMQTTConnection.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"

class MVWiFiSocketOutlet;

class MVWiFiSocketOutletHeartBeatDataListenerDelegate {
 public:
  virtual ~MVWiFiSocketOutletHeartBeatDataListenerDelegate() = default;
  // The readings of one message of `device`.
  virtual void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& /*device*/,
                                                     const MVWiFiSocketOutletHeartBeatList& /*data*/) {}
};

class MVWiFiSocketOutletHeartBeatDataListener
    : public std::enable_shared_from_this<MVWiFiSocketOutletHeartBeatDataListener> {
 public:
  // Topics from the socket's token; starts connecting at once. Listeners of
  // one socket that may be connected at the same time need prefixes of
  // their own (the broker keeps one connection per client id).
  static std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> initWithDevice(
      std::shared_ptr<MVWiFiSocketOutlet> device, const std::string& clientIdPrefix = "beat");
  ~MVWiFiSocketOutletHeartBeatDataListener();

  void connect(MVWiFiSocketOutletMQTTConnection::Completion completion);
  // Subscribes to every stream topic of the socket and completes with 0 at
  // once, without waiting for the subscription; when the connection cannot
  // carry it (state 0 after asking the client to reconnect, or 3) completes
  // with 100 and stays stopped.
  void start(MVWiFiSocketOutletMQTTConnection::Completion completion);
  // Stops, forgets the delegate, takes its subscription back and
  // disconnects: nothing more reaches the former delegate, not even a
  // reading already on its way, and the broker keeps nothing for it.
  void close();
  // Hands the readings to the delegate, when there is one.
  void onReceiveData(const MVWiFiSocketOutletHeartBeatList& data);

  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListenerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListenerDelegate>& delegate) {
    delegate_ = delegate;
  }
  const std::shared_ptr<MVWiFiSocketOutlet>& device() const { return device_; }
  bool started() const { return started_; }
  int32_t connectionState() const { return connection_->connectionState(); }
  const std::string& clientId() const { return connection_->clientId(); }
  const std::string& topicBase() const { return topicBase_; }
  const std::string& topic() const { return topic_; }

  // Whether a message on `topic` carries readings: exactly one segment after
  // `topicBase`, all digits, naming stream 1300 to 1304, 300 or 301.
  static bool acceptsTopic(const std::string& topicBase, const std::string& topic);

  MVWiFiSocketOutletHeartBeatDataListener(const MVWiFiSocketOutletHeartBeatDataListener&) = delete;
  MVWiFiSocketOutletHeartBeatDataListener& operator=(const MVWiFiSocketOutletHeartBeatDataListener&) = delete;

 private:
  MVWiFiSocketOutletHeartBeatDataListener(std::shared_ptr<MVWiFiSocketOutlet> device,
                                          const std::string& clientIdPrefix);
  void onMessage(const std::string& topic, const Bytes& payload);

  std::shared_ptr<MVWiFiSocketOutlet> device_;
  const std::string topicBase_;
  const std::string topic_;
  std::shared_ptr<MVWiFiSocketOutletMQTTConnection> connection_;
  std::weak_ptr<MVWiFiSocketOutletHeartBeatDataListenerDelegate> delegate_;
  bool started_ = false;  // main thread only
};
