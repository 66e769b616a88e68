// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's line chart as its data source sees it, and the pop tip that
// points at one of its points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Label.h"
#include "ui/kit/LineChartView.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/PopTipView.h"

namespace {

using ui::Rect;

// Answers from fields; records the touches.
class ChartAnswers : public ui::LineChartDataSource {
 public:
  std::vector<std::string> labels{"a", "b", "c"};
  // Values arrive as text and the chart turns them into doubles. Each of the two series has one
  // value for each label, and all of them, 60 to 200, lie between the 30 and 240 of the range
  // below.
  std::vector<std::vector<std::string>> values{{"100", "200", "150"}, {"60", "90", "70"}};
  std::vector<ui::Color> colors{ui::LineChartView::red(), ui::LineChartView::green()};
  int lines = 8;
  ui::LineChartRange range{240, 30};
  bool allLabels = true;
  struct Touch {
    int series, index, tag;
  };
  std::vector<Touch> touches;
  // Grows with each question and is not cleared here, so a chart that asked twice about a line
  // would fail the exact comparison with 0 to 7.
  std::vector<int> askedLines;

  std::vector<std::string> chartConfigAxisXLabel(ui::LineChartView&) override { return labels; }
  std::vector<std::vector<std::string>> chartConfigAxisYValue(ui::LineChartView&) override { return values; }
  std::vector<ui::Color> chartConfigColors(ui::LineChartView&) override { return colors; }
  int showHorizonCount(ui::LineChartView&) override { return lines; }
  ui::LineChartRange chartRange(ui::LineChartView&) override { return range; }
  bool showHorizonLineAtIndex(ui::LineChartView&, int index) override {
    askedLines.push_back(index);
    return true;
  }
  bool showAllXLabels(ui::LineChartView&) override { return allLabels; }
  // Copies the tag during the call, so the record stays usable whatever later happens to the point
  // view.
  void touchPoint(ui::LineChartView&, ui::View& point, int series, int index) override {
    touches.push_back({series, index, point.tag()});
  }
};

class LineChartViewTest : public ui::test::AppHarness {
 protected:
  // Lays the chart out at once, because the tests read points and labels straight after. Changes
  // to the fields of source_ must come before this call, or be followed by reloadData().
  std::shared_ptr<ui::LineChartView> chartIn(const Rect& frame) {
    auto chart = ui::make<ui::LineChartView>(frame, source_);
    window().addSubview(chart);
    chart->layoutIfNeeded();
    return chart;
  }
  // Googletest builds a new fixture for each test, so emptied labels or changed values do not leak
  // into the next one.
  std::shared_ptr<ChartAnswers> source_ = std::make_shared<ChartAnswers>();
};

TEST_F(LineChartViewTest, PlotsEverySeriesAsTaggedPointsInsideThePlot) {
  auto chart = chartIn({0, 100, 320, 220});
  EXPECT_EQ(chart->xLabels(), source_->labels);
  ASSERT_EQ(chart->values().size(), 2u);
  EXPECT_EQ(chart->values()[0], (std::vector<double>{100, 200, 150}));
  EXPECT_EQ(chart->horizonCount(), 8);
  EXPECT_EQ(source_->askedLines, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  const auto points = chart->pointViews();
  ASSERT_EQ(points.size(), 6u);
  const Rect plot = chart->plotArea();
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::to_string(s) + "/" + std::to_string(i));
      // Points come as one flat list, series after series: series 1, index 2 is at 1 * 3 + 2 = 5.
      const ui::View* p = points[static_cast<size_t>(s * 3 + i)];
      // The hundreds carry the series, counted from one, and the rest the index, so the tags run
      // 100 to 102 and 200 to 202.
      EXPECT_EQ(p->tag(), 100 * (s + 1) + i);
      EXPECT_TRUE(plot.contains(p->center()));
    }
  }
  // Higher values sit higher; later labels further right.
  EXPECT_LT(points[1]->center().y, points[0]->center().y);
  EXPECT_GT(points[1]->center().x, points[0]->center().x);
  // Same label, different series: 100 against 60. Since y grows downwards, the larger value has
  // the smaller y, which also shows that both series share one scale.
  EXPECT_LT(points[0]->center().y, points[3]->center().y);
}

TEST_F(LineChartViewTest, TouchesReachTheDataSourceWithSeriesAndIndex) {
  auto chart = chartIn({0, 100, 320, 220});
  const auto points = chart->pointViews();
  ASSERT_EQ(points.size(), 6u);
  // List positions 2 and 4 are series 0, index 2 (tag 102) and series 1, index 1 (tag 201), so a
  // swap of series and index would show.
  ASSERT_TRUE(tap(*points[2]));
  ASSERT_TRUE(tap(*points[4]));
  ASSERT_EQ(source_->touches.size(), 2u);
  EXPECT_EQ(source_->touches[0].series, 0);
  EXPECT_EQ(source_->touches[0].index, 2);
  EXPECT_EQ(source_->touches[0].tag % 100, 2);
  EXPECT_EQ(source_->touches[1].series, 1);
  EXPECT_EQ(source_->touches[1].index, 1);
  EXPECT_EQ(source_->touches[1].tag, 201);
}

