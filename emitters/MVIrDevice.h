// SPDX-License-Identifier: GPL-3.0-or-later
// The emitter interface: anything that sends (and perhaps learns) infrared
// codes — the audio-jack dongle, the Bluetooth accessory, a smart socket or
// a hub.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "emitters/MVIrData.h"
#include "platform/Types.h"

// Called once when a send or a learn ends: the signal (learning) or nothing,
// and a code (0 success).
using MVIrCompletion = std::function<void(std::shared_ptr<MVIrData>, int)>;

class MVIrDevice {
 public:
  // Answers of sendIR and learnIR.
  static constexpr int kOk = 0;
  static constexpr int kBusy = 1;
  static constexpr int kNoDevice = 2;

  virtual ~MVIrDevice() = default;

  // Starts sending one code blob on carrier `freq`. 0 when the send started
  // (the completion then follows); any other answer means nothing was sent and
  // the completion is not called.
  virtual int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) = 0;
  // Starts learning for up to `seconds`; answers like sendIR.
  virtual int learnIR(int32_t seconds, MVIrCompletion completion) = 0;
  // Stops a send or learn in progress.
  virtual void cancel() = 0;
  // Ends the emitter's connection.
  virtual void close() = 0;
  // 0 to 2 audio dongle kinds, 3 Bluetooth accessory, 4 smart socket.
  virtual int64_t deviceType() const = 0;
  virtual bool supportLearning() const = 0;
  virtual bool isConnected() const = 0;
};
