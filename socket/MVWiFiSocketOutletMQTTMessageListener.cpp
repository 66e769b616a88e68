// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletMQTTMessageListener.h"

#include <utility>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"

namespace {

// Turns one stream topic into a single answer. listen() files the callback in a Wait, subscribes
// and starts a timer; onMessage() and that timer then compete through Wait::finish(), and the
// loser never calls the callback. Both outcomes unsubscribe and close the connection, and a closed
// connection is not reopened by canSend(), so listening again needs connect() first.
constexpr int kSubscribeQos = 1;

}  // namespace

bool MVWiFiSocketOutletMQTTMessageListener::Wait::finish() {
  std::lock_guard<std::mutex> guard(lock);
  if (done) return false;
  done = true;
  return true;
}

// For type 5 and device "abc" the topic is "v1/feeds/abc/streams/5" and the client id is "5"
// followed by the helper's id for "abc".
MVWiFiSocketOutletMQTTMessageListener::MVWiFiSocketOutletMQTTMessageListener(const std::string& device, int32_t type)
    : topic_("v1/feeds/" + device + "/streams/" + std::to_string(type)),
      connection_(MVWiFiSocketOutletMQTTConnection::create(
          std::to_string(type) + MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(device))) {}

std::shared_ptr<MVWiFiSocketOutletMQTTMessageListener> MVWiFiSocketOutletMQTTMessageListener::initWithDevice(
    const std::string& device, int32_t type) {
  std::shared_ptr<MVWiFiSocketOutletMQTTMessageListener> listener(
      new MVWiFiSocketOutletMQTTMessageListener(device, type));
  listener->connect(nullptr);
  return listener;
}

MVWiFiSocketOutletMQTTMessageListener::~MVWiFiSocketOutletMQTTMessageListener() { close(); }

void MVWiFiSocketOutletMQTTMessageListener::connect(MVWiFiSocketOutletMQTTConnection::Completion completion) {
  connection_->connect(std::move(completion));
}

void MVWiFiSocketOutletMQTTMessageListener::close() { connection_->close(); }

void MVWiFiSocketOutletMQTTMessageListener::listen(int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) {
  // A connection still being made passes this test, so listen() may directly follow
  // initWithDevice().
  if (!connection_->canSend()) {
    if (callback) callback(std::nullopt);
    return;
  }
  auto wait = std::make_shared<Wait>();
  wait->callback = std::move(callback);
  wait_ = wait;
  std::weak_ptr<MVWiFiSocketOutletMQTTMessageListener> weak = weak_from_this();
  // The handler is stored in the connection this listener owns; a strong pointer here would keep
  // both alive forever.
  connection_->setMessageHandler([weak](const std::string& topic, const Bytes& payload) {
    if (auto self = weak.lock()) self->onMessage(topic, payload);
  });
  connection_->subscribe(topic_, kSubscribeQos);
  // Holds the wait, not the listener: the caller is answered even when the
  // listener is closed or gone by then.
  platform::mainQueue().after(int64_t{seconds} * 1000, [weak, wait] {
    // Must come first: a timer that fires after the message was taken would otherwise close a
    // connection reopened for a later wait.
    if (!wait->finish()) return;
    auto self = weak.lock();
    if (self) self->connection_->unsubscribe(self->topic_);
    if (wait->callback) wait->callback(std::nullopt);
    if (self) self->close();
  });
}

void MVWiFiSocketOutletMQTTMessageListener::onMessage(const std::string& topic, const Bytes& payload) {
  if (topic != topic_ || !wait_) return;
  // A message that does not read as streams is not the one awaited.
  auto streams = MVWiFiSocketOutletResponseUtil::readStreams(payload);
  if (!streams) return;
  connection_->unsubscribe(topic_);
  // Closed before the callback runs, so a connect() made inside the callback is not undone.
  close();
  auto wait = wait_;
  if (!wait->finish()) return;
  if (wait->callback) wait->callback(streams);
}
