// SPDX-License-Identifier: GPL-3.0-or-later
// The broker connection of one smart-socket channel (request channel,
// one-shot stream listener, heartbeat listener): the broker settings of
// SocketEndpoints with a clean session, and the connection state the owners
// read. Every client id it is given is made for this process
// (MVWiFiSocketOutletHelper::getMQTTClientId), so no later run takes up a
// session the broker kept for it: with a clean session the broker keeps
// nothing once the connection ends, however it ends (closed, dropped, the
// process killed), and queues nothing for it meanwhile. Every event of the client is handed to the main queue before it
// touches the state or reaches the owner.
//
// The state follows the broker: a connection lost without close() reads as
// disconnected at once, and as connected again when the client's own
// reconnection succeeds. A connection attempt that fails is tried again by
// itself, after 1 s, then after twice as long each time up to 30 s, until it
// succeeds or close() is called. The subscriptions the owner holds are made
// again on every connection (a clean session starts without them).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/MqttClient.h"
#include "platform/Types.h"

class MVWiFiSocketOutletMQTTConnection : public std::enable_shared_from_this<MVWiFiSocketOutletMQTTConnection> {
 public:
  enum State : int32_t { kDisconnected = 0, kConnected = 1, kConnecting = 2, kDisconnecting = 3 };
  // The code a refused or failed connection reports.
  static constexpr int32_t kRefused = 100;
  // The waits before the automatic attempts after a failed one.
  static constexpr int64_t kFirstRetryMs = 1'000;
  static constexpr int64_t kLongestRetryMs = 30'000;

  using Completion = std::function<void(int32_t code)>;
  // Runs on the main queue.
  using MessageHandler = std::function<void(const std::string& topic, const Bytes& payload)>;

  // The longest client id every MQTT 3.1.1 broker must accept.
  static constexpr size_t kLongestClientId = 23;

  // A client with the given id, not connected yet (state 0).
  static std::shared_ptr<MVWiFiSocketOutletMQTTConnection> create(const std::string& clientId);
  ~MVWiFiSocketOutletMQTTConnection();

  int32_t connectionState() const { return state_.load(); }
  // close() came after the last connect().
  bool closed() const { return closed_; }
  const std::string& clientId() const { return clientId_; }
  platform::MqttClient& client() { return *client_; }

  // State 2 and connect. The completion (may be empty) hears, on the main
  // queue, the result of this attempt (0 and state 1, or 100 and state 0);
  // every caller waiting for the attempt hears it, none replaces another's.
  // The last completion given is also kept: it hears the result of every
  // later attempt the owner starts and each later success (reconnections of
  // the client, automatic attempts); the failures of automatic attempts are
  // not reported. A connect() without a completion leaves the kept one. A
  // close() before the result answers the waiting completions 100.
  void connect(Completion completion);
  // Whether a request can go out now: in state 0 the client is first asked
  // to reconnect (its result arrives later), unless the connection was
  // closed; false in state 0 or 3.
  bool canSend();
  // When not disconnected: state 3, each subscription made on the
  // connection taken back (nothing more is sent to it while it closes),
  // then disconnect; the end of the connection sets state
  // 0. Stops the automatic attempts, the client's own reconnection and
  // forgets the subscriptions. The connection stays closed
  // (no request reopens it, a late result is not taken) until connect().
  void close();
  void setMessageHandler(MessageHandler handler);
  // Subscribes now (or, while disconnected, once connected) and again after
  // every reconnection, until unsubscribe() or close(); never twice on one
  // connection.
  void subscribe(const std::string& topic, int qos);
  void unsubscribe(const std::string& topic);

  MVWiFiSocketOutletMQTTConnection(const MVWiFiSocketOutletMQTTConnection&) = delete;
  MVWiFiSocketOutletMQTTConnection& operator=(const MVWiFiSocketOutletMQTTConnection&) = delete;

 private:
  explicit MVWiFiSocketOutletMQTTConnection(std::string clientId);
  void installHandlers();
  void onConnectionResult(int result);
  void onDisconnected();
  void scheduleRetry();
  void stopRetrying();

  const std::string clientId_;
  std::shared_ptr<platform::MqttClient> client_;
  std::atomic<int32_t> state_{kDisconnected};
  // Main thread only.
  // The completions waiting for the result of the attempt under way, and
  // the one that hears later results (one of them or an earlier one).
  std::vector<std::shared_ptr<Completion>> waiting_;
  std::shared_ptr<Completion> kept_;
  MessageHandler onMessage_;
  std::map<std::string, int> subscriptions_;  // topic to QoS
  // The subscriptions already sent on the connection open or being opened.
  std::set<std::string> made_;
  platform::CancelHandle retry_;
  int64_t nextRetryMs_ = kFirstRetryMs;
  bool retrying_ = false;  // the attempt under way is an automatic one
  bool closed_ = false;    // close() came after the last connect()
};
