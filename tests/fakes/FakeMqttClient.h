// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted MQTT client for the logic tests of the socket transports. It
// records every call and produces the events a broker would: at once, inside
// the call that causes them (Delivery::Immediate), or queued until the test
// fires them, from the test's thread or any other (Delivery::Deferred).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/MqttClient.h"

namespace fakes {

class FakeMqttClient final : public platform::MqttClient {
 public:
  enum class Delivery { Immediate, Deferred };

  struct Published {
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retain = false;
  };
  // Messages a publish makes the peer send back: (topic, payload) pairs.
  using Responder = std::function<std::vector<std::pair<std::string, std::string>>(const Published&)>;

  explicit FakeMqttClient(platform::MqttSettings settings, Delivery delivery = Delivery::Immediate);

  const platform::MqttSettings& settings() const { return settings_; }

  // ---- scripting
  void setDelivery(Delivery delivery);
  // The result the next connects report (0 by default).
  void setConnectResult(int result);
  void setResponder(Responder responder);

  // ---- MqttClient
  void setConnectionHandler(ConnectionHandler handler) override;
  void setDisconnectHandler(DisconnectHandler handler) override;
  void setMessageHandler(MessageHandler handler) override;
  void connect() override;
  void subscribe(const std::string& topic, int qos, std::function<void()> acknowledged = {}) override;
  void unsubscribe(const std::string& topic) override;
  void publish(const std::string& topic, const Bytes& payload, int qos, bool retain) override;
  void disconnect() override;

  // ---- what it was asked
  int connectCalls() const;
  int disconnectCalls() const;
  std::vector<std::pair<std::string, int>> subscriptions() const;  // topic, QoS, in call order
  std::vector<std::string> unsubscriptions() const;
  std::vector<Published> published() const;

  // ---- events (any thread); with Immediate delivery they run at once
  void fireConnection(int result);
  void fireDisconnected();
  void fireMessage(const std::string& topic, const std::string& payload);
  // Runs the queued events in order, including those they queue. Returns how many ran.
  size_t firePending();
  size_t pendingEvents() const;
  // Whether one of this client's handlers is running now (on any thread).
  bool inHandler() const { return inHandler_.load() > 0; }

 private:
  void emit(std::function<void()> event);
  void runHandler(const std::function<void()>& call);

  const platform::MqttSettings settings_;
  mutable std::mutex mutex_;
  Delivery delivery_;
  int connectResult_ = 0;
  Responder responder_;
  ConnectionHandler onConnection_;
  DisconnectHandler onDisconnect_;
  MessageHandler onMessage_;
  int connects_ = 0;
  int disconnects_ = 0;
  std::vector<std::pair<std::string, int>> subscriptions_;
  std::vector<std::string> unsubscriptions_;
  std::vector<Published> published_;
  std::deque<std::function<void()>> pending_;
  std::atomic<int> inHandler_{0};
};

// Makes FakeMqttClients and keeps them, by client id, for the test to drive.
class FakeMqttClientFactory final : public platform::MqttClientFactory {
 public:
  explicit FakeMqttClientFactory(FakeMqttClient::Delivery delivery = FakeMqttClient::Delivery::Immediate)
      : delivery_(delivery) {}
  std::shared_ptr<platform::MqttClient> makeClient(const platform::MqttSettings& settings) override;

  // Applied to every client made from now on.
  void setConnectResult(int result);
  void setResponder(FakeMqttClient::Responder responder);

  std::vector<std::shared_ptr<FakeMqttClient>> clients() const;
  // The last client made with this id, or nullptr.
  std::shared_ptr<FakeMqttClient> client(const std::string& clientId) const;
  // Fires the queued events of every client until none is left.
  size_t firePending();

 private:
  mutable std::mutex mutex_;
  const FakeMqttClient::Delivery delivery_;
  int connectResult_ = 0;
  FakeMqttClient::Responder responder_;
  std::vector<std::shared_ptr<FakeMqttClient>> clients_;
};

}  // namespace fakes
