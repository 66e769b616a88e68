// SPDX-License-Identifier: GPL-3.0-or-later
// The libmosquitto adapter of MqttClient: one network thread per client
// (mosquitto_loop_start), asynchronous connects (mosquitto_connect_async).
#pragma once

#include <memory>

#include "platform/MqttClient.h"

namespace platform {

// A failed connect_async, or a connection that ends before the broker's
// CONNACK, is reported as a connection result other than 0. Destroying the
// client disconnects it and joins its network thread; no event follows. It
// must not be destroyed on its own network thread.
class MosquittoClient final : public MqttClient {
 public:
  explicit MosquittoClient(MqttSettings settings);
  ~MosquittoClient() override;
  MosquittoClient(const MosquittoClient&) = delete;
  MosquittoClient& operator=(const MosquittoClient&) = delete;

  void setConnectionHandler(ConnectionHandler handler) override;
  void setDisconnectHandler(DisconnectHandler handler) override;
  void setMessageHandler(MessageHandler handler) override;
  void connect() override;
  void subscribe(const std::string& topic, int qos, std::function<void()> acknowledged = {}) override;
  void unsubscribe(const std::string& topic) override;
  void publish(const std::string& topic, const Bytes& payload, int qos, bool retain) override;
  void disconnect() override;

  const MqttSettings& settings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class MosquittoClientFactory final : public MqttClientFactory {
 public:
  std::shared_ptr<MqttClient> makeClient(const MqttSettings& settings) override;
};

}  // namespace platform
