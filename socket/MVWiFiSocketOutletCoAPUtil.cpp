// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletCoAPUtil.h"

#include <algorithm>
#include <utility>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/SocketEndpoints.h"

namespace {

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

// The queue and the client, shared with the client's events and the
// time-outs, which hold it weakly: once the util is gone they find nothing.
struct MVWiFiSocketOutletCoAPUtil::Channel : std::enable_shared_from_this<Channel> {
  using Request = std::shared_ptr<MVWiFiSocketOutletRequest>;
  struct OnWire {
    Request request;
    int messageId = -1;  // -1 until send() has answered
  };

  MVWiFiSocketOutletCoAPUtil* owner = nullptr;
  std::shared_ptr<platform::CoapClient> client;

  std::mutex mutex;  // guards the fields below
  bool connected = true;
  std::deque<Request> waiting;
  std::optional<OnWire> onWire;
  // Requests still to complete; a request leaves it exactly once.
  std::vector<Request> open;

  // Takes `request` out of the open ones; true when it was still open.
  bool takeOpen(const Request& request) {
    auto it = std::find(open.begin(), open.end(), request);
    if (it == open.end()) return false;
    open.erase(it);
    return true;
  }

  // Calls the request's callback (main queue, no lock held).
  static void complete(const Request& request, const std::optional<MVWiFiSocketOutletStreamList>& streams) {
    if (request->callback()) request->callback()(streams);
  }

  void listen() {
    std::weak_ptr<Channel> weak = weak_from_this();
    platform::CoapEvents events;
    events.received = [weak](int messageId, std::optional<Bytes> payload) {
      platform::sharedMainQueue()->async([weak, messageId, payload = std::move(payload)] {
        if (auto channel = weak.lock()) channel->onWireEnded(messageId, payload, true);
      });
    };
    events.failed = [weak](int messageId) {
      platform::sharedMainQueue()->async([weak, messageId] {
        if (auto channel = weak.lock()) channel->onWireEnded(messageId, std::nullopt, false);
      });
    };
    // Retransmissions are the client's own business.
    client->setEvents(std::move(events));
  }

  // A reply (`replied`) or failure for `messageId`: completes the request on
  // the wire when it is that message; anything else is dropped.
  void onWireEnded(int messageId, const std::optional<Bytes>& payload, bool replied) {
    Request request;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!onWire || onWire->messageId != messageId) return;
      request = onWire->request;
      onWire.reset();
      if (!takeOpen(request)) request.reset();
    }
    if (request) {
      // A reply that does not read as one ends the request with nothing
      // at once: the exchange is over, no other answer can come for it.
      std::optional<MVWiFiSocketOutletStreamList> streams;
      if (replied && payload) streams = MVWiFiSocketOutletResponseUtil::readStreams(std::span<const uint8_t>(*payload));
      complete(request, streams);
    }
    startNext();
  }

  void onTimeout(const Request& request) {
    bool wasOnWire = false;
    int messageId = -1;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!takeOpen(request)) return;
      if (onWire && onWire->request == request) {
        wasOnWire = true;
        messageId = onWire->messageId;
        onWire.reset();
      } else {
        waiting.erase(std::remove(waiting.begin(), waiting.end(), request), waiting.end());
      }
    }
    if (wasOnWire && messageId >= 0) client->abandon(messageId);
    complete(request, std::nullopt);
    if (wasOnWire) startNext();
  }

  void startNext() {
    Request request;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!connected || onWire || waiting.empty()) return;
      request = waiting.front();
      waiting.pop_front();
      onWire = OnWire{request, -1};
    }
    const int messageId = client->send(owner->messageFor(request->payload()));
    std::lock_guard<std::mutex> lock(mutex);
    if (onWire && onWire->request == request) onWire->messageId = messageId;
  }
};

MVWiFiSocketOutletCoAPUtil::MVWiFiSocketOutletCoAPUtil(std::string host, const std::string& uriPath,
                                                       std::shared_ptr<platform::CoapClient> client)
    : host_(std::move(host)), uriPath_(splitPath(uriPath)), channel_(std::make_shared<Channel>()) {
  channel_->owner = this;
  channel_->client = client ? std::move(client) : platform::newCoapClient();
  channel_->listen();
}

MVWiFiSocketOutletCoAPUtil::~MVWiFiSocketOutletCoAPUtil() {
  close();
  channel_->owner = nullptr;
}

bool MVWiFiSocketOutletCoAPUtil::connected() const {
  std::lock_guard<std::mutex> lock(channel_->mutex);
  return channel_->connected;
}

void MVWiFiSocketOutletCoAPUtil::connect() {
  channel_->listen();
  {
    std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->connected = true;
  }
  channel_->startNext();
}

void MVWiFiSocketOutletCoAPUtil::close() {
  channel_->client->setEvents({});
  std::vector<Channel::Request> ended;
  {
    std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->connected = false;
    channel_->onWire.reset();
    channel_->waiting.clear();
    ended.swap(channel_->open);
  }
  channel_->client->close();
  // Their time-outs will find nothing; each ends here, once, on the main queue.
  for (auto& request : ended) {
    platform::sharedMainQueue()->async([request] { Channel::complete(request, std::nullopt); });
  }
}

void MVWiFiSocketOutletCoAPUtil::sendMessage(const std::string& payload, MVWiFiSocketOutletStreamsCallback callback) {
  sendMessage(payload, kTimeoutSeconds, std::move(callback));
}

void MVWiFiSocketOutletCoAPUtil::sendLongMessage(const std::string& payload,
                                                 MVWiFiSocketOutletStreamsCallback callback) {
  sendMessage(payload, kLongTimeoutSeconds, std::move(callback));
}

void MVWiFiSocketOutletCoAPUtil::sendMessage(const std::string& payload, int32_t seconds,
                                             MVWiFiSocketOutletStreamsCallback callback) {
  if (payload.empty()) {
    if (callback) callback(std::nullopt);
    return;
  }
  auto request = std::make_shared<MVWiFiSocketOutletRequest>(payload, std::move(callback));
  {
    std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->waiting.push_back(request);
    channel_->open.push_back(request);
  }
  channel_->startNext();
  std::weak_ptr<Channel> weak = channel_;
  platform::mainQueue().after(int64_t{seconds} * 1000, [weak, request] {
    if (auto channel = weak.lock()) channel->onTimeout(request);
  });
}

void MVWiFiSocketOutletCoAPUtil::sendNext() { channel_->startNext(); }

platform::CoapRequest MVWiFiSocketOutletCoAPUtil::messageFor(const std::string& payload) const {
  platform::CoapRequest message;
  message.host = host_;
  message.port = static_cast<uint16_t>(SocketEndpoints::current().coapPort);
  message.code = kPostCode;
  for (const std::string& segment : uriPath_) message.options.push_back({kUriPathOption, Bytes(segment.begin(), segment.end())});
  message.options.push_back({kContentFormatOption, Bytes{kJsonContentFormat}});
  message.payload.assign(payload.begin(), payload.end());
  return message;
}
