// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/PickerView.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

// ------------------------------------------------------------ PickerView

PickerView::PickerView(Rect frame) : View(frame) {
  setBackgroundColor(Color::whiteColor());
  setClipsToBounds(true);
  // The handlers hold a plain pointer to this view, and do nothing for a recognizer that has no
  // view.
  pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.view()) onPan(static_cast<PanGestureRecognizer&>(g));
  });
  tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.view()) onTap(g);
  });
  addGestureRecognizer(pan_);
  addGestureRecognizer(tap_);
}

void PickerView::setDataSource(const std::shared_ptr<PickerViewDataSource>& ds) {
  dataSource_ = ds;
  reloadAllComponents();
}

void PickerView::setDelegate(const std::shared_ptr<PickerViewDelegate>& d) {
  delegate_ = d;
  placeRowViews();
  update();
}

// The data source takes a non-const picker, hence the cast; a negative count is read as none.
int PickerView::numberOfComponents() const {
  auto ds = dataSource();
  return ds ? std::max(0, ds->numberOfComponents(*const_cast<PickerView*>(this))) : 0;
}

int PickerView::numberOfRowsInComponent(int component) const {
  auto ds = dataSource();
  if (!ds || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0, ds->numberOfRows(*const_cast<PickerView*>(this), component));
}

// Answers -1 when there are no rows or no such component. The stored row is clamped on reading
// too, since the source may have shrunk since: a stored 9 of now 5 rows reads as 4.
int PickerView::selectedRowInComponent(int component) const {
  const int rows = numberOfRowsInComponent(component);
  if (rows <= 0) return -1;
  const int chosen = component < static_cast<int>(selected_.size()) ? selected_[static_cast<size_t>(component)] : 0;
  return std::clamp(chosen, 0, rows - 1);
}

// Moves the wheel without telling the delegate; userSelectRow is the one that reports.
void PickerView::selectRow(int row, int component, bool) {
  if (component < 0 || component >= numberOfComponents()) return;
  // The source may have gained components since the last reload.
  if (static_cast<int>(selected_.size()) <= component) selected_.resize(static_cast<size_t>(component) + 1, 0);
  const int rows = numberOfRowsInComponent(component);
  selected_[static_cast<size_t>(component)] = rows > 0 ? std::clamp(row, 0, rows - 1) : 0;
  placeRowViews();
  update();
}

void PickerView::reloadAllComponents() {
  const int n = numberOfComponents();
  selected_.resize(static_cast<size_t>(n), 0);
  // Selecting each stored row again clamps it to the new row count.
  for (int c = 0; c < n; ++c) selectRow(selected_[static_cast<size_t>(c)], c, false);
  // With no components the loop above does not run, so this call is what removes the old row
  // views.
  placeRowViews();
  update();
}

void PickerView::reloadComponent(int component) {
  if (component >= 0 && component < static_cast<int>(selected_.size()))
    selectRow(selected_[static_cast<size_t>(component)], component, false);
  update();
}

void PickerView::setShowsSelectionIndicator(bool v) {
  indicator_ = v;
  update();
}

double PickerView::rowHeightForComponent(int component) const {
  auto d = delegate();
  const double h = d ? d->rowHeightForComponent(*const_cast<PickerView*>(this), component) : -1;
  // A height of zero or less means the default, which also keeps the divisions by row height
  // valid.
  return h > 0 ? h : kDefaultRowHeight;
}

double PickerView::widthForComponent(int component) const {
  auto d = delegate();
  const double w = d ? d->widthForComponent(*const_cast<PickerView*>(this), component) : -1;
  if (w > 0) return w;
  const int n = numberOfComponents();
  // Components without their own width share what is left after 20 points: 320 wide with three
  // gives 100 each.
  return n > 0 ? (bounds().width() - 20) / n : 0;
}

// Uses the same centred layout as placeRowViews and draw; the three must agree, or touches land on
// the wrong column. Answers -1 beside the columns.
int PickerView::componentAt(double x) const {
  const int n = numberOfComponents();
  double total = 0;
  for (int c = 0; c < n; ++c) total += widthForComponent(c);
  double left = bounds().minX() + (bounds().width() - total) / 2;
  for (int c = 0; c < n; ++c) {
    const double w = widthForComponent(c);
    if (x >= left && x < left + w) return c;
    left += w;
  }
  return -1;
}

void PickerView::userSelectRow(int row, int component) {
  const int rows = numberOfRowsInComponent(component);
  if (rows <= 0) return;
  const int before = selectedRowInComponent(component);
  selectRow(row, component, true);
  const int after = selectedRowInComponent(component);
  // Compares clamped rows, so dragging past the last row while on it reports nothing.
  if (after == before) return;
  // Keeps the picker alive through the callback, in which its last owner may let it go.
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->didSelectRow(*this, after, component);
}

