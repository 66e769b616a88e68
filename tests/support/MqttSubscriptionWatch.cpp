// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MqttSubscriptionWatch.h"

#include <utility>

#include "platform/MainQueue.h"
#include "platform/MosquittoClient.h"

namespace testing_support {

// Forwards to a MosquittoClient; every subscription also reports its SUBACK.
class MqttSubscriptionWatch::Client final : public platform::MqttClient {
 public:
  // Holding the watch weakly means a client neither keeps it alive nor depends on it: once the
  // watch is gone, calls still reach the real client and the counting just stops.
  Client(const platform::MqttSettings& settings, std::weak_ptr<MqttSubscriptionWatch> watch)
      : real_(settings), clientId_(settings.clientId), watch_(std::move(watch)) {}

  void setConnectionHandler(ConnectionHandler h) override { real_.setConnectionHandler(std::move(h)); }
  void setDisconnectHandler(DisconnectHandler h) override { real_.setDisconnectHandler(std::move(h)); }
  void setMessageHandler(MessageHandler h) override { real_.setMessageHandler(std::move(h)); }
  void connect() override { real_.connect(); }
  void subscribe(const std::string& topic, int qos, std::function<void()> acknowledged) override {
    // Counted before forwarding, so an acknowledgement can never be counted ahead of its request.
    if (auto w = watch_.lock()) w->noteAsked(clientId_);
    // The callback holds copies instead of this, so it does not need the wrapper to be alive. The
    // caller's own handler runs before the count rises, so a test that sees the new count knows
    // that handler has returned.
    real_.subscribe(topic, qos, [watch = watch_, id = clientId_, acknowledged = std::move(acknowledged)] {
      if (acknowledged) acknowledged();
      if (auto w = watch.lock()) w->noteAcknowledged(id);
    });
  }
  void unsubscribe(const std::string& topic) override { real_.unsubscribe(topic); }
  void publish(const std::string& topic, const Bytes& payload, int qos, bool retain) override {
    real_.publish(topic, payload, qos, retain);
  }
  void disconnect() override { real_.disconnect(); }

 private:
  platform::MosquittoClient real_;
  const std::string clientId_;
  std::weak_ptr<MqttSubscriptionWatch> watch_;
};

std::shared_ptr<platform::MqttClient> MqttSubscriptionWatch::makeClient(const platform::MqttSettings& settings) {
  // weak_from_this() is empty unless a shared_ptr owns the watch; its clients would then count
  // nothing.
  return std::make_shared<Client>(settings, weak_from_this());
}

// Counts only grow, and unsubscribing does not lower them, so after a reconnect compare with an
// earlier reading. An unknown id gives 0.
int MqttSubscriptionWatch::acknowledged(const std::string& clientId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = acknowledged_.find(clientId);
  return it == acknowledged_.end() ? 0 : it->second;
}

int MqttSubscriptionWatch::acknowledgedWhere(const std::function<bool(const std::string&)>& matches) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  // The predicate runs with the mutex held, so it must not call back into the watch, which would
  // lock the same mutex twice.
  for (const auto& [clientId, acknowledged] : acknowledged_)
    if (matches(clientId)) count += acknowledged;
  return count;
}

int MqttSubscriptionWatch::asked(const std::string& clientId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = asked_.find(clientId);
  return it == asked_.end() ? 0 : it->second;
}

void MqttSubscriptionWatch::noteAsked(const std::string& clientId) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++asked_[clientId];
}

void MqttSubscriptionWatch::noteAcknowledged(const std::string& clientId) {
  {
    // The lock ends with this block, before the empty task is queued, so the woken test can read
    // the counts without waiting for it.
    std::lock_guard<std::mutex> lock(mutex_);
    ++acknowledged_[clientId];
  }
  // Wakes a test waiting on the main queue for this.
  platform::sharedMainQueue()->async([] {});
}

}  // namespace testing_support
