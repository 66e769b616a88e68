// SPDX-License-Identifier: GPL-3.0-or-later
#include "hub/screens/UserHealthsChartViewController.h"

#include <algorithm>

#include "hub/HealthClassification.h"
#include "platform/Strings.h"

namespace {

// Draws a member's blood pressure and pulse as two line charts that share one data source.
// setDataList keeps the full list and a short one, then showGraphView builds both charts anew;
// each asks Source for labels, values and colours, and Source reads whichever list plotted() picks
// from the segment control. Changing the segment runs the same rebuild. A touched point comes back
// through Source to touchPoint, which opens a tip and keeps it in visiblePopTipViews_ until the
// next touch or rebuild closes it.
constexpr double kHeadSize = 50;
constexpr double kMargin = 10;
constexpr double kTitleHeight = 20;

}  // namespace

// The data source of both charts.
class UserHealthsChartViewController::Source : public ui::LineChartDataSource {
 public:
  // Held by the page and pointing back with a plain reference, so it must not be asked for
  // anything once the page is gone.
  explicit Source(UserHealthsChartViewController& owner) : owner_(owner) {}

  // Compares addresses, and a chart that is not the pressure chart is treated as the pulse chart.
  bool isPressure(const ui::LineChartView& chart) const { return &chart == owner_.mmHgChartView_.get(); }

  // Labels and values both follow the order of plotted(), so the label at a position belongs to
  // the values at that position.
  std::vector<std::string> chartConfigAxisXLabel(ui::LineChartView&) override {
    std::vector<std::string> labels;
    for (const auto& r : owner_.plotted()) labels.push_back(health::axisTimeText(r->_time));
    return labels;
  }
  std::vector<std::vector<std::string>> chartConfigAxisYValue(ui::LineChartView& chart) override {
    std::vector<std::string> high, low, pulse;
    for (const auto& r : owner_.plotted()) {
      high.push_back(std::to_string(r->_high));
      low.push_back(std::to_string(r->_low));
      pulse.push_back(std::to_string(r->_heart_beat));
    }
    // Each inner vector is one line of the chart. The order must match chartConfigColors: high is
    // first and red, low is second and green.
    if (isPressure(chart)) return {high, low};
    return {pulse};
  }
  std::vector<ui::Color> chartConfigColors(ui::LineChartView& chart) override {
    if (isPressure(chart)) return {ui::LineChartView::red(), ui::LineChartView::green()};
    return {ui::LineChartView::darkGreen()};
  }
  int showHorizonCount(ui::LineChartView& chart) override { return isPressure(chart) ? 8 : 5; }
  // The limits are fixed, not taken from the readings, so the scale stays the same when the
  // segment changes.
  ui::LineChartRange chartRange(ui::LineChartView& chart) override {
    return isPressure(chart) ? ui::LineChartRange{240, 30} : ui::LineChartRange{270, 30};
  }
  bool showHorizonLineAtIndex(ui::LineChartView&, int) override { return true; }
  // False only in the segment with all readings, where the number of labels has no limit.
  bool showAllXLabels(ui::LineChartView&) override {
    return !owner_.timeSegment_ || owner_.timeSegment_->selectedSegmentIndex() != 1;
  }
  void touchPoint(ui::LineChartView&, ui::View& point, int, int) override { owner_.touchPoint(point); }

 private:
  UserHealthsChartViewController& owner_;
};

UserHealthsChartViewController::UserHealthsChartViewController() { source_ = std::make_shared<Source>(*this); }

UserHealthsChartViewController::~UserHealthsChartViewController() = default;

void UserHealthsChartViewController::loadView() {
  auto root = ui::screenView(ui::Color::whiteColor());

  headImageView_ = ui::make<ui::ImageView>(ui::Rect{});
  // A radius of half the size, 25, turns the square picture into a circle; clipping cuts the image
  // to it.
  headImageView_->setCornerRadius(kHeadSize / 2);
  headImageView_->setClipsToBounds(true);
  root->addSubview(headImageView_);
  nickNameLabel_ = ui::make<ui::Label>(ui::Rect{});
  nickNameLabel_->setFont(ui::Font::system(17));
  root->addSubview(nickNameLabel_);

  timeSegment_ = ui::make<ui::SegmentedControl>(
      std::vector<std::string>{platform::localized("近7次"), platform::localized("全部")});
  timeSegment_->setIdentifier("timeSegment");
  timeSegment_->setSelectedSegmentIndex(0);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Installed after the first index is set, so that setting cannot start a rebuild. The weak
  // pointer avoids a cycle of page, control and block.
  timeSegment_->setIndexChangeBlock([weak](int) {
    if (auto self = std::dynamic_pointer_cast<UserHealthsChartViewController>(weak.lock()))
      self->segmentSelectedChanged();
  });
  root->addSubview(timeSegment_);

  auto title = [&root](const std::string& text) {
    auto label = ui::make<ui::Label>(ui::Rect{});
    label->setText(text);
    label->setFont(ui::Font::system(13));
    label->setTextColor(ui::Color::grayColor());
    root->addSubview(label);
    return label;
  };
  mmHgTitle_ = title(platform::localized("血压(mmHg)"));
  mmHgView_ = ui::make<ui::View>(ui::Rect{});
  mmHgView_->setIdentifier("mmHgView");
  root->addSubview(mmHgView_);
  bmpTitle_ = title(platform::localized("心率(次/分)"));
  bmpView_ = ui::make<ui::View>(ui::Rect{});
  bmpView_->setIdentifier("bmpView");
  root->addSubview(bmpView_);
  setView(root);
}

void UserHealthsChartViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect b = view()->bounds();
  headImageView_->setFrame({15, kMargin, kHeadSize, kHeadSize});
  nickNameLabel_->setFrame({headImageView_->frame().maxX() + 12, kMargin, std::max(0.0, b.width() - 200), kHeadSize});
  timeSegment_->setFrame({b.width() - 15 - 120, kMargin + (kHeadSize - 30) / 2, 120, 30});
  const double top = headImageView_->frame().maxY() + kMargin;
  // What is left after the titles and margins is split in two. For a height of 500, top is 70 and
  // each chart gets (500 - 70 - 40 - 20) / 2 = 185, which leaves 10 points free at the bottom.
  const double chartHeight = std::max(0.0, (b.height() - top - 2 * kTitleHeight - 2 * kMargin) / 2);
  mmHgTitle_->setFrame({15, top, b.width() - 30, kTitleHeight});
  mmHgView_->setFrame({0, mmHgTitle_->frame().maxY(), b.width(), chartHeight});
  bmpTitle_->setFrame({15, mmHgView_->frame().maxY() + kMargin, b.width() - 30, kTitleHeight});
  bmpView_->setFrame({0, bmpTitle_->frame().maxY(), b.width(), chartHeight});
  // The charts are null until a list has been set, and only their boxes are laid out then.
  for (const auto& [chart, box] : {std::pair{mmHgChartView_, mmHgView_}, std::pair{bmpChartView_, bmpView_}}) {
    if (chart) chart->setFrame(box->bounds());
  }
}

// May be called before the page is shown: asking for the view first makes sure the picture and
// label exist. A null user clears both.
void UserHealthsChartViewController::setUserData(std::shared_ptr<MVManometerUser> user) {
  userData_ = std::move(user);
  (void)view();
  headImageView_->setImage(userData_ && userData_->_portrait ? ui::Image::named(*userData_->_portrait) : ui::Image());
  nickNameLabel_->setText(userData_ ? userData_->_nick.value_or("") : "");
}

void UserHealthsChartViewController::setDataList(std::vector<std::shared_ptr<MVManometerUserMeasureData>> list) {
  dataList_ = std::move(list);
  // Takes the front of the list, so callers must pass the newest readings first. Of 12 readings 7
  // are kept; of 3, all 3.
  timeDataList_.assign(dataList_.begin(), dataList_.begin() + std::min(kRecentCount, dataList_.size()));
  // Also set for an empty list, which then draws charts without points.
  hasList_ = true;
  showGraphView();
}

std::string UserHealthsChartViewController::getMessage(const MVManometerUserMeasureData& reading) const {
  return health::popTipText(reading);
}

const std::vector<std::shared_ptr<MVManometerUserMeasureData>>& UserHealthsChartViewController::plotted() const {
  // Before the view is loaded there is no control, and the short list is used.
  return timeSegment_ && timeSegment_->selectedSegmentIndex() == 1 ? dataList_ : timeDataList_;
}

void UserHealthsChartViewController::showGraphView() {
  if (!hasList_) return;
  (void)view();
  // Tips point at views inside the charts, so they are closed before those charts are removed.
  dismissAllPopTipViews();
  if (mmHgChartView_) mmHgChartView_->removeFromSuperview();
  if (bmpChartView_) bmpChartView_->removeFromSuperview();
  mmHgChartView_.reset();
  bmpChartView_.reset();
  // The data source tells the charts apart by their views, so each is kept
  // before it asks.
  mmHgChartView_ = std::make_shared<ui::LineChartView>(mmHgView_->bounds(), source_);
  // Boxes have no size before the first layout; viewDidLayoutSubviews then gives the charts their
  // frames.
  bmpChartView_ = std::make_shared<ui::LineChartView>(bmpView_->bounds(), source_);
  mmHgChartView_->setIdentifier("mmHgChart");
  bmpChartView_->setIdentifier("bmpChart");
  mmHgChartView_->didMake();
  bmpChartView_->didMake();
  mmHgView_->addSubview(mmHgChartView_);
  bmpView_->addSubview(bmpChartView_);
}

void UserHealthsChartViewController::segmentSelectedChanged() { showGraphView(); }

void UserHealthsChartViewController::dismissAllPopTipViews() {
  while (!visiblePopTipViews_.empty()) {
    auto tip = visiblePopTipViews_.front();
    // Each tip is taken off the list before it is dismissed, so the loop ends whatever the
    // dismissal does, and the local pointer keeps the tip alive meanwhile.
    visiblePopTipViews_.erase(visiblePopTipViews_.begin());
    tip->dismissAnimated(true);
  }
}

void UserHealthsChartViewController::touchPoint(ui::View& point) {
  dismissAllPopTipViews();
  // The remainder of the tag by 100 is the reading's position: 203 gives 3. dataList_ serves both
  // segments because the short list is its beginning, so positions agree. A position past the end
  // opens no tip.
  const auto index = static_cast<size_t>(point.tag() % 100);
  if (index >= dataList_.size()) return;
  auto tip = ui::make<ui::PopTipView>(getMessage(*dataList_[index]));
  tip->setTipColor(ui::Color::whiteColor());
  tip->setTextColor(ui::Color::blackColor());
  tip->presentPointingAtView(point, *view(), true);
  visiblePopTipViews_.push_back(tip);
}
