// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/LineChartView.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "ui/kit/Label.h"
#include "ui/kit/Painter.h"
#include "ui/kit/QtBridge.h"

namespace ui {

namespace {

// Room around the plot: the value axis on the left, two-line x labels below.
constexpr double kLeftMargin = 34;
constexpr double kRightMargin = 12;
constexpr double kTopMargin = 10;
constexpr double kBottomMargin = 34;
constexpr double kPointSize = 18;  // the touch target; the dot is smaller
constexpr double kDotSize = 8;
// Also the limit up to which every label shows, whatever the data source answers about showing
// them all.
constexpr size_t kSparseLabelCount = 5;

Color lineGray() { return Color::fromWhite(0.85); }

// A plotted point: a dot in the series colour that reports a touch lifted
// inside it.
class PointView : public View {
 public:
  PointView(Rect frame, Color color, std::function<void(View&)> touched)
      : View(frame), color_(color), touched_(std::move(touched)) {
    setBackgroundColor(Color::clearColor());
  }
  bool wantsTouches() const override { return true; }
  void touchEnded(Point p) override {
    // A touch that slides off the point before lifting reports nothing, and neither does a point
    // made without a callback.
    if (pointInside(p) && touched_) touched_(*this);
  }
  void draw(Painter& painter, const Rect&) override {
    const Rect b = bounds();
    const Rect dot{b.midX() - kDotSize / 2, b.midY() - kDotSize / 2, kDotSize, kDotSize};
    // The white fill goes first so that it hides the series line under the dot and leaves the
    // coloured ring whole.
    painter.fillEllipse(dot, Color::whiteColor());
    painter.strokeEllipse(dot, color_, 2);
  }