void PickerView::onPan(PanGestureRecognizer& pan) {
  using S = GestureRecognizer::State;
  if (pan.state() == S::Began) {
    dragComponent_ = componentAt(pan.locationInView(this).x);
    dragStartRow_ = selectedRowInComponent(dragComponent_);
  }
  if (dragComponent_ < 0) return;
  const double h = rowHeightForComponent(dragComponent_);
  // Dragging up moves to later rows: -70 points over rows of 32 is 2.19, so 2 rows. It counts from
  // the start row, so moves do not add up twice.
  const int moved = static_cast<int>(std::lround(-pan.translationInView(this).y / h));
  if (pan.state() == S::Began || pan.state() == S::Changed) {
    selectRow(dragStartRow_ + moved, dragComponent_, false);
  } else if (pan.state() == S::Ended || pan.state() == S::Cancelled) {
    // The drag has already moved the selection. Going back to the start row first lets
    // userSelectRow see the change and report the whole drag once.
    selectRow(dragStartRow_, dragComponent_, false);
    userSelectRow(dragStartRow_ + moved, dragComponent_);
    dragComponent_ = -1;
  }
}

void PickerView::onTap(GestureRecognizer& tap) {
  const Point p = tap.locationInView(this);
  const int c = componentAt(p.x);
  if (c < 0) return;
  const double h = rowHeightForComponent(c);
  // Counts rows from the centre one, whose band is h high around the middle. With rows of 32, a
  // tap 40 below the middle gives floor(56 / 32) = 1.
  const int offset = static_cast<int>(std::floor((p.y - bounds().midY() + h / 2) / h));
  if (offset != 0) userSelectRow(selectedRowInComponent(c) + offset, c);
}

// Answers nullptr for rows off the wheel and for those drawn as titles.
ViewPtr PickerView::viewForRow(int row, int component) const {
  auto it = rowViews_.find({component, row});
  return it == rowViews_.end() ? nullptr : it->second;
}

void PickerView::layoutSubviews() {
  View::layoutSubviews();
  // Only a new size changes which rows are on the wheel; adding the row
  // views lays the wheel out again, which must not ask for them anew.
  if (bounds().size != placedSize_) placeRowViews();
}

// Asks the delegate for a view for each row in reach and removes those no longer used. Rows it
// gives no view for are left to draw(). A nested call is dropped, not queued.
void PickerView::placeRowViews() {
  if (placing_) return;  // a delegate that reloads while giving a view
  placing_ = true;
  placedSize_ = bounds().size;
  auto before = std::move(rowViews_);
  rowViews_.clear();
  auto d = delegate();
  const Rect b = bounds();
  const int n = d ? numberOfComponents() : 0;
  double total = 0;
  for (int c = 0; c < n; ++c) total += widthForComponent(c);
  double left = b.minX() + (b.width() - total) / 2;
  for (int c = 0; c < n; ++c) {
    const double w = widthForComponent(c);
    const double h = rowHeightForComponent(c);
    const int rows = numberOfRowsInComponent(c);
    const int sel = selectedRowInComponent(c);
    // Rows to either side of the selected one: 216 high with rows of 32 gives ceil(3.375) + 1 = 5.
    const int visible = static_cast<int>(std::ceil(b.height() / h / 2)) + 1;
    for (int k = -visible; k <= visible; ++k) {
      const int row = sel + k;
      if (row < 0 || row >= rows) continue;
      ViewPtr reusing;
      // A former view is offered only to the same row of the same component.
      if (auto it = before.find({c, row}); it != before.end()) reusing = it->second;
      ViewPtr view = d->viewForRow(*this, row, c, reusing);
      if (!view) continue;
      view->setFrame(Rect(left, b.midY() - h / 2 + k * h, w, h));
      // Fades by a quarter per row from the centre: 1, 0.75, 0.5, then 0.25 for the rest.
      view->setAlpha(std::max(0.25, 1 - std::abs(k) * 0.25));
      // Leaves touches to the wheel's own pan and tap.
      view->setUserInteractionEnabled(false);
      if (view->superview() != this) addSubview(view);
      rowViews_[{c, row}] = view;
    }
    left += w;
  }
  for (auto& [key, view] : before) {
    bool kept = false;
    // Compares views rather than keys, as the delegate may return an old view for another row.
    for (const auto& [k2, v2] : rowViews_) kept = kept || v2 == view;
    if (!kept && view->superview() == this) view->removeFromSuperview();
  }
  placing_ = false;
}

