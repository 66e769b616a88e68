// SPDX-License-Identifier: GPL-3.0-or-later
// The picture taker, presented modally: it hands its delegate one picture
// from a source, or reports a cancel. On the desktop the photo library is a
// file chooser for PNG, JPEG and GIF files beside the window (the screen
// waits while it is open) and there is no camera. The delegate dismisses
// the taker; without a delegate it dismisses itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/FileChooser.h"
#include "ui/kit/Image.h"
#include "ui/kit/ViewController.h"

namespace ui {

class Button;
class ImagePickerController;
class Label;

// What was picked.
struct ImagePickerMediaInfo {
  std::string mediaType;  // ImagePickerController::kMediaTypeImage
  Image originalImage;    // with the file's orientation flag
  // The file's URL ("file:///..."), whose extension names its kind.
  std::string referenceURL;
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // Both dismiss the taker, animated, unless overridden.
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerMediaInfo& info);
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public ViewController {
 public:
  enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
  enum class CameraDevice { Rear = 0, Front = 1 };
  static constexpr const char* kMediaTypeImage = "public.image";
  static constexpr const char* kMediaTypeMovie = "public.movie";

  // The photo library and the saved-photos album are available (as files);
  // the camera never is on the desktop.
  static bool isSourceTypeAvailable(SourceType source);
  // The media types a source offers: still pictures for the available ones,
  // none for the camera.
  static std::vector<std::string> availableMediaTypesForSourceType(SourceType source);
  static bool isCameraDeviceAvailable(CameraDevice device);

  ImagePickerController();
  ~ImagePickerController() override;

  SourceType sourceType() const { return source_; }
  // Set before the taker is presented; an unavailable source is a misuse
  // and the taker then reports a cancel.
  void setSourceType(SourceType source) { source_ = source; }
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  CameraDevice cameraDevice() const { return cameraDevice_; }
  void setCameraDevice(CameraDevice device) { cameraDevice_ = device; }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Opens the file chooser again (closing one that is open).
  void chooseAgain();
  // The "Cancel" button: closes the chooser and reports a cancel.
  void cancel();
  // Whether the taker has answered (a picture or a cancel).
  bool hasAnswered() const { return answered_; }

  std::shared_ptr<Button> cancelButton() const { return cancelButton_; }
  std::shared_ptr<Button> chooseButton() const { return chooseButton_; }

 private:
  void openChooser();
  void closeChooser();
  // The chooser's answer: a picture file, or nothing.
  void picked(const std::optional<std::string>& path);
  void answerCancel();
  void layout();

  SourceType source_ = SourceType::PhotoLibrary;
  std::vector<std::string> mediaTypes_{kMediaTypeImage};
  CameraDevice cameraDevice_ = CameraDevice::Rear;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  std::shared_ptr<FileChooser::Session> chooser_;
  bool opened_ = false;
  bool answered_ = false;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> hintLabel_;
  std::shared_ptr<Button> cancelButton_;
  std::shared_ptr<Button> chooseButton_;
  ViewPtr bar_;
};

}  // namespace ui
