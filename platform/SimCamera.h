// SPDX-License-Identifier: GPL-3.0-or-later
// A camera for tests: the frames it shows are pushed by the test.
#pragma once

#include <memory>
#include <vector>

#include "platform/Camera.h"

namespace platform {

class SimCamera final : public CameraPlatform, public std::enable_shared_from_this<SimCamera> {
 public:
  bool hasCamera() const override { return present_; }
  std::shared_ptr<CameraSession> open(FrameHandler handler) override;

  // Whether a camera is there; whether opening it fails.
  void setPresent(bool present) { present_ = present; }
  void setFailsToOpen(bool fails) { failsToOpen_ = fails; }
  // Hands `frame` to every running session, on the main queue.
  void push(const VideoFrame& frame);
  // Sessions opened and not stopped.
  int runningSessions() const;
  int opened() const { return opened_; }

 private:
  class Session;
  bool present_ = true;
  bool failsToOpen_ = false;
  int opened_ = 0;
  std::vector<std::weak_ptr<Session>> sessions_;
};

}  // namespace platform
