// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/FakeMqttClient.h"

namespace fakes {

// Each action of the client is recorded under one mutex and then turned into the event a broker
// would answer with. Events go through one gate, which either runs them on the spot or appends
// them to a queue that the test drains. Handlers and the responder are copied under the lock and
// called after it is released, so they may call back into the client. The factory at the end
// builds clients with its current script and can drain them together.
FakeMqttClient::FakeMqttClient(platform::MqttSettings settings, Delivery delivery)
    : settings_(std::move(settings)), delivery_(delivery) {}

void FakeMqttClient::setDelivery(Delivery delivery) {
  std::lock_guard<std::mutex> lock(mutex_);
  delivery_ = delivery;
}

void FakeMqttClient::setConnectResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  connectResult_ = result;
}

void FakeMqttClient::setResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responder_ = std::move(responder);
}

void FakeMqttClient::setConnectionHandler(ConnectionHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  onConnection_ = std::move(handler);
}

void FakeMqttClient::setDisconnectHandler(DisconnectHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  onDisconnect_ = std::move(handler);
}

void FakeMqttClient::setMessageHandler(MessageHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  onMessage_ = std::move(handler);
}

// Counts the call and takes the result under the lock, but fires after releasing it: the emit path
// locks the same non-recursive mutex, so firing inside the block would deadlock.
void FakeMqttClient::connect() {
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++connects_;
    result = connectResult_;
  }
  fireConnection(result);
}

void FakeMqttClient::subscribe(const std::string& topic, int qos, std::function<void()> acknowledged) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    subscriptions_.emplace_back(topic, qos);
  }
  // The acknowledgement goes through the same gate as other events, so Deferred delivery holds it
  // back, and inHandler() reads true while it runs.
  if (acknowledged) emit([this, acknowledged] { runHandler(acknowledged); });
}

void FakeMqttClient::unsubscribe(const std::string& topic) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsubscriptions_.push_back(topic);
}

// The responder is asked inside this call under either delivery; only its replies are queued when
// delivery is Deferred. With Immediate, the message handler has seen the replies before publish
// returns.
void FakeMqttClient::publish(const std::string& topic, const Bytes& payload, int qos, bool retain) {
  Published message{topic, std::string(payload.begin(), payload.end()), qos, retain};
  Responder responder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    published_.push_back(message);
    responder = responder_;
  }
  if (!responder) return;
  for (auto& [replyTopic, replyPayload] : responder(message)) fireMessage(replyTopic, replyPayload);
}

void FakeMqttClient::disconnect() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++disconnects_;
  }
  fireDisconnected();
}

int FakeMqttClient::connectCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connects_;
}

int FakeMqttClient::disconnectCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return disconnects_;
}

std::vector<std::pair<std::string, int>> FakeMqttClient::subscriptions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return subscriptions_;
}

std::vector<std::string> FakeMqttClient::unsubscriptions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unsubscriptions_;
}

std::vector<FakeMqttClient::Published> FakeMqttClient::published() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return published_;
}

void FakeMqttClient::fireConnection(int result) {
  emit([this, result] {
    // The handler is looked up when the event runs, not when it was fired, so a queued event
    // reaches whichever handler is set by then, or none.
    ConnectionHandler h;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      h = onConnection_;
    }
    if (h) runHandler([&] { h(result); });
  });
}

void FakeMqttClient::fireDisconnected() {
  emit([this] {
    DisconnectHandler h;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      h = onDisconnect_;
    }
    if (h) runHandler(h);
  });
}

void FakeMqttClient::fireMessage(const std::string& topic, const std::string& payload) {
  emit([this, topic, payload] {
    MessageHandler h;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      h = onMessage_;
    }
    if (h) runHandler([&] { h(topic, Bytes(payload.begin(), payload.end())); });
  });
}

// Takes one event at a time and runs it unlocked, so an event may queue more. Two queued events,
// the first of which queues a third, give a return of 3.
size_t FakeMqttClient::firePending() {
  size_t ran = 0;
  for (;;) {
    std::function<void()> event;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.empty()) return ran;
      event = std::move(pending_.front());
      pending_.pop_front();
    }
    event();
    ++ran;
  }
}

size_t FakeMqttClient::pendingEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

void FakeMqttClient::emit(std::function<void()> event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Delivery is read per event. Switching to Immediate leaves earlier events in the queue until
    // firePending, so later ones can overtake them.
    if (delivery_ == Delivery::Deferred) {
      pending_.push_back(std::move(event));
      return;
    }
  }
  event();
}

void FakeMqttClient::runHandler(const std::function<void()>& call) {
  // A count rather than a flag, because handlers nest: one that publishes under Immediate delivery
  // can receive the reply inside itself, taking this to 2.
  ++inHandler_;
  call();
  --inHandler_;
}

std::shared_ptr<platform::MqttClient> FakeMqttClientFactory::makeClient(const platform::MqttSettings& settings) {
  auto client = std::make_shared<FakeMqttClient>(settings, delivery_);
  std::lock_guard<std::mutex> lock(mutex_);
  client->setConnectResult(connectResult_);
  client->setResponder(responder_);
  clients_.push_back(client);
  return client;
}

void FakeMqttClientFactory::setConnectResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  connectResult_ = result;
}

void FakeMqttClientFactory::setResponder(FakeMqttClient::Responder responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responder_ = std::move(responder);
}

std::vector<std::shared_ptr<FakeMqttClient>> FakeMqttClientFactory::clients() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_;
}

std::shared_ptr<FakeMqttClient> FakeMqttClientFactory::client(const std::string& clientId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searches from the newest, since a reconnecting caller may have made several clients with one
  // id.
  for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) {
    if ((*it)->settings().clientId == clientId) return *it;
  }
  return nullptr;
}

size_t FakeMqttClientFactory::firePending() {
  size_t ran = 0;
  for (;;) {
    size_t round = 0;
    // Goes round again until a whole round runs nothing, because one client's event may queue
    // another on a client already passed. Rounds of 3, 1 and 0 return 4.
    for (const auto& c : clients()) round += c->firePending();
    if (round == 0) return ran;
    ran += round;
  }
}

}  // namespace fakes