void PickerView::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  auto d = delegate();
  const int n = numberOfComponents();
  double total = 0;
  for (int c = 0; c < n; ++c) total += widthForComponent(c);
  double left = b.minX() + (b.width() - total) / 2;
  for (int c = 0; c < n; ++c) {
    const double w = widthForComponent(c);
    const double h = rowHeightForComponent(c);
    const int rows = numberOfRowsInComponent(c);
    const int sel = selectedRowInComponent(c);
    const int visible = static_cast<int>(std::ceil(b.height() / h / 2)) + 1;
    for (int k = -visible; k <= visible; ++k) {
      const int row = sel + k;
      // Rows with a view of their own draw themselves; only the others get a title.
      if (row < 0 || row >= rows || rowViews_.count({c, row})) continue;
      const std::string title = d ? d->titleForRow(*this, row, c) : std::string();
      const double y = b.midY() - h / 2 + k * h;
      const double fade = std::max(0.25, 1 - std::abs(k) * 0.25);
      p.drawText(title, Rect(left, y, w, h), Font::system(k == 0 ? 21 : 19),
                 Color::blackColor().withAlpha(fade), TextAlignment::Center, 1);
    }
    left += w;
  }
  if (indicator_) {
    // The two lines frame the centre row, using the first component's height for the whole width.
    const double h = n > 0 ? rowHeightForComponent(0) : kDefaultRowHeight;
    p.fillRect(Rect(b.minX(), b.midY() - h / 2, b.width(), 0.5), Color::fromWhite(0.8));
    p.fillRect(Rect(b.minX(), b.midY() + h / 2, b.width(), 0.5), Color::fromWhite(0.8));
  }
}

// ------------------------------------------------------------ DatePicker

namespace {

// An empty name means the system's zone, an unknown one UTC.
QTimeZone zoneFor(const std::string& name) {
  if (name.empty()) return QTimeZone::systemTimeZone();
  QTimeZone z(QByteArray::fromStdString(name));
  return z.isValid() ? z : QTimeZone::utc();
}

QDateTime toQt(Date d, const QTimeZone& zone) {
  return QDateTime::fromMSecsSinceEpoch(platform::millisecondsSinceEpoch(d), zone);
}

Date fromQt(const QDateTime& dt) { return platform::dateFromMilliseconds(dt.toMSecsSinceEpoch()); }

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

}  // namespace

// Feeds the wheels from the date picker's settings and turns chosen rows back into a date or
// duration. It keeps no values itself, only a reference to its owner.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
 public:
  enum class Column { Year, Month, Day, Hour, Minute };
  explicit Wheels(DatePicker& owner) : owner_(owner) {}

  // The position in this list is the component's index, so rows, titles and selection all look
  // their column up here.
  std::vector<Column> columns() const {
    switch (owner_.mode_) {
      case Mode::Time:
      case Mode::CountDownTimer:
        return {Column::Hour, Column::Minute};
      case Mode::Date:
        return {Column::Year, Column::Month, Column::Day};
      default:
        return {Column::Year, Column::Month, Column::Day, Column::Hour, Column::Minute};
    }
  }
  int numberOfComponents(PickerView&) override { return static_cast<int>(columns().size()); }
  int numberOfRows(PickerView&, int c) override {
    switch (columns()[static_cast<size_t>(c)]) {
      case Column::Year: return kLastYear - kFirstYear + 1;
      case Column::Month: return 12;
      // Every month offers 31 days; didSelectRow shortens a day that does not exist.
      case Column::Day: return 31;
      case Column::Hour: return 24;
      // setMinuteInterval admits only divisors of 60, so 15 gives the four rows 00, 15, 30 and 45.
      case Column::Minute: return 60 / owner_.minuteInterval_;
    }
    return 0;
  }
  std::string titleForRow(PickerView&, int row, int c) override {
    char buffer[16];
    switch (columns()[static_cast<size_t>(c)]) {
      case Column::Year: std::snprintf(buffer, sizeof buffer, "%d", kFirstYear + row); break;
      case Column::Month:
      case Column::Day: std::snprintf(buffer, sizeof buffer, "%d", row + 1); break;
      case Column::Hour: std::snprintf(buffer, sizeof buffer, "%02d", row); break;
      case Column::Minute: std::snprintf(buffer, sizeof buffer, "%02d", row * owner_.minuteInterval_); break;
    }
    return buffer;
  }
  void didSelectRow(PickerView& wheel, int, int) override {
    const auto cols = columns();
    // Reads a column's selected row, or the fallback when the mode does not show that column.
    auto value = [&](Column col, int fallback) {
      for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == col) return wheel.selectedRowInComponent(static_cast<int>(i));
      return fallback;
    };
    if (owner_.mode_ == Mode::CountDownTimer) {
      // Hour row 1 and minute row 2 at an interval of 15 give 3600 + 1800 = 5400 seconds.
      owner_.countDown_ = value(Column::Hour, 0) * 3600.0 + value(Column::Minute, 0) * owner_.minuteInterval_ * 60.0;
      owner_.sendActionsForControlEvents(control_event::ValueChanged);
      return;
    }
    const QTimeZone zone = zoneFor(owner_.timeZone_);
    const QDateTime now = toQt(owner_.date_, zone);
    // The part the mode does not show is kept from the current date: the day in Time mode, the
    // time of day in Date mode.
    const int year = owner_.mode_ == Mode::Time ? now.date().year() : kFirstYear + value(Column::Year, 0);
    const int month = owner_.mode_ == Mode::Time ? now.date().month() : value(Column::Month, 0) + 1;
    int day = owner_.mode_ == Mode::Time ? now.date().day() : value(Column::Day, 0) + 1;
    // Choosing February 2023 with day 31 gives 28; userPicked then turns the day wheel to match.
    day = std::min(day, QDate(year, month, 1).daysInMonth());
    const int hour = owner_.mode_ == Mode::Date ? now.time().hour() : value(Column::Hour, 0);
    const int minute = owner_.mode_ == Mode::Date ? now.time().minute() : value(Column::Minute, 0) * owner_.minuteInterval_;
    const QDateTime picked(QDate(year, month, day), QTime(hour, minute), zone);
    owner_.userPicked(fromQt(picked));
  }

 private:
  DatePicker& owner_;
};

