// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/HQActionSheetDatePicker.h"

#include "platform/MainQueue.h"

namespace ui {

// Runs a bottom-sheet picker around a date wheel. Both factories end in setTitle, which stores the
// mode, dates and callbacks and then calls the base class's present; that calls back into
// buildWheel, which reads those fields. From then on selected_ follows the wheel, and the done
// button hands it to the callback. Everything runs on one object that a shared_ptr must own.
std::shared_ptr<HQActionSheetDatePicker> HQActionSheetDatePicker::sharedPickerView() {
  // Made once and kept for the life of the process.
  static const auto* shared = new std::shared_ptr<HQActionSheetDatePicker>(std::make_shared<HQActionSheetDatePicker>());
  return *shared;
}

std::shared_ptr<HQActionSheetDatePicker> HQActionSheetDatePicker::showPickerWithTitle(
    std::optional<std::string> title, DatePicker::Mode mode, std::optional<Date> selectedDate,
    std::optional<Date> minimumDate, std::optional<Date> maximumDate, std::string doneTitle, std::string cancelTitle,
    DoneBlock done, CancelBlock cancel) {
  // A second call replaces the dates and callbacks of the first, and the first caller's callbacks
  // are dropped without being called.
  auto picker = sharedPickerView();
  picker->setTitle(std::move(title), mode, selectedDate, minimumDate, maximumDate, std::move(doneTitle),
                   std::move(cancelTitle), std::move(done), std::move(cancel));
  return picker;
}

std::shared_ptr<HQActionSheetDatePicker> HQActionSheetDatePicker::initWithTitle(
    std::optional<std::string> title, DatePicker::Mode mode, std::optional<Date> selectedDate,
    std::optional<Date> minimumDate, std::optional<Date> maximumDate, std::string doneTitle, std::string cancelTitle,
    DoneBlock done, CancelBlock cancel) {
  auto picker = std::make_shared<HQActionSheetDatePicker>();
  picker->setTitle(std::move(title), mode, selectedDate, minimumDate, maximumDate, std::move(doneTitle),
                   std::move(cancelTitle), std::move(done), std::move(cancel));
  return picker;
}

void HQActionSheetDatePicker::setTitle(std::optional<std::string> title, DatePicker::Mode mode,
                                       std::optional<Date> selectedDate, std::optional<Date> minimumDate,
                                       std::optional<Date> maximumDate, std::string doneTitle, std::string cancelTitle,
                                       DoneBlock done, CancelBlock cancel) {
  mode_ = mode;
  selected_ = selectedDate;
  minimum_ = minimumDate;
  maximum_ = maximumDate;
  done_ = std::move(done);
  cancel_ = std::move(cancel);
  present(std::move(title), std::move(doneTitle), std::move(cancelTitle));
}

ViewPtr HQActionSheetDatePicker::buildWheel(Rect frame) {
  wheel_ = std::make_shared<DatePicker>(frame);
  wheel_->setDatePickerMode(mode_);
  // The limits go in before setDate so that the date read back below already lies within them.
  wheel_->setMaximumDate(maximum_);
  wheel_->setMinimumDate(minimum_);
  if (minuteInterval_ > 0) wheel_->setMinuteInterval(minuteInterval_);
  if (calendar_) wheel_->setCalendar(*calendar_);
  if (timeZone_) wheel_->setTimeZone(*timeZone_);
  if (locale_) wheel_->setLocale(*locale_);
  // Without a date the wheel shows the present moment (clamped), and done
  // reports what the user saw.
  wheel_->setDate(selected_ ? *selected_ : platform::mainQueue().now(), false);
  // Only a missing date is read back from the wheel; one the caller gave stays stored as passed
  // until the wheel reports a change.
  if (!selected_) selected_ = wheel_->date();
  // The picker owns the wheel and the wheel keeps this handler, so a strong capture would be a
  // cycle that keeps both alive.
  std::weak_ptr<View> weakSelf = weak_from_this();
  wheel_->addTarget(control_event::ValueChanged, [weakSelf](Control& control) {
    auto self = std::static_pointer_cast<HQActionSheetDatePicker>(weakSelf.lock());
    if (auto* wheel = dynamic_cast<DatePicker*>(&control); self && wheel) self->selected_ = wheel->date();
  });
  return wheel_;
}

void HQActionSheetDatePicker::didDoneButton() {
  // Taking the picker off the window may drop its last owner, so keep holds it until the callback
  // has returned.
  auto keep = shared_from_this();
  hide();
  if (!done_) return;
  // Runs a copy, because the callback may call setTitle on this same picker and so overwrite done_
  // while it is still executing.
  DoneBlock done = done_;
  done(*this, selected_.value_or(platform::mainQueue().now()));
}

void HQActionSheetDatePicker::didCancelButton() {
  // Escape arrives here too, through closeForEscape; a tap on the background only hides the sheet
  // and skips the callback.
  auto keep = shared_from_this();
  hide();
  if (!cancel_) return;
  CancelBlock cancel = cancel_;
  cancel(*this);
}

}  // namespace ui
