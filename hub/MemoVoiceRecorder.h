// SPDX-License-Identifier: GPL-3.0-or-later
// The memo page's voice recorder: the audio platform's input (48 kHz,
// 16-bit mono) written to a CAF file as 8 kHz, one channel, 8-bit linear
// PCM (every sixth sample, its high byte). Each recording writes over the
// previous file. The file's data size is written when the recording stops.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Audio.h"

class MemoVoiceRecorder : public std::enable_shared_from_this<MemoVoiceRecorder> {
 public:
  static constexpr double kSampleRate = 8000;
  static constexpr int kChannels = 1;
  static constexpr int kBitDepth = 8;
  // Bytes before the samples: the file header, the description chunk and
  // the data chunk's header with its edit count.
  static constexpr uint32_t kHeaderBytes = 8 + 44 + 16;

  // A recorder writing to `path`; nothing (and `error` says why) when the
  // audio platform gives no input.
  static std::shared_ptr<MemoVoiceRecorder> make(const std::string& path, std::string& error);

  const std::string& path() const { return path_; }
  bool isRecording() const;
  // Starts a new recording over the file; false when it cannot be written.
  bool record();
  void stop();
  // Samples written by the recording under way (or the last one).
  uint64_t samplesWritten() const;

 private:
  explicit MemoVoiceRecorder(std::string path) : path_(std::move(path)) {}
  void onBuffer(platform::AudioQueueBuffer* buffer, uint32_t packets);

  const std::string path_;
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<platform::AudioInputQueue> queue_;
  std::ofstream file_;
  bool recording_ = false;
  uint64_t written_ = 0;
  uint64_t phase_ = 0;  // input samples seen, to keep every sixth
};
