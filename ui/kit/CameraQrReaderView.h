// SPDX-License-Identifier: GPL-3.0-or-later
// The application's QR reader: the latest camera frame filling the view
// (aspect fill), decoded inside the scan crop one frame at a time on a
// worker thread of its own (a newer frame replaces one still waiting), the
// symbols handed back on the main queue. Without a camera it says so; with
// or without one it offers to read a picture file instead (the phone's
// photo library), decoded whole.
#pragma once

#include <memory>
#include <string>

#include "platform/Camera.h"
#include "platform/QrDecoder.h"
#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/FileChooser.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/QrReaderView.h"

namespace ui {

class CameraQrReaderView : public QrReaderView {
 public:
  static constexpr const char* kNoCameraText = platform::textKey("No camera found");
  static constexpr const char* kChooseText = platform::textKey("Choose a picture…");
  static constexpr const char* kNoCodeText = platform::textKey("No code found in this picture");
  // Toasts of the reader last 2 s.
  static constexpr double kToastSeconds = 2;

  explicit CameraQrReaderView(Rect frame);
  ~CameraQrReaderView() override;

  // Makes QrReaderView::make answer this reader.
  static void install();

  void start() override;
  void stop() override;
  bool isRunning() const { return running_; }

  // Reads the picture file at `path` whole; without a code (or when it is
  // not a picture) shows the toast and keeps waiting.
  void readPictureFile(const std::string& path);
  // The codes zbar finds in a whole picture (nothing for a null image).
  static std::vector<QrSymbol> symbolsInPicture(const Image& picture);
  // Opens the file chooser for a picture (png, jpg, jpeg, bmp, gif); the
  // chosen one is read with readPictureFile, a cancel changes nothing.
  void choosePicture();

  // The part of a frame of `frameSize` pixels that the crop covers when the
  // frame fills a view of `viewSize` (aspect fill), as fractions of the frame.
  static platform::ScanCrop cropInFrame(Rect crop, Size viewSize, Size frameSize);

  std::shared_ptr<Label> noCameraLabel() const { return noCameraLabel_; }
  std::shared_ptr<Button> chooseButton() const { return chooseButton_; }
  // Camera frames whose decoding has come back (with or without symbols).
  int decodedFrames() const { return decodedFrames_; }
  const Image& shownFrame() const { return shown_; }

  void didMake() override;
  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  class Worker;
  void onFrame(const platform::VideoFrame& frame);
  void onDecoded(uint64_t generation, std::vector<QrSymbol> symbols);
  void showNoCamera(bool noCamera);

  std::shared_ptr<Label> noCameraLabel_;
  std::shared_ptr<Button> chooseButton_;
  std::shared_ptr<platform::CameraSession> session_;
  std::shared_ptr<FileChooser::Session> chooser_;
  std::shared_ptr<Worker> worker_;
  Image shown_;
  bool running_ = false;
  // Counts start/stop so results of an earlier run are dropped.
  uint64_t generation_ = 0;
  int decodedFrames_ = 0;
};

}  // namespace ui
