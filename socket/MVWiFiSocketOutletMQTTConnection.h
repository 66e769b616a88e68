// SPDX-License-Identifier: GPL-3.0-or-later
// The broker connection of one smart-socket channel (request channel,
// one-shot stream listener, heartbeat listener): the broker settings of
// SocketEndpoints, clean session off, and the connection state the owners
// read. Every event of the client is handed to the main queue before it
// touches the state or reaches the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/MqttClient.h"
#include "platform/Types.h"

class MVWiFiSocketOutletMQTTConnection : public std::enable_shared_from_this<MVWiFiSocketOutletMQTTConnection> {
 public:
  enum State : int32_t { kDisconnected = 0, kConnected = 1, kConnecting = 2, kDisconnecting = 3 };
  // The code a refused or failed connection reports.
  static constexpr int32_t kRefused = 100;

  using Completion = std::function<void(int32_t code)>;
  // Runs on the main queue.
  using MessageHandler = std::function<void(const std::string& topic, const Bytes& payload)>;

  // A client with the given id, not connected yet (state 0).
  static std::shared_ptr<MVWiFiSocketOutletMQTTConnection> create(const std::string& clientId);
  ~MVWiFiSocketOutletMQTTConnection();

  int32_t connectionState() const { return state_.load(); }
  const std::string& clientId() const { return clientId_; }
  platform::MqttClient& client() { return *client_; }

  // State 2 and connect. Each connection result, this one and those of the
  // client's own reconnections, sets state 1 and calls the kept completion
  // with 0, or sets state 0 and calls it with 100; on the main queue.
  void connect(Completion completion);
  // Whether a request can go out now: in state 0 the client is first asked
  // to reconnect (its result arrives later); false in state 0 or 3.
  bool canSend();
  // When not disconnected: state 3 and disconnect; the end of the
  // connection sets state 0.
  void close();
  void setMessageHandler(MessageHandler handler);

  MVWiFiSocketOutletMQTTConnection(const MVWiFiSocketOutletMQTTConnection&) = delete;
  MVWiFiSocketOutletMQTTConnection& operator=(const MVWiFiSocketOutletMQTTConnection&) = delete;

 private:
  explicit MVWiFiSocketOutletMQTTConnection(std::string clientId);
  void installHandlers();
  void onConnectionResult(int result);
  void onDisconnected();

  const std::string clientId_;
  std::shared_ptr<platform::MqttClient> client_;
  std::atomic<int32_t> state_{kDisconnected};
  // Main thread only.
  Completion completion_;
  MessageHandler onMessage_;
};
