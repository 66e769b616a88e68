// SPDX-License-Identifier: GPL-3.0-or-later
// A pushed screen that shows pictures one at a time: a swipe to the left
// shows the next, to the right the one before. Each photo is a picture, a
// file or a web address (loaded through the web image cache). The title reads
// "i / n". Its action button hands the current picture (PNG) to the share
// sheet of platform::ShareService (on the desktop that service records the
// call and shares nothing).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/ViewController.h"

namespace ui {

class PhotoBrowser;

// One photo: a picture, else a file path, else a web address.
struct Photo {
  Image image;
  std::string path;
  std::string url;

  static Photo withImage(const Image& image) { return {image, {}, {}}; }
  static Photo withPath(std::string path) { return {{}, std::move(path), {}}; }
  static Photo withUrl(std::string url) { return {{}, {}, std::move(url)}; }
};

class PhotoBrowserDelegate {
 public:
  virtual ~PhotoBrowserDelegate() = default;
  virtual size_t numberOfPhotosInPhotoBrowser(PhotoBrowser&) = 0;
  // Nothing past the end.
  virtual std::optional<Photo> photoAtIndex(PhotoBrowser&, size_t index) = 0;
};

class PhotoBrowser : public ViewController {
 public:
  explicit PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate);

  // ---- settings (before the screen shows)
  bool displayActionButton = true;
  bool displayNavArrows = false;
  bool displaySelectionButtons = false;
  bool enableGrid = false;
  bool startOnGrid = false;
  bool alwaysShowControls = false;
  bool zoomPhotosToFill = true;
  bool enableSwipeToDismiss = false;
  bool longPressSavesPhoto = false;

  size_t currentIndex() const { return index_; }
  // Clamped into the photos (0 without any).
  void setCurrentPhotoIndex(size_t index);
  size_t photoCount();
  void showNextPhoto();
  void showPreviousPhoto();
  // What the action button does: the current picture goes to the share
  // sheet; answers what the share service answered.
  bool actionButtonPressed();
  // The picture shown now (null while a web picture loads or none loads).
  Image shownImage() const { return imageView_ ? imageView_->image() : Image(); }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  void showCurrent();

  std::weak_ptr<PhotoBrowserDelegate> delegate_;
  size_t index_ = 0;
  std::shared_ptr<ImageView> imageView_;
};

}  // namespace ui
