// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/sim/SimSocketDevice.h"

SimSocketDevice::SimSocketDevice(std::string token) : token_(std::move(token)) {}

SimSocketAnswer SimSocketDevice::handleRequest(std::string_view) { return {}; }
void SimSocketDevice::script(SimSocketFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(std::move(fault));
}
size_t SimSocketDevice::scriptedFaults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_.size();
}
SimSocketState SimSocketDevice::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}
void SimSocketDevice::edit(const std::function<void(SimSocketState&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(state_);
}
void SimSocketDevice::recordCheckFailure(std::string what) {
  std::lock_guard<std::mutex> lock(mutex_);
  checkFailures_.push_back(std::move(what));
}
std::vector<std::string> SimSocketDevice::checkFailures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkFailures_;
}
std::vector<SimSocketReceived> SimSocketDevice::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}
Json SimSocketDevice::deviceRecord() const { return Json::object(); }
std::string SimSocketDevice::heartBeatPayload(int32_t, int32_t, int32_t) { return {}; }
std::string SimSocketDevice::upgradeFinishPayload(int32_t) { return {}; }
std::string SimSocketDevice::provisioningPayload(bool) const { return {}; }
std::string SimSocketDevice::requestTopicBase() const { return kFeedsPrefix + token_ + "/request/"; }
std::string SimSocketDevice::responseTopic(std::string_view id) const {
  return kFeedsPrefix + token_ + "/response/" + std::string(id);
}
std::string SimSocketDevice::streamTopic(int32_t streamId) const {
  return kFeedsPrefix + token_ + "/streams/" + std::to_string(streamId);
}
std::string SimSocketDevice::nearMissTopic(SimSocketFault::NearMiss, std::string_view topic) {
  return std::string(topic);
}
std::vector<std::string> SimSocketDevice::coapPath() const { return {"v1", "feeds", token_, "request"}; }
Bytes SimSocketDevice::learnedReply(const Bytes&, uint16_t, uint16_t) { return {}; }
std::optional<SimSocketFault> SimSocketDevice::takeFault(std::optional<int32_t>) { return std::nullopt; }
