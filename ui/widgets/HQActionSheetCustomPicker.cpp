// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/HQActionSheetCustomPicker.h"

#include <algorithm>

namespace ui {

// Runs a bottom-sheet picker whose wheel content comes from a delegate. Both factories end in
// setTitle, which stores the request and then calls the base class's present; that calls back into
// buildWheel, so the fields have to be set before presenting. The delegate is held weakly and
// locked at each use: once it is gone, the wheel gets a null source and the buttons only close the
// sheet.
std::shared_ptr<HQActionSheetCustomPicker> HQActionSheetCustomPicker::sharedPickerView() {
  // Made once and kept for the life of the process.
  static const auto* shared =
      new std::shared_ptr<HQActionSheetCustomPicker>(std::make_shared<HQActionSheetCustomPicker>());
  return *shared;
}

std::shared_ptr<HQActionSheetCustomPicker> HQActionSheetCustomPicker::showPickerWithTitle(
    std::optional<std::string> title, const std::shared_ptr<HQActionSheetCustomPickerDelegate>& delegate,
    std::optional<std::vector<long>> initialSelections, std::string doneTitle, std::string cancelTitle,
    ViewPtr origin) {
  // A second call takes over the same picker: it replaces the earlier request, and the earlier
  // delegate hears neither success nor cancel.
  auto picker = sharedPickerView();
  picker->setTitle(std::move(title), delegate, std::move(initialSelections), std::move(doneTitle),
                   std::move(cancelTitle), std::move(origin));
  return picker;
}

std::shared_ptr<HQActionSheetCustomPicker> HQActionSheetCustomPicker::initWithTitle(
    std::optional<std::string> title, const std::shared_ptr<HQActionSheetCustomPickerDelegate>& delegate,
    std::optional<std::vector<long>> initialSelections, std::string doneTitle, std::string cancelTitle,
    ViewPtr origin) {
  auto picker = std::make_shared<HQActionSheetCustomPicker>();
  picker->setTitle(std::move(title), delegate, std::move(initialSelections), std::move(doneTitle),
                   std::move(cancelTitle), std::move(origin));
  return picker;
}

HQActionSheetCustomPicker::~HQActionSheetCustomPicker() = default;

void HQActionSheetCustomPicker::setTitle(std::optional<std::string> title,
                                         const std::shared_ptr<HQActionSheetCustomPickerDelegate>& delegate,
                                         std::optional<std::vector<long>> initialSelections, std::string doneTitle,
                                         std::string cancelTitle, ViewPtr origin) {
  delegate_ = delegate;
  selections_ = std::move(initialSelections);
  origin_ = std::move(origin);
  present(std::move(title), std::move(doneTitle), std::move(cancelTitle));
}

ViewPtr HQActionSheetCustomPicker::buildWheel(Rect frame) {
  wheel_ = std::make_shared<PickerView>(frame);
  auto delegate = delegate_.lock();
  wheel_->setDataSource(delegate);
  wheel_->setDelegate(delegate);
  wheel_->setShowsSelectionIndicator(true);
  if (delegate) delegate->configurePickerView(*wheel_);
  if (selections_) {
    // A row outside its column is clamped by the wheel, never read.
    for (size_t i = 0; i < selections_->size(); ++i) {
      // Narrows the long so the cast to int cannot overflow: -3 becomes 0 and 5000000000 becomes 1
      // << 30. The position i in the list is the column number.
      const long row = std::clamp<long>((*selections_)[i], 0, 1 << 30);
      wheel_->selectRow(static_cast<int>(row), static_cast<int>(i), false);
    }
    wheel_->reloadAllComponents();
  }
  if (delegate) delegate->actionSheetPicker(*this, *wheel_);
  return wheel_;
}

void HQActionSheetCustomPicker::didDoneButton() {
  // hide() gives up the window's hold on the picker, which may be the last one; keep holds the
  // object until the delegate call returns.
  auto keep = shared_from_this();
  hide();
  // The sheet is already off by now, so a delegate that presents this picker again does not have
  // its new sheet hidden here.
  if (auto delegate = delegate_.lock()) delegate->actionSheetPickerDidSucceed(*this, origin_);
}

void HQActionSheetCustomPicker::didCancelButton() {
  auto keep = shared_from_this();
  hide();
  if (auto delegate = delegate_.lock()) delegate->actionSheetPickerDidCancel(*this, origin_);
}

}  // namespace ui
