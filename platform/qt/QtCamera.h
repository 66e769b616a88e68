// SPDX-License-Identifier: GPL-3.0-or-later
// The camera over Qt Multimedia (see platform/Camera.h): the first video
// input, its frames turned into RGBA pictures and handed to the main queue
// at most 10 times a second. Built with MORVEK_WITH_QT_CAMERA; without it
// (or without a video input) there is no camera.
//
// Make the platform on the Qt main thread after the application object.
#pragma once

#include <memory>

#include "platform/Camera.h"

class QImage;

namespace platform {

// The Qt camera platform, or nullptr when the build has no camera adapter.
std::shared_ptr<CameraPlatform> makeQtCameraPlatform();

namespace qtcamera {

// The RGBA picture of a frame as Qt gives it (any format; none for a null image).
VideoFrame videoFrameFromImage(const QImage& image);
// Frames at most this often, in milliseconds.
inline constexpr int kFrameIntervalMs = 100;

}  // namespace qtcamera

}  // namespace platform