 private:
  Color color_;
  std::function<void(View&)> touched_;
};

// Reads the leading number and ignores what follows, so "12 kg" gives 12; an empty text or one
// without a number counts as 0.
double numberOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

struct LineChartView::Impl {
  QChartView* view = nullptr;  // a Qt child of the chart, deleted with it
  QChart* chart = nullptr;     // owned by the view
};

Color LineChartView::red() { return Color::fromRGB255(231, 76, 60); }
Color LineChartView::green() { return Color::fromRGB255(119, 206, 68); }
Color LineChartView::darkGreen() { return Color::fromRGB255(39, 134, 74); }

// Builds only the Qt side. The data source is asked in didMake, because rebuild takes a weak
// pointer to the chart, which needs a shared owner that does not exist during construction.
LineChartView::LineChartView(Rect frame, std::weak_ptr<LineChartDataSource> dataSource)
    : View(frame), dataSource_(std::move(dataSource)), impl_(std::make_unique<Impl>()) {
  setBackgroundColor(Color::whiteColor());
  impl_->chart = new QChart();
  impl_->chart->legend()->hide();
  impl_->chart->setBackgroundVisible(false);
  impl_->chart->setMargins(QMargins(0, 0, 0, 0));
  impl_->chart->setAnimationOptions(QChart::NoAnimation);
  impl_->view = new QChartView(impl_->chart, this);
  impl_->view->setFrameShape(QFrame::NoFrame);
  impl_->view->setStyleSheet("background: transparent");
  impl_->view->setBackgroundBrush(Qt::NoBrush);
  impl_->view->viewport()->setAutoFillBackground(false);
  // The Qt view covers the whole chart, so it must let the mouse through for touches to reach the
  // kit views.
  impl_->view->setAttribute(Qt::WA_TransparentForMouseEvents);
  impl_->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  impl_->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  impl_->view->setRenderHint(QPainter::Antialiasing);
  // Puts the Qt view beneath its sibling widgets; its transparent background lets the horizontal
  // lines painted by draw show through.
  impl_->view->lower();
  impl_->view->show();
}

LineChartView::~LineChartView() = default;

void LineChartView::didMake() { reloadData(); }

// Everything is emptied first, so a data source that has gone away leaves an empty chart rather
// than old values.
void LineChartView::reloadData() {
  xLabels_.clear();
  values_.clear();
  colors_.clear();
  horizonShown_.clear();
  horizonCount_ = 0;
  range_ = {};
  allXLabels_ = true;
  if (auto source = dataSource_.lock()) {
    xLabels_ = source->chartConfigAxisXLabel(*this);
    for (const auto& series : source->chartConfigAxisYValue(*this)) {
      std::vector<double> numbers;
      numbers.reserve(series.size());
      for (const auto& text : series) numbers.push_back(numberOf(text));
      values_.push_back(std::move(numbers));
    }
    colors_ = source->chartConfigColors(*this);
    // A negative count becomes 0, which keeps horizonShown_ at exactly horizonCount_ entries, as
    // draw relies on when indexing it.
    horizonCount_ = std::max(0, source->showHorizonCount(*this));
    range_ = source->chartRange(*this);
    for (int i = 0; i < horizonCount_; ++i) horizonShown_.push_back(source->showHorizonLineAtIndex(*this, i));
    allXLabels_ = source->showAllXLabels(*this);
  }
  rebuild();
}

Rect LineChartView::plotArea() const {
  const Rect b = bounds();
  return {b.origin.x + kLeftMargin, b.origin.y + kTopMargin, std::max(0.0, b.width() - kLeftMargin - kRightMargin),
          std::max(0.0, b.height() - kTopMargin - kBottomMargin)};
}

// Each x label owns an equal slot and its point sits in the middle: with 4 labels on a plot 200
// wide, index 0 lies 25 from the left edge and index 3 at 175. A range without span puts every
// value on the bottom edge; values outside the range are not clamped.
Point LineChartView::positionOf(int index, double value) const {
  const Rect plot = plotArea();
  const size_t n = std::max<size_t>(1, xLabels_.size());
  const double x = plot.origin.x + (index + 0.5) / static_cast<double>(n) * plot.width();
  const double span = range_.max - range_.min;
  const double fraction = span == 0 ? 0 : (value - range_.min) / span;
  return {x, plot.maxY() - fraction * plot.height()};
}

std::vector<std::string> LineChartView::visibleXLabels() const {
  std::vector<std::string> out;
  for (const auto& label : labels_)
    if (!label->isHidden()) out.push_back(static_cast<Label&>(*label).text());
  return out;
}

// The pointers are borrowed from points_, which the next reloadData replaces.
std::vector<View*> LineChartView::pointViews() const {
  std::vector<View*> out;
  for (const auto& p : points_) out.push_back(p.get());
  return out;
}

void LineChartView::rebuild() {
  for (auto& p : points_) p->removeFromSuperview();
  for (auto& l : labels_) l->removeFromSuperview();
  for (auto& l : valueLabels_) l->removeFromSuperview();
  points_.clear();
  labels_.clear();
  valueLabels_.clear();
  QChart& chart = *impl_->chart;
  chart.removeAllSeries();
  for (auto* axis : chart.axes()) {
    // removeAxis hands ownership back to the caller, so the axis has to be deleted here;
    // removeAllSeries has already deleted the series.
    chart.removeAxis(axis);
    delete axis;
  }

  const int n = static_cast<int>(xLabels_.size());
  auto* xAxis = new QValueAxis();
  // Half a step of room at both ends matches the slots of positionOf: 4 labels give -0.5 to 3.5,
  // so the Qt lines pass through the dots.
  xAxis->setRange(-0.5, std::max(0, n) - 0.5);
  xAxis->setVisible(false);
  auto* yAxis = new QValueAxis();
  yAxis->setRange(range_.min, range_.max);
  yAxis->setTickCount(std::max(2, horizonCount_));
  // The value labels are kit labels beside the horizontal lines, placed
  // with the same arithmetic as the points.
  yAxis->setGridLineVisible(false);
  yAxis->setLineVisible(false);
  yAxis->setLabelsVisible(false);
  chart.addAxis(xAxis, Qt::AlignBottom);
  chart.addAxis(yAxis, Qt::AlignLeft);

  // The chart holds the points and the points hold their callbacks, so a strong pointer in the
  // callback would keep the chart alive for good.
  std::weak_ptr<LineChartView> weakSelf = std::static_pointer_cast<LineChartView>(weakPtr().lock());
  for (size_t s = 0; s < values_.size(); ++s) {
    const Color color = s < colors_.size() ? colors_[s] : Color::grayColor();
    auto* series = new QLineSeries();
    series->setPen(QPen(qt::color(color), 2));
    // Values beyond the last x label are dropped: 3 labels and 5 values plot 3 points.
    // layoutSubviews repeats this count.
    const int count = std::min<int>(n, static_cast<int>(values_[s].size()));
    for (int i = 0; i < count; ++i) series->append(i, values_[s][i]);
    chart.addSeries(series);
    // Attaching works only once both the series and the axis belong to the chart, hence this
    // order.
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    for (int i = 0; i < count; ++i) {
      const int seriesIndex = static_cast<int>(s);
      auto point = make<PointView>(Rect{0, 0, kPointSize, kPointSize}, color, [weakSelf, seriesIndex, i](View& v) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto source = self->dataSource_.lock()) source->touchPoint(*self, v, seriesIndex, i);
      });
      point->setTag(pointTag(seriesIndex, i));
      addSubview(point);
      points_.push_back(point);
    }
  }

