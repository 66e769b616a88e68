// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's pictures: sending one picked from the photo library (stored
// in Documents with a small copy), and showing the chat's pictures in the
// photo browser, fetching a received one first.
#include "family/screens/ChatViewParts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include "family/ChatRules.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/WebImageCache.h"
#include "ui/widgets/CommonToolsImages.h"
#include "ui/widgets/DocumentPictures.h"
#include "ui/widgets/PictureOrientation.h"
#include "ui/kit/Window.h"
#include "ui/widgets/SharedViewHelpers.h"

using chat_screen::fileExists;

// The source keeps no pictures of its own: it reads the controller's photos_, which
// showPhotoBrowser fills before it makes the browser. An index past the end gives no photo.
std::optional<ui::Photo> ChatViewController::PhotoSource::photoAtIndex(ui::PhotoBrowser&, size_t index) {
  if (index >= owner_.photos_.size()) return std::nullopt;
  return owner_.photos_[index];
}

// The picture goes from the picker through saveToDocument to sendMediaMessage, and the message is
// made only when both files are on disk.
void ChatViewController::PickerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::ImagePickerMediaInfo& info) {
  picker.dismissViewController(true);
  std::string ext = std::filesystem::path(info.referenceURL).extension().string();
  // The extension is lowered so that ".GIF" and ".gif" are treated alike. The lambda takes an
  // unsigned char because tolower is undefined for negative values, which a plain char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // A choice with the extension .gif ends without being saved or sent.
  if (ext != ".gif") {
    if (const auto path = saveToDocument(info.originalImage)) {
      owner_.sendMediaMessage(MVMessage::imageMessageWithPath(*path, std::filesystem::path(*path).filename().string()));
    } else if (owner_.isViewLoaded()) {
      // Not sent: the picture could not be kept, and why is said.
      MVDataManager::showToast(storeWriteFaultText(storeWriteFaultOfFolder(platform::Paths::documents())),
                               ui::stackHost(owner_));
    }
  }
  // popTypeOfImagePicker set the default style for the picker; both ways out of it, choosing and
  // cancelling, set the light one again.
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void ChatViewController::PickerDelegate::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  picker.dismissViewController(true);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

std::vector<std::string> ChatViewController::getImageMessageLocalPath() const {
  return chat::imagePaths(messageArray_, platform::Paths::documents());
}

// The index counts in a list built just now by getImageMessageLocalPath, so it fits only a list
// taken from the same messages. That is why the callers ask for both at the same moment.
size_t ChatViewController::getImageMessageIndex(const std::shared_ptr<MVMessage>& message) const {
  return chat::imageIndex(getImageMessageLocalPath(), message ? message->_localPath : std::nullopt);
}

// A picture whose file is here opens at once. Otherwise only a received message with a remote path
// is fetched, and the browser opens from the download's callback.
void ChatViewController::imageCellBubbleViewTap(const std::shared_ptr<MVMessage>& message) {
  if (!message || message->_messageType <= 1) return;
  if (fileExists(message->_localPath)) {
    return showPhotoBrowser(getImageMessageLocalPath(), getImageMessageIndex(message));
  }
  // The image cell's tap stores this mark under the message id, true for a read-once picture. Once
  // it is set, the picture is not fetched a second time.
  const bool opened = platform::UserDefaults::standard().boolForKey(message->_messageId.value_or(""));
  if (message->_messageState != 2 || !message->_remotePath || message->_remotePath->empty() || opened) return;
  std::weak_ptr<ui::ProgressHUD> weakHud = sayFetching(ui::ProgressHUD::Mode::Indeterminate);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The closure holds the message strongly, so it lives until the download ends, but the
  // controller and the progress display only weakly. The new path is read from this captured
  // message and not from the callback's argument, so the download has to fill in _localPath of
  // this very object.
  MVYuntxIMHelper::sharedInstance()->downloadMediaMessage(
      message, [weak, weakHud, message](int32_t code, const std::shared_ptr<MVMessage>&) {
        auto self = std::static_pointer_cast<ChatViewController>(weak.lock());
        if (!self) return;
        if (auto h = weakHud.lock()) h->hide(true);
        if (code != 0) return self->toast(platform::localized("获取文件失败"));
        const std::string path = message->_localPath.value_or("");
        // The length is compared first because the subtraction is unsigned and would wrap for a
        // path shorter than the tail. For "a.jpg" the last 4 characters are compared from position
        // 1. Case counts: ".JPG" does not match.
        auto endsWith = [&path](const std::string& tail) {
          return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith(".jpg") || endsWith(".png"))
          self->showPhotoBrowser(self->getImageMessageLocalPath(), self->getImageMessageIndex(message));
      });
}

void ChatViewController::showPhotoBrowser(const std::vector<std::string>& paths, size_t index) {
  // An empty list leaves photos_ as it was. Otherwise the pictures are replaced before the browser
  // is made, since it reads them through photoSource_.
  if (!paths.empty()) {
    photos_.clear();
    for (const auto& p : paths) {
      if (ui::WebImageCache::isWebAddress(p)) photos_.push_back(ui::Photo::withUrl(p));
      else photos_.push_back(ui::Photo::withPath(p));
    }
  }
  auto browser = ui::make<ui::PhotoBrowser>(photoSource_);
  browser->displayActionButton = true;
  browser->displayNavArrows = false;
  browser->displaySelectionButtons = false;
  browser->enableGrid = false;
  browser->startOnGrid = false;
  browser->alwaysShowControls = false;
  browser->zoomPhotosToFill = true;
  browser->enableSwipeToDismiss = false;
  browser->longPressSavesPhoto = false;
  browser->setCurrentPhotoIndex(index);
  auto* navigation = navigationController();
  if (!navigation) return;
  navigation->push(browser, true);
  // The browser closes itself after a while: back to the chat, when the chat
  // is still on the stack but no longer on top.
  auto self = this->self();
  // The closure holds the chat strongly, so the controller lives at least until the timer fires.
  // By then the user may be back in the chat, which makes it the top one, or may have left it,
  // which takes it off the stack; in both cases nothing is popped.
  platform::mainQueue().after(kPhotoBrowserReturnMs, [self] {
    auto nav = self->navigationControllerPtr();
    if (!nav || nav->topViewController() == self) return;
    const auto& stack = nav->viewControllers();
    if (std::find(stack.begin(), stack.end(), self) == stack.end()) return;
    nav->popTo(self.get(), true);
  });
}

void ChatViewController::pictureBtnTap() { popTypeOfImagePicker(0); }

// The number is cast straight to SourceType without a check, so callers must pass one of its
// values.
void ChatViewController::popTypeOfImagePicker(int source) {
  endOperation();
  auto picker = ui::make<ui::ImagePickerController>();
  picker->setSourceType(static_cast<ui::ImagePickerController::SourceType>(source));
  picker->setMediaTypes({ui::ImagePickerController::kMediaTypeImage});
  picker->setDelegate(pickerDelegate_);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  presentViewController(picker, true);
}

// Writes two JPEG files or leaves none: the picture at the returned path and a small copy beside
// it. No result means that the picture was unusable or could not be written.
std::optional<std::string> ChatViewController::saveToDocument(const ui::Image& picture) {
  const ui::Image upright = ui::fixOrientation(picture);
  const ui::Size size = upright.size();
  // Written as a negation so that a size that is not a number fails too. The ratio below divides
  // by the height, which therefore has to be above 0.
  if (upright.isNull() || !(size.height > 0) || !(size.width > 0)) return std::nullopt;
  const std::string path = ui::newDocumentPicturePath();
  const double ratio = size.width / size.height;
  // The height is fixed and the width follows the ratio of the upright picture: 4000 by 3000 asks
  // for 1280 by 960, and 3000 by 4000 for 720 by 960. The small copy uses the same ratio with a
  // height of 90, so 120 by 90 for the first.
  const ui::Image large = CommonToolsImages::compressImage(upright, {960 * ratio, 960});
  if (!CommonToolsImages::writeJpeg(large, path, 0.5)) return std::nullopt;
  const ui::Image small = CommonToolsImages::compressImage(upright, {90 * ratio, 90});
  // The ending is added to the whole path, extension included; whoever looks for the small copy
  // has to build its name in the same way.
  if (!CommonToolsImages::writeJpeg(small, path + ".jpg_thum", 0.5)) {
    // Not kept half: the picture goes with its thumbnail.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }
  return path;
}
