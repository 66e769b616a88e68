// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MVPCMAudioRecorder.h"

#include <algorithm>

#include "platform/MainQueue.h"

// Records from an audio input queue and turns what it hears into a learned infrared code. start
// opens a fresh queue and hands it all its buffers; each filled buffer goes through
// onAudioQueueInputCallback to saveAudioQueueBuffer, which analyses it and either lets it be
// queued again or calls stop. stop builds the result and posts the completion to the main queue.
// mutex_ guards the recording state and is held throughout stop, while callbackMutex_ guards only
// the completion and is taken second.
ir::CodeCipher& MVPCMAudioRecorder::cipher() {
  // Keyed like every other instance; set up on first use.
  static ir::CodeCipher instance;
  return instance;
}

MVPCMAudioRecorder::MVPCMAudioRecorder(std::shared_ptr<platform::AudioPlatform> platform)
    : platform_(platform ? std::move(platform) : platform::audioPlatform()) {}

MVPCMAudioRecorder::~MVPCMAudioRecorder() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_) queue_->dispose();
  } catch (...) {
  }
}

void MVPCMAudioRecorder::setTimeout(int32_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeout_ = seconds;
  // Widened before multiplying: from 44,740 seconds on, the product no longer fits 32 bits. The
  // limit is read again for each buffer, so a change also affects a recording in progress.
  timeoutSample_ = int64_t{seconds} * 48000;
}

int32_t MVPCMAudioRecorder::timeout() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeout_;
}

// Takes no lock, because start calls it with mutex_ already held.
bool MVPCMAudioRecorder::allocDataBuffer() {
  try {
    if (audioData_.size() != audioir::kWindowCapacity) audioData_.assign(audioir::kWindowCapacity, 0);
    window_.items = audioData_;
    return true;
  } catch (...) {
    freeDataBuffer();
    return false;
  }
}

void MVPCMAudioRecorder::freeDataBuffer() {
  audioData_ = {};
  window_ = {};
}

bool MVPCMAudioRecorder::start() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared first so that the stop() on the allocation failure path returns before it touches
    // the completion.
    running_ = false;
    status_ = {};
    totalSample_ = 0;
    if (!allocDataBuffer()) {
      stop();
      return false;
    }
    window_.count = 0;
    if (queue_) queue_->dispose();
    std::weak_ptr<MVPCMAudioRecorder> weak = weak_from_this();
    queue_ = platform_->makeInputQueue([weak](platform::AudioQueueBuffer* buffer, uint32_t packets) {
      if (auto self = weak.lock()) self->onAudioQueueInputCallback(buffer, packets);
    });
    if (!queue_) return false;
    for (int i = 0; i < platform::kAudioInputBufferCount; ++i) {
      queue_->enqueue(queue_->allocateBuffer(platform::kAudioInputBufferBytes));
    }
    running_ = true;
    queue_->setVolume(1.0f);
    queue_->start();
    return true;
  } catch (...) {
    return false;
  }
}

void MVPCMAudioRecorder::onAudioQueueInputCallback(platform::AudioQueueBuffer* buffer, uint32_t packets) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || !buffer || !queue_) return;
    const size_t n = std::min<size_t>(packets, buffer->samples.size());
    // A buffer without packets goes straight back to the queue unanalysed. One that ended the
    // recording is not queued again.
    if (packets == 0 || saveAudioQueueBuffer(std::span<const int16_t>(buffer->samples.data(), n))) {
      queue_->enqueue(buffer);
    }
  } catch (...) {
  }
}

bool MVPCMAudioRecorder::saveAudioQueueBuffer(std::span<const int16_t> samples) {
  if (status_.diyend != 0) return false;
  audioir::analyseBuffer(status_, window_, samples);
  totalSample_ += static_cast<int64_t>(samples.size());
  // At 30 seconds the limit is 1,440,000 samples. With full buffers of 9,216, the 156th brings the
  // total to 1,437,696 and the 157th to 1,446,912, so recording stops there, after about 30.1
  // seconds.
  if (status_.diyend != 0 || totalSample_ > timeoutSample_) {
    stop();
    return false;
  }
  return true;
}

void MVPCMAudioRecorder::stop() {
  if (queue_) queue_->stop();
  if (!running_) return;
  std::shared_ptr<MVIrData> learned;
  bool hasCallback = false;
  {
    // Only looks at the completion, so that no code is built when nobody waits for it. The block
    // ends before takeCallback, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(callbackMutex_);
    hasCallback = static_cast<bool>(learnFinishCallback_);
  }
  if (hasCallback && status_.count >= 5) learned = buildLearnedData();
  running_ = false;
  MVIrCompletion completion = takeCallback();
  if (completion) {
    platform::sharedMainQueue()->async([completion, learned]() {
      completion(learned, learned ? MVIrDevice::kDone : MVIrDevice::kNothingLearned);
    });
  }
}

std::shared_ptr<MVIrData> MVPCMAudioRecorder::buildLearnedData() {
  // The count is clamped so that the span cannot reach past the captured distances.
  const std::span<const int32_t> distances(status_.data.data(), static_cast<size_t>(std::clamp(status_.count, 0, audioir::kMaxDistances)));
  const auto bytes = audioir::buildLearnedBytes(distances, std::span<uint8_t>(learned_.data(), audioir::kLearnedBytesCapacity));
  if (bytes.length <= 0) return nullptr;
  // Enciphers in place. learned_ is 32 bytes larger than the capacity given to buildLearnedBytes,
  // which leaves room for the blob to outgrow its plain bytes.
  const int length = cipher().blobEncrypt(learned_.data(), learned_.size(), static_cast<size_t>(bytes.length));
  if (length <= 0) return nullptr;
  auto data = std::make_shared<MVIrData>();
  data->_freq = 0;
  data->_quality = bytes.quality;
  data->_data = Bytes(learned_.begin(), learned_.begin() + length);
  return data;
}

void MVPCMAudioRecorder::cancel() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // With the completion already taken, stop() builds no code and posts nothing, so the caller
    // hears only kCancelled.
    MVIrCompletion completion = takeCallback();
    stop();
    if (completion) {
      platform::sharedMainQueue()->async([completion]() { completion(nullptr, MVIrDevice::kCancelled); });
    }
  } catch (...) {
  }
}

void MVPCMAudioRecorder::close() {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing during a recording still completes it, with whatever was captured so far.
    stop();
    takeCallback();
    if (queue_) queue_->dispose();
    queue_.reset();
    freeDataBuffer();
  } catch (...) {
  }
}

MVIrCompletion MVPCMAudioRecorder::takeCallback() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  MVIrCompletion taken = std::move(learnFinishCallback_);
  learnFinishCallback_ = nullptr;
  return taken;
}

// Turns false in stop(), possibly before the completion has run on the main queue.
bool MVPCMAudioRecorder::isRuning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

audioir::AudioDiyStatus MVPCMAudioRecorder::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

int64_t MVPCMAudioRecorder::totalSample() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return totalSample_;
}

MVIrCompletion MVPCMAudioRecorder::learnFinishCallback() const {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  return learnFinishCallback_;
}

void MVPCMAudioRecorder::setLearnFinishCallback(MVIrCompletion callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  learnFinishCallback_ = std::move(callback);
}
