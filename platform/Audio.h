// SPDX-License-Identifier: GPL-3.0-or-later
// The audio services the infrared dongle and the help pop-up use: the shared
// audio session with its output route, PCM output and input queues, the media
// volume and a sound-file player.
//
// One AudioPlatform object makes them; it is installed once at start-up (the
// application installs the Qt Multimedia adapter, tests the simulation of
// platform/SimAudio.h). With none installed the process has no audio: the
// session reports no output port, queues cannot be created, the media volume
// is a stored value and the sound player plays nothing.
//
// Every call answers a status (0 success) that callers are free to ignore.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr double kAudioSampleRate = 48000.0;
// Output: 16-bit stereo (4 bytes a frame); 36,864 frames (0.768 s) a buffer.
inline constexpr uint32_t kAudioOutputBufferBytes = 147456;
// Input: 16-bit mono (2 bytes a frame); 9,216 samples (0.192 s) a buffer.
inline constexpr uint32_t kAudioInputBufferBytes = 18432;
inline constexpr int kAudioInputBufferCount = 3;

inline constexpr const char* kAudioCategoryPlayAndRecord = "PlayAndRecord";
inline constexpr const char* kAudioCategoryPlayback = "Playback";

// Port types of the current route.
inline constexpr const char* kAudioPortHeadphones = "Headphones";
inline constexpr const char* kAudioPortSpeaker = "Speaker";
inline constexpr const char* kAudioPortBluetoothA2DP = "BluetoothA2DPOutput";

// Reasons of a route change.
inline constexpr int kAudioRouteNewDeviceAvailable = 1;
inline constexpr int kAudioRouteOldDeviceUnavailable = 2;

enum class AudioOutputOverride { None, Speaker };

struct AudioPort {
  std::string portType;
  std::string portName;
};

// A route change; `reason` is absent when the platform gave none.
using AudioRouteChangeHandler = std::function<void(std::optional<int> reason)>;

class AudioSession {
 public:
  virtual ~AudioSession() = default;

  // Absent before anyone set one.
  virtual std::optional<std::string> category() const = 0;
  virtual int setCategory(const std::string& category) = 0;
  virtual int overrideOutputAudioPort(AudioOutputOverride value) = 0;
  virtual double sampleRate() const = 0;
  virtual double ioBufferDuration() const = 0;  // seconds
  virtual int setPreferredSampleRate(double rate) = 0;
  virtual int setPreferredIOBufferDuration(double seconds) = 0;
  virtual int setActive(bool active) = 0;
  // The output ports of the current route, in route order.
  virtual std::vector<AudioPort> currentOutputs() const = 0;
  // The handler may be called on any thread. Answers an id for removal.
  virtual uint64_t addRouteChangeObserver(AudioRouteChangeHandler handler) = 0;
  virtual void removeRouteChangeObserver(uint64_t id) = 0;
};

// A buffer of a queue: `capacity` bytes of storage of which `byteSize` hold
// samples. Buffers belong to the queue that allocated them and live until it
// is disposed of.
struct AudioQueueBuffer {
  std::vector<int16_t> samples;  // capacity / 2 entries
  uint32_t capacity = 0;         // bytes
  uint32_t byteSize = 0;         // bytes in use
};

// Makes a zeroed buffer of `bytes` bytes owned by `pool` (queue
// implementations keep their buffers until they are disposed).
inline AudioQueueBuffer* addAudioQueueBuffer(std::vector<std::unique_ptr<AudioQueueBuffer>>& pool, uint32_t bytes) {
  auto buffer = std::make_unique<AudioQueueBuffer>();
  buffer->samples.assign(bytes / 2, 0);
  buffer->capacity = bytes;
  pool.push_back(std::move(buffer));
  return pool.back().get();
}

// 48 kHz, signed 16-bit, two interleaved channels (left first).
// Every enqueued buffer comes back exactly once through the callback, on the
// queue's own thread, after it has played and never from inside enqueue();
// a buffer dropped by stopNow() or dispose() does not come back.
class AudioOutputQueue {
 public:
  using Callback = std::function<void(AudioQueueBuffer* buffer)>;
  virtual ~AudioOutputQueue() = default;

  // A new buffer of `bytes`, or nullptr.
  virtual AudioQueueBuffer* allocateBuffer(uint32_t bytes) = 0;
  virtual int enqueue(AudioQueueBuffer* buffer) = 0;
  virtual int setVolume(float volume) = 0;  // 0.0 to 1.0
  virtual int start() = 0;
  // Everything enqueued so far is to be played to its end.
  virtual int flush() = 0;
  // Stops at once; buffers not yet played are dropped.
  virtual int stopNow() = 0;
  // Stops at once and frees the buffers; no callback follows.
  virtual int dispose() = 0;
};

