// SPDX-License-Identifier: GPL-3.0-or-later
// A bottom-sheet picker with one column of texts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/PickerView.h"
#include "ui/widgets/HQActionSheetPicker.h"

namespace ui {

// Holds a list of texts, a chosen index and two callbacks, and presents them on the shared sheet.
// A call to setTitle replaces all of them and rebuilds the wheel; from then on the index follows
// the user's choice until done or cancel closes the sheet.
class HQActionSheetStringPicker : public HQActionSheetPicker {
 public:
  using DoneBlock = std::function<void(HQActionSheetStringPicker&, long index, std::optional<std::string> text)>;
  using CancelBlock = std::function<void(HQActionSheetStringPicker&)>;

  // The one picker every call reuses.
  static std::shared_ptr<HQActionSheetStringPicker> sharedPickerView();
  // Absent rows show the title and buttons without a wheel.
  static std::shared_ptr<HQActionSheetStringPicker> showWithTitle(std::optional<std::string> title,
                                                                  std::optional<std::vector<std::string>> rows,
                                                                  long initialSelection, std::string doneTitle,
                                                                  std::string cancelTitle, DoneBlock done,
                                                                  CancelBlock cancel);
  // A separate picker, shown at once.
  static std::shared_ptr<HQActionSheetStringPicker> initWithTitle(std::optional<std::string> title,
                                                                  std::optional<std::vector<std::string>> rows,
                                                                  long initialSelection, std::string doneTitle,
                                                                  std::string cancelTitle, DoneBlock done,
                                                                  CancelBlock cancel);

  // Shows the sheet as well as storing the request, so the picker must already be owned by a
  // shared_ptr.
  void setTitle(std::optional<std::string> title, std::optional<std::vector<std::string>> rows, long initialSelection,
                std::string doneTitle, std::string cancelTitle, DoneBlock done, CancelBlock cancel);

  const std::optional<std::vector<std::string>>& data() const { return data_; }
  // Counts from 0. Until the user picks a row this is the initial selection as passed, which may
  // lie outside the rows.
  long selectedIndex() const { return selectedIndex_; }
  // Null before the first setTitle and when the rows are absent; otherwise a new wheel after each
  // setTitle.
  std::shared_ptr<PickerView> pickerView() const { return wheel_; }

  HQActionSheetStringPicker();
  ~HQActionSheetStringPicker() override;

 protected:
  ViewPtr buildWheel(Rect frame) override;
  void didDoneButton() override;
  void didCancelButton() override;

 private:
  // Nested so that it can reach the picker's private rows and index.
  class Source;
  std::optional<std::vector<std::string>> data_;
  long selectedIndex_ = 0;
  // An empty callback is allowed: its button then just closes the sheet.
  DoneBlock done_;
  CancelBlock cancel_;
  std::shared_ptr<Source> source_;
  std::shared_ptr<PickerView> wheel_;
};

}  // namespace ui
