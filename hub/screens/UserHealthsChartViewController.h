// SPDX-License-Identifier: GPL-3.0-or-later
// The chart page of a member's readings: the member's picture and name, a
// two-segment control (the latest seven readings, or all of them), a
// blood-pressure chart (systolic red, diastolic green) and a pulse chart.
// A touched point opens a pop tip with that reading's values and wording;
// a new touch first closes the open ones.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hub/MVManometerUser.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/LineChartView.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/PopTipView.h"

class UserHealthsChartViewController : public ui::ViewController {
 public:
  static constexpr size_t kRecentCount = 7;

  UserHealthsChartViewController();
  ~UserHealthsChartViewController() override;

  void loadView() override;
  void viewDidLayoutSubviews() override;

  void setUserData(std::shared_ptr<MVManometerUser> user);
  void setDataList(std::vector<std::shared_ptr<MVManometerUserMeasureData>> list);
  std::string getMessage(const MVManometerUserMeasureData& reading) const;
  void showGraphView();
  void segmentSelectedChanged();
  void dismissAllPopTipViews();

  std::shared_ptr<MVManometerUser> userData() const { return userData_; }
  const std::vector<std::shared_ptr<MVManometerUserMeasureData>>& dataList() const { return dataList_; }
  const std::vector<std::shared_ptr<MVManometerUserMeasureData>>& timeDataList() const { return timeDataList_; }
  std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_; }
  std::shared_ptr<ui::Label> nickNameLabel() const { return nickNameLabel_; }
  std::shared_ptr<ui::SegmentedControl> timeSegment() const { return timeSegment_; }
  std::shared_ptr<ui::View> mmHgView() const { return mmHgView_; }
  std::shared_ptr<ui::View> bmpView() const { return bmpView_; }
  std::shared_ptr<ui::LineChartView> mmHgChartView() const { return mmHgChartView_; }
  std::shared_ptr<ui::LineChartView> bmpChartView() const { return bmpChartView_; }
  const std::vector<std::shared_ptr<ui::PopTipView>>& visiblePopTipViews() const { return visiblePopTipViews_; }

 private:
  class Source;
  const std::vector<std::shared_ptr<MVManometerUserMeasureData>>& plotted() const;
  void touchPoint(ui::View& point);

  std::shared_ptr<Source> source_;
  std::shared_ptr<MVManometerUser> userData_;
  std::vector<std::shared_ptr<MVManometerUserMeasureData>> dataList_;
  std::vector<std::shared_ptr<MVManometerUserMeasureData>> timeDataList_;
  bool hasList_ = false;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> nickNameLabel_;
  std::shared_ptr<ui::SegmentedControl> timeSegment_;
  std::shared_ptr<ui::Label> mmHgTitle_, bmpTitle_;
  std::shared_ptr<ui::View> mmHgView_, bmpView_;
  std::shared_ptr<ui::LineChartView> mmHgChartView_, bmpChartView_;
  std::vector<std::shared_ptr<ui::PopTipView>> visiblePopTipViews_;
};
