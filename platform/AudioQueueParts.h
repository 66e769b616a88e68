// SPDX-License-Identifier: GPL-3.0-or-later
// What the audio platforms (the simulation and the Qt Multimedia adapter)
// build their queues and sessions from, below the interface of
// platform/Audio.h: the state every queue keeps behind its lock (callback,
// buffers, disposed) with the allocate and enqueue rules, the hand-over of
// recorded samples into the oldest enqueued input buffer, and the list of
// route-change observers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Audio.h"

namespace platform {

// The part of a queue's state every queue has. `mutex` guards it all (and
// whatever the queue adds beside it).
template <class Callback>
struct AudioQueueState {
  std::mutex mutex;
  Callback callback;
  std::vector<std::unique_ptr<AudioQueueBuffer>> buffers;
  bool disposed = false;

  // A zeroed buffer owned by the queue; none once the queue is disposed.
  AudioQueueBuffer* allocateBuffer(uint32_t bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    return disposed ? nullptr : addAudioQueueBuffer(buffers, bytes);
  }

  // -50 for no buffer or a disposed queue; otherwise `add(buffer)` runs with
  // the lock held and the answer is 0.
  template <class Add>
  int enqueue(AudioQueueBuffer* buffer, Add&& add) {
    if (!buffer) return -50;
    std::lock_guard<std::mutex> lock(mutex);
    if (disposed) return -50;
    add(buffer);
    return 0;
  }

  // With the lock held: marks the queue disposed and lets go of its
  // callback. False when it already was.
  bool markDisposed() {
    if (disposed) return false;
    disposed = true;
    callback = nullptr;
    return true;
  }
};

// A filled input buffer on its way to the callback, called outside the lock.
struct AudioInputHandOver {
  AudioQueueBuffer* buffer = nullptr;
  uint32_t packets = 0;
  AudioInputQueue::Callback callback;

  void operator()() const {
    if (buffer && callback) callback(buffer, packets);
  }
};

// An input queue's state: its buffers wait in `enqueued`, oldest first.
struct AudioInputState : AudioQueueState<AudioInputQueue::Callback> {
  std::deque<AudioQueueBuffer*> enqueued;

  int enqueue(AudioQueueBuffer* buffer) {
    return AudioQueueState::enqueue(buffer, [this](AudioQueueBuffer* b) { enqueued.push_back(b); });
  }

  // With the lock held: the oldest enqueued buffer takes up to its capacity
  // of the `count` mono samples at `samples`, one packet a sample. No buffer
  // waiting: nothing is handed over and the samples are lost.
  AudioInputHandOver fillOldest(const void* samples, size_t count);
};

// The route-change observers of a session, with their own lock.
class AudioRouteObservers {
 public:
  uint64_t add(AudioRouteChangeHandler handler);
  void remove(uint64_t id);
  // Calls every observer on the calling thread, outside the lock.
  void notify(std::optional<int> reason) const;
  size_t count() const;

 private:
  mutable std::mutex mutex_;
  uint64_t next_ = 1;
  std::vector<std::pair<uint64_t, AudioRouteChangeHandler>> observers_;
};

}  // namespace platform
