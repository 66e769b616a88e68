// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT front end of a simulated smart socket: a broker client of its own
// (client id "sim-" and the token, never one the phone uses) that takes the
// requests published on "v1/feeds/<token>/request/<id>", has the device
// answer them, and publishes each answer on "v1/feeds/<token>/response/<id>"
// as the request's scripted fault says. It also publishes what a socket sends
// by itself: heartbeats, the firmware-upgrade finish and the provisioning
// record. A request that changes a switch (power, USB, repeat) is followed
// by a heartbeat of that switch, as a socket reports a change whoever made
// it.
//
// Its events are handed to the main queue like the phone's; scripted delays
// run on the main queue's clock. Ready once the broker has acknowledged the
// request subscription (QoS 1); the subscription is made again at every
// reconnection.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MqttClient.h"
#include "socket/sim/SimSocketDevice.h"

class SimSocketMqtt : public std::enable_shared_from_this<SimSocketMqtt> {
 public:
  // Connects to the broker at once.
  static std::shared_ptr<SimSocketMqtt> create(std::shared_ptr<SimSocketDevice> device, const std::string& host,
                                               int port);
  ~SimSocketMqtt();

  const std::shared_ptr<SimSocketDevice>& device() const { return device_; }
  const std::string& clientId() const { return clientId_; }
  // Subscribed to the request topics (acknowledged by the broker).
  bool ready() const { return ready_.load(); }
  // The topics the requests arrived on, in order.
  std::vector<std::string> requestTopics() const;

  // Answers kept by a Hold fault, sent now in the order they were kept.
  size_t heldAnswers() const { return held_.size(); }
  void releaseHeld();

  // A paused socket (a process stopped by SIGSTOP) reads nothing: the
  // requests that arrive wait, unapplied and unanswered. Resumed, it applies
  // and answers them in order, late.
  void pause() { paused_ = true; }
  void resume();
  bool paused() const { return paused_; }
  // Orders that write `stream` wait, unapplied and unanswered, while the
  // socket answers everything else, reads of that stream too: a socket that
  // comes to an order only after a read sent behind it. Let go, they are
  // applied and answered in the order they came.
  void holdWrites(int32_t stream) { heldWriteStream_ = stream; }
  void releaseWrites();
  size_t heldWrites() const { return heldWrites_.size(); }

  // Upgrade finishes (after accepted upgrades) not published yet.
  size_t pendingUpgradeFinishes() const { return finishes_.size(); }
  // Publishes them on "…/streams/202", each first on the near-miss topics its
  // request's fault names.
  void finishUpgrade();
  // With a delay set, a finish is published that long after its reply
  // instead of waiting for finishUpgrade().
  void setUpgradeFinishDelay(std::optional<int64_t> delayMs) { finishDelayMs_ = delayMs; }

  // {"streams": [{"id", "value", "at"}]} on "…/streams/<id>".
  void publishHeartBeat(int32_t streamId, int32_t value, int32_t at);
  // The switches' heartbeats: power (1302), USB (1301) and repeat (1303)
  // as the socket now holds them.
  void publishSwitches(int32_t at);
  // The socket record as the first stream's value (an object, or text
  // holding one) on "v1/feeds/<MAC>/streams/403".
  void publishProvisioning(bool valueAsText);
  // Any text on any topic, for payloads and topics a socket should not send.
  void publish(const std::string& topic, const std::string& payload);

  void close();

  SimSocketMqtt(const SimSocketMqtt&) = delete;
  SimSocketMqtt& operator=(const SimSocketMqtt&) = delete;

 private:
  struct Outgoing {
    std::string topic;
    std::string payload;
    SimSocketFault fault;
    // The upgrade finish due once this answer has gone.
    std::optional<std::string> finish;
  };

  explicit SimSocketMqtt(std::shared_ptr<SimSocketDevice> device);
  void start(const std::string& host, int port);
  void onConnected(int result);
  void onRequest(const std::string& topic, const Bytes& payload);
  void deliver(Outgoing answer);
  void send(const Outgoing& answer);
  void sendFinish(const Outgoing& finish);
  void publishWithNearMisses(const Outgoing& message);

  std::shared_ptr<SimSocketDevice> device_;
  const std::string clientId_;
  std::shared_ptr<platform::MqttClient> client_;
  std::atomic<bool> ready_{false};
  // Main thread only.
  std::vector<std::string> requestTopics_;
  std::optional<int32_t> heldWriteStream_;
  std::vector<std::pair<std::string, Bytes>> heldWrites_;
  std::vector<Outgoing> held_;
  std::vector<Outgoing> afterNext_;
  std::vector<Outgoing> finishes_;
  std::optional<int64_t> finishDelayMs_;
  bool paused_ = false;
  std::vector<std::pair<std::string, Bytes>> waiting_;  // requests that came while paused
};
