// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/CameraQrReaderView.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/MainQueue.h"
#include "platform/Strings.h"
#include "platform/TextToast.h"
#include "ui/kit/FileChooser.h"
#include "ui/kit/Painter.h"

namespace ui {

// Decodes one camera frame at a time; a frame handed over while another
// waits replaces it. Results go to the main queue, to the reader if it
// still exists.
class CameraQrReaderView::Worker {
 public:
  // One frame with the run it belongs to and its crop, both taken when the frame arrived, so the
  // worker thread reads nothing from the view while it decodes.
  struct Job {
    uint64_t generation = 0;
    platform::VideoFrame frame;
    platform::ScanCrop crop;
  };

  Worker(std::weak_ptr<View> reader, std::shared_ptr<platform::MainQueue> queue)
      : reader_(std::move(reader)), queue_(std::move(queue)), thread_([this] { run(); }) {}

  // Setting quit_ under the lock keeps the thread from missing it between its check and its sleep.
  // The join waits for a decode in progress, while a job still waiting is dropped.
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void submit(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_ = std::move(job);
    }
    wake_.notify_all();
  }

 private:
  void run() {
    platform::QrDecoder decoder;
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition also covers a job submitted while the last one was being decoded, when
        // nobody was waiting for the notification.
        wake_.wait(lock, [this] { return quit_ || waiting_.has_value(); });
        if (quit_) return;
        // The job leaves the slot under the lock and is decoded outside it, so submit() never
        // waits for a decode.
        job = std::move(*waiting_);
        waiting_.reset();
      }
      const auto grey = platform::greyFromRgba(job.frame.width, job.frame.height, job.frame.rgba);
      auto symbols = decoder.decode(grey, job.crop);
      // The weak pointer is only locked on the main queue. Locking it here could make this thread
      // the last owner of the reader, whose destruction joins this same thread.
      std::weak_ptr<View> reader = reader_;
      const uint64_t generation = job.generation;
      queue_->async([reader, generation, symbols = std::move(symbols)]() mutable {
        if (auto view = std::dynamic_pointer_cast<CameraQrReaderView>(reader.lock())) {
          view->onDecoded(generation, std::move(symbols));
        }
      });
    }
  }

  std::weak_ptr<View> reader_;
  std::shared_ptr<platform::MainQueue> queue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> waiting_;
  bool quit_ = false;
  // Declared last so that the mutex, the condition, the slot and the flag are constructed before
  // run() starts using them.
  std::thread thread_;
};

CameraQrReaderView::CameraQrReaderView(Rect frame) : QrReaderView(frame) {
  setClipsToBounds(true);
  noCameraLabel_ = std::make_shared<Label>(Rect{});
  noCameraLabel_->setText(platform::localized(kNoCameraText));
  noCameraLabel_->setTextColor(Color::whiteColor());
  noCameraLabel_->setTextAlignment(TextAlignment::Center);
  noCameraLabel_->setNumberOfLines(0);
  noCameraLabel_->setIdentifier("qrReaderNoCamera");
  addSubview(noCameraLabel_);

  chooseButton_ = std::make_shared<Button>(Rect{}, Button::Type::Custom);
  chooseButton_->setTitle(platform::localized(kChooseText));
  chooseButton_->setTitleColor(Color::whiteColor());
  chooseButton_->setBorderColor(Color::whiteColor());
  chooseButton_->setBorderWidth(1);
  chooseButton_->setCornerRadius(4);
  chooseButton_->setIdentifier("qrReaderChoosePicture");
  addSubview(chooseButton_);
  auto camera = platform::cameraPlatform();
  showNoCamera(!camera || !camera->hasCamera());
}

CameraQrReaderView::~CameraQrReaderView() {
  if (session_) session_->stop();
  if (chooser_) chooser_->close();
}

void CameraQrReaderView::didMake() {
  QrReaderView::didMake();
  // Taken here because no shared pointer owns the reader yet while its constructor runs. Being
  // weak, it lets the button outlive the reader without keeping it alive.
  std::weak_ptr<View> weak = weakPtr();
  chooseButton_->addTarget(control_event::TouchUpInside, [weak](Control&) {
    if (auto me = std::dynamic_pointer_cast<CameraQrReaderView>(weak.lock())) me->choosePicture();
  });
}

