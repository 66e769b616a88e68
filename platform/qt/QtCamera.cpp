// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtCamera.h"

#include <QImage>

#include <cstring>

#ifdef MORVEK_HAVE_QT_CAMERA
#include <QCamera>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#endif

namespace platform {

namespace qtcamera {

// Runs the first video input and hands its frames on as tightly packed RGBA pictures. The sink's
// frames are queued to the receiver's thread, thinned to the frame interval, converted and passed
// to the handler. A null image converts to an empty picture, which the session does not deliver.
VideoFrame videoFrameFromImage(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  VideoFrame frame;
  frame.width = rgba.width();
  frame.height = rgba.height();
  const size_t row = static_cast<size_t>(frame.width) * 4;
  frame.rgba.resize(row * static_cast<size_t>(frame.height));
  // Copied row by row, since an image already in this format keeps its own line stride, which may
  // exceed the packed row; at width 3 a row takes 12 bytes.
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(frame.rgba.data() + row * static_cast<size_t>(y), rgba.constScanLine(y), row);
  }
  return frame;
}

}  // namespace qtcamera

#ifndef MORVEK_HAVE_QT_CAMERA

std::shared_ptr<CameraPlatform> makeQtCameraPlatform() { return nullptr; }

#else

namespace {

// One running camera; frames arrive on the sink's thread and are handed to
// the main thread (the receiver's) by a queued call.
class QtCameraSession final : public CameraSession {
 public:
  QtCameraSession(const QCameraDevice& device, CameraPlatform::FrameHandler handler)
      : handler_(std::move(handler)), camera_(device) {
    capture_.setCamera(&camera_);
    capture_.setVideoSink(&sink_);
    clock_.start();
    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &receiver_,
                     [this](const QVideoFrame& frame) { onFrame(frame); }, Qt::QueuedConnection);
    camera_.start();
  }
  ~QtCameraSession() override { stop(); }

  bool isActive() const { return camera_.isActive() || camera_.error() == QCamera::NoError; }

  // The flag stops frame calls that were queued before the disconnect. The destructor calls this
  // again after an explicit stop.
  void stop() override {
    running_ = false;
    QObject::disconnect(&sink_, nullptr, &receiver_, nullptr);
    camera_.stop();
  }

 private:
  void onFrame(const QVideoFrame& frame) {
    if (!running_ || !handler_) return;
    // The first frame passes at once, later ones after the interval: at 33 ms spacing, those at
    // 33, 66 and 99 ms are dropped and the one at 132 ms passes. Dropped frames are never
    // converted.
    if (delivered_ && clock_.elapsed() < qtcamera::kFrameIntervalMs) return;
    delivered_ = true;
    clock_.restart();
    const VideoFrame picture = qtcamera::videoFrameFromImage(frame.toImage());
    if (picture.width > 0) handler_(picture);
  }

  CameraPlatform::FrameHandler handler_;
  QCamera camera_;
  QMediaCaptureSession capture_;
  QVideoSink sink_;
  QObject receiver_;
  QElapsedTimer clock_;
  bool delivered_ = false;
  bool running_ = true;
};

class QtCameraPlatform final : public CameraPlatform {
 public:
  bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }
  std::shared_ptr<CameraSession> open(FrameHandler handler) override {
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) return nullptr;
    auto session = std::make_shared<QtCameraSession>(inputs.front(), std::move(handler));
    if (!session->isActive()) return nullptr;
    return session;
  }
};

}  // namespace

std::shared_ptr<CameraPlatform> makeQtCameraPlatform() { return std::make_shared<QtCameraPlatform>(); }

#endif  // MORVEK_HAVE_QT_CAMERA

}  // namespace platform
