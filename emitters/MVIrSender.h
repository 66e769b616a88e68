// SPDX-License-Identifier: GPL-3.0-or-later
// The serial infrared sender: a first-in-first-out list of infrared records
// handed to the current emitter one at a time. The next record leaves
// `interval` ms after the emitter reported the previous one's completion.
//
// - sendSignals() ignores an empty list and any list while the emitter is
//   missing or not connected (nothing is queued, so nothing is replayed on a
//   later connection); otherwise it appends under the lock and calls start().
// - start() takes the head of the list under the lock and calls the
//   emitter's sendIR outside it. Its start code is not examined: a refused
//   record is dropped and the records behind it wait for the next
//   sendSignals(). Because sendSignals() always calls start(), a list given
//   during a send hands its head to the busy emitter at once (a dongle
//   refuses it with 4 and it is lost).
// - Every completion, success or error, from any thread, schedules start()
//   on the main queue after the interval read at that moment.
// - cancel() empties the list, then cancels the emitter; the sender's
//   destruction runs cancel().
//
// The lock guards only the list and is never held while an emitter is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "emitters/MVIrDevice.h"
#include "model/MVInfrared.h"

class MVAudioIrDevice;

class MVIrSender : public std::enable_shared_from_this<MVIrSender> {
 public:
  // Pacing used at creation when the stored interval is missing or below
  // kMinInterval.
  static constexpr uint64_t kDefaultInterval = 300;
  static constexpr int64_t kMinInterval = 11;
  // The volume a missing "Volume" stands for.
  static constexpr int64_t kDefaultVolume = 100;
  // Posted on the main queue each time the emitter in use is set (another
  // one or the same again), when the dongle is plugged in or out, when the
  // audio-route menu gives the dongle a kind and when the emitter in use is
  // renamed: every screen that names or checks the emitter in use looks
  // again (emitters/EmitterInUse.h).
  static constexpr const char* kEmitterInUseNotification = "MVEmitterInUseChanged";

  // Takes the audio dongle as the current emitter, gives it the kind stored
  // under "DeviceType" (0 when absent) and, only when it is connected, the
  // volume under "Volume" (100 when absent), and reads the interval from
  // "Interval".
  static std::shared_ptr<MVIrSender> create();
  // Gives the dongle what create() gives it: the stored kind and, when it is
  // connected, the stored volume. Writes nothing.
  static void applyStoredDongleSettings(MVAudioIrDevice& dongle);
  // Posts kEmitterInUseNotification, at once on the main thread, else
  // through the main queue.
  static void postEmitterInUse();
  MVIrSender() = default;
  ~MVIrSender();
  MVIrSender(const MVIrSender&) = delete;
  MVIrSender& operator=(const MVIrSender&) = delete;

  // Makes the audio dongle the current emitter. Each of these setters posts
  // kEmitterInUseNotification.
  void useAudioIrDevice();
  // Makes the Bluetooth accessory's manager the current emitter.
  void useBlueStdDevice();
  std::shared_ptr<MVIrDevice> device() const;
  void setDevice(std::shared_ptr<MVIrDevice> device);
  // Milliseconds between one record's completion and the next hand-over.
  uint64_t interval() const;
  // Stores the value unchanged.
  void setInterval(uint64_t ms);

  void sendSignals(const std::vector<std::shared_ptr<MVInfrared>>& codes);
  // Hands the head of the list to the current emitter.
  void start();
  void cancel();

  std::deque<std::shared_ptr<MVInfrared>> irList() const;
  void setIrList(std::deque<std::shared_ptr<MVInfrared>> list);
  // Records waiting in the list.
  size_t queuedCount() const;

 private:
  mutable std::mutex mutex_;  // guards irList_
  std::deque<std::shared_ptr<MVInfrared>> irList_;
  mutable std::mutex deviceMutex_;
  std::shared_ptr<MVIrDevice> device_;
  std::atomic<uint64_t> interval_{kDefaultInterval};
};
