// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"

#include <algorithm>
#include <array>
#include <utility>

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"

namespace {

// Turns a socket's token into one topic filter, subscribes to it over a connection this object
// owns, and passes on the messages that parse as readings. A message goes from the connection's
// handler to onMessage(), which checks the running flag and the topic, then to the parser and
// onReceiveData(). The flag `started_` is the gate: start() opens it and close() shuts it before
// the connection is taken down.
constexpr int kSubscribeQos = 1;
constexpr std::array<int32_t, 7> kReadingStreams = {1300, 1301, 1302, 1303, 1304, 300, 301};

std::string tokenOf(const std::shared_ptr<MVWiFiSocketOutlet>& device) {
  return device && device->_token ? *device->_token : std::string();
}

}  // namespace

// The members are initialised in the order the class declares them, and each one uses those before
// it. `device` has been moved from by then, so the token is read from `device_`. Token "abc" gives
// the base "v1/feeds/abc/streams/" and the filter "v1/feeds/abc/streams/#".
MVWiFiSocketOutletHeartBeatDataListener::MVWiFiSocketOutletHeartBeatDataListener(
    std::shared_ptr<MVWiFiSocketOutlet> device, const std::string& clientIdPrefix)
    : device_(std::move(device)),
      topicBase_("v1/feeds/" + tokenOf(device_) + "/streams/"),
      topic_(topicBase_ + "#"),
      connection_(MVWiFiSocketOutletMQTTConnection::create(
          clientIdPrefix + MVWiFiSocketOutletHelper::sharedInstance()->getMQTTClientId(tokenOf(device_)))) {}

std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> MVWiFiSocketOutletHeartBeatDataListener::initWithDevice(
    std::shared_ptr<MVWiFiSocketOutlet> device, const std::string& clientIdPrefix) {
  std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener> listener(
      new MVWiFiSocketOutletHeartBeatDataListener(std::move(device), clientIdPrefix));
  listener->connect(nullptr);
  return listener;
}

MVWiFiSocketOutletHeartBeatDataListener::~MVWiFiSocketOutletHeartBeatDataListener() { close(); }

void MVWiFiSocketOutletHeartBeatDataListener::connect(MVWiFiSocketOutletMQTTConnection::Completion completion) {
  connection_->connect(std::move(completion));
}

void MVWiFiSocketOutletHeartBeatDataListener::start(MVWiFiSocketOutletMQTTConnection::Completion completion) {
  started_ = true;
  // Started again after close(): its connection is made again.
  if (connection_->closed()) connection_->connect(nullptr);
  if (!connection_->canSend()) {
    started_ = false;
    if (completion) completion(MVWiFiSocketOutletMQTTConnection::kRefused);
    return;
  }
  // The connection keeps this handler and the listener owns the connection, so a strong pointer
  // here would keep both alive for good. The handler is set before subscribing so that the first
  // message finds it.
  std::weak_ptr<MVWiFiSocketOutletHeartBeatDataListener> weak = weak_from_this();
  connection_->setMessageHandler([weak](const std::string& topic, const Bytes& payload) {
    if (auto self = weak.lock()) self->onMessage(topic, payload);
  });
  connection_->subscribe(topic_, kSubscribeQos);
  if (completion) completion(0);
}

void MVWiFiSocketOutletHeartBeatDataListener::close() {
  started_ = false;
  // A later start() does not bring the delegate back; setDelegate() must be called again.
  delegate_.reset();
  connection_->close();
}

void MVWiFiSocketOutletHeartBeatDataListener::onReceiveData(const MVWiFiSocketOutletHeartBeatList& data) {
  if (auto delegate = delegate_.lock()) delegate->onReceiveWiFiSocketOutletHeatBeatData(device_, data);
}

bool MVWiFiSocketOutletHeartBeatDataListener::acceptsTopic(const std::string& topicBase, const std::string& topic) {
  // A topic equal to the base is refused too, so the segment is never empty and std::stoi below
  // always has a digit to read.
  if (topic.size() <= topicBase.size() || topic.compare(0, topicBase.size(), topicBase) != 0) return false;
  const std::string segment = topic.substr(topicBase.size());
  // Longer than any accepted id: also keeps the number below overflow.
  if (segment.size() > 4 || !std::all_of(segment.begin(), segment.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int32_t stream = std::stoi(segment);
  // With the base above, ".../streams/1302" passes, ".../streams/12" is numeric but not listed,
  // and ".../streams/300/x" fails the digit test.
  return std::find(kReadingStreams.begin(), kReadingStreams.end(), stream) != kReadingStreams.end();
}

void MVWiFiSocketOutletHeartBeatDataListener::onMessage(const std::string& topic, const Bytes& payload) {
  // Checked here, on the main queue, so that a message already on its way
  // when the listener was closed reaches no one.
  if (!started_ || !acceptsTopic(topicBase_, topic)) return;
  auto readings = MVWiFiSocketOutletResponseUtil::readHeartBeatData(payload);
  if (!readings || readings->empty()) return;
  onReceiveData(*readings);
}
