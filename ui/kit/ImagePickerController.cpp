// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ImagePickerController.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

#include "platform/Strings.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/Misuse.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// Runs a single pick from a file chooser. The first appearance opens the chooser, its reply
// arrives in picked, and the delegate gets either the decoded picture or a cancel; the Cancel
// button joins the same path at answerCancel. chooser_ holds the current session, which is closed
// before another is opened and when the screen goes away. opened_ limits the automatic opening to
// one time, and answered_ does the same for the answer.
constexpr double kBarHeight = 64;

Color tint() { return Color::fromRGB255(0, 122, 255); }

std::shared_ptr<Button> textButton(const std::string& title, const std::string& identifier) {
  auto button = make<Button>(Rect{}, Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(tint());
  button->setIdentifier(identifier);
  return button;
}

}  // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController& picker, const ImagePickerMediaInfo&) {
  picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewController(true);
}

bool ImagePickerController::isSourceTypeAvailable(SourceType source) { return source != SourceType::Camera; }

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(SourceType source) {
  if (!isSourceTypeAvailable(source)) return {};
  return {kMediaTypeImage};
}

bool ImagePickerController::isCameraDeviceAvailable(CameraDevice) { return false; }

ImagePickerController::ImagePickerController() = default;

// A reply arriving after this point would find the weak pointer expired, so a session still open
// is closed.
ImagePickerController::~ImagePickerController() { closeChooser(); }

void ImagePickerController::loadView() {
  auto root = ui::screenView(Color::whiteColor());
  root->setIdentifier("imagePicker");

  bar_ = make<View>(Rect{});
  bar_->setBackgroundColor(Color::fromWhite(0.97));
  root->addSubview(bar_);
  titleLabel_ = std::make_shared<Label>(Rect{});
  titleLabel_->setText(platform::localized("Photos"));
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  bar_->addSubview(titleLabel_);

  // The picker owns the buttons, so a strong capture in their handlers would keep it alive in a
  // cycle.
  std::weak_ptr<ViewController> weak = weakSelf();
  auto self = [weak] { return std::dynamic_pointer_cast<ImagePickerController>(weak.lock()); };
  cancelButton_ = textButton(platform::localized("Cancel"), "imagePickerCancel");
  cancelButton_->addTarget(control_event::TouchUpInside, [self](Control&) {
    if (auto me = self()) me->cancel();
  });
  bar_->addSubview(cancelButton_);

  hintLabel_ = std::make_shared<Label>(Rect{});
  hintLabel_->setText(platform::localized("Choose a picture in the file window."));
  hintLabel_->setTextAlignment(TextAlignment::Center);
  hintLabel_->setTextColor(Color::grayColor());
  hintLabel_->setNumberOfLines(0);
  root->addSubview(hintLabel_);
  chooseButton_ = textButton(platform::localized("Choose a File…"), "imagePickerChoose");
  chooseButton_->addTarget(control_event::TouchUpInside, [self](Control&) {
    if (auto me = self()) me->chooseAgain();
  });
  root->addSubview(chooseButton_);
  setView(root);
  // Comes after setView because layout reads the view's bounds.
  layout();
}

void ImagePickerController::layout() {
  if (!bar_) return;
  const Rect b = view()->bounds();
  bar_->setFrame(Rect(0, 0, b.width(), kBarHeight));
  // The cancel button is as wide as its word needs (72 points at least, a
  // third of the bar at most); the title is centred in what is left.
  const double cancelWord = textWidth(cancelButton_->titleForState(control_state::Normal), cancelButton_->titleLabel()->font());
  // In a bar 400 wide, a word of 50.3 needs 67 and gets 72, one of 90 gets 106, and one of 200 is
  // cut to 133.3. The inner max keeps the upper bound from falling below 72 in a bar narrower than
  // 216, as std::clamp requires.
  const double cancel = std::clamp(std::ceil(cancelWord) + 16, 72.0, std::max(72.0, b.width() / 3));
  // The same width is kept free on both sides, so the title stays in the middle of the bar: at 400
  // wide with a 72 point button it runs from 80 to 320.
  const double side = cancel + 8;
  titleLabel_->setFrame(Rect(side, 20, std::max(0.0, b.width() - 2 * side), 44));
  cancelButton_->setFrame(Rect(b.width() - side, 20, cancel, 44));
  hintLabel_->setFrame(Rect(20, b.height() / 2 - 60, std::max(0.0, b.width() - 40), 60));
  chooseButton_->setFrame(Rect(20, b.height() / 2 + 10, std::max(0.0, b.width() - 40), 44));
}

void ImagePickerController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // The bounds may have changed since loadView laid the views out.
  layout();
  // When the screen appears again, the chooser stays closed until the user presses the choose
  // button.
  if (opened_ || answered_) return;
  opened_ = true;
  if (!isSourceTypeAvailable(source_)) {
    reportMisuse("a picture taker was presented for a source that is not available");
    // The misuse still ends in an answer, so a delegate waiting for one is not left without it.
    answerCancel();
    return;
  }
  openChooser();
}

void ImagePickerController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  // Only the session ends here; no answer is given, so the picker can still be used if it comes
  // back.
  closeChooser();
}

void ImagePickerController::openChooser() {
  closeChooser();
  std::weak_ptr<ViewController> weak = weakSelf();
  chooser_ = FileChooser::chooseFile(FileChooser::pictures(platform::localized("Photos")),
                                     [weak](std::optional<std::string> path) {
                                       if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weak.lock()))
                                         me->picked(path);
                                     });
}

void ImagePickerController::closeChooser() {
  // chooser_ is emptied before close() runs, so if closing leads back here there is no session
  // left to close twice.
  if (auto chooser = std::exchange(chooser_, nullptr)) chooser->close();
}

void ImagePickerController::chooseAgain() {
  if (answered_) return;
  openChooser();
}

void ImagePickerController::cancel() {
  if (answered_) return;
  // Should closing bring a reply without a path, picked reports the cancel and the answerCancel
  // below finds answered_ set.
  closeChooser();
  answerCancel();
}

void ImagePickerController::picked(const std::optional<std::string>& path) {
  // The session has replied, so it is released without close(), even when the reply comes too late
  // to count.
  chooser_.reset();
  if (answered_) return;
  if (!path) return answerCancel();
  // Only a file that decodes as a picture is picked.
  const Image image = Image::fromFile(*path, 1);
  // A file that cannot be decoded ends the pick as a cancel; the chooser is not offered again.
  if (image.isNull()) return answerCancel();
  ImagePickerMediaInfo info;
  info.mediaType = kMediaTypeImage;
  info.originalImage = image;
  info.referenceURL = qt::str(QUrl::fromLocalFile(qt::str(*path)).toString(QUrl::FullyEncoded));
  // Set before the delegate is called, so a cancel() made from inside that call does nothing.
  answered_ = true;
  // The delegate may release the picker during the call; this reference keeps it alive until the
  // method returns.
  auto keep = weakSelf().lock();
  if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
  else dismissViewController(true);
}

void ImagePickerController::answerCancel() {
  if (answered_) return;
  answered_ = true;
  auto keep = weakSelf().lock();
  if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
  else dismissViewController(true);
}

}  // namespace ui
