// SPDX-License-Identifier: GPL-3.0-or-later
// The three rows of a socket's timer list: a switch timer, an infrared timer
// and a delay. The cells only show what the list writes into them and report
// a change of their switch, with the index path the list gave them last, to
// their delegate (held weakly).
#pragma once

#include <memory>

#include "ui/kit/Label.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"

class TimerTaskNormalCellDelegate {
 public:
  virtual ~TimerTaskNormalCellDelegate() = default;
  virtual void timerTaskNormalSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) = 0;
};

class TimerTaskInfraredCellDelegate {
 public:
  virtual ~TimerTaskInfraredCellDelegate() = default;
  virtual void timerTaskInfraredSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) = 0;
};

class DelayTimerTaskCellDelegate {
 public:
  virtual ~DelayTimerTaskCellDelegate() = default;
  virtual void delayTimerSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) = 0;
};

// A switch timer: target, the "turn on" and "turn off" times, the repeat.
class TimerTaskNormalCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "normalCell";
  TimerTaskNormalCell();

  std::shared_ptr<ui::Label> targetLabel() const { return targetLabel_; }
  std::shared_ptr<ui::Label> openTimeLabel() const { return openTimeLabel_; }
  std::shared_ptr<ui::Label> closeTimeLabel() const { return closeTimeLabel_; }
  std::shared_ptr<ui::Label> repeatLabel() const { return repeatLabel_; }
  std::shared_ptr<ui::Switch> taskSwitch() const { return taskSwitch_; }
  ui::IndexPath indexPath() const { return indexPath_; }
  void setIndexPath(ui::IndexPath indexPath) { indexPath_ = indexPath; }
  void setDelegate(const std::shared_ptr<TimerTaskNormalCellDelegate>& delegate) { delegate_ = delegate; }

  void timerTaskSwitchChanged();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> targetLabel_, openCaption_, openTimeLabel_, closeCaption_, closeTimeLabel_, repeatLabel_;
  std::shared_ptr<ui::Switch> taskSwitch_;
  ui::IndexPath indexPath_;
  std::weak_ptr<TimerTaskNormalCellDelegate> delegate_;
};

// An infrared timer: target, time, the signal's description, the repeat.
class TimerTaskInfraredCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "infraredCell";
  TimerTaskInfraredCell();

  std::shared_ptr<ui::Label> targetLabel() const { return targetLabel_; }
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_; }
  std::shared_ptr<ui::Label> remoteLabel() const { return remoteLabel_; }
  std::shared_ptr<ui::Label> repeatLabel() const { return repeatLabel_; }
  std::shared_ptr<ui::Switch> taskSwitch() const { return taskSwitch_; }
  ui::IndexPath indexPath() const { return indexPath_; }
  void setIndexPath(ui::IndexPath indexPath) { indexPath_ = indexPath; }
  void setDelegate(const std::shared_ptr<TimerTaskInfraredCellDelegate>& delegate) { delegate_ = delegate; }

  void timerTaskSwitchChanged();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> targetLabel_, timeLabel_, remoteLabel_, repeatLabel_;
  std::shared_ptr<ui::Switch> taskSwitch_;
  ui::IndexPath indexPath_;
  std::weak_ptr<TimerTaskInfraredCellDelegate> delegate_;
};

// A delay: target, the minutes left (or that it ran), and the signal's
// description under the state line for an infrared delay.
class DelayTimerTaskCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "delayCell";
  // The state line's offset from the centre while a subtitle shows.
  static constexpr double kSubtitleOffset = -10;
  DelayTimerTaskCell();

  std::shared_ptr<ui::Label> targetLabel() const { return targetLabel_; }
  std::shared_ptr<ui::Label> stateLabel() const { return stateLabel_; }
  std::shared_ptr<ui::Label> stateSubTitleLabel() const { return stateSubTitleLabel_; }
  std::shared_ptr<ui::Switch> taskSwitch() const { return taskSwitch_; }
  ui::IndexPath indexPath() const { return indexPath_; }
  void setIndexPath(ui::IndexPath indexPath) { indexPath_ = indexPath; }
  void setDelegate(const std::shared_ptr<DelayTimerTaskCellDelegate>& delegate) { delegate_ = delegate; }
  // The vertical offset of the state line from the row's centre.
  double stateLabelCenterOffset() const { return stateLabelCenterOffset_; }

  // Shows the text under the state line; the state line stays centred for
  // the empty text and moves up 10 points for any other (absent included).
  void setStateSubTitle(const std::optional<std::string>& text);
  void delayCellSwitchValueChanaged();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> targetLabel_, stateLabel_, stateSubTitleLabel_;
  std::shared_ptr<ui::Switch> taskSwitch_;
  ui::IndexPath indexPath_;
  double stateLabelCenterOffset_ = 0;
  std::weak_ptr<DelayTimerTaskCellDelegate> delegate_;
};
