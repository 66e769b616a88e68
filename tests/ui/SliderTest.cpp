// SPDX-License-Identifier: GPL-3.0-or-later
// The slider: its range and clamping, the thumb dragged through the window's
// dispatcher (continuous and not), touches off the thumb, a drag inside a
// table that stays the slider's, and the test kit's slide().
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/kit/Slider.h"
#include "ui/kit/TableView.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

using ui::make;
using ui::Rect;

class SliderTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    slider = make<ui::Slider>(Rect(20, 200, 228, ui::Slider::kHeight));
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->addTarget(ui::control_event::ValueChanged, [this](ui::Control& c) {
      reports.push_back(static_cast<ui::Slider&>(c).value());
    });
    window().addSubview(slider);
  }

  ui::Point at(double value) const { return slider->convertPoint(slider->thumbCenterForValue(value), nullptr); }

  std::shared_ptr<ui::Slider> slider;
  std::vector<double> reports;
};

TEST_F(SliderTest, ValuesStayInTheRange) {
  struct Case {
    double set, shown;
  };
  for (const Case& c : std::vector<Case>{{50, 50}, {-3, 0}, {100.5, 100}, {0, 0}, {100, 100}, {12.25, 12.25}}) {
    SCOPED_TRACE(c.set);
    slider->setValue(c.set);
    EXPECT_EQ(slider->value(), c.shown);
  }
  // A narrower range takes the value with it; a maximum below the minimum meets it.
  slider->setValue(80);
  slider->setMaximumValue(60);
  EXPECT_EQ(slider->value(), 60);
  slider->setMinimumValue(70);
  EXPECT_EQ(slider->maximumValue(), 70);
  EXPECT_EQ(slider->value(), 70);
  EXPECT_TRUE(reports.empty());  // setting a value reports nothing
  // The thumb's centre runs from half a thumb in from one end to the other.
  slider->setMinimumValue(0);
  slider->setMaximumValue(100);
  EXPECT_DOUBLE_EQ(slider->thumbCenterForValue(0).x, ui::Slider::kThumbSide / 2);
  EXPECT_DOUBLE_EQ(slider->thumbCenterForValue(100).x, 228 - ui::Slider::kThumbSide / 2);
  EXPECT_DOUBLE_EQ(slider->thumbCenterForValue(150).x, 228 - ui::Slider::kThumbSide / 2);
}

TEST_F(SliderTest, ADragReportsWhileMovingOrOnceWhenLifted) {
  for (bool continuous : {true, false}) {
    SCOPED_TRACE(continuous ? "continuous" : "not continuous");
    slider->setContinuous(continuous);
    slider->setValue(20);
    reports.clear();
    touchDown(at(20));
    advance(0.05);
    touchMove(at(35));
    advance(0.05);
    touchMove(at(50));
    EXPECT_NEAR(slider->value(), 50, 1e-9);
    EXPECT_EQ(reports.size(), continuous ? 2u : 0u);
    advance(0.05);
    touchUpAt(at(50));
    EXPECT_NEAR(slider->value(), 50, 1e-9);
    if (continuous) {
      EXPECT_EQ(reports.size(), 2u);  // the lift where the last move was adds nothing
    } else {
      EXPECT_EQ(reports, std::vector<double>{slider->value()});
    }
  }
  // A drag that ends where it began reports nothing when not continuous.
  reports.clear();
  touchDown(at(50));
  touchMove(at(70));
  touchMove(at(50));
  touchUpAt(at(50));
  EXPECT_TRUE(reports.empty());
}

TEST_F(SliderTest, TheThumbTravelsWithTheFingerAndStopsAtTheEnds) {
  slider->setContinuous(false);
  slider->setValue(50);
  // Taken a little off its centre, the thumb keeps that distance to the finger.
  const ui::Point grip{at(50).x + 6, at(50).y + 4};
  touchDown(grip);
  touchMove({at(60).x + 6, grip.y + 30});
  EXPECT_NEAR(slider->value(), 60, 1e-9);
  touchMove({window().bounds().maxX() + 50, grip.y});
  EXPECT_EQ(slider->value(), 100);
  touchMove({-80, grip.y});
  EXPECT_EQ(slider->value(), 0);
  touchUpAt({-80, grip.y});
  EXPECT_EQ(reports, std::vector<double>{0});
}

TEST_F(SliderTest, ATouchOffTheThumbOrOnADisabledSliderMovesNothing) {
  slider->setValue(10);
  touchDown(at(80));
  touchMove(at(90));
  touchUpAt(at(90));
  EXPECT_EQ(slider->value(), 10);
  slider->setEnabled(false);
  touchDown(at(10));
  touchMove(at(40));
  touchUpAt(at(40));
  EXPECT_EQ(slider->value(), 10);
  EXPECT_TRUE(reports.empty());
}

TEST_F(SliderTest, SlideInATableIsTheSlidersDragNotTheTables) {
  // A table of more rows than fit, so it could scroll either way.
  class Rows : public ui::TableViewDataSource {
   public:
    explicit Rows(std::shared_ptr<ui::Slider> s) : slider(std::move(s)) {}
    int numberOfRows(ui::TableView&, int) override { return 40; }
    ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
      auto cell = table.dequeueReusableCell("row");
      if (ip.row == 1 && !slider->superview()) {
        slider->setFrame(Rect(15, 6, 300, ui::Slider::kHeight));
        cell->contentView()->addSubview(slider);
      }
      return cell;
    }
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
    std::shared_ptr<ui::Slider> slider;
  };
  slider->removeFromSuperview();
  auto table = make<ui::TableView>(Rect(0, 64, 375, 603));
  table->registerCell("row", [] { return std::make_shared<ui::TableViewCell>(); });
  auto rows = std::make_shared<Rows>(slider);
  table->setDataSource(rows);
  window().addSubview(table);
  table->reloadData();
  settle();
  ASSERT_TRUE(slider->window());
  slider->setContinuous(false);
  slider->setValue(10);
  // A drag down and sideways from the thumb moves the thumb only.
  const ui::Point from = at(10);
  touchDown(from);
  advance(0.05);
  touchMove({from.x + 40, from.y + 60});
  advance(0.05);
  touchMove(at(70));
  advance(0.05);
  touchUpAt(at(70));
  settle();
  EXPECT_NEAR(slider->value(), 70, 1e-9);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_FALSE(table->rowShowingActions());
  // The test kit drags the same way and lands on the value asked for.
  reports.clear();
  ASSERT_TRUE(slide(*slider, 33.3));
  EXPECT_EQ(slider->value(), 33.3);
  EXPECT_EQ(reports, std::vector<double>{33.3});
  ASSERT_TRUE(slide(*slider, 250));
  EXPECT_EQ(slider->value(), 100);
}

}  // namespace
