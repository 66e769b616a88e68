// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/MemoVoiceRecorder.h"

#include <algorithm>
#include <cstring>

#include "platform/DataFolderDoor.h"

namespace {

// Records a voice memo from the audio input queue into an 8-bit CAF file. make() sets up the queue
// and its buffers, record() opens the file and writes a provisional header, onBuffer() thins the
// samples and appends them, and stop() rewrites the header with the real size. A recursive mutex
// guards the state these share, so a buffer callback on the thread that already holds it does not
// deadlock.
constexpr uint64_t kDecimation = 6;  // 48 kHz to 8 kHz

// Writes the highest byte first: the value 1 in 2 bytes comes out as 00 01.
void put(std::ofstream& out, uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.put(static_cast<char>((value >> shift) & 0xFF));
}

void putDouble(std::ofstream& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  put(out, bits, 8);
}

// The file header, the description chunk and the data chunk's header, all
// big-endian; a data size of -1 stands for "up to the end of the file".
void writeHeader(std::ofstream& out, int64_t dataBytes) {
  out.write("caff", 4);
  put(out, 1, 2);  // version
  put(out, 0, 2);  // flags
  out.write("desc", 4);
  // The size of the chunk's body: an 8-byte sample rate and six 4-byte fields.
  put(out, 32, 8);
  putDouble(out, MemoVoiceRecorder::kSampleRate);
  out.write("lpcm", 4);
  put(out, 0, 4);  // integer samples
  put(out, 1, 4);  // bytes per packet
  put(out, 1, 4);  // frames per packet
  put(out, MemoVoiceRecorder::kChannels, 4);
  put(out, MemoVoiceRecorder::kBitDepth, 4);
  out.write("data", 4);
  // The chunk's size includes the 4-byte edit count, so 8000 samples, one byte each, give 8004.
  put(out, static_cast<uint64_t>(dataBytes < 0 ? -1 : dataBytes + 4), 8);
  put(out, 0, 4);  // edit count
}

}  // namespace

std::shared_ptr<MemoVoiceRecorder> MemoVoiceRecorder::make(const std::string& path, std::string& error) {
  auto recorder = std::shared_ptr<MemoVoiceRecorder>(new MemoVoiceRecorder(path));
  // The recorder owns the queue and the queue holds the callback; a strong pointer in the callback
  // would keep both alive for ever.
  std::weak_ptr<MemoVoiceRecorder> weak = recorder;
  auto platform = platform::audioPlatform();
  recorder->queue_ = platform ? platform->makeInputQueue([weak](platform::AudioQueueBuffer* buffer, uint32_t packets) {
    if (auto self = weak.lock()) self->onBuffer(buffer, packets);
  })
                              : nullptr;
  if (!recorder->queue_) {
    error = "no audio input";
    return nullptr;
  }
  // The queue needs buffers to fill before it starts; onBuffer() hands each one back after use.
  for (int i = 0; i < platform::kAudioInputBufferCount; ++i) {
    recorder->queue_->enqueue(recorder->queue_->allocateBuffer(platform::kAudioInputBufferBytes));
  }
  return recorder;
}

bool MemoVoiceRecorder::isRecording() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return recording_;
}

uint64_t MemoVoiceRecorder::samplesWritten() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return written_;
}

// Returns true without touching the file when already recording. If the file cannot be opened, the
// queue is not started.
bool MemoVoiceRecorder::record() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (recording_) return true;
  file_ = platform::createStreamedOutput(path_);
  if (!file_) return false;
  // The open-ended size lets a file that never reaches stop() be read up to its end.
  writeHeader(file_, -1);
  written_ = 0;
  phase_ = 0;
  recording_ = true;
  queue_->start();
  return true;
}

void MemoVoiceRecorder::stop() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!recording_) return;
  // Cleared first, so that buffers delivered while the queue stops are not written.
  recording_ = false;
  queue_->stop();
  // Both headers have the same length, so the rewrite leaves the samples in place.
  file_.seekp(0);
  writeHeader(file_, static_cast<int64_t>(written_));
  file_.close();
}

void MemoVoiceRecorder::onBuffer(platform::AudioQueueBuffer* buffer, uint32_t packets) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!buffer) return;
  if (recording_) {
    const size_t n = std::min<size_t>(packets, buffer->samples.size());
    // phase_ runs on across buffers to keep the spacing even: after 1024 samples it stands at
    // 1024, so the next sample kept is at index 2, where it is 1026.
    for (size_t i = 0; i < n; ++i, ++phase_) {
      if (phase_ % kDecimation != 0) continue;
      // Keeps the high byte of the sample: 4660 becomes 18.
      file_.put(static_cast<char>(static_cast<int8_t>(buffer->samples[i] >> 8)));
      ++written_;
    }
  }
  // Also done when not recording, so that the buffer stays in circulation for the next record().
  if (queue_) queue_->enqueue(buffer);
}
