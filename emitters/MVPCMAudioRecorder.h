// SPDX-License-Identifier: GPL-3.0-or-later
// Learns an infrared code through the dongle's input: records 48 kHz mono in
// buffers of 9,216 samples, analyses each buffer (AudioIrLearning.h) and,
// once a signal is completely captured or the time-out has passed, builds
// the learned code (run-length bytes enciphered into an IrCodeBlob, graded)
// and completes with (MVIrData, 0), or (none, -1) when fewer than five
// distances were captured. cancel() completes with (none, 5) instead.
//
// The analysis window (655,360 samples) is allocated once; the time-out is
// checked once per buffer. Completions always reach the caller on the main
// queue, asynchronously.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "emitters/AudioIrLearning.h"
#include "emitters/MVIrDevice.h"
#include "irengine/CodeCipher.h"
#include "platform/Audio.h"

class MVPCMAudioRecorder : public std::enable_shared_from_this<MVPCMAudioRecorder> {
 public:
  static constexpr int32_t kDefaultTimeout = 30;

  // The recorder's own code cipher instance.
  static ir::CodeCipher& cipher();

  explicit MVPCMAudioRecorder(std::shared_ptr<platform::AudioPlatform> platform = nullptr);
  ~MVPCMAudioRecorder();
  MVPCMAudioRecorder(const MVPCMAudioRecorder&) = delete;
  MVPCMAudioRecorder& operator=(const MVPCMAudioRecorder&) = delete;

  void setTimeout(int32_t seconds);
  int32_t timeout() const;

  bool allocDataBuffer();
  void freeDataBuffer();

  // Starts recording. False (nothing recorded, no completion) when no input
  // queue can be opened or the window cannot be allocated.
  bool start();
  void cancel();
  void close();

  bool isRuning() const;
  // A copy of the analysis state.
  audioir::AudioDiyStatus status() const;
  // Samples recorded since start().
  int64_t totalSample() const;
  MVIrCompletion learnFinishCallback() const;
  void setLearnFinishCallback(MVIrCompletion callback);

 private:
  void onAudioQueueInputCallback(platform::AudioQueueBuffer* buffer, uint32_t packets);
  bool saveAudioQueueBuffer(std::span<const int16_t> samples);  // lock held
  void stop();  // lock held
  std::shared_ptr<MVIrData> buildLearnedData();  // lock held
  MVIrCompletion takeCallback();

  std::shared_ptr<platform::AudioPlatform> platform_;
  mutable std::mutex mutex_;
  std::unique_ptr<platform::AudioInputQueue> queue_;
  std::vector<int16_t> audioData_;
  audioir::SampleWindow window_;
  audioir::AudioDiyStatus status_;
  std::array<uint8_t, audioir::kLearnedBytesCapacity + 32> learned_{};
  int32_t timeout_ = kDefaultTimeout;
  int64_t timeoutSample_ = int64_t{kDefaultTimeout} * 48000;
  int64_t totalSample_ = 0;
  bool running_ = false;

  mutable std::mutex callbackMutex_;
  MVIrCompletion learnFinishCallback_;
};
