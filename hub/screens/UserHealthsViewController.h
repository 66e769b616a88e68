// SPDX-License-Identifier: GPL-3.0-or-later
// A family member's latest blood-pressure readings: a list of rows, each
// classified, and a chart page, switched by a two-segment control in the
// navigation bar. The readings are asked for once, when the page is made.
#pragma once

#include <memory>
#include <vector>

#include "hub/MVManometerUser.h"
#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class UserHealthsChartViewController;

// A reading's row: the time and classification on top, then the systolic,
// diastolic and pulse values.
class UserHealthCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";
  UserHealthCell();
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_; }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ui::Label> highLabel() const { return highLabel_; }
  std::shared_ptr<ui::Label> lowLabel() const { return lowLabel_; }
  std::shared_ptr<ui::Label> heartBeatLabel() const { return heartBeatLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> timeLabel_, titleLabel_, highLabel_, lowLabel_, heartBeatLabel_;
  std::vector<std::shared_ptr<ui::Label>> captions_;
};

class UserHealthsViewController : public ui::ViewController {
 public:
  static constexpr double kRowHeight = 104;
  static constexpr int kPageSize = 10;

  // The colour of a normal reading's classification.
  static ui::Color normalColor() { return ui::Color::fromRGB255(152, 202, 71); }

  UserHealthsViewController();
  ~UserHealthsViewController() override;

  void setUser(std::shared_ptr<MVManometerUser> user) { user_ = std::move(user); }
  std::shared_ptr<MVManometerUser> user() const { return user_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::string getDataState(const MVManometerUserMeasureData& reading) const;
  void segmentSelectChanged();

  std::shared_ptr<ui::SegmentedControl> showSegment() const { return showSegment_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::View> chartView() const { return chartView_; }
  const std::vector<std::shared_ptr<MVManometerUserMeasureData>>& dataList() const { return dataList_; }
  std::shared_ptr<UserHealthsChartViewController> chartViewController() const { return chartViewController_; }

 private:
  class Listener;

  std::shared_ptr<Listener> listener_;
  std::shared_ptr<MVManometerUser> user_;
  std::shared_ptr<ui::SegmentedControl> showSegment_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> chartView_;
  std::vector<std::shared_ptr<MVManometerUserMeasureData>> dataList_;
  std::shared_ptr<UserHealthsChartViewController> chartViewController_;
};
