// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVIrSender.h"

#include "emitters/MVAudioIrDevice.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

std::shared_ptr<MVIrSender> MVIrSender::create() {
  auto sender = std::make_shared<MVIrSender>();
  try {
    auto& defaults = platform::UserDefaults::standard();
    auto dongle = MVAudioIrDevice::getDevice();
    if (defaults.objectForKey("DeviceType")) dongle->setWexoType(defaults.integerForKey("DeviceType"));
    if (dongle->isConnected() && defaults.objectForKey("Volume")) {
      dongle->setDeviceVolume(static_cast<int32_t>(defaults.integerForKey("Volume")));
    }
    sender->device_ = dongle;
    const int64_t stored = defaults.objectForKey("Interval") ? defaults.integerForKey("Interval") : 0;
    sender->interval_ = stored < kMinInterval ? kDefaultInterval : static_cast<uint64_t>(stored);
  } catch (...) {
  }
  return sender;
}

std::shared_ptr<MVIrDevice> MVIrSender::device() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return device_;
}

void MVIrSender::setDevice(std::shared_ptr<MVIrDevice> device) {
  std::lock_guard<std::mutex> lock(mutex_);
  device_ = std::move(device);
}

uint64_t MVIrSender::interval() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return interval_;
}

void MVIrSender::setInterval(uint64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  interval_ = ms;
}

size_t MVIrSender::queuedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void MVIrSender::sendSignals(const std::vector<std::shared_ptr<MVInfrared>>& codes) {
  if (codes.empty()) return;
  auto current = device();
  if (!current || !current->isConnected()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& code : codes) {
      if (code) queue_.push_back(code);
    }
    if (sending_ || queue_.empty()) return;
    sending_ = true;
  }
  sendNext();
}

void MVIrSender::sendNext() {
  std::shared_ptr<MVInfrared> code;
  std::shared_ptr<MVIrDevice> current;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty() || !device_) {
      sending_ = false;
      queue_.clear();
      return;
    }
    code = queue_.front();
    queue_.pop_front();
    current = device_;
  }
  std::weak_ptr<MVIrSender> weak = weak_from_this();
  int answer = MVIrDevice::kNoDevice;
  try {
    answer = current->sendIR(code->_freq, code->_infraredValue.value_or(Bytes()),
                             [weak](std::shared_ptr<MVIrData>, int) {
                               if (auto self = weak.lock()) self->scheduleNext();
                             });
  } catch (...) {
    answer = MVIrDevice::kNoDevice;
  }
  // A code the emitter did not take gets no completion; keep the pace anyway.
  if (answer != MVIrDevice::kOk) scheduleNext();
}

void MVIrSender::scheduleNext() {
  std::weak_ptr<MVIrSender> weak = weak_from_this();
  const auto ms = static_cast<int64_t>(interval());
  platform::mainQueue().after(ms, [weak]() {
    if (auto self = weak.lock()) self->sendNext();
  });
}
