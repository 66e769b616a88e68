// SPDX-License-Identifier: GPL-3.0-or-later
// The camera: a platform installed once at start-up (a Qt Multimedia adapter
// in the application, SimCamera in tests). With none installed there is no
// camera. Frames reach the handler on the main queue.
#pragma once

#include <functional>
#include <memory>

#include "platform/Types.h"

namespace platform {

// One picture of the camera: `width` × `height` pixels of 4 bytes (red,
// green, blue, alpha), rows from the top.
struct VideoFrame {
  int width = 0;
  int height = 0;
  Bytes rgba;
};

// A running camera; stop() ends the deliveries (also from inside one).
class CameraSession {
 public:
  virtual ~CameraSession() = default;
  virtual void stop() = 0;
};

class CameraPlatform {
 public:
  using FrameHandler = std::function<void(const VideoFrame&)>;
  virtual ~CameraPlatform() = default;
  virtual bool hasCamera() const = 0;
  // Starts the camera; nullptr when it cannot be opened.
  virtual std::shared_ptr<CameraSession> open(FrameHandler handler) = 0;
};

// The installed platform, or nullptr (no camera).
std::shared_ptr<CameraPlatform> cameraPlatform();
// Installs the platform; nullptr leaves the process without a camera.
void setCameraPlatform(std::shared_ptr<CameraPlatform> platform);

}  // namespace platform
