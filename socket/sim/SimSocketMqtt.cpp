// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/sim/SimSocketMqtt.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/MainQueue.h"

namespace {

// Connects the simulated device to an MQTT broker. Client callbacks are posted to the main queue,
// where onRequest passes the payload to the device, deliver drops, keeps or schedules the answer
// as its fault says, and send publishes it. Switches that the request changed then go out as
// heartbeats. The lists of waiting, held and postponed messages are used without a lock, so the
// methods that touch them belong on the main queue.
constexpr int kSubscribeQos = 1;
constexpr int kPublishQos = 1;
constexpr int32_t kUpgradeStream = 202;
constexpr size_t kRequestIdLength = 32;

// The switches a socket reports as heartbeats, in the order it sends them:
// each one's stream and where the device keeps it.
struct SwitchStream {
  int32_t stream;
  int32_t SimSocketState::*value;
};
// Both the change reports in onRequest and publishSwitches walk this table. The wifi field is not
// in it, so a change of 1304 sends no heartbeat.
constexpr SwitchStream kSwitchStreams[] = {
    {1302, &SimSocketState::power},
    {1301, &SimSocketState::usb},
    {1303, &SimSocketState::repeat},
};

bool isRequestId(const std::string& id) {
  return id.size() == kRequestIdLength &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The request writes `stream`: its first stream carries a value (a read
// carries a method instead).
bool writesStream(const Bytes& payload, int32_t stream) {
  // A payload that does not parse gives a value that is not an object; the answer is false, and
  // the request goes on to the device, which records the failure.
  const Json request = Json::parse(payload.begin(), payload.end(), nullptr, false);
  if (!request.is_object() || !request.contains("streams")) return false;
  const Json& streams = request["streams"];
  if (!streams.is_array() || streams.empty() || !streams[0].is_object()) return false;
  // Only the first stream decides: a write of the held stream in second place is not held back.
  const Json& first = streams[0];
  return first.contains("id") && first["id"].is_number_integer() && first["id"].get<int32_t>() == stream &&
         first.contains("value");
}

// The object is looked up when the event runs, not when it is posted, so an event that outlives it
// is dropped.
void onMain(const std::weak_ptr<SimSocketMqtt>& weak, std::function<void(SimSocketMqtt&)> event) {
  platform::sharedMainQueue()->async([weak, event = std::move(event)] {
    if (auto self = weak.lock()) event(*self);
  });
}

}  // namespace

SimSocketMqtt::SimSocketMqtt(std::shared_ptr<SimSocketDevice> device)
    : device_(std::move(device)), clientId_("sim-" + device_->token()) {}

std::shared_ptr<SimSocketMqtt> SimSocketMqtt::create(std::shared_ptr<SimSocketDevice> device, const std::string& host,
                                                     int port) {
  std::shared_ptr<SimSocketMqtt> sim(new SimSocketMqtt(std::move(device)));
  // start uses weak_from_this, which works only once a shared_ptr owns the object, so this cannot
  // move into the constructor.
  sim->start(host, port);
  return sim;
}

void SimSocketMqtt::start(const std::string& host, int port) {
  platform::MqttSettings settings;
  settings.clientId = clientId_;
  settings.host = host;
  settings.port = port;
  settings.cleanSession = true;
  client_ = platform::mqttClientFactory()->makeClient(settings);
  std::weak_ptr<SimSocketMqtt> weak = weak_from_this();
  client_->setConnectionHandler([weak](int result) { onMain(weak, [result](auto& self) { self.onConnected(result); }); });
  client_->setDisconnectHandler([weak] { onMain(weak, [](auto& self) { self.ready_ = false; }); });
  client_->setMessageHandler([weak](const std::string& topic, const Bytes& payload) {
    onMain(weak, [topic, payload](auto& self) { self.onRequest(topic, payload); });
  });
  // Comes after the handlers are set, so that no early event is missed.
  client_->connect();
}

SimSocketMqtt::~SimSocketMqtt() {
  // The handlers are cleared before disconnecting, so that it does not call back into an object
  // being destroyed.
  client_->setConnectionHandler({});
  client_->setDisconnectHandler({});
  client_->setMessageHandler({});
  client_->disconnect();
}

void SimSocketMqtt::close() {
  ready_ = false;
  client_->disconnect();
}

std::vector<std::string> SimSocketMqtt::requestTopics() const { return requestTopics_; }

void SimSocketMqtt::onConnected(int result) {
  if (result != 0) return;  // the client tries again by itself
  // Each connection subscribes again: a restarted broker has forgotten us.
  std::weak_ptr<SimSocketMqtt> weak = weak_from_this();
  // The + matches exactly one topic level, the request id. ready_ turns true in the subscribe
  // callback, not on connecting.
  client_->subscribe(device_->requestTopicBase() + "+", kSubscribeQos,
                     [weak] { onMain(weak, [](auto& self) { self.ready_ = true; }); });
}

void SimSocketMqtt::onRequest(const std::string& topic, const Bytes& payload) {
  const std::string base = device_->requestTopicBase();
  if (topic.compare(0, base.size(), base) != 0) return;
  // A paused request has not reached the device at all: no state change, no sequence number, no
  // fault taken.
  if (paused_) {
    waiting_.emplace_back(topic, payload);
    return;
  }
  if (heldWriteStream_ && writesStream(payload, *heldWriteStream_)) {
    heldWrites_.emplace_back(topic, payload);
    return;
  }
  requestTopics_.push_back(topic);
  const std::string id = topic.substr(base.size());
  // A wrong id is only recorded; the request is still handled and answered under that id.
  if (!isRequestId(id)) device_->recordCheckFailure("request topic without a 32-digit request id: " + topic);
  // Compared with the state after the request to find changed switches: power going from 0 to 1
  // sends a heartbeat on 1302, while writing 1 over 1 sends none. This happens even if the answer
  // is silent or held.
  const SimSocketState before = device_->state();
  SimSocketAnswer answer = device_->handleRequest(std::string(payload.begin(), payload.end()));
  deliver(Outgoing{device_->responseTopic(id), std::move(answer.reply), std::move(answer.fault),
                   std::move(answer.upgradeFinish)});
  // A switch that changed is reported as its heartbeat.
  const SimSocketState after = device_->state();
  const auto at = static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(platform::mainQueue().now().time_since_epoch()).count());
  for (const auto& [stream, value] : kSwitchStreams) {
    if (after.*value != before.*value) publishHeartBeat(stream, after.*value, at);
  }
}

void SimSocketMqtt::releaseWrites() {
  // Cleared before the replay, or onRequest would hold the same writes again.
  heldWriteStream_.reset();
  auto held = std::move(heldWrites_);
  heldWrites_.clear();
  for (const auto& [topic, payload] : held) onRequest(topic, payload);
}

void SimSocketMqtt::resume() {
  paused_ = false;
  // Taken out of the member first, because onRequest may add to waiting_. Replayed requests still
  // pass the held-write check.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& [topic, payload] : waiting) onRequest(topic, payload);
}

void SimSocketMqtt::deliver(Outgoing answer) {
  switch (answer.fault.delivery) {
    case SimSocketFault::Delivery::Silent:
      return;
    case SimSocketFault::Delivery::Hold:
      held_.push_back(std::move(answer));
      return;
    case SimSocketFault::Delivery::AfterNext:
      afterNext_.push_back(std::move(answer));
      return;
    // Twice is dealt with in send; the CoAP-only deliveries are treated as a plain answer here.
    default:
      break;
  }
  if (answer.fault.delayMs <= 0) {
    send(answer);
    return;
  }
  std::weak_ptr<SimSocketMqtt> weak = weak_from_this();
  platform::mainQueue().after(answer.fault.delayMs, [weak, answer] {
    if (auto self = weak.lock()) self->send(answer);
  });
}

void SimSocketMqtt::releaseHeld() {
  auto held = std::move(held_);
  held_.clear();
  // Released answers go out at once; their delayMs is not applied.
  for (const auto& answer : held) send(answer);
}

void SimSocketMqtt::send(const Outgoing& answer) {
  publishWithNearMisses(answer);
  // The second copy goes to the real topic only, without near misses.
  if (answer.fault.delivery == SimSocketFault::Delivery::Twice) publish(answer.topic, answer.payload);
  // An answer kept for "after the next one" follows this one.
  auto kept = std::move(afterNext_);
  // Emptied before the loop, since send calls itself for each kept answer and would find them
  // again. A silent or held request does not get here, so it releases nothing.
  afterNext_.clear();
  for (const auto& k : kept) send(k);

  if (!answer.finish) return;
  // Carries the answer's fault so that its near misses apply to the finish topic too.
  Outgoing finish{device_->streamTopic(kUpgradeStream), *answer.finish, answer.fault, std::nullopt};
  // Without a delay the finish waits for finishUpgrade(); a delay of 0 still goes through the main
  // queue.
  if (!finishDelayMs_) {
    finishes_.push_back(std::move(finish));
    return;
  }
  std::weak_ptr<SimSocketMqtt> weak = weak_from_this();
  platform::mainQueue().after(*finishDelayMs_, [weak, finish] {
    if (auto self = weak.lock()) self->publishWithNearMisses(finish);
  });
}

void SimSocketMqtt::finishUpgrade() {
  auto finishes = std::move(finishes_);
  finishes_.clear();
  for (const auto& finish : finishes) publishWithNearMisses(finish);
}

void SimSocketMqtt::publishWithNearMisses(const Outgoing& message) {
  for (auto kind : message.fault.nearMisses) {
    publish(SimSocketDevice::nearMissTopic(kind, message.topic), message.payload);
  }
  publish(message.topic, message.payload);
}

void SimSocketMqtt::publishHeartBeat(int32_t streamId, int32_t value, int32_t at) {
  publish(device_->streamTopic(streamId), SimSocketDevice::heartBeatPayload(streamId, value, at));
}

void SimSocketMqtt::publishSwitches(int32_t at) {
  // One copy of the state, so all values come from the same moment; they are sent whether or not
  // they changed.
  const SimSocketState state = device_->state();
  for (const auto& [stream, value] : kSwitchStreams) publishHeartBeat(stream, state.*value, at);
}

void SimSocketMqtt::publishProvisioning(bool valueAsText) {
  // The MAC takes the place of the token in this topic, so streamTopic cannot build it.
  publish(SimSocketDevice::kFeedsPrefix + device_->state().mac + "/streams/403",
          device_->provisioningPayload(valueAsText));
}

void SimSocketMqtt::publish(const std::string& topic, const std::string& payload) {
  client_->publish(topic, Bytes(payload.begin(), payload.end()), kPublishQos, false);
}
