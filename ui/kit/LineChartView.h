// SPDX-License-Identifier: GPL-3.0-or-later
// A line chart over Qt Charts that asks its data source for everything it
// shows: the x labels, one or more series of y values (as texts of
// numbers, one per x label), a colour per series, the number of horizontal
// lines spread evenly over the value range, whether each of those lines is
// drawn, and whether every x label shows (otherwise about five, evenly
// spread). Qt Charts draws the lines; the kit draws the horizontal lines
// and the labels; each plotted point
// is a small kit view tagged 100 × (series + 1) + index that reports a touch
// to the data source. The chart asks its questions when it is made with a
// data source (and on reloadData); it draws nothing without one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Color.h"
#include "ui/kit/View.h"

namespace ui {

class LineChartView;

struct LineChartRange {
  double max = 0;
  double min = 0;
};

class LineChartDataSource {
 public:
  virtual ~LineChartDataSource() = default;
  virtual std::vector<std::string> chartConfigAxisXLabel(LineChartView& chart) = 0;
  virtual std::vector<std::vector<std::string>> chartConfigAxisYValue(LineChartView& chart) = 0;
  virtual std::vector<Color> chartConfigColors(LineChartView& chart) = 0;
  virtual int showHorizonCount(LineChartView& chart) = 0;
  virtual LineChartRange chartRange(LineChartView& chart) = 0;
  virtual bool showHorizonLineAtIndex(LineChartView& chart, int index) = 0;
  virtual bool showAllXLabels(LineChartView& chart) = 0;
  // A touch on the point of `series` at `index`; `point` is its view.
  virtual void touchPoint(LineChartView& chart, View& point, int series, int index) = 0;
};

class LineChartView : public View {
 public:
  // The chart palette.
  static Color red();
  static Color green();
  static Color darkGreen();

  // The tag of a point view.
  static int pointTag(int series, int index) { return 100 * (series + 1) + index; }

  LineChartView(Rect frame, std::weak_ptr<LineChartDataSource> dataSource);
  ~LineChartView() override;

  void didMake() override;
  // Asks the data source again and redraws.
  void reloadData();

  // ---- what is shown
  const std::vector<std::string>& xLabels() const { return xLabels_; }
  // The x labels on show (the others are left out to make room).
  std::vector<std::string> visibleXLabels() const;
  const std::vector<std::vector<double>>& values() const { return values_; }
  const std::vector<Color>& colors() const { return colors_; }
  int horizonCount() const { return horizonCount_; }
  LineChartRange range() const { return range_; }
  // The point views, series by series.
  std::vector<View*> pointViews() const;
  // The area the values are plotted in, in bounds coordinates.
  Rect plotArea() const;

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  struct Impl;
  void rebuild();
  Point positionOf(int index, double value) const;
  // The value of the horizontal line at `index`.
  double horizonValue(int index) const;

  std::weak_ptr<LineChartDataSource> dataSource_;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> xLabels_;
  std::vector<std::vector<double>> values_;
  std::vector<Color> colors_;
  int horizonCount_ = 0;
  std::vector<bool> horizonShown_;
  LineChartRange range_;
  bool allXLabels_ = true;
  std::vector<ViewPtr> points_;
  std::vector<ViewPtr> labels_;
  std::vector<ViewPtr> valueLabels_;
};

}  // namespace ui
