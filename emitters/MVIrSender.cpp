// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVIrSender.h"

#include <algorithm>
#include <limits>

#include "emitters/MVAudioIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

void MVIrSender::applyStoredDongleSettings(MVAudioIrDevice& dongle) {
  auto& defaults = platform::UserDefaults::standard();
  dongle.setWexoType(defaults.integerForKey("DeviceType"));
  if (!dongle.isConnected()) return;
  // A first launch has no "Volume" yet; reading it as 0 would silence every
  // send, so the documented default stands in.
  const int64_t volume = defaults.objectForKey("Volume") ? defaults.integerForKey("Volume") : kDefaultVolume;
  // Clamped in 64 bits before narrowing: a stored 250 becomes 100 and -5 becomes 0.
  dongle.setDeviceVolume(static_cast<int32_t>(std::clamp<int64_t>(volume, 0, 100)));
}

void MVIrSender::postEmitterInUse() {
  auto post = [] { platform::NotificationCenter::defaultCenter().post(kEmitterInUseNotification); };
  auto& queue = platform::mainQueue();
  if (queue.isMainThread()) post();
  else queue.async(post);
}

std::shared_ptr<MVIrSender> MVIrSender::create() {
  // Shared ownership is required, because start() relies on weak_from_this().
  auto sender = std::make_shared<MVIrSender>();
  // A failure while reading the settings still yields a sender; whatever was not reached keeps its
  // default, such as the 300 ms interval.
  try {
    auto& defaults = platform::UserDefaults::standard();
    auto dongle = MVAudioIrDevice::getDevice();
    if (dongle) applyStoredDongleSettings(*dongle);
    // Nothing is posted while the store that holds the sender is made.
    sender->device_ = dongle;
    const int64_t stored = defaults.objectForKey("Interval") ? defaults.integerForKey("Interval") : 0;
    // A stored 10 or a negative value becomes 300, while 11 is kept, so the unsigned cast never
    // sees a negative number.
    sender->interval_.store(stored < kMinInterval ? kDefaultInterval : static_cast<uint64_t>(stored));
  } catch (...) {
  }
  return sender;
}

MVIrSender::~MVIrSender() {
  // An exception leaving a destructor would end the program.
  try {
    cancel();
  } catch (...) {
  }
}

void MVIrSender::useAudioIrDevice() { setDevice(MVAudioIrDevice::getDevice()); }

void MVIrSender::useBlueStdDevice() { setDevice(MorvekBlueStd::getDevice()); }

std::shared_ptr<MVIrDevice> MVIrSender::device() const {
  // The returned copy keeps the emitter alive for the caller even if another thread replaces it
  // meanwhile.
  std::lock_guard<std::mutex> lock(deviceMutex_);
  return device_;
}

void MVIrSender::setDevice(std::shared_ptr<MVIrDevice> device) {
  {
    // The lock ends before the notification, since an observer that calls device() on this thread
    // would lock the same mutex again.
    std::lock_guard<std::mutex> lock(deviceMutex_);
    device_ = std::move(device);
  }
  postEmitterInUse();
}

uint64_t MVIrSender::interval() const { return interval_.load(); }

void MVIrSender::setInterval(uint64_t ms) { interval_.store(ms); }

void MVIrSender::sendSignals(const std::vector<std::shared_ptr<MVInfrared>>& codes) {
  try {
    if (codes.empty()) return;
    auto current = device();
    if (!current || !current->isConnected()) return;
    {
      // Released before start(), which takes the same non-recursive mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& code : codes) {
        if (code) irList_.push_back(code);
      }
    }
    start();
  } catch (...) {
  }
}

void MVIrSender::start() {
  try {
    std::shared_ptr<MVInfrared> code;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // An empty list ends the chain; the next sendSignals() starts it again.
      if (irList_.empty()) return;
      code = irList_.front();
      irList_.pop_front();
    }
    auto current = device();
    if (!current) return;
    // The emitter holds the completion, and the weak reference keeps that from prolonging the
    // sender's life.
    std::weak_ptr<MVIrSender> weak = weak_from_this();
    current->sendIR(code->_freq, code->_infraredValue.value_or(Bytes()), [weak](std::shared_ptr<MVIrData>, int) {
      auto self = weak.lock();
      if (!self) return;
      const uint64_t ms = self->interval();
      // Capped so that a huge unsigned interval cannot turn into a negative delay.
      const auto delay = static_cast<int64_t>(std::min<uint64_t>(ms, std::numeric_limits<int64_t>::max()));
      platform::sharedMainQueue()->after(delay, [weak]() {
        if (auto sender = weak.lock()) sender->start();
      });
    });
  } catch (...) {
  }
}

// Emptying the list first means that a start() scheduled by the emitter's cancellation finds
// nothing to send.
void MVIrSender::cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    irList_.clear();
  }
  if (auto current = device()) current->cancel();
}

std::deque<std::shared_ptr<MVInfrared>> MVIrSender::irList() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return irList_;
}

void MVIrSender::setIrList(std::deque<std::shared_ptr<MVInfrared>> list) {
  // Replaces the list without starting a send.
  std::lock_guard<std::mutex> lock(mutex_);
  irList_ = std::move(list);
}

size_t MVIrSender::queuedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return irList_.size();
}
