// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/PhotoBrowser.h"

#include <algorithm>

#include "platform/ShareService.h"
#include "ui/widgets/ShareOutcome.h"
#include "platform/Strings.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/WebImageCache.h"

namespace ui {

// Pages through the photos of a delegate. Swipes end in setCurrentPhotoIndex, which clamps index_
// and, once the view is loaded, has showCurrent refresh title and picture; an index set earlier
// waits for viewDidLoad. Count and photo are asked of the delegate anew each time. It is held
// weakly, and when it is gone the browser behaves as if there were no photos.
PhotoBrowser::PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate) : delegate_(std::move(delegate)) {}

size_t PhotoBrowser::photoCount() {
  auto d = delegate_.lock();
  return d ? d->numberOfPhotosInPhotoBrowser(*this) : 0;
}

void PhotoBrowser::setCurrentPhotoIndex(size_t index) {
  const size_t count = photoCount();
  // With 5 photos, index 9 becomes 4. Zero photos is handled apart because count - 1 would wrap
  // round to a huge unsigned value.
  index_ = count == 0 ? 0 : std::min(index, count - 1);
  if (isViewLoaded()) showCurrent();
}

void PhotoBrowser::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(Color::blackColor());
  imageView_ = make<ImageView>(root->bounds());
  imageView_->setIdentifier("photoBrowserImage");
  // zoomPhotosToFill and displayActionButton are read only here, so changing them after loading
  // has no effect.
  imageView_->setContentMode(zoomPhotosToFill ? ContentMode::ScaleAspectFill : ContentMode::ScaleAspectFit);
  imageView_->setClipsToBounds(true);
  imageView_->setUserInteractionEnabled(true);
  root->addSubview(imageView_);
  // The closures below are kept by objects this screen holds, so they take a weak pointer; a
  // strong one would keep the screen alive through itself.
  std::weak_ptr<ViewController> weak = weakSelf();
  auto swipe = [&](int direction, void (PhotoBrowser::*step)()) {
    auto recognizer = std::make_shared<SwipeGestureRecognizer>([weak, step](GestureRecognizer& g) {
      auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock());
      if (self && g.state() == GestureRecognizer::State::Ended) ((*self).*step)();
    });
    recognizer->direction = direction;
    imageView_->addGestureRecognizer(recognizer);
  };
  swipe(SwipeGestureRecognizer::Left, &PhotoBrowser::showNextPhoto);
  swipe(SwipeGestureRecognizer::Right, &PhotoBrowser::showPreviousPhoto);
  if (displayActionButton) {
    navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle(platform::localized("分享"), [weak](BarButtonItem&) {
          if (auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock())) self->actionButtonPressed();
        }));
  }
  showCurrent();
}

void PhotoBrowser::viewWillAppear(bool) {
  // The view may have changed size since viewDidLoad took its bounds.
  if (imageView_) imageView_->setFrame(view()->bounds());
}

void PhotoBrowser::showNextPhoto() {
  if (index_ + 1 < photoCount()) setCurrentPhotoIndex(index_ + 1);
}

void PhotoBrowser::showPreviousPhoto() {
  // Stops at the first photo; index_ is unsigned and would wrap below 0.
  if (index_ > 0) setCurrentPhotoIndex(index_ - 1);
}

void PhotoBrowser::showCurrent() {
  const size_t count = photoCount();
  setTitle(count == 0 ? std::string() : std::to_string(index_ + 1) + " / " + std::to_string(count));
  // Clears the old picture first, so it does not stand under the new title while a web picture
  // loads or when there is no photo. shownImage is null meanwhile.
  imageView_->setImage(Image());
  auto d = delegate_.lock();
  const auto photo = d && count > 0 ? d->photoAtIndex(*this, index_) : std::nullopt;
  if (!photo) return;
  if (!photo->image.isNull()) return imageView_->setImage(photo->image);
  if (!photo->path.empty()) return imageView_->setImage(Image::fromFile(photo->path));
  if (!photo->url.empty()) {
    std::weak_ptr<ViewController> weak = weakSelf();
    // Remembers which photo was asked for. If the picture for index 2 arrives after a swipe to 3,
    // the comparison drops it instead of covering photo 3.
    const size_t shown = index_;
    WebImageCache::shared().load(photo->url, [weak, shown](const Image& image) {
      auto self = std::static_pointer_cast<PhotoBrowser>(weak.lock());
      if (self && self->index_ == shown && self->imageView_) self->imageView_->setImage(image);
    });
  }
}

bool PhotoBrowser::actionButtonPressed() {
  const Image image = shownImage();
  // Nothing is shared while a picture is still loading or failed to load.
  if (image.isNull()) return false;
  platform::ShareSheet sheet;
  sheet.image = image.pngData();
  return presentShareSheet(sheet, view().get());
}

}  // namespace ui