  // Rounds up so that at most five labels show: 12 labels give a step of 3 and show indexes 0, 3,
  // 6 and 9.
  const size_t step = allXLabels_ || xLabels_.size() <= kSparseLabelCount
                          ? 1
                          : (xLabels_.size() + kSparseLabelCount - 1) / kSparseLabelCount;
  for (int i = 0; i < n; ++i) {
    auto label = make<Label>();
    label->setText(xLabels_[i]);
    label->setFont(Font::system(9));
    label->setTextColor(Color::fromWhite(0.5));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(2);
    // Labels left out are hidden rather than skipped, so that an index in labels_ stays the index
    // of its x position.
    label->setHidden(i % step != 0);
    addSubview(label);
    labels_.push_back(label);
  }
  for (int i = 0; i < horizonCount_; ++i) {
    auto label = make<Label>();
    // Only the text is rounded: with 4 lines over 0 to 10, the second is labelled "3" but stands
    // at 3.33.
    label->setText(std::to_string(static_cast<long long>(std::lround(horizonValue(i)))));
    label->setFont(Font::system(10));
    label->setTextColor(Color::fromWhite(0.5));
    label->setTextAlignment(TextAlignment::Right);
    addSubview(label);
    valueLabels_.push_back(label);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

// Spreads the lines from minimum to maximum, both included: 5 lines over 0 to 100 stand at 0, 25,
// 50, 75 and 100. A single line stands at the minimum, which also avoids dividing by zero.
double LineChartView::horizonValue(int index) const {
  const double fraction = horizonCount_ <= 1 ? 0 : static_cast<double>(index) / (horizonCount_ - 1);
  return range_.min + fraction * (range_.max - range_.min);
}

void LineChartView::layoutSubviews() {
  const Rect b = bounds();
  impl_->view->setGeometry(0, 0, static_cast<int>(std::lround(b.width())), static_cast<int>(std::lround(b.height())));
  const Rect plot = plotArea();
  // Fixing the plot area stops Qt Charts from choosing its own, which would shift the lines away
  // from the dots.
  impl_->chart->setPlotArea(qt::rect(plot));
  // k runs through points_ in the order rebuild filled it, series by series, so both loops must
  // keep the same order and counts.
  size_t k = 0;
  for (size_t s = 0; s < values_.size(); ++s) {
    const int count = std::min<int>(static_cast<int>(xLabels_.size()), static_cast<int>(values_[s].size()));
    for (int i = 0; i < count && k < points_.size(); ++i, ++k) points_[k]->setCenter(positionOf(i, values_[s][i]));
  }
  const double slot = xLabels_.empty() ? 0 : plot.width() / static_cast<double>(xLabels_.size());
  // Narrow slots still give a label 40 points, centred on its position: 12 labels on a plot 300
  // wide have slots of 25.
  const double width = std::max(slot, 40.0);
  for (size_t i = 0; i < labels_.size(); ++i) {
    const double x = positionOf(static_cast<int>(i), range_.min).x;
    labels_[i]->setFrame({x - width / 2, plot.maxY() + 4, width, kBottomMargin - 6});
  }
  for (size_t i = 0; i < valueLabels_.size(); ++i) {
    const double y = positionOf(0, horizonValue(static_cast<int>(i))).y;
    // Centres a 16 point high box on the line and ends it 6 points before the plot.
    valueLabels_[i]->setFrame({0, y - 8, kLeftMargin - 6, 16});
  }
}

void LineChartView::draw(Painter& painter, const Rect& rect) {
  View::draw(painter, rect);
  if (horizonCount_ <= 0) return;
  const Rect plot = plotArea();
  for (int i = 0; i < horizonCount_; ++i) {
    // A line that is not drawn still keeps its value label, since rebuild makes one for each
    // index.
    if (!horizonShown_[static_cast<size_t>(i)]) continue;
    const double y = positionOf(0, horizonValue(i)).y;
    painter.drawLine({plot.origin.x, y}, {plot.maxX(), y}, lineGray(), 1);
  }
}

}  // namespace ui