DatePicker::DatePicker(Rect frame) : Control(frame) {
  date_ = platform::mainQueue().now();
  wheel_ = make<PickerView>(bounds());
  // Must exist before the wheel is given its source, which asks for columns at once.
  wheels_ = std::make_shared<Wheels>(*this);
  wheel_->setDataSource(wheels_);
  wheel_->setDelegate(wheels_);
  addSubview(wheel_);
  syncWheels();
}

void DatePicker::setDatePickerMode(Mode mode) {
  // Set before the reload, since columns() reads it.
  mode_ = mode;
  wheel_->reloadAllComponents();
  syncWheels();
}

Date DatePicker::clamp(Date d) const {
  if (minimum_ && d < *minimum_) d = *minimum_;
  // Checked last, so the maximum wins if the limits cross.
  if (maximum_ && d > *maximum_) d = *maximum_;
  return d;
}

void DatePicker::setDate(Date date, bool) {
  date_ = clamp(date);
  syncWheels();
}

void DatePicker::setMinimumDate(std::optional<Date> d) {
  minimum_ = d;
  // Sets the same date again to bring it within the new limit; no event is sent.
  setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<Date> d) {
  maximum_ = d;
  setDate(date_);
}

void DatePicker::setMinuteInterval(int minutes) {
  // Other intervals, such as 7, are ignored and the old one stays.
  if (minutes < 1 || minutes > 30 || 60 % minutes != 0) return;
  minuteInterval_ = minutes;
  wheel_->reloadAllComponents();
  syncWheels();
}

void DatePicker::setTimeZone(const std::string& zone) {
  // The moment stays the same; only the wheels' reading of it changes.
  timeZone_ = zone;
  syncWheels();
}

void DatePicker::setCountDownDuration(double seconds) {
  // 23:59 is the last time the two wheels can show.
  countDown_ = std::clamp(seconds, 0.0, 23 * 3600.0 + 59 * 60.0);
  syncWheels();
}

void DatePicker::userPicked(Date date) {
  date_ = clamp(date);
  // Turns the wheels to the clamped date before listeners are told, so they find both in
  // agreement.
  syncWheels();
  sendActionsForControlEvents(control_event::ValueChanged);
}

// Goes through selectRow, which does not call the delegate, so this cannot loop back into
// didSelectRow.
void DatePicker::syncWheels() {
  const auto cols = wheels_->columns();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (mode_ == Mode::CountDownTimer) {
    hour = static_cast<int>(countDown_ / 3600);
    minute = static_cast<int>(std::fmod(countDown_, 3600) / 60);
  } else {
    const QDateTime dt = toQt(date_, zoneFor(timeZone_));
    year = dt.date().year();
    month = dt.date().month();
    day = dt.date().day();
    hour = dt.time().hour();
    minute = dt.time().minute();
  }
  for (size_t i = 0; i < cols.size(); ++i) {
    int row = 0;
    switch (cols[i]) {
      // Row 124 is 2024; selectRow clamps years outside the range to the nearest end.
      case Wheels::Column::Year: row = year - kFirstYear; break;
      case Wheels::Column::Month: row = month - 1; break;
      case Wheels::Column::Day: row = day - 1; break;
      case Wheels::Column::Hour: row = hour; break;
      // Rounds down: minute 37 at an interval of 15 shows row 2, 30, while date_ keeps 37.
      case Wheels::Column::Minute: row = minute / minuteInterval_; break;
    }
    wheel_->selectRow(row, static_cast<int>(i), false);
  }
}

void DatePicker::layoutSubviews() { wheel_->setFrame(bounds()); }

}  // namespace ui
