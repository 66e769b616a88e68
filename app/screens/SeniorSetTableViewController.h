// SPDX-License-Identifier: GPL-3.0-or-later
// The advanced settings ("senior_config" of the storyboard "more"): a fixed
// table of four rows, the key-press vibration and the spoken reminder of the
// no-emitter help (switches), the dongle's output volume (0-100 %) and the
// pause between queued infrared sends (0-1000 ms) (sliders with their value
// labels).
//
// Each control writes its user default and synchronises at once. The
// switches store the opposite of the stored value (not the switch's state);
// the sliders report when the finger lifts, store the value truncated to an
// integer and hand it to the data manager at once (the volume to the media
// output, dongle or not; the interval to the sender unchanged, small values
// included).
#pragma once

#include <memory>
#include <vector>

#include "platform/Json.h"
#include "platform/Strings.h"
#include "ui/kit/Label.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class SeniorSetTableViewController : public ui::ViewController {
 public:
  enum Row { kVibrateRow = 0, kVoiceReminderRow = 1, kVolumeRow = 2, kIntervalRow = 3 };
  static constexpr int kRowCount = 4;
  static constexpr double kSwitchRowHeight = 44;
  static constexpr double kSliderRowHeight = 84;
  // The slider ranges: percent and milliseconds.
  static constexpr double kVolumeMinimum = 0;
  static constexpr double kVolumeMaximum = 100;
  static constexpr double kIntervalMinimum = 0;
  static constexpr double kIntervalMaximum = 1000;
  // The tags of a row's title and value labels.
  static constexpr int kTitleTag = 101;
  static constexpr int kValueTag = 102;
  // Said under the fault when the volume or the interval cannot be kept.
  static constexpr const char* kNotKeptText = platform::textKey("In use until the application closes; it is not kept");

  SeniorSetTableViewController();
  ~SeniorSetTableViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Switch> vibrateSwitch() const { return vibrateSwitch_; }
  std::shared_ptr<ui::Switch> voiceReminderSwitch() const { return voiceReminderSwitch_; }
  std::shared_ptr<ui::Slider> volumeSlider() const { return volumeSlider_; }
  std::shared_ptr<ui::Slider> intervalSlider() const { return intervalSlider_; }
  std::shared_ptr<ui::Label> volumeLabel() const { return volumeLabel_; }
  std::shared_ptr<ui::Label> intervalLabel() const { return intervalLabel_; }

  // ---- what the controls do
  void vibrateAction();
  void voiceReminderAction();
  void volumeChangedAction(ui::Slider& slider);
  void intervalChangedAction(ui::Slider& slider);

 private:
  class Source;
  void buildCells();
  // `key` set to `value` and written. Refused, the key holds its stored
  // value again and, when `sayRefusal`, why is said (the volume and the
  // interval say for themselves that they stay in effect for this run).
  [[nodiscard]] bool keepSetting(const char* key, const Json& value, bool sayRefusal);
  void sayNotKept();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  // The static rows, made once, in row order.
  std::vector<ui::TableViewCellPtr> cells_;
  std::shared_ptr<ui::Switch> vibrateSwitch_;
  std::shared_ptr<ui::Switch> voiceReminderSwitch_;
  std::shared_ptr<ui::Slider> volumeSlider_;
  std::shared_ptr<ui::Slider> intervalSlider_;
  std::shared_ptr<ui::Label> volumeLabel_;
  std::shared_ptr<ui::Label> intervalLabel_;
};
