// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimCamera.h"

#include <algorithm>
#include <utility>

#include "platform/MainQueue.h"

namespace platform {

// Simulates a camera with weakly held sessions: open() hands the caller the only lasting owner,
// and push() queues one main-queue task per stored session, which does nothing once that session
// is gone.
class SimCamera::Session final : public CameraSession {
 public:
  explicit Session(FrameHandler handler) : handler_(std::move(handler)) {}
  void stop() override { running_ = false; }
  bool running() const { return running_; }
  void deliver(const VideoFrame& frame) {
    if (running_ && handler_) handler_(frame);
  }

 private:
  FrameHandler handler_;
  bool running_ = true;
};

std::shared_ptr<CameraSession> SimCamera::open(FrameHandler handler) {
  if (!present_ || failsToOpen_) return nullptr;
  ++opened_;
  auto session = std::make_shared<Session>(std::move(handler));
  sessions_.push_back(session);
  return session;
}

void SimCamera::push(const VideoFrame& frame) {
  // Each task carries its own copy of the frame. running_ is read on delivery and not here, so a
  // frame queued before stop() is dropped if stop() comes first.
  for (const auto& weak : sessions_) {
    mainQueue().async([weak, frame] {
      if (auto session = weak.lock()) session->deliver(frame);
    });
  }
}

int SimCamera::runningSessions() const {
  return static_cast<int>(std::count_if(sessions_.begin(), sessions_.end(), [](const auto& weak) {
    auto session = weak.lock();
    return session && session->running();
  }));
}

}  // namespace platform
