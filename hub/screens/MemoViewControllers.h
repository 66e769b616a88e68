// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's memo pages: the memo list, a saved memo read whole, the
// new-memo page (seventeen type
// icons that fill in the memo text, a remind-date sheet, the repeat picker
// and a hold-to-talk voice panel that records into "test.caf" in
// Documents), and the repeat pickers. "Save" stores the memo in the message
// store and, while the hub shown is logged in, sends it to the hub as an
// add-memo order; the list shows the stored memos. The recording is not part
// of the memo record and stays in its file only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/Types.h"
#include "ui/kit/CollectionView.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class MVManagerMemo;
class MemoVoiceRecorder;

// A stored memo: its text, and under it the remind date and the repeat rule.
class MemoCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MemoCell";
  MemoCell() : ui::TableViewCell(Style::Subtitle, kReuseIdentifier) {}
  void setMemo(const MVManagerMemo& memo);
  // What a memo says: its text, else its title.
  static std::string memoText(const MVManagerMemo& memo);
  // "yyyy-MM-dd HH:mm" of a reminder time in seconds since 1970 (local
  // time); "" for none (0).
  static std::string remindText(uint64_t at);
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
  // Opens the memo of `row`, read whole.
  void showMemoAction(size_t row);
  // Does nothing.
  void memoSetAction() {}
  // Reads the stored memos again.
  void reloadMemos();

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  size_t memoCount() const { return memoList_.size(); }
  const std::vector<std::shared_ptr<MVManagerMemo>>& memoList() const { return memoList_; }
  // Why the list is empty while the memos cannot be read (hidden otherwise).
  std::shared_ptr<ui::Label> unreadableLabel() const { return unreadableLabel_; }

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> unreadableLabel_;
  std::vector<std::shared_ptr<MVManagerMemo>> memoList_;
};

// A saved memo, read whole: all of its text (scrolled where the page is too
// short for it), then its remind date and repeat rule. A stored memo has no
// key to be changed by, so the page shows it and offers no save.
class MemoViewController : public ui::ViewController {
 public:
  explicit MemoViewController(std::shared_ptr<MVManagerMemo> memo);
  ~MemoViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  const std::shared_ptr<MVManagerMemo>& memo() const { return memo_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  // The memo's whole text.
  std::shared_ptr<ui::Label> memoLabel() const { return memoLabel_; }
  std::shared_ptr<ui::Label> remindTimeValue() const { return remindTimeValue_; }
  std::shared_ptr<ui::Label> repeatValue() const { return repeatValue_; }

 private:
  std::shared_ptr<MVManagerMemo> memo_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> textBox_;
  std::shared_ptr<ui::Label> memoLabel_;
  std::shared_ptr<ui::View> remindTimeView_;
  std::shared_ptr<ui::View> repeatView_;
  std::shared_ptr<ui::Label> remindTimeValue_;
  std::shared_ptr<ui::Label> repeatValue_;
};

class AddMemoViewController : public ui::ViewController {
 public:
  static constexpr int kTypeTagBase = 1000;
  static constexpr int kTypeCount = 17;
  static constexpr int64_t kTickMs = 10;
  static constexpr const char* kRecordingFile = "test.caf";
  static constexpr const char* kNoText = "请输入备忘内容";
  static constexpr const char* kSaved = "备忘录已保存";
  static constexpr const char* kSavedNotSent = "备忘录已保存，但未能发送到管家";
  static constexpr const char* kSaveFailed = "备忘录保存失败";

  AddMemoViewController();
  ~AddMemoViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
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
  // Stores the memo and, while the hub shown is logged in, sends it; then
  // back to the list. A memo without text is refused with a toast.
  void saveAction();
  void setRemindDate(Date date);
  void setRepeatRule(uint64_t rule);
  // The memo as it would be saved now.
  std::shared_ptr<MVManagerMemo> currentMemo() const;

  const std::optional<Date>& remindDate() const { return remindDate_; }
  uint64_t repeatRule() const { return repeatRule_; }
  // The values shown at the right of the remind-date and repeat rows.
  std::shared_ptr<ui::Label> remindTimeValue() const { return remindTimeValue_; }
  std::shared_ptr<ui::Label> repeatValue() const { return repeatValue_; }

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
  static void toastOn(ui::View* host, const std::string& key);

  std::shared_ptr<ui::TextField> memoTextField_;
  std::shared_ptr<ui::View> typeView_;
  double typeViewHeight_ = 0;
  std::shared_ptr<ui::View> remindTimeView_;
  std::shared_ptr<ui::View> repeatView_;
  std::shared_ptr<ui::View> remindVoiceView_;
  std::shared_ptr<ui::Label> remindTimeValue_;
  std::shared_ptr<ui::Label> repeatValue_;
  std::optional<Date> remindDate_;
  uint64_t repeatRule_ = 0;
  int type_ = -1;  // the type icon last touched
  std::shared_ptr<ui::View> voiceBgView_;
  std::shared_ptr<ui::Button> voiceButton_;
  std::shared_ptr<ui::Label> voiceTimeLabel_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<MemoVoiceRecorder> recorder_;
  bool recorderTried_ = false;
  float counter_ = 0;
};

// The repeat pickers report each choice as a rule of MemoRepeatRule.
using MemoRuleHandler = std::function<void(uint64_t rule)>;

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
  // The rule shown as chosen at first, and who hears the choices.
  void setRule(uint64_t rule);
  void setOnChoice(MemoRuleHandler handler) { onChoice_ = std::move(handler); }

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  int checked_ = -1;
  uint64_t rule_ = 0;
  MemoRuleHandler onChoice_;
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
  // The custom rule shown at first (weekly or monthly), and who hears the
  // choices.
  void setRule(uint64_t rule);
  void setOnChoice(MemoRuleHandler handler) { onChoice_ = std::move(handler); }

 private:
  class Source;
  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::SegmentedControl> segmentedControl_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  int checkedWeekday_ = -1;
  std::set<int> markedDays_;
  int initialSection_ = 0;
  MemoRuleHandler onChoice_;
};
