// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AudioQueueParts.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Fills waiting input buffers with recorded samples and keeps the list of route-change handlers.
// fillOldest() takes no lock itself; it returns the buffer with a copy of the callback, so the
// caller can unlock before invoking it. The observer list has its own mutex, and ids count up and
// are not reused after a removal.
AudioInputHandOver AudioInputState::fillOldest(const void* samples, size_t count) {
  AudioInputHandOver handOver;
  if (enqueued.empty()) return handOver;
  AudioQueueBuffer* buffer = enqueued.front();
  enqueued.pop_front();
  count = std::min(count, buffer->samples.size());
  if (count) std::memcpy(buffer->samples.data(), samples, count * sizeof(int16_t));
  buffer->byteSize = static_cast<uint32_t>(count * sizeof(int16_t));
  handOver.buffer = buffer;
  handOver.packets = static_cast<uint32_t>(count);
  handOver.callback = callback;
  return handOver;
}

uint64_t AudioRouteObservers::add(AudioRouteChangeHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t id = next_++;
  observers_.emplace_back(id, std::move(handler));
  return id;
}

void AudioRouteObservers::remove(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void AudioRouteObservers::notify(std::optional<int> reason) const {
  // Handlers run from a copy because add() or remove() called inside one would block on mutex_. A
  // handler removed during the round is still called.
  std::vector<std::pair<uint64_t, AudioRouteChangeHandler>> observers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    observers = observers_;
  }
  for (auto& [id, handler] : observers) {
    if (handler) handler(reason);
  }
}

size_t AudioRouteObservers::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return observers_.size();
}

}  // namespace platform
