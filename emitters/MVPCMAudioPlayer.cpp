// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVPCMAudioPlayer.h"

#include <algorithm>

#include "emitters/AudioIrWaveform.h"
#include "platform/MainQueue.h"

// Turns an infrared code into a stereo sample buffer and feeds it to an audio output queue piece
// by piece. buildAudioData fills audioData_ and sets remainCount_; start primes the queue, and
// buffers coming back to onAudioQueueOutputCallback take the next slice until none is left, when
// stop(true) begins the tail. mutex_ guards the playback state and is not recursive, so code
// holding it must not call a method that locks it. callbackMutex_ guards only the completion and
// is taken second where both are held.
ir::CodeCipher& MVPCMAudioPlayer::cipher() {
  // Keyed like every other instance; set up on first use.
  static ir::CodeCipher instance;
  return instance;
}

MVPCMAudioPlayer::MVPCMAudioPlayer(std::shared_ptr<platform::AudioPlatform> platform)
    : platform_(platform ? std::move(platform) : platform::audioPlatform()) {}

MVPCMAudioPlayer::~MVPCMAudioPlayer() {
  // An exception leaving a destructor ends the program, so failures are swallowed here. The
  // deferred step of stop(true) holds a shared_ptr to the player, so this cannot run before that
  // step is done.
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_) queue_->dispose();
  } catch (...) {
  }
}

bool MVPCMAudioPlayer::allocDataBuffer() {
  try {
    if (runs_.size() != audioir::kMaxRuns) runs_.assign(audioir::kMaxRuns, 0);
    if (samplePoints_.size() != audioir::kMaxRuns) samplePoints_.assign(audioir::kMaxRuns, 0);
    if (audioData_.size() != audioir::kWaveformCapacity) audioData_.assign(audioir::kWaveformCapacity, 0);
    return true;
  } catch (...) {
    freeDataBuffer();
    return false;
  }
}

void MVPCMAudioPlayer::freeDataBuffer() {
  runs_ = {};
  samplePoints_ = {};
  audioData_ = {};
  work_ = {};
  count_ = 0;
}

int MVPCMAudioPlayer::buildAudioData(int32_t freq, const Bytes& code, int64_t deviceType) {
  if (code.empty()) return MVIrDevice::kNoData;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // audioData_ is overwritten below, while the queue callback of a running signal still copies
    // from it.
    if (running_) return MVIrDevice::kBusy;
    signalTime_ = 0;
    deviceType_ = deviceType;

    // The whole blob is deciphered: its vector is its last 16 bytes.
    if (work_.size() < code.size()) work_.resize(code.size());
    std::span<const uint8_t> plain;
    const int n = cipher().blobDecrypt(code.data(), code.size(), work_.data(), work_.size());
    if (n >= 0) {
      plain = std::span<const uint8_t>(work_.data(), static_cast<size_t>(n));
    } else {
      plain = std::span<const uint8_t>(code.data(), code.size());
    }

    if (!allocDataBuffer()) return MVIrDevice::kNotIdle;
    const int32_t carrier = audioir::carrierFrequency(freq);
    const int runCount = audioir::readRuns(plain, runs_);
    const std::span<const int32_t> runs(runs_.data(), static_cast<size_t>(runCount));
    audioir::WaveformResult result;
    if (deviceType == 2) {
      result = audioir::writeToneBurstWaveform(runs, audioData_);
    } else {
      result = audioir::writeCarrierWaveform(runs, carrier, samplePoints_, audioData_);
    }
    // Empty when blobDecrypt returned 0; an empty code was already turned away at the top.
    if (plain.empty()) return MVIrDevice::kBadData;
    signalTime_ = result.signalTimeUs;
    count_ = result.samples;
    remainCount_ = result.samples;
    return MVIrDevice::kOk;
  } catch (...) {
    return MVIrDevice::kNotIdle;
  }
}

bool MVPCMAudioPlayer::start() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_) {
      // A weak pointer, because the player owns the queue: a shared one in the handler could keep
      // both alive for good. The player must itself be held by a shared_ptr, or lock() yields
      // nothing and no buffer is refilled.
      std::weak_ptr<MVPCMAudioPlayer> weak = weak_from_this();
      queue_ = platform_->makeOutputQueue([weak](platform::AudioQueueBuffer* buffer) {
        if (auto self = weak.lock()) self->onAudioQueueOutputCallback(buffer);
      });
      if (!queue_) return false;
      for (auto& b : buffers_) b = queue_->allocateBuffer(platform::kAudioOutputBufferBytes);
    }
    // A new number makes a deferred step left over from an earlier signal leave this one's state
    // alone.
    ++generation_;
    outstanding_ = 0;
    tail_ = false;
    for (auto* b : buffers_) {
      if (!b || !fillAudioQueueBuffer(b)) break;
    }
    queue_->setVolume(1.0f);
    running_ = true;
    queue_->start();
    return true;
  } catch (...) {
    return false;
  }
}

