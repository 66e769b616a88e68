// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletMQTTUtil.h"

#include <utility>
#include <vector>

#include "net/MVNetUtil.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"

namespace {

// Pairs each request with its reply through a topic of its own. sendMessage() files the request in
// requestMap_ under its response topic, subscribes, publishes and starts the time-out. onMessage()
// and onTimeout() both go through take(), which removes the entry under the lock, so only the one
// that gets it answers the caller; close() empties the whole map instead. Callbacks run after the
// lock is released, so they may send again.
constexpr int kSubscribeQos = 1;
// QoS 2 delivers a request once, so the socket does not act on it twice. Replies come with QoS 1
// and may be repeated: the second copy finds no entry in requestMap_ and is ignored.
constexpr int kPublishQos = 2;

// Token "abc" and kind "request" give "v1/feeds/abc/request/"; the closing slash lets
// sendMessage() append the request id directly.
std::string feedTopic(const std::string& token, const char* kind) { return "v1/feeds/" + token + "/" + kind + "/"; }

}  // namespace

MVWiFiSocketOutletMQTTUtil::MVWiFiSocketOutletMQTTUtil(const std::string& token)
    : publishTopic_(feedTopic(token, "request")),
      responseTopic_(feedTopic(token, "response")),
      connection_(MVWiFiSocketOutletMQTTConnection::create(MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(token))) {}

std::shared_ptr<MVWiFiSocketOutletMQTTUtil> MVWiFiSocketOutletMQTTUtil::initWithDevice(
    const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  // A null device or one without a token still yields a channel, built with an empty token.
  const std::string token = device && device->_token ? *device->_token : std::string();
  std::shared_ptr<MVWiFiSocketOutletMQTTUtil> util(new MVWiFiSocketOutletMQTTUtil(token));
  std::weak_ptr<MVWiFiSocketOutletMQTTUtil> weak = util;
  // Set before connect(), so that no message can arrive without a handler. Weak, because the
  // channel owns the connection that stores the handler.
  util->connection_->setMessageHandler([weak](const std::string& topic, const Bytes& payload) {
    if (auto self = weak.lock()) self->onMessage(topic, payload);
  });
  util->connect(nullptr);
  return util;
}

MVWiFiSocketOutletMQTTUtil::~MVWiFiSocketOutletMQTTUtil() { close(); }

void MVWiFiSocketOutletMQTTUtil::connect(MVWiFiSocketOutletMQTTConnection::Completion completion) {
  connection_->connect(std::move(completion));
}

void MVWiFiSocketOutletMQTTUtil::sendMessage(const std::string& payload, MVWiFiSocketOutletStreamsCallback callback) {
  sendMessage(payload, kTimeoutSeconds, std::move(callback));
}

void MVWiFiSocketOutletMQTTUtil::sendLongMessage(const std::string& payload,
                                                 MVWiFiSocketOutletStreamsCallback callback) {
  sendMessage(payload, kLongTimeoutSeconds, std::move(callback));
}

void MVWiFiSocketOutletMQTTUtil::sendMessage(const std::string& payload, int32_t timeoutSeconds,
                                             MVWiFiSocketOutletStreamsCallback callback) {
  if (!connection_->canSend()) {
    if (callback) callback(std::nullopt);
    return;
  }
  // Both topics end in the same new id, so replies to two requests under way cannot be mixed up,
  // even when their payloads are equal.
  const std::string id = MVNetUtil::newStringId();
  auto request = std::make_shared<MVWiFiSocketOutletMQTTRequest>(payload, std::move(callback), publishTopic_ + id,
                                                                 responseTopic_ + id);
  const std::string& topic = request->responseTopic();
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Filed before anything is sent: onMessage() drops a message whose topic has no entry.
    requestMap_[topic] = Pending{request, {}};
  }
  // Subscribed before publishing, since a reply sent before the subscription exists would be
  // missed.
  connection_->subscribe(topic, kSubscribeQos);
  connection_->client().publish(request->publistTopic(), Bytes(payload.begin(), payload.end()), kPublishQos, false);

  std::weak_ptr<MVWiFiSocketOutletMQTTUtil> weak = weak_from_this();
  // Widened before multiplying: in 32 bits, anything above 2,147,483 seconds would overflow. The
  // topic is captured as a copy, because the reference ends with the request.
  auto timeout = platform::mainQueue().after(int64_t{timeoutSeconds} * 1000, [weak, topic] {
    if (auto self = weak.lock()) self->onTimeout(topic);
  });
  std::lock_guard<std::mutex> lock(lock_);
  // The lock was free while the message went out, so the request may already be finished. Its
  // timer then has no entry to be kept in, and onTimeout() finds nothing to do.
  auto it = requestMap_.find(topic);
  if (it != requestMap_.end()) it->second.timeout = timeout;
}

std::shared_ptr<MVWiFiSocketOutletMQTTRequest> MVWiFiSocketOutletMQTTUtil::take(const std::string& responseTopic) {
  Pending pending;
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = requestMap_.find(responseTopic);
    if (it == requestMap_.end()) return nullptr;
    pending = std::move(it->second);
    requestMap_.erase(it);
  }
  pending.timeout.cancel();
  return pending.request;
}

void MVWiFiSocketOutletMQTTUtil::onMessage(const std::string& topic, const Bytes& payload) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (requestMap_.find(topic) == requestMap_.end()) return;  // another topic, or a request already completed
  }
  // A message that does not read as a reply answers nothing: the request
  // waits on for its reply or its time-out.
  auto streams = MVWiFiSocketOutletResponseUtil::readStreams(payload);
  if (!streams) return;
  // The entry may have gone while the payload was read without the lock, for example through
  // close() on another thread, so take() decides anew.
  auto request = take(topic);
  if (!request) return;
  connection_->unsubscribe(topic);
  if (const auto& callback = request->callback()) callback(streams);
}

void MVWiFiSocketOutletMQTTUtil::onTimeout(const std::string& responseTopic) {
  auto request = take(responseTopic);
  if (!request) return;
  connection_->unsubscribe(responseTopic);
  if (const auto& callback = request->callback()) callback(std::nullopt);
}

void MVWiFiSocketOutletMQTTUtil::close() {
  // Closed first, so that a later sendMessage() is refused by canSend() instead of adding an entry
  // after the map was emptied.
  connection_->close();
  std::map<std::string, Pending> removed;
  {
    std::lock_guard<std::mutex> lock(lock_);
    removed.swap(requestMap_);
  }
  // Their time-outs would find nothing now: each caller hears no list once.
  for (auto& [topic, pending] : removed) {
    pending.timeout.cancel();
    if (auto callback = pending.request->callback()) {
      // The task holds its own copy of the callback and not the channel, because the destructor
      // also calls close() and the channel may be gone when it runs.
      platform::mainQueue().async([callback] { callback(std::nullopt); });
    }
  }
}

size_t MVWiFiSocketOutletMQTTUtil::pendingRequests() const {
  std::lock_guard<std::mutex> lock(lock_);
  return requestMap_.size();
}