void CameraQrReaderView::install() {
  QrReaderView::setFactory(
      [](Rect frame) -> std::shared_ptr<QrReaderView> { return ui::make<CameraQrReaderView>(frame); });
}

void CameraQrReaderView::showNoCamera(bool noCamera) { noCameraLabel_->setHidden(!noCamera); }

void CameraQrReaderView::start() {
  if (running_) return;
  // Set before the camera is looked for, so a reader without a camera still counts as running and
  // can deliver the codes of a picture file.
  running_ = true;
  ++generation_;
  auto camera = platform::cameraPlatform();
  if (!camera || !camera->hasCamera()) return showNoCamera(true);
  std::weak_ptr<View> weak = weakPtr();
  session_ = camera->open([weak](const platform::VideoFrame& frame) {
    if (auto me = std::dynamic_pointer_cast<CameraQrReaderView>(weak.lock())) me->onFrame(frame);
  });
  // A camera that fails to open leaves the note and the picture button.
  showNoCamera(!session_);
}

void CameraQrReaderView::stop() {
  running_ = false;
  ++generation_;
  // session_ is emptied before the session is told to stop, so a nested call finds nothing left to
  // stop. The last frame stays in shown_.
  if (auto session = std::move(session_)) session->stop();
}

void CameraQrReaderView::onFrame(const platform::VideoFrame& frame) {
  // The byte count must match exactly, as the row copies below rely on it: a 640 x 480 frame needs
  // 640 * 480 * 4 = 1228800 bytes.
  if (!running_ || frame.width <= 0 || frame.height <= 0 ||
      frame.rgba.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4) {
    return;
  }
  QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(image.scanLine(y), frame.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width) * 4,
                static_cast<size_t>(frame.width) * 4);
  }
  shown_ = Image::fromQImage(image, 1);
  setNeedsDisplay();
  // The thread starts with the first usable frame and is kept across stop() and start().
  if (!worker_) worker_ = std::make_shared<Worker>(weakPtr(), platform::sharedMainQueue());
  worker_->submit({generation_, frame,
                   cropInFrame(scanCrop(), bounds().size, Size{double(frame.width), double(frame.height)})});
}

void CameraQrReaderView::onDecoded(uint64_t generation, std::vector<QrSymbol> symbols) {
  // If start() makes the generation 1 and stop() makes it 2, a result tagged 1 is dropped, even
  // after another start() has made it 3.
  if (generation != generation_ || !running_) return;
  ++decodedFrames_;
  deliverSymbols(std::move(symbols));
}

platform::ScanCrop CameraQrReaderView::cropInFrame(Rect crop, Size viewSize, Size frameSize) {
  if (viewSize.width <= 0 || viewSize.height <= 0 || frameSize.width <= 0 || frameSize.height <= 0) {
    // Without a size there is nothing to divide by, so the crop is passed on as it came.
    return {crop.x(), crop.y(), crop.width(), crop.height()};
  }
  const double scale = std::max(viewSize.width / frameSize.width, viewSize.height / frameSize.height);
  const double shownWidth = frameSize.width * scale;
  const double shownHeight = frameSize.height * scale;
  const double ox = (viewSize.width - shownWidth) / 2;
  const double oy = (viewSize.height - shownHeight) / 2;
  return {(crop.x() * viewSize.width - ox) / shownWidth, (crop.y() * viewSize.height - oy) / shownHeight,
          crop.width() * viewSize.width / shownWidth, crop.height() * viewSize.height / shownHeight};
}