bool MVPCMAudioPlayer::fillAudioQueueBuffer(platform::AudioQueueBuffer* buffer) {
  if (remainCount_ <= 0 || !queue_ || !buffer) return false;
  const int32_t capacity = static_cast<int32_t>(std::min<size_t>(buffer->samples.size(), audioir::kBufferSamples));
  const int32_t n = std::min(remainCount_, capacity);
  // Start of the next slice. With count_ 2500 and a capacity of 1000, the slices start at 0, 1000
  // and 2000, and the last one holds 500 samples, or 1000 bytes.
  const int32_t from = count_ - remainCount_;
  std::copy(audioData_.begin() + from, audioData_.begin() + from + n, buffer->samples.begin());
  buffer->byteSize = static_cast<uint32_t>(n) * 2;
  remainCount_ -= n;
  // Only buffers the queue accepted are counted, since only those are waited for in the tail.
  if (queue_->enqueue(buffer) == 0) ++outstanding_;
  if (remainCount_ <= 0) queue_->flush();
  return true;
}

void MVPCMAudioPlayer::onAudioQueueOutputCallback(platform::AudioQueueBuffer* buffer) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (outstanding_ > 0) --outstanding_;
    if (!running_) return;
    if (tail_) {
      // The signal has ended; stop the queue once its last buffer is back.
      if (outstanding_ == 0 && queue_) queue_->stopNow();
      return;
    }
    // With three buffers queued and no samples left, the first return lowers outstanding_ to 2 and
    // starts the tail; the next two lower it to 1 and 0, and at 0 the queue is stopped.
    if (remainCount_ <= 0) {
      stop(true);
    } else {
      fillAudioQueueBuffer(buffer);
    }
  } catch (...) {
  }
}

void MVPCMAudioPlayer::stop(bool finished) {
  remainCount_ = 0;
  MVIrCompletion completion = takeCallback();
  const bool wasRunning = running_;
  auto queue = platform::sharedMainQueue();
  if (finished) {
    tail_ = true;
    if (outstanding_ == 0 && queue_) queue_->stopNow();
    const uint64_t generation = generation_;
    // 96 samples make one millisecond (48 frames of two channels), so 96,000 samples give 1000 +
    // 10 = 1010 ms.
    const int64_t delay = count_ / 96 + 10;
    auto self = shared_from_this();
    queue->after(delay, [self, generation, wasRunning, completion]() {
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        // If signal 1 is in its tail, a cancel raises the number to 2 and a new start to 3; the
        // step of signal 1 then finds 3 instead of 1 and does not clear running_.
        if (self->generation_ == generation) {
          if (self->outstanding_ > 0 && self->queue_) self->queue_->stopNow();
          self->outstanding_ = 0;
          self->running_ = false;
          self->tail_ = false;
        }
      }
      // Called after the inner block has released mutex_, so the completion may build and start
      // the next signal.
      if (wasRunning && completion) completion(nullptr, MVIrDevice::kDone);
    });
    return;
  }
  if (queue_) queue_->stopNow();
  outstanding_ = 0;
  running_ = false;
  tail_ = false;
  ++generation_;
  if (wasRunning && completion) {
    queue->async([completion]() { completion(nullptr, MVIrDevice::kDone); });
  }
}

void MVPCMAudioPlayer::cancel() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken before stop(false), which would otherwise post it with kDone. A completion set while
    // nothing plays is reported as cancelled too.
    MVIrCompletion completion = takeCallback();
    stop(false);
    if (completion) {
      platform::sharedMainQueue()->async([completion]() { completion(nullptr, MVIrDevice::kCancelled); });
    }
  } catch (...) {
  }
}

void MVPCMAudioPlayer::close() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    stop(false);
    takeCallback();
    if (queue_) queue_->dispose();
    queue_.reset();
    buffers_ = {};
    freeDataBuffer();
  } catch (...) {
  }
}

MVIrCompletion MVPCMAudioPlayer::takeCallback() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  MVIrCompletion taken = std::move(sendFinishCallback_);
  // A moved-from function object may still hold its target; clearing it keeps the completion from
  // being delivered twice.
  sendFinishCallback_ = nullptr;
  return taken;
}

int32_t MVPCMAudioPlayer::sampleRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sampleRate_;
}

void MVPCMAudioPlayer::setSampleRate(int32_t rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  sampleRate_ = rate;
}

int64_t MVPCMAudioPlayer::deviceType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceType_;
}

void MVPCMAudioPlayer::setDeviceType(int64_t kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  deviceType_ = kind;
}

bool MVPCMAudioPlayer::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

int64_t MVPCMAudioPlayer::signalTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return signalTime_;
}

// Falls when samples are handed to the queue, not when they are heard, so it can reach 0 while
// sound is still playing.
int32_t MVPCMAudioPlayer::remainCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return remainCount_;
}

int32_t MVPCMAudioPlayer::sampleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

MVIrCompletion MVPCMAudioPlayer::sendFinishCallback() const {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  return sendFinishCallback_;
}

void MVPCMAudioPlayer::setSendFinishCallback(MVIrCompletion callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  sendFinishCallback_ = std::move(callback);
}
