// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated audio platform for tests, deterministic on the main queue's
// (virtual) clock.
//
// Session: a settable list of output port types, settable hardware rate and
// I/O buffer duration, a log of every set call, and postRouteChange() that
// may be called from any thread (observers run on the calling thread).
//
// Output: the queue plays its buffers one after the other in virtual time: a
// buffer of F frames takes F / 48 ms and comes back through the callback from
// a main-queue task at the moment it has played (never from inside enqueue).
// Every played buffer is recorded with the time it began; stopNow() and
// dispose() drop the buffers not yet played, and the buffer playing at that
// moment is recorded cut off, so a cut shows in the recording.
//
// Input (the microphone): feed() hands samples to the running input queue in
// buffers of 9,216 samples, one every 192 ms of virtual time, each into the
// oldest enqueued buffer with its packet count; samples arriving while no
// buffer is enqueued (or no queue runs) are lost, as on a real device.
//
// Media volume: a stored value. Sound player: finishes when the test says so.
//
// Reporting (off unless a stream is given): each code an output queue plays
// to its end, or until it is stopped, is read back as a dongle would (marks
// where the left sample is not zero, the carrier from the sine's frequency)
// and described on the stream (platform/SentCodeReport).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/AudioQueueParts.h"
#include "platform/Types.h"

namespace platform {

// The runs of a dongle's carrier waveform (interleaved stereo at 48 kHz).
struct DemodulatedSignal {
  int32_t leadingSilence = 0;  // zero frames before the first mark
  std::vector<int32_t> runs;   // frames: mark, space, mark, ... (a final space included)
  bool mirrored = true;        // every frame had right == -left
};

// Frames with a non-zero left sample are mark frames, zero frames space
// frames. A sine at half the carrier touches zero now and then inside a
// mark; zero gaps of at most `bridge` frames between mark frames count as
// mark.
DemodulatedSignal demodulateCarrier(const std::vector<int16_t>& stereo, int bridge = 2);

// The code a dongle waveform carries, read back from its samples.
struct PlayedCode {
  bool toneBursts = false;          // the tone-burst waveform rather than the carrier one
  int32_t carrierHz = 0;            // 0 when the waveform does not carry it (tone bursts)
  std::vector<int32_t> markSpaceUs;  // mark, space, mark, ... in microseconds
};

// The carrier waveform: its marks and spaces and the carrier estimated from
// the sine. The tone-burst waveform: a burst on the right channel at every
// edge after a two-period lead-in (1000 and 20000 us), and an end marker of
// two 1000 us periods 20 ms after the last period; each run is the spacing
// of its burst to the next one. An odd run count gains a 10000 us space, as
// the waveform sends it. The dongle keeps its own carrier in that mode: the
// samples do not name one. Samples that are neither give no timings.
PlayedCode readPlayedCode(const std::vector<int16_t>& stereo);

class SimAudioSession final : public AudioSession {
 public:
  std::optional<std::string> category() const override;
  int setCategory(const std::string& category) override;
  int overrideOutputAudioPort(AudioOutputOverride value) override;
  double sampleRate() const override;
  double ioBufferDuration() const override;
  int setPreferredSampleRate(double rate) override;
  int setPreferredIOBufferDuration(double seconds) override;
  int setActive(bool active) override;
  std::vector<AudioPort> currentOutputs() const override;
  uint64_t addRouteChangeObserver(AudioRouteChangeHandler handler) override;
  void removeRouteChangeObserver(uint64_t id) override;

  // Test controls.
  void setOutputPorts(const std::vector<std::string>& portTypes);
  void setHardwareSampleRate(double rate);
  void setIOBufferDurationValue(double seconds);
  void setCategoryValue(std::optional<std::string> category);
  // Calls every observer on the calling thread.
  void postRouteChange(std::optional<int> reason);
  // One entry per set call: "category PlayAndRecord", "override none",
  // "override speaker", "preferredRate 48000", "preferredDuration 0.016",
  // "active 1", "active 0".
  std::vector<std::string> log() const;
  void clearLog();
  size_t observerCount() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> category_;
  double rate_ = kAudioSampleRate;
  double duration_ = 0.016;
  std::vector<AudioPort> ports_;
  std::vector<std::string> log_;
  AudioRouteObservers observers_;
};

class SimMediaVolume final : public MediaVolume {
 public:
  float volume() const override;
  void setVolume(float volume) override;

 private:
  mutable std::mutex mutex_;
  float value_ = 1.0f;
};

class SimAudio final : public AudioPlatform {
 public:
  struct PlayedBuffer {
    Date startedAt;
    std::vector<int16_t> samples;  // interleaved left/right
    bool cutOff = false;           // stopped before its end
  };

  SimAudio();
  ~SimAudio() override;

  std::shared_ptr<AudioSession> session() override;
  std::unique_ptr<AudioOutputQueue> makeOutputQueue(AudioOutputQueue::Callback callback) override;
  std::unique_ptr<AudioInputQueue> makeInputQueue(AudioInputQueue::Callback callback) override;
  std::shared_ptr<MediaVolume> mediaVolume() override;
  std::unique_ptr<SoundPlayer> makeSoundPlayer() override;

  std::shared_ptr<SimAudioSession> simSession() const { return session_; }
  std::shared_ptr<SimMediaVolume> simVolume() const { return volume_; }

  // ---- output
  std::vector<PlayedBuffer> played() const;
  // Every played sample in order, cut-off buffers included up to their cut.
  std::vector<int16_t> playedSamples() const;
  void clearPlayed();
  int outputQueuesMade() const;
  // Buffers enqueued and not yet played or dropped, over all output queues.
  int outputBuffersInFlight() const;
  // The last volume set on an output queue.
  float outputQueueVolume() const;
  // How many output queues were stopped at once while buffers were in flight.
  int outputCutOffs() const;
  // Output queues that cannot be created from now on (nullptr answers).
  void setOutputAvailable(bool available);
  // Where each code played is described, or nowhere (nullptr).
  void setSentCodeReport(std::ostream* out);

  // ---- input
  void feed(const std::vector<int16_t>& samples);
  void feedSilence(double seconds);
  // Delivers one enqueued buffer with a packet count of 0 right away (on the
  // next main-queue turn).
  void deliverEmptyBuffer();
  int inputQueuesMade() const;
  // Whether an input queue is started and not stopped.
  bool inputRunning() const;
  // Samples fed and not yet delivered (or lost).
  size_t inputPending() const;

  // ---- sound player
  // Finishes the play of every playing sound player.
  void finishSoundPlayback();
  std::vector<std::string> soundsPlayed() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<SimAudioSession> session_;
  std::shared_ptr<SimMediaVolume> volume_;
};

}  // namespace platform
