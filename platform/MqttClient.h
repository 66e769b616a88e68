// SPDX-License-Identifier: GPL-3.0-or-later
// One connection to an MQTT broker: client id, host, port, keep-alive and
// clean session; no credentials, no TLS, no will.
//
// Events (connection result, disconnected, message, subscription
// acknowledged) arrive on one of the client's own threads, or for fakes
// wherever the test fires them, possibly inside the call that caused them.
// Receivers hand them to the main queue before they touch anything; no
// handler may destroy its client.
//
// The installed factory makes the clients: the libmosquitto adapter unless a
// test has set another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Types.h"

namespace platform {

struct MqttSettings {
  std::string clientId;
  std::string host;
  int port = 1883;
  int keepAliveSeconds = 30;
  bool cleanSession = false;
  // A message whose payload is longer is dropped as it arrives, before it is
  // copied or handed on; 0 takes any length.
  size_t maxPayloadBytes = 0;
};

class MqttClient {
 public:
  // 0: the broker accepted the connection; anything else: it refused, or the
  // connection could not be made or was lost before the broker answered.
  using ConnectionHandler = std::function<void(int result)>;
  // An established connection ended (by disconnect() or lost).
  using DisconnectHandler = std::function<void()>;
  using MessageHandler = std::function<void(const std::string& topic, const Bytes& payload)>;

  virtual ~MqttClient() = default;

  // Handlers are kept until replaced; they may be set from any thread.
  virtual void setConnectionHandler(ConnectionHandler handler) = 0;
  virtual void setDisconnectHandler(DisconnectHandler handler) = 0;
  virtual void setMessageHandler(MessageHandler handler) = 0;

  // Starts connecting and returns at once; the result comes as a connection
  // event. While connected it reports 0 again; while an attempt is under way
  // it waits for that attempt. A connection lost later is made again by the
  // client itself, and each success is reported with 0.
  virtual void connect() = 0;
  // Subscribes; `acknowledged` runs (on the network thread) when the broker
  // has confirmed the subscription.
  virtual void subscribe(const std::string& topic, int qos, std::function<void()> acknowledged = {}) = 0;
  virtual void unsubscribe(const std::string& topic) = 0;
  virtual void publish(const std::string& topic, const Bytes& payload, int qos, bool retain) = 0;
  // Ends the connection (and stops reconnecting); a disconnected event
  // follows, also when no connection was open.
  virtual void disconnect() = 0;
};

class MqttClientFactory {
 public:
  virtual ~MqttClientFactory() = default;
  virtual std::shared_ptr<MqttClient> makeClient(const MqttSettings& settings) = 0;
};

// The installed factory; a MosquittoClientFactory is made on first use.
std::shared_ptr<MqttClientFactory> mqttClientFactory();
// nullptr restores the libmosquitto adapter.
void setMqttClientFactory(std::shared_ptr<MqttClientFactory> factory);

}  // namespace platform
