// SPDX-License-Identifier: GPL-3.0-or-later
// The libmosquitto adapter of MqttClient: one network thread per client
// (mosquitto_loop_start), and one worker thread that makes the connections
// (mosquitto_connect_async) so that no caller waits for a host name or a
// network thread to stop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MqttClient.h"

namespace platform {

// A failed connect_async, or a connection that ends before the broker's
// CONNACK, is reported as a connection result other than 0. Destroying the
// client waits only for a handler under way; no event follows. Its threads
// are stopped and joined away from the caller (a host name being resolved or
// a connection step under way is not waited for), and at the latest when the
// process ends. It must not be destroyed on one of its own threads, nor in
// one of its handlers.
class MosquittoClient final : public MqttClient {
 public:
  // The address to connect to for the settings' host, asked on the worker
  // thread before each attempt; without one libmosquitto resolves the host.
  using HostResolver = std::function<std::string(const std::string& host)>;

  explicit MosquittoClient(MqttSettings settings, HostResolver resolve = {});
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

// For tests, which must talk only to brokers on ports they chose: no client
// makes an attempt on `port` (0: every port is tried), on any host; such an
// attempt ends as a connection the broker refused and is noted
// ("clientId@host:port") for the test to be failed.
void refuseMqttPortForTesting(int port);
std::vector<std::string> refusedMqttAttempts();
void forgetRefusedMqttAttemptsForTesting();

class MosquittoClientFactory final : public MqttClientFactory {
 public:
  explicit MosquittoClientFactory(MosquittoClient::HostResolver resolve = {});
  std::shared_ptr<MqttClient> makeClient(const MqttSettings& settings) override;

 private:
  MosquittoClient::HostResolver resolve_;
};

}  // namespace platform
