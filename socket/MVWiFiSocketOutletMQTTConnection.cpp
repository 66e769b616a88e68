// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletMQTTConnection.h"

#include <algorithm>
#include <utility>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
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
  // Its id is this process's own: see the header.
  settings.cleanSession = true;
  settings.maxPayloadBytes = MVWiFiSocketOutletResponseUtil::kMaxMessageBytes;
  client_ = platform::mqttClientFactory()->makeClient(settings);
}

std::shared_ptr<MVWiFiSocketOutletMQTTConnection> MVWiFiSocketOutletMQTTConnection::create(
    const std::string& clientId) {
  std::shared_ptr<MVWiFiSocketOutletMQTTConnection> connection(new MVWiFiSocketOutletMQTTConnection(clientId));
  connection->installHandlers();
  return connection;
}

MVWiFiSocketOutletMQTTConnection::~MVWiFiSocketOutletMQTTConnection() {
  retry_.cancel();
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
    // Nothing this long is read: the client drops it as it arrives (one that
    // does not, here, before it is copied to the main queue).
    if (payload.size() > MVWiFiSocketOutletResponseUtil::kMaxMessageBytes) return;
    onMain(weak, [topic, payload](auto& self) {
      if (auto handler = self.onMessage_) handler(topic, payload);
    });
  });
}

void MVWiFiSocketOutletMQTTConnection::connect(Completion completion) {
  if (completion) {
    kept_ = std::make_shared<Completion>(std::move(completion));
    waiting_.push_back(kept_);
  }
  closed_ = false;
  state_ = kConnecting;
  retrying_ = false;
  client_->connect();
}

bool MVWiFiSocketOutletMQTTConnection::canSend() {
  // A closed connection stays closed until the owner connects it again.
  if (state_ == kDisconnected && !closed_) {
    retrying_ = false;
    client_->connect();
  }
  const int32_t state = state_;
  return state != kDisconnected && state != kDisconnecting;
}

void MVWiFiSocketOutletMQTTConnection::close() {
  closed_ = true;
  stopRetrying();
  // Taken back before the connection ends: nothing reaches the connection
  // while it closes.
  if (state_ == kConnected)
    for (const std::string& topic : made_) client_->unsubscribe(topic);
  subscriptions_.clear();
  made_.clear();
  // The attempt they waited for will not be taken: each hears that it failed.
  if (!waiting_.empty()) {
    platform::mainQueue().async([waiting = std::exchange(waiting_, {})] {
      for (const auto& completion : waiting) (*completion)(kRefused);
    });
  }
  if (state_ == kDisconnected) {
    // A lost connection that the client is making again by itself: that
    // stops too (the state stays as it is).
    client_->disconnect();
    return;
  }
  state_ = kDisconnecting;
  client_->disconnect();
}

void MVWiFiSocketOutletMQTTConnection::setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }

void MVWiFiSocketOutletMQTTConnection::subscribe(const std::string& topic, int qos) {
  subscriptions_[topic] = qos;
  // While disconnected it waits for the next connection; otherwise it goes
  // out now, behind the connection under way (and before what the caller
  // publishes next).
  if (state_ != kConnected && state_ != kConnecting) return;
  made_.insert(topic);
  client_->subscribe(topic, qos);
}

void MVWiFiSocketOutletMQTTConnection::unsubscribe(const std::string& topic) {
  subscriptions_.erase(topic);
  made_.erase(topic);
  client_->unsubscribe(topic);
}

void MVWiFiSocketOutletMQTTConnection::onConnectionResult(int result) {
  // A result that arrives after close() (the attempt was under way) does
  // not reopen the channel.
  if (closed_ || state_ == kDisconnecting) return;
  const bool automatic = std::exchange(retrying_, false);
  if (result == 0) {
    state_ = kConnected;
    stopRetrying();
    // A subscription asked for while the connection was down, or one the
    // broker forgot with the connection, is made (again) now; one already
    // made on this connection is not made twice.
    for (const auto& [topic, qos] : subscriptions_) {
      if (made_.insert(topic).second) client_->subscribe(topic, qos);
    }
  } else {
    state_ = kDisconnected;
    made_.clear();
    scheduleRetry();
  }
  const int32_t code = result == 0 ? 0 : kRefused;
  // Taken first: a completion may connect again, which waits for the next
  // result.
  const auto waiting = std::exchange(waiting_, {});
  const auto kept = kept_;
  bool keptHeard = false;
  for (const auto& completion : waiting) {
    keptHeard = keptHeard || completion == kept;
    (*completion)(code);
  }
  if (keptHeard || !kept || (code != 0 && automatic)) return;
  (*kept)(code);
}

void MVWiFiSocketOutletMQTTConnection::onDisconnected() {
  // The end of close(), or a connection lost without it: either way nothing
  // can go out until the client has connected again (it tries by itself
  // after a loss).
  if (state_ == kDisconnecting || state_ == kConnected) state_ = kDisconnected;
  // Whatever was subscribed went with the connection.
  made_.clear();
}

void MVWiFiSocketOutletMQTTConnection::scheduleRetry() {
  if (retry_.pending()) return;
  std::weak_ptr<MVWiFiSocketOutletMQTTConnection> weak = weak_from_this();
  retry_ = platform::mainQueue().after(nextRetryMs_, [weak] {
    auto self = weak.lock();
    if (!self || self->state_ != kDisconnected) return;
    self->retrying_ = true;
    self->client_->connect();
  });
  nextRetryMs_ = std::min(nextRetryMs_ * 2, kLongestRetryMs);
}

void MVWiFiSocketOutletMQTTConnection::stopRetrying() {
  retry_.cancel();
  retry_ = {};
  nextRetryMs_ = kFirstRetryMs;
}
