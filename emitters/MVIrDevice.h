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

// Called once when an accepted send or learn ends: the learned signal (after
// a learn) or nothing, and a completion code (kDone, kNothingLearned,
// kCancelled, kAccessoryFailed, kNoUsableSignal).
using MVIrCompletion = std::function<void(std::shared_ptr<MVIrData>, int)>;

class MVIrDevice {
 public:
  // Start codes: the answers of sendIR and learnIR. Only kOk is followed by
  // a completion; every other answer refuses the operation.
  static constexpr int kOk = 0;          // started
  static constexpr int kNoData = 1;      // the code is missing or empty
  static constexpr int kNoDevice = 2;    // nothing plugged in / not connected
  static constexpr int kBadData = 3;     // the code yielded nothing to emit
  static constexpr int kBusy = 4;        // a send or learn is already running
  static constexpr int kAborted = 5;     // left the sending state before the command went out
  static constexpr int kNoPermission = 6;  // recording not allowed
  static constexpr int kNotIdle = 7;     // not idle, or the sample buffers are missing

  // Completion codes.
  static constexpr int kDone = 0;               // done (with the learned signal after a learn)
  static constexpr int kNothingLearned = -1;    // nothing was learned (or no reply came)
  static constexpr int kCancelled = 5;          // cancelled (audio dongle)
  static constexpr int kAccessoryFailed = 10001;  // cancelled, refused or timed out (accessory)
  static constexpr int kNoUsableSignal = 17;    // learned data without a usable signal (accessory)

  virtual ~MVIrDevice() = default;

  // The seven operations, in this order, are what every emitter answers.
  //
  // Starts sending one code blob (still enciphered) on carrier `freq` (hertz,
  // or a small carrier-table index). kOk when the send started (the
  // completion then follows once); any other answer means nothing was sent
  // and the completion is not called.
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
