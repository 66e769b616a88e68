// SPDX-License-Identifier: GPL-3.0-or-later
// Creates and edits one timer of a smart socket: a switch timer that turns
// the socket's power, USB port or Wi-Fi on and/or off at a time of day (once,
// every day or on chosen weekdays), or an infrared timer that sends one
// signal at a time of day (once or every day; sockets of firmware 35 or
// later). Saving puts the new tasks in front of the socket's other tasks and
// sends the whole list (at most 28 tasks); deleting sends it without the
// timer. The scene "addTimerTask" of the storyboard "box".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "socket/screens/TimerEditorViewController.h"
#include "ui/kit/Control.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Switch.h"
#include "ui/widgets/HQTagsControl.h"

class AddTimerTaskViewController : public TimerEditorViewController, public ui::HQTagsControlDelegate {
 public:
  static constexpr int32_t kInfraredFirmware = 35;

  AddTimerTaskViewController();
  ~AddTimerTaskViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- the controls
  std::shared_ptr<ui::SegmentedControl> targetSegment() const { return targetSegment_; }
  std::shared_ptr<ui::SegmentedControl> repeatSegment() const { return repeatSegment_; }
  std::shared_ptr<ui::SegmentedControl> infraredRepeatSegment() const { return infraredRepeatSegment_; }
  std::shared_ptr<ui::View> normalSetView() const { return normalSetView_; }
  std::shared_ptr<ui::View> infraredSetView() const { return infraredSetView_; }
  std::shared_ptr<ui::Button> openTimeBtn() const { return openTimeBtn_; }
  std::shared_ptr<ui::Button> closeTimeBtn() const { return closeTimeBtn_; }
  std::shared_ptr<ui::Button> infraredTimeBtn() const { return infraredTimeBtn_; }
  std::shared_ptr<ui::Switch> openSwitch() const { return openSwitch_; }
  std::shared_ptr<ui::Switch> closeSwitch() const { return closeSwitch_; }
  std::shared_ptr<ui::Button> selectInfraredBtn() const { return selectInfraredBtn_; }
  std::shared_ptr<ui::Button> saveButton() const { return saveButton_; }
  std::shared_ptr<ui::HQTagsControl> tagsControl() const { return tagsControl_; }

  const std::optional<Date>& openTime() const { return openTime_; }
  const std::optional<Date>& closeTime() const { return closeTime_; }
  const std::optional<Date>& infraredTime() const { return infraredTime_; }
  const std::optional<std::vector<long>>& weeks() const { return weeks_; }
  int64_t idSeq() const { return idSeq_; }

  // ---- what the controls do
  void segmentSelectChanged();
  void repeatSegmentChanged();
  void tagControl(ui::HQTagsControl& control, long index) override;
  // Opens the time picker for one of the three time buttons.
  void selectTimeAction(ui::Button& button);
  void selectRemoteInfrared();
  void saveTimeAction();
  void btnDeleteAction() override;

 protected:
  void showSignalText(const std::string& text) override;

 private:
  void setUp();
  std::shared_ptr<MVWiFiSocketOutletStream> switchAction(bool turnOn) const;

  int64_t idSeq_ = 0;
  std::string zone_;
  std::optional<Date> openTime_, closeTime_, infraredTime_;
  std::optional<std::vector<long>> weeks_;

  std::shared_ptr<ui::SegmentedControl> targetSegment_, repeatSegment_, infraredRepeatSegment_;
  std::shared_ptr<ui::View> normalSetView_, infraredSetView_;
  std::shared_ptr<ui::Button> openTimeBtn_, closeTimeBtn_, infraredTimeBtn_, selectInfraredBtn_, saveButton_;
  std::shared_ptr<ui::Switch> openSwitch_, closeSwitch_;
  std::vector<std::shared_ptr<ui::Label>> captions_;
  std::shared_ptr<ui::HQTagsControl> tagsControl_;
};
