// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one infrared code through the audio output as a 48 kHz 16-bit stereo
// waveform (see AudioIrWaveform.h): the carrier waveform for dongle kinds 0
// and 1, the tone-burst waveform for kind 2.
//
// Life of a signal: buildAudioData() computes the whole waveform into a
// buffer allocated once; start() hands up to three buffers of 0.768 s to the
// output queue (one queue per player, reused until close()); every buffer
// that comes back is refilled while samples remain. The first buffer that
// comes back once everything was queued ends the signal: the completion
// (none, 0) follows on the main queue after the signal's duration (samples /
// 96 ms) plus 10 ms, and until then the player counts as running, so a build
// in this tail answers 4. The queue itself is stopped only when its last
// queued buffer has come back (or when that deferred step runs, whichever is
// first), so a signal longer than one buffer is never cut off.
//
// cancel() ends a signal at once with (none, 5); close() ends it with
// (none, 0), disposes of the queue and frees the buffers. Completions always
// reach the caller on the main queue, never under the player's lock.
//
// The whole code blob is deciphered (also when longer than 4096 bytes); a
// blob that does not decipher is played as plain run-length bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "emitters/MVIrDevice.h"
#include "irengine/CodeCipher.h"
#include "platform/Audio.h"
#include "platform/Types.h"

class MVPCMAudioPlayer : public std::enable_shared_from_this<MVPCMAudioPlayer> {
 public:
  static constexpr int kBufferCount = 3;

  // The player's own code cipher instance.
  static ir::CodeCipher& cipher();

  // Plays through `platform` (the installed audio platform when null).
  explicit MVPCMAudioPlayer(std::shared_ptr<platform::AudioPlatform> platform = nullptr);
  ~MVPCMAudioPlayer();
  MVPCMAudioPlayer(const MVPCMAudioPlayer&) = delete;
  MVPCMAudioPlayer& operator=(const MVPCMAudioPlayer&) = delete;

  // The run list and the waveform buffer, allocated once. False when memory
  // is short.
  bool allocDataBuffer();
  void freeDataBuffer();

  // 1 code missing or empty; 4 busy; 7 a sample buffer is missing; 3 no
  // run-length bytes; 0 ready to play.
  int buildAudioData(int32_t freq, const Bytes& code, int64_t deviceType);
  // Plays what the last build made. False (nothing played, no completion)
  // when no output queue can be opened.
  bool start();
  void cancel();
  void close();

  int32_t sampleRate() const;
  void setSampleRate(int32_t rate);
  int64_t deviceType() const;
  void setDeviceType(int64_t kind);
  bool isRunning() const;
  // The signal's length in microseconds as the last build counted it.
  int64_t signalTime() const;
  int32_t remainCount() const;
  // Samples of the last build.
  int32_t sampleCount() const;
  MVIrCompletion sendFinishCallback() const;
  void setSendFinishCallback(MVIrCompletion callback);

 private:
  bool fillAudioQueueBuffer(platform::AudioQueueBuffer* buffer);  // lock held
  void onAudioQueueOutputCallback(platform::AudioQueueBuffer* buffer);
  void stop(bool finished);  // lock held
  MVIrCompletion takeCallback();

  std::shared_ptr<platform::AudioPlatform> platform_;
  mutable std::mutex mutex_;
  std::unique_ptr<platform::AudioOutputQueue> queue_;
  std::array<platform::AudioQueueBuffer*, kBufferCount> buffers_{};
  std::vector<int32_t> runs_;         // run lengths in units
  std::vector<int32_t> samplePoints_;  // run lengths in frames
  std::vector<int16_t> audioData_;
  std::vector<uint8_t> work_;  // the deciphered code
  int32_t count_ = 0;
  int32_t remainCount_ = 0;
  bool running_ = false;
  bool tail_ = false;
  int outstanding_ = 0;  // buffers enqueued and not yet back
  uint64_t generation_ = 0;
  int32_t sampleRate_ = 48000;
  int64_t deviceType_ = 0;
  int64_t signalTime_ = 0;

  mutable std::mutex callbackMutex_;
  MVIrCompletion sendFinishCallback_;
};
