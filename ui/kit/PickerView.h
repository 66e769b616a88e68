// SPDX-License-Identifier: GPL-3.0-or-later
// Wheels: columns of rows from a data source, titles and widths from a
// delegate. A selection outside the rows is clamped, never read past the end.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponents(PickerView&) = 0;
  virtual int numberOfRows(PickerView&, int component) = 0;
};

// Widths and heights below 0 mean "the wheel's default".
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string titleForRow(PickerView&, int /*row*/, int /*component*/) { return {}; }
  virtual double widthForComponent(PickerView&, int /*component*/) { return -1; }
  virtual double rowHeightForComponent(PickerView&, int /*component*/) { return -1; }
  // Sent when the user moves a wheel, not for selectRow.
  virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
  // A view shown for the row in place of its title, or nullptr for the
  // title. `reusing` is the view the row showed before, if any. Row views
  // are laid out over the row and take no touches: the wheel keeps them.
  virtual ViewPtr viewForRow(PickerView&, int /*row*/, int /*component*/, ViewPtr /*reusing*/) { return nullptr; }
};

class PickerView : public View {
 public:
  static constexpr double kDefaultRowHeight = 32;
  static constexpr double kHeight = 216;

  explicit PickerView(Rect frame = {});

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<PickerViewDataSource>& ds);
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<PickerViewDelegate>& d);

  int numberOfComponents() const;
  int numberOfRowsInComponent(int component) const;
  // The selected row of the column, clamped into its rows (-1 when it has none).
  int selectedRowInComponent(int component) const;
  void selectRow(int row, int component, bool animated);
  void reloadAllComponents();
  void reloadComponent(int component);
  bool showsSelectionIndicator() const { return indicator_; }
  void setShowsSelectionIndicator(bool v);
  double rowHeightForComponent(int component) const;
  double widthForComponent(int component) const;
  // The column under x (bounds coordinates), or -1.
  int componentAt(double x) const;
  // What the user's moving a wheel does: select and tell the delegate.
  void userSelectRow(int row, int component);

  // The view the delegate gave for a row now on the wheel, or nullptr.
  ViewPtr viewForRow(int row, int component) const;

  void draw(Painter& painter, const Rect& rect) override;
  void layoutSubviews() override;

 private:
  // Asks the delegate for the views of the rows on the wheel and lays them
  // out over their rows.
  void placeRowViews();
  void onPan(PanGestureRecognizer& pan);
  void onTap(GestureRecognizer& tap);
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> selected_;
  bool indicator_ = true;
  int dragComponent_ = -1;
  int dragStartRow_ = 0;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  std::map<std::pair<int, int>, ViewPtr> rowViews_;  // (component, row) -> view
  bool placing_ = false;
  Size placedSize_{-1, -1};  // the bounds the row views were placed for
};

using PickerViewPtr = std::shared_ptr<PickerView>;

// The date wheel: mode 0 time, 1 date, 2 date and time, 3 count-down.
class DatePicker : public Control {
 public:
  enum class Mode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

  explicit DatePicker(Rect frame = {});

  Mode datePickerMode() const { return mode_; }
  void setDatePickerMode(Mode mode);
  Date date() const { return date_; }
  // Clamped into the minimum and maximum; no value-changed.
  void setDate(Date date, bool animated = false);
  std::optional<Date> minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<Date> d);
  std::optional<Date> maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<Date> d);
  int minuteInterval() const { return minuteInterval_; }
  // 1 to 30 and a divisor of 60; other values are ignored.
  void setMinuteInterval(int minutes);
  std::string locale() const { return locale_; }
  void setLocale(const std::string& locale) { locale_ = locale; }
  std::string calendar() const { return calendar_; }
  void setCalendar(const std::string& calendar) { calendar_ = calendar; }
  // An IANA name ("Asia/Shanghai"); empty: the system's.
  std::string timeZone() const { return timeZone_; }
  void setTimeZone(const std::string& zone);
  double countDownDuration() const { return countDown_; }  // seconds
  void setCountDownDuration(double seconds);

  std::shared_ptr<PickerView> wheel() const { return wheel_; }
  // The date the wheels show (in the time zone) with the user's choice
  // applied: the date moves, is clamped and rounded to the minute interval,
  // and value-changed is sent.
  void userPicked(Date date);

  void layoutSubviews() override;
  bool wantsTouches() const override { return false; }

 private:
  class Wheels;
  void syncWheels();
  Date clamp(Date d) const;
  Mode mode_ = Mode::DateAndTime;
  Date date_;
  std::optional<Date> minimum_, maximum_;
  int minuteInterval_ = 1;
  std::string locale_, calendar_, timeZone_;
  double countDown_ = 0;
  std::shared_ptr<PickerView> wheel_;
  std::shared_ptr<Wheels> wheels_;
};

using DatePickerPtr = std::shared_ptr<DatePicker>;

}  // namespace ui