std::vector<QrSymbol> CameraQrReaderView::symbolsInPicture(const Image& picture) {
  if (picture.isNull() || !picture.qimage()) return {};
  const QImage grey = picture.qimage()->convertToFormat(QImage::Format_Grayscale8);
  platform::GreyImage pixels(grey.width(), grey.height());
  for (int y = 0; y < grey.height(); ++y) {
    // Rows are copied one by one because QImage pads each to a multiple of 4 bytes: a grey row 10
    // pixels wide takes 12.
    std::memcpy(pixels.pixels.data() + pixels.index(0, y), grey.constScanLine(y), static_cast<size_t>(grey.width()));
  }
  platform::QrDecoder decoder;
  return decoder.decode(pixels);
}

// Decodes on the calling thread, not on the worker. An unreadable file and a picture without a
// code end in the same toast.
void CameraQrReaderView::readPictureFile(const std::string& path) {
  std::vector<QrSymbol> symbols = symbolsInPicture(Image::fromFile(path, 1));
  if (symbols.empty()) {
    // On the view that holds the reader, so that what its holder lays over
    // the picture (a scan frame, a dimmed border) does not cover the text.
    View* host = superview() ? superview() : static_cast<View*>(this);
    platform::textToast()->show(platform::localized(kNoCodeText), host, kToastSeconds);
    return;
  }
  // The reader may have been stopped while the chooser was open; the codes are then dropped
  // without a word.
  if (running_) deliverSymbols(std::move(symbols));
}

void CameraQrReaderView::choosePicture() {
  // At most one chooser belongs to the reader, so an earlier one is closed first.
  if (chooser_) chooser_->close();
  FileChooser::Request request = FileChooser::pictures(platform::localized(kChooseText));
  request.nameFilters = {platform::format(platform::localized("Pictures (%@)"),
                                          {"*.png *.jpg *.jpeg *.bmp *.gif *.PNG *.JPG *.JPEG *.BMP *.GIF"})};
  std::weak_ptr<View> weak = weakPtr();
  chooser_ = FileChooser::chooseFile(request, [weak](std::optional<std::string> path) {
    auto me = std::dynamic_pointer_cast<CameraQrReaderView>(weak.lock());
    if (!me) return;
    // Forgets the finished chooser before the file is read, so later calls do not close it again.
    me->chooser_.reset();
    if (path) me->readPictureFile(*path);
  });
}

void CameraQrReaderView::layoutSubviews() {
  QrReaderView::layoutSubviews();
  const Rect b = bounds();
  // The word that there is no camera shows in the frame a user aims at, at
  // its top, in the lines its words need.
  const Rect aim = scanRect().inset(EdgeInsets{8, 8, 8, 8});
  const double needed = std::ceil(noCameraLabel_->sizeThatFits(Size(aim.width(), 0)).height);
  // At least 24 high but never higher than the aimed frame: text that needs 60 in a frame of 40
  // gets 40.
  noCameraLabel_->setFrame(Rect(aim.minX(), aim.minY(), aim.width(), std::min(aim.height(), std::max(24.0, needed))));
  // Leaves 20 on each side up to a width of 220: a view 200 wide gives 160, one 320 wide gives
  // 220.
  const double width = std::min(220.0, std::max(0.0, b.width() - 40));
  chooseButton_->setFrame(Rect((b.width() - width) / 2, b.height() - 110, width, 40));
}

void CameraQrReaderView::draw(Painter& painter, const Rect& rect) {
  QrReaderView::draw(painter, rect);
  // Before the first frame (or without a camera) the preview is dark.
  if (shown_.isNull()) return painter.fillRect(bounds(), Color::blackColor());
  const Size view = bounds().size;
  const Size frame = shown_.size();
  if (frame.width <= 0 || frame.height <= 0) return;
  // Must stay the same aspect fill as in cropInFrame, or the part decoded would not be the part
  // seen in the scan frame.
  const double scale = std::max(view.width / frame.width, view.height / frame.height);
  const double w = frame.width * scale;
  const double h = frame.height * scale;
  painter.save();
  // The filled picture is larger than the view on one axis unless the proportions match, so the
  // overhang is cut off.
  painter.clipRect(bounds());
  painter.drawImage(shown_, Rect((view.width - w) / 2, (view.height - h) / 2, w, h));
  painter.restore();
}

}  // namespace ui
