// SPDX-License-Identifier: GPL-3.0-or-later
// A socket's constant-temperature task: the socket plays two codes of the
// bound air conditioner in turn, one a little below and one a little above
// the target, so that the mean is the target. The screen reads the socket's
// task once; every change (temperature, mode, air conditioner, switch)
// sends the whole task again, and a change made while the task is off
// switches it on. A failed send inverts the switch, and the task is read
// again when the socket is next heard from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "socket/screens/AirTaskViewController.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"

class MVWiFiSocketOutletConstTemp;

class ConstantTaskViewController : public AirTaskViewController {
 public:
  // The temperature label and the control that opens the picker (its tag
  // less 100 is the label's).
  static constexpr int kTempLabelTag = 101;
  static constexpr int kTempButtonTag = 201;
  static constexpr double kSwitchCycle = 0.2;

  ConstantTaskViewController();
  ~ConstantTaskViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  bool hotMode() const { return hotMode_; }
  // The target in tenths of a degree (275 for 27.5).
  int32_t tempTenths() const { return tempTenths_; }
  const std::vector<std::string>& numberList() const { return numberList_; }
  const std::vector<std::string>& decimalList() const { return decimalList_; }

  std::shared_ptr<ui::Label> tempLabel() const { return tempLabel_; }
  std::shared_ptr<ui::Button> modeButton() const { return modeButton_; }
  std::shared_ptr<ui::Button> tempButton() const { return tempButton_; }

  // The picker "温度" (whole degrees and tenths), opening on its first rows.
  void setTemperatureDidClicked(ui::View& origin);
  void changeAirModelAction();
  void setConstTmepEnable();
  void setConstTmepAction();

 protected:
  void sendTask() override { setConstTmepAction(); }
  void switchTask() override;
  FetchAirTask fetchTask() const override;
  std::string shownTask() const override;
  std::function<void()> shownNow() override;

 private:
  class Picker;
  void pickerDidSucceed(const ui::ViewPtr& origin);
  // The socket's task as read.
  void showTask(const MVWiFiSocketOutletConstTemp& task);
  void showMode();

  std::shared_ptr<Picker> picker_;
  // The send under way comes from the switch (not from a change of the
  // task's settings, which switches it on when off).
  bool switching_ = false;
  bool hotMode_ = false;
  int32_t tempTenths_ = 275;
  std::vector<std::string> numberList_;
  std::vector<std::string> decimalList_;
  long numberIndex_ = 0;
  long decimalIndex_ = 0;
  std::shared_ptr<ui::Label> tempLabel_;
  std::shared_ptr<ui::Button> modeButton_;
  std::shared_ptr<ui::Button> tempButton_;
};