TEST_F(LineChartViewTest, LabelsThinOutUnlessAllAreAskedFor) {
  source_->labels.clear();
  // One empty series has to exist before the loop can append to values[0].
  source_->values = {{}};
  for (int i = 0; i < 10; ++i) {
    source_->labels.push_back("L" + std::to_string(i));
    source_->values[0].push_back("100");
  }
  auto all = chartIn({0, 100, 320, 220});
  EXPECT_EQ(all->visibleXLabels(), source_->labels);
  // The running chart picks up the new answer through reloadData(). Of ten labels every second one
  // stays, starting with the first, while all ten points remain.
  source_->allLabels = false;
  all->reloadData();
  EXPECT_EQ(all->visibleXLabels(), (std::vector<std::string>{"L0", "L2", "L4", "L6", "L8"}));
  EXPECT_EQ(all->pointViews().size(), 10u);
}

TEST_F(LineChartViewTest, NoDataOrNoSourceDrawsNoPoints) {
  source_->labels.clear();
  // Two series that exist but hold no values, which is a different case from having no source at
  // all.
  source_->values = {{}, {}};
  EXPECT_TRUE(chartIn({0, 100, 320, 220})->pointViews().empty());
  // An empty weak_ptr stands for a source that is gone. The chart must cope with it from
  // construction on, without a window or a layout call.
  auto orphan = ui::make<ui::LineChartView>(Rect{0, 0, 320, 220}, std::weak_ptr<ui::LineChartDataSource>());
  EXPECT_TRUE(orphan->pointViews().empty());
  EXPECT_TRUE(orphan->xLabels().empty());
}

TEST_F(LineChartViewTest, PopTipPointsAtItsViewWithADrawnAnimation) {
  auto host = ui::make<ui::View>(Rect{0, 0, 320, 480});
  window().addSubview(host);
  auto low = ui::make<ui::View>(Rect{150, 300, 10, 10});
  // Only 5 points are free above this view, so the tip has to go below it, whereas the other
  // target at y 300 leaves room above.
  auto high = ui::make<ui::View>(Rect{300, 5, 10, 10});
  host->addSubview(low);
  host->addSubview(high);
  struct Case {
    const char* name;
    unsigned draw;
    std::shared_ptr<ui::View> target;
    ui::PopTipView::Animation animation;
    bool above;
  };
  const std::vector<Case> cases = {
      {"slide, above", 4, low, ui::PopTipView::Animation::Slide, true},
      {"pop, below at the top edge", 7, high, ui::PopTipView::Animation::Pop, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixed draw makes the otherwise random animation predictable. The lambda refers to the
    // current case, so it must not be called once the cases are gone.
    ui::PopTipView::setRandomSource([&c] { return c.draw; });
    auto tip = ui::make<ui::PopTipView>("高压120 低压80\n心率72 正常");
    tip->presentPointingAtView(*c.target, *host, true);
    settle();
    EXPECT_EQ(tip->presentation(), c.animation);
    EXPECT_EQ(tip->superview(), host.get());
    EXPECT_EQ(tip->alpha(), 1);
    EXPECT_EQ(tip->pointsDown(), c.above);
    const Rect f = tip->frame();
    EXPECT_TRUE(host->bounds().contains(f));
    if (c.above) {
      // Both frames are in the host's coordinates, as tip and target are its direct subviews. The
      // tip's bottom edge meets the target's top at 300, and in the other case its top meets the
      // target's bottom at 15.
      EXPECT_DOUBLE_EQ(f.maxY(), c.target->frame().minY());
    } else {
      EXPECT_DOUBLE_EQ(f.minY(), c.target->frame().maxY());
    }
    EXPECT_EQ(tip->label().text(), "高压120 低压80\n心率72 正常");
    EXPECT_EQ(tip->textColor(), ui::Color::blackColor());
    EXPECT_EQ(tip->tipColor(), ui::Color::whiteColor());
    tip->dismissAnimated(true);
    // The tip counts as dismissed as soon as the call returns, but its removal from the host is
    // checked only after settling.
    EXPECT_TRUE(tip->isDismissed());
    settle();
    EXPECT_EQ(tip->superview(), nullptr);
  }
  // The random source is set on the class and outlives this test, so it is reset before the cases
  // it refers to go. The loop uses only EXPECT checks, so a failed one still leads here.
  ui::PopTipView::setRandomSource({});
}

}  // namespace
