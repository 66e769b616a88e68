// SPDX-License-Identifier: GPL-3.0-or-later
// Voice messages on the desktop: recording into and playing from AMR-NB files
// over the installed audio platform (platform/Audio.h).
//
// Files are in the AMR storage format: the header "#!AMR\n", then one frame
// per 20 ms, each a mode byte and its speech bits. The recorder writes the
// 4.75 kbit/s mode, 13 bytes a frame, so a recording takes 650 bytes a
// second. It takes 48 kHz mono from an input queue, low-pass filters it and
// keeps every sixth sample (8 kHz), and reports the amplitude (the peak of
// the last 100 ms over 32768) about ten times a second. The player decodes
// any mode, resamples to 48 kHz and plays both channels through an output
// queue; it reads whole frames only.
//
// Threads: the audio queues call back on their own threads; the ends that
// the recorder and player report by themselves (the time limit, the end of
// playback) are handed to the main queue, as are amplitude reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/LoopbackMessaging.h"
#include "platform/Types.h"

namespace platform {

namespace amr {

inline constexpr const char* kHeader = "#!AMR\n";
inline constexpr size_t kHeaderSize = 6;
inline constexpr int kSamplesPerFrame = 160;  // 20 ms at 8 kHz
inline constexpr int kFrameBytes475 = 13;
inline constexpr int kDecimation = 6;  // 48 kHz to 8 kHz

// Codes of the back end (besides 200, 170006 and 170008).
inline constexpr int32_t kNoAudioInput = 171101;
inline constexpr int32_t kCannotWrite = 171102;
inline constexpr int32_t kNotAmr = 171103;
inline constexpr int32_t kNoAudioOutput = 171104;
inline constexpr int32_t kBusy = 171105;

// The speech bytes that follow a frame's mode byte (-1: no such mode).
int frameDataSize(uint8_t modeByte);

// 48 kHz to 8 kHz: a windowed-sinc low-pass (cut-off 3.6 kHz) and every
// sixth sample. Keeps its history between calls.
class Decimator {
 public:
  Decimator();
  void process(const int16_t* in, size_t count, std::vector<int16_t>& out);

 private:
  std::vector<float> taps_;
  std::vector<float> history_;  // the last taps_.size() - 1 inputs
  int phase_ = 0;
};

// 4.75 kbit/s frames of 160 samples at 8 kHz.
class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // Appends one frame (13 bytes) for 160 samples.
  void encode(const int16_t* frame, Bytes& out);

 private:
  void* state_;
};

// The file bytes of a recording of 8 kHz samples (whole frames only).
Bytes encodeFile(const std::vector<int16_t>& samples8k);
// The 8 kHz samples of a file's whole frames; nothing when it is not an AMR
// file (a file with a header and no whole frame gives an empty list).
std::optional<std::vector<int16_t>> decodeFile(const Bytes& file);
// 8 kHz mono to 48 kHz interleaved stereo (linear interpolation).
std::vector<int16_t> toOutput(const std::vector<int16_t>& samples8k);

}  // namespace amr

class AmrVoiceRecorder final : public VoiceRecorder, public std::enable_shared_from_this<AmrVoiceRecorder> {
 public:
  // The platform in use when the recording starts when none is given.
  explicit AmrVoiceRecorder(std::shared_ptr<AudioPlatform> platform = nullptr);
  ~AmrVoiceRecorder() override;

  // Fails at once (ended with kNoAudioInput, kCannotWrite or kBusy) when no
  // input queue can be made, the file cannot be written or a recording runs.
  void start(const std::string& path, std::function<void(double)> amplitude, Finished ended) override;
  // 200, or 170008 under the minimum length; the file keeps what was
  // recorded either way.
  void stop(Finished stopped) override;

 private:
  struct Session;
  void onInput(const std::shared_ptr<Session>& session, AudioQueueBuffer* buffer, uint32_t packets);
  void finishAtLimit(const std::shared_ptr<Session>& session);
  // Ends the session: stops its queue and closes its file. Answers the
  // whole seconds recorded.
  int32_t close(const std::shared_ptr<Session>& session);

  std::shared_ptr<AudioPlatform> platform_;
  std::mutex mutex_;
  std::shared_ptr<Session> session_;
};

class AmrVoicePlayer final : public VoicePlayer, public std::enable_shared_from_this<AmrVoicePlayer> {
 public:
  explicit AmrVoicePlayer(std::shared_ptr<AudioPlatform> platform = nullptr);
  ~AmrVoicePlayer() override;

  // Completes with 200 once the last buffer has played, at once with kNotAmr
  // for a file that is not AMR or holds no whole frame, kNoAudioOutput
  // without an output. A new play stops the one before without completing it.
  void play(const std::string& path, std::function<void(int32_t code)> finished) override;
  // Stops at once; the stopped play does not complete.
  void stop() override;

 private:
  struct Session;
  void onPlayed(const std::shared_ptr<Session>& session, AudioQueueBuffer* buffer);

  std::shared_ptr<AudioPlatform> platform_;
  std::mutex mutex_;
  std::shared_ptr<Session> session_;
};

}  // namespace platform
