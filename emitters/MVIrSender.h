// SPDX-License-Identifier: GPL-3.0-or-later
// The serial infrared sender: queues lists of codes and hands them to the
// current emitter one at a time, paced by an interval.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "emitters/MVIrDevice.h"
#include "model/MVInfrared.h"

class MVIrSender : public std::enable_shared_from_this<MVIrSender> {
 public:
  // Pacing used when the stored interval is missing or below kMinInterval.
  static constexpr uint64_t kDefaultInterval = 300;
  static constexpr int64_t kMinInterval = 11;

  // Takes the audio dongle as the current emitter, gives it the kind stored
  // under "DeviceType" and, when it is connected, the volume under "Volume",
  // and reads the interval from "Interval".
  static std::shared_ptr<MVIrSender> create();

  std::shared_ptr<MVIrDevice> device() const;
  void setDevice(std::shared_ptr<MVIrDevice> device);
  // Milliseconds between the completion of one code and the next send.
  uint64_t interval() const;
  void setInterval(uint64_t ms);

  // Drops an empty list, or any list while the emitter is missing or not
  // connected; otherwise queues the codes and starts sending when idle. Each
  // code goes out as sendIR(freq, infraredValue); `interval` ms after its
  // completion (on the main queue) the next one follows.
  void sendSignals(const std::vector<std::shared_ptr<MVInfrared>>& codes);
  // Codes waiting to be sent.
  size_t queuedCount() const;

  MVIrSender() = default;

 private:
  void sendNext();
  void scheduleNext();

  mutable std::mutex mutex_;
  std::shared_ptr<MVIrDevice> device_;
  uint64_t interval_ = kDefaultInterval;
  std::deque<std::shared_ptr<MVInfrared>> queue_;
  bool sending_ = false;
};
