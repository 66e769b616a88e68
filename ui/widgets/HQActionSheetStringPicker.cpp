// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/HQActionSheetStringPicker.h"

#include <algorithm>

namespace ui {

// Runs a bottom-sheet picker over one list of texts. Source feeds the wheel from the picker's
// data_ and writes each chosen row back to selectedIndex_, so the picker's own fields are the
// single state both sides share. Both factories end in setTitle, which stores the rows, index and
// callbacks before present calls back into buildWheel. The done button then turns the stored index
// into a text for the callback.
class HQActionSheetStringPicker::Source : public PickerViewDataSource, public PickerViewDelegate {
 public:
  explicit Source(HQActionSheetStringPicker& picker) : picker_(picker) {}
  int numberOfComponents(PickerView&) override { return 1; }
  int numberOfRows(PickerView&, int) override {
    return picker_.data_ ? static_cast<int>(picker_.data_->size()) : 0;
  }
  std::string titleForRow(PickerView&, int row, int) override {
    // A row outside the list yields an empty text instead of reading past the end.
    if (!picker_.data_ || row < 0 || row >= static_cast<int>(picker_.data_->size())) return {};
    return (*picker_.data_)[static_cast<size_t>(row)];
  }
  void didSelectRow(PickerView&, int row, int) override { picker_.selectedIndex_ = row; }

 private:
  // A plain reference, because the picker owns its Source through source_ and an owning pointer
  // back would form a cycle.
  HQActionSheetStringPicker& picker_;
};

// Source only stores the reference at this point and calls nothing on the picker, which is still
// being constructed.
HQActionSheetStringPicker::HQActionSheetStringPicker() : source_(std::make_shared<Source>(*this)) {}

HQActionSheetStringPicker::~HQActionSheetStringPicker() = default;

std::shared_ptr<HQActionSheetStringPicker> HQActionSheetStringPicker::sharedPickerView() {
  // Made once and kept for the life of the process.
  static const auto* shared = new std::shared_ptr<HQActionSheetStringPicker>(std::make_shared<HQActionSheetStringPicker>());
  return *shared;
}

std::shared_ptr<HQActionSheetStringPicker> HQActionSheetStringPicker::showWithTitle(
    std::optional<std::string> title, std::optional<std::vector<std::string>> rows, long initialSelection,
    std::string doneTitle, std::string cancelTitle, DoneBlock done, CancelBlock cancel) {
  // Each call takes over the one shared picker, so an earlier request still on screen is replaced
  // and its callbacks are never called.
  auto picker = sharedPickerView();
  picker->setTitle(std::move(title), std::move(rows), initialSelection, std::move(doneTitle), std::move(cancelTitle),
                   std::move(done), std::move(cancel));
  return picker;
}

std::shared_ptr<HQActionSheetStringPicker> HQActionSheetStringPicker::initWithTitle(
    std::optional<std::string> title, std::optional<std::vector<std::string>> rows, long initialSelection,
    std::string doneTitle, std::string cancelTitle, DoneBlock done, CancelBlock cancel) {
  auto picker = std::make_shared<HQActionSheetStringPicker>();
  picker->setTitle(std::move(title), std::move(rows), initialSelection, std::move(doneTitle), std::move(cancelTitle),
                   std::move(done), std::move(cancel));
  return picker;
}

void HQActionSheetStringPicker::setTitle(std::optional<std::string> title,
                                         std::optional<std::vector<std::string>> rows, long initialSelection,
                                         std::string doneTitle, std::string cancelTitle, DoneBlock done,
                                         CancelBlock cancel) {
  data_ = std::move(rows);
  // Stored as given, without a range check; buildWheel and didDoneButton each deal with an index
  // outside the list.
  selectedIndex_ = initialSelection;
  done_ = std::move(done);
  cancel_ = std::move(cancel);
  present(std::move(title), std::move(doneTitle), std::move(cancelTitle));
}

ViewPtr HQActionSheetStringPicker::buildWheel(Rect frame) {
  // Dropped first so that pickerView() does not return the previous wheel when there are no rows
  // this time.
  wheel_.reset();
  // Absent rows give a sheet with no wheel at all, while an empty list still gets one, with its
  // indicator and touch input off.
  if (!data_) return nullptr;
  wheel_ = std::make_shared<PickerView>(frame);
  wheel_->setDataSource(source_);
  wheel_->setDelegate(source_);
  // The wheel clamps a row outside the list; the stored index stays.
  const int row = selectedIndex_ < 0 ? 0 : static_cast<int>(std::min<long>(selectedIndex_, 1 << 30));
  wheel_->selectRow(row, 0, false);
  const bool any = !data_->empty();
  wheel_->setShowsSelectionIndicator(any);
  wheel_->setUserInteractionEnabled(any);
  return wheel_;
}

void HQActionSheetStringPicker::didDoneButton() {
  // Keeps the picker alive past hide(), which may release its last owner, until the callback
  // returns.
  auto keep = shared_from_this();
  hide();
  if (!done_) return;
  std::optional<std::string> text;
  // An index outside the list is reported with no text: with three rows and an untouched initial
  // index of 7, the callback gets 7 and an empty optional.
  if (data_ && selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(data_->size()))
    text = (*data_)[static_cast<size_t>(selectedIndex_)];
  // Runs a copy, as the callback may show this picker again and replace done_ during the call.
  DoneBlock done = done_;
  done(*this, selectedIndex_, text);
}

void HQActionSheetStringPicker::didCancelButton() {
  auto keep = shared_from_this();
  hide();
  if (!cancel_) return;
  CancelBlock cancel = cancel_;
  cancel(*this);
}

}  // namespace ui
