// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletMQTTConnection.h"

#include <utility>

#include "platform/MainQueue.h"
#include "socket/SocketEndpoints.h"

namespace {

// Hands an event of the client's thread to the main queue; it reaches the
// connection only if the connection still exists by then.
void onMain(const std::weak_ptr<MVWiFiSocketOutletMQTTConnection>& weak,
            std::function<void(MVWiFiSocketOutletMQTTConnection&)> event) {
  platform::sharedMainQueue()->async([weak, event = std::move(event)] {
    if (auto self = weak.lock()) event(*self);
  });
}

}  // namespace

MVWiFiSocketOutletMQTTConnection::MVWiFiSocketOutletMQTTConnection(std::string clientId)
    : clientId_(std::move(clientId)) {
  const SocketEndpoints endpoints = SocketEndpoints::current();
  platform::MqttSettings settings;
  settings.clientId = clientId_;
  settings.host = endpoints.brokerHost;
  settings.port = endpoints.brokerPort;
  settings.keepAliveSeconds = endpoints.keepAliveSeconds;
  settings.cleanSession = false;
  client_ = platform::mqttClientFactory()->makeClient(settings);
}

std::shared_ptr<MVWiFiSocketOutletMQTTConnection> MVWiFiSocketOutletMQTTConnection::create(
    const std::string& clientId) {
  std::shared_ptr<MVWiFiSocketOutletMQTTConnection> connection(new MVWiFiSocketOutletMQTTConnection(clientId));
  connection->installHandlers();
  return connection;
}

MVWiFiSocketOutletMQTTConnection::~MVWiFiSocketOutletMQTTConnection() {
  client_->setConnectionHandler({});
  client_->setDisconnectHandler({});
  client_->setMessageHandler({});
}

void MVWiFiSocketOutletMQTTConnection::installHandlers() {
  std::weak_ptr<MVWiFiSocketOutletMQTTConnection> weak = weak_from_this();
  client_->setConnectionHandler(
      [weak](int result) { onMain(weak, [result](auto& self) { self.onConnectionResult(result); }); });
  client_->setDisconnectHandler([weak] { onMain(weak, [](auto& self) { self.onDisconnected(); }); });
  client_->setMessageHandler([weak](const std::string& topic, const Bytes& payload) {
    onMain(weak, [topic, payload](auto& self) {
      if (auto handler = self.onMessage_) handler(topic, payload);
    });
  });
}

void MVWiFiSocketOutletMQTTConnection::connect(Completion completion) {
  completion_ = std::move(completion);
  state_ = kConnecting;
  client_->connect();
}

bool MVWiFiSocketOutletMQTTConnection::canSend() {
  if (state_ == kDisconnected) client_->connect();
  const int32_t state = state_;
  return state != kDisconnected && state != kDisconnecting;
}

void MVWiFiSocketOutletMQTTConnection::close() {
  if (state_ == kDisconnected) return;
  state_ = kDisconnecting;
  client_->disconnect();
}

void MVWiFiSocketOutletMQTTConnection::setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }

void MVWiFiSocketOutletMQTTConnection::onConnectionResult(int result) {
  // A result that arrives after close() began (the attempt was under way)
  // does not reopen the channel.
  if (state_ == kDisconnecting) return;
  state_ = result == 0 ? kConnected : kDisconnected;
  // A copy: the completion may connect again and replace the kept one.
  if (auto completion = completion_) completion(result == 0 ? 0 : kRefused);
}

void MVWiFiSocketOutletMQTTConnection::onDisconnected() {
  // A connection lost without close() leaves the state as it was; the
  // client makes it again by itself.
  if (state_ == kDisconnecting) state_ = kDisconnected;
}
