// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's memo pages: the memo list, the new-memo page (seventeen type
// icons that fill in the memo text, a remind-date sheet, the repeat picker
// and a hold-to-talk voice panel that records into "test.caf" in
// Documents), and the repeat pickers. They collect the user's choices but
// keep, save and send nothing.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class MemoVoiceRecorder;

class MemoCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MemoCell";
  MemoCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {}
};

class MemoListViewController : public ui::ViewController {
 public:
  static constexpr double kRowHeight = 54;

  MemoListViewController();
  ~MemoListViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void addMemoAction();
  // Does nothing.
  void memoSetAction() {}

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  size_t memoCount() const { return memoList_.size(); }

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::string> memoList_;  // nothing fills it
};

class AddMemoViewController : public ui::ViewController {
 public:
  static constexpr int kTypeTagBase = 1000;
  static constexpr int kTypeCount = 17;
  static constexpr int64_t kTickMs = 10;
  static constexpr const char* kRecordingFile = "test.caf";

  AddMemoViewController();
  ~AddMemoViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // The 17 types as alternating picture names and titles.
  static std::vector<std::string> typeList();
  void createTypeItem();
  void selectType(const ui::Button& icon);
  void selectRemindTime();
  void setRepeatHandler();
  void voiceHandler();
  void bgHandler();
  void startVoiceHandler();
  void endVoiceHandler();
  void updateVoiceTime();
  // The recorder, made on first use; nothing when none can be made.
  std::shared_ptr<MemoVoiceRecorder> audioRecorder();
  std::string getSavePath() const;

  std::shared_ptr<ui::View> typeView() const { return typeView_; }
  double typeViewHeight() const { return typeViewHeight_; }
  std::shared_ptr<ui::TextField> memoTextField() const { return memoTextField_; }
  std::shared_ptr<ui::View> remindTimeView() const { return remindTimeView_; }
  std::shared_ptr<ui::View> repeatView() const { return repeatView_; }
  std::shared_ptr<ui::View> remindVoiceView() const { return remindVoiceView_; }
  std::shared_ptr<ui::View> voiceBgView() const { return voiceBgView_; }
  std::shared_ptr<ui::Button> voiceButton() const { return voiceButton_; }
  std::shared_ptr<ui::Label> voiceTimeLabel() const { return voiceTimeLabel_; }

 private:
  std::shared_ptr<ui::View> makeRow(const std::string& title, const char* id);

  std::shared_ptr<ui::TextField> memoTextField_;
  std::shared_ptr<ui::View> typeView_;
  double typeViewHeight_ = 0;
  std::shared_ptr<ui::View> remindTimeView_;
  std::shared_ptr<ui::View> repeatView_;
  std::shared_ptr<ui::View> remindVoiceView_;
  std::shared_ptr<ui::View> voiceBgView_;
  std::shared_ptr<ui::Button> voiceButton_;
  std::shared_ptr<ui::Label> voiceTimeLabel_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<MemoVoiceRecorder> recorder_;
  bool recorderTried_ = false;
  float counter_ = 0;
};

class RepeatViewController : public ui::ViewController {
 public:
  static constexpr int kCustomRow = 6;

  RepeatViewController();
  ~RepeatViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  static std::vector<std::string> dataList();
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // The row that shows the checked picture (-1: none).
  int checkedRow() const { return checked_; }
  void didSelectRow(int row);

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  int checked_ = -1;
};

class CustomRepeatViewController : public ui::ViewController {
 public:
  static constexpr int kDayLabelTag = 234;
  static constexpr int kDays = 31;

  CustomRepeatViewController();
  ~CustomRepeatViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  static std::vector<std::string> weeks();
  std::shared_ptr<ui::SegmentedControl> segmentedControl() const { return segmentedControl_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  int checkedWeekday() const { return checkedWeekday_; }
  const std::set<int>& markedDays() const { return markedDays_; }
  void showSection(int index);

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::SegmentedControl> segmentedControl_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  int checkedWeekday_ = -1;
  std::set<int> markedDays_;
};
