// SPDX-License-Identifier: GPL-3.0-or-later
// A bottom-sheet picker with a date and time wheel.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Types.h"
#include "ui/kit/PickerView.h"
#include "ui/widgets/HQActionSheetPicker.h"

namespace ui {

// Holds one date request at a time and presents it on the shared sheet. The request (mode, dates,
// callbacks) is replaced as a whole by setTitle, while the interval, locale, calendar and time
// zone are separate settings that outlive it. Both kinds are read when the wheel is built, which
// happens inside setTitle.
class HQActionSheetDatePicker : public HQActionSheetPicker {
 public:
  using DoneBlock = std::function<void(HQActionSheetDatePicker&, Date selected)>;
  using CancelBlock = std::function<void(HQActionSheetDatePicker&)>;

  static std::shared_ptr<HQActionSheetDatePicker> sharedPickerView();
  // Without a selected date the wheel shows the present moment clamped into
  // the minimum and maximum, and that becomes the selected date.
  static std::shared_ptr<HQActionSheetDatePicker> showPickerWithTitle(
      std::optional<std::string> title, DatePicker::Mode mode, std::optional<Date> selectedDate,
      std::optional<Date> minimumDate, std::optional<Date> maximumDate, std::string doneTitle,
      std::string cancelTitle, DoneBlock done, CancelBlock cancel);
  // Makes a separate picker that leaves the shared one alone, and shows it at once.
  static std::shared_ptr<HQActionSheetDatePicker> initWithTitle(
      std::optional<std::string> title, DatePicker::Mode mode, std::optional<Date> selectedDate,
      std::optional<Date> minimumDate, std::optional<Date> maximumDate, std::string doneTitle,
      std::string cancelTitle, DoneBlock done, CancelBlock cancel);

  // Also shows the sheet, closing it first if it is up. The picker must already be owned by a
  // shared_ptr.
  void setTitle(std::optional<std::string> title, DatePicker::Mode mode, std::optional<Date> selectedDate,
                std::optional<Date> minimumDate, std::optional<Date> maximumDate, std::string doneTitle,
                std::string cancelTitle, DoneBlock done, CancelBlock cancel);

  DatePicker::Mode datePickerMode() const { return mode_; }
  // Follows the wheel while the sheet is up and keeps its last value after closing, even after a
  // cancel.
  std::optional<Date> selectedDate() const { return selected_; }
  std::optional<Date> minimumDate() const { return minimum_; }
  std::optional<Date> maximumDate() const { return maximum_; }
  // Kept across calls; 0 and absent leave the wheel's own defaults.
  int minuteInterval() const { return minuteInterval_; }
  // This and the setters below do not touch a wheel already built; they take effect at the next
  // setTitle.
  void setMinuteInterval(int minutes) { minuteInterval_ = minutes; }
  void setLocale(std::optional<std::string> locale) { locale_ = std::move(locale); }
  void setCalendar(std::optional<std::string> calendar) { calendar_ = std::move(calendar); }
  void setTimeZone(std::optional<std::string> zone) { timeZone_ = std::move(zone); }
  // Null before the first setTitle, and a new object after each one, so don't hold on to it.
  std::shared_ptr<DatePicker> pickerView() const { return wheel_; }

  HQActionSheetDatePicker() = default;

 protected:
  ViewPtr buildWheel(Rect frame) override;
  void didDoneButton() override;
  void didCancelButton() override;

 private:
  DatePicker::Mode mode_ = DatePicker::Mode::DateAndTime;
  std::optional<Date> selected_, minimum_, maximum_;
  int minuteInterval_ = 0;
  std::optional<std::string> locale_, calendar_, timeZone_;
  // Either callback may be empty; its button then only closes the sheet.
  DoneBlock done_;
  CancelBlock cancel_;
  // The same wheel the base class holds as a plain view, kept here with its concrete type.
  std::shared_ptr<DatePicker> wheel_;
};

}  // namespace ui
