// SPDX-License-Identifier: GPL-3.0-or-later
// A bottom-sheet picker whose columns and rows a delegate supplies.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/PickerView.h"
#include "ui/widgets/HQActionSheetPicker.h"

namespace ui {

class HQActionSheetCustomPicker;

// The wheel's data source and delegate, told about the picker's buttons.
// Every operation is optional: the defaults do nothing.
class HQActionSheetCustomPickerDelegate : public PickerViewDataSource, public PickerViewDelegate {
 public:
  // Once the wheel is made, before its rows are selected: the delegate may
  // set it up (hide the selection indicator, ...).
  virtual void configurePickerView(PickerView&) {}
  // After the wheel is built and its rows selected.
  virtual void actionSheetPicker(HQActionSheetCustomPicker&, PickerView&) {}
  virtual void actionSheetPickerDidSucceed(HQActionSheetCustomPicker&, const ViewPtr& /*origin*/) {}
  virtual void actionSheetPickerDidCancel(HQActionSheetCustomPicker&, const ViewPtr& /*origin*/) {}
};

class HQActionSheetCustomPicker : public HQActionSheetPicker {
 public:
  static std::shared_ptr<HQActionSheetCustomPicker> sharedPickerView();
  static std::shared_ptr<HQActionSheetCustomPicker> showPickerWithTitle(
      std::optional<std::string> title, const std::shared_ptr<HQActionSheetCustomPickerDelegate>& delegate,
      std::optional<std::vector<long>> initialSelections, std::string doneTitle, std::string cancelTitle,
      ViewPtr origin);
  static std::shared_ptr<HQActionSheetCustomPicker> initWithTitle(
      std::optional<std::string> title, const std::shared_ptr<HQActionSheetCustomPickerDelegate>& delegate,
      std::optional<std::vector<long>> initialSelections, std::string doneTitle, std::string cancelTitle,
      ViewPtr origin);

  void setTitle(std::optional<std::string> title, const std::shared_ptr<HQActionSheetCustomPickerDelegate>& delegate,
                std::optional<std::vector<long>> initialSelections, std::string doneTitle, std::string cancelTitle,
                ViewPtr origin);

  std::shared_ptr<HQActionSheetCustomPickerDelegate> delegate() const { return delegate_.lock(); }
  const std::optional<std::vector<long>>& selections() const { return selections_; }
  ViewPtr origin() const { return origin_; }
  std::shared_ptr<PickerView> pickerView() const { return wheel_; }

  HQActionSheetCustomPicker() = default;
  ~HQActionSheetCustomPicker() override;

 protected:
  ViewPtr buildWheel(Rect frame) override;
  void didDoneButton() override;
  void didCancelButton() override;

 private:
  std::weak_ptr<HQActionSheetCustomPickerDelegate> delegate_;
  std::optional<std::vector<long>> selections_;
  ViewPtr origin_;
  std::shared_ptr<PickerView> wheel_;
};

}  // namespace ui