// 48 kHz, signed 16-bit mono. The callback runs on the queue's own thread
// with a filled buffer (only enqueued buffers are filled) and its packet
// (sample) count; the receiver re-enqueues the buffers it wants filled again.
class AudioInputQueue {
 public:
  using Callback = std::function<void(AudioQueueBuffer* buffer, uint32_t packets)>;
  virtual ~AudioInputQueue() = default;

  virtual AudioQueueBuffer* allocateBuffer(uint32_t bytes) = 0;
  virtual int enqueue(AudioQueueBuffer* buffer) = 0;
  virtual int setVolume(float volume) = 0;
  virtual int start() = 0;
  // Stops once the buffers being filled are delivered.
  virtual int stop() = 0;
  virtual int dispose() = 0;
};

// The system media volume, 0.0 to 1.0.
class MediaVolume {
 public:
  virtual ~MediaVolume() = default;
  virtual float volume() const = 0;
  virtual void setVolume(float volume) = 0;
};

// Plays one sound file and reports when it has finished.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // False when the file cannot be played.
  virtual bool play(const std::string& path) = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  // Called once per finished play (on the main queue).
  virtual void setFinishedHandler(std::function<void()> handler) = 0;
};

class AudioPlatform {
 public:
  virtual ~AudioPlatform() = default;
  // The one session of the process.
  virtual std::shared_ptr<AudioSession> session() = 0;
  // nullptr when no queue can be made.
  virtual std::unique_ptr<AudioOutputQueue> makeOutputQueue(AudioOutputQueue::Callback callback) = 0;
  virtual std::unique_ptr<AudioInputQueue> makeInputQueue(AudioInputQueue::Callback callback) = 0;
  virtual std::shared_ptr<MediaVolume> mediaVolume() = 0;
  virtual std::unique_ptr<SoundPlayer> makeSoundPlayer() = 0;
};

// ---------------------------------------------------------------- no audio

// The platform of a process without audio (see the top of this file).
class NoAudioPlatform final : public AudioPlatform {
 public:
  std::shared_ptr<AudioSession> session() override { return session_; }
  std::unique_ptr<AudioOutputQueue> makeOutputQueue(AudioOutputQueue::Callback) override { return nullptr; }
  std::unique_ptr<AudioInputQueue> makeInputQueue(AudioInputQueue::Callback) override { return nullptr; }
  std::shared_ptr<MediaVolume> mediaVolume() override { return volume_; }
  std::unique_ptr<SoundPlayer> makeSoundPlayer() override { return std::make_unique<Silent>(); }

 private:
  class Session final : public AudioSession {
   public:
    std::optional<std::string> category() const override {
      std::lock_guard<std::mutex> lock(mutex_);
      return category_;
    }
    int setCategory(const std::string& category) override {
      std::lock_guard<std::mutex> lock(mutex_);
      category_ = category;
      return 0;
    }
    int overrideOutputAudioPort(AudioOutputOverride) override { return 0; }
    double sampleRate() const override { return kAudioSampleRate; }
    double ioBufferDuration() const override { return 0.016; }
    int setPreferredSampleRate(double) override { return 0; }
    int setPreferredIOBufferDuration(double) override { return 0; }
    int setActive(bool) override { return 0; }
    std::vector<AudioPort> currentOutputs() const override { return {}; }
    uint64_t addRouteChangeObserver(AudioRouteChangeHandler) override { return 0; }
    void removeRouteChangeObserver(uint64_t) override {}

   private:
    mutable std::mutex mutex_;
    std::optional<std::string> category_;
  };
  class Volume final : public MediaVolume {
   public:
    float volume() const override {
      std::lock_guard<std::mutex> lock(mutex_);
      return value_;
    }
    void setVolume(float volume) override {
      std::lock_guard<std::mutex> lock(mutex_);
      value_ = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    }

   private:
    mutable std::mutex mutex_;
    float value_ = 1.0f;
  };
  class Silent final : public SoundPlayer {
   public:
    bool play(const std::string&) override { return false; }
    void stop() override {}
    bool isPlaying() const override { return false; }
    void setFinishedHandler(std::function<void()>) override {}
  };

  std::shared_ptr<Session> session_ = std::make_shared<Session>();
  std::shared_ptr<Volume> volume_ = std::make_shared<Volume>();
};

namespace detail {
struct AudioPlatformSlot {
  std::mutex mutex;
  std::shared_ptr<AudioPlatform> value;
};
inline AudioPlatformSlot& audioPlatformSlot() {
  static auto* slot = new AudioPlatformSlot();
  return *slot;
}
}  // namespace detail

// The installed platform; a NoAudioPlatform when none was installed.
inline std::shared_ptr<AudioPlatform> audioPlatform() {
  auto& slot = detail::audioPlatformSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.value) slot.value = std::make_shared<NoAudioPlatform>();
  return slot.value;
}

// Installs the platform (nullptr goes back to no audio). Components made
// earlier keep the platform they were made with.
inline void setAudioPlatform(std::shared_ptr<AudioPlatform> platform) {
  auto& slot = detail::audioPlatformSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.value = std::move(platform);
}

}  // namespace platform
