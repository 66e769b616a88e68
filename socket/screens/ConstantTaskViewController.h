// SPDX-License-Identifier: GPL-3.0-or-later
// A socket's constant-temperature task: the socket plays two codes of the
// bound air conditioner in turn, one a little below and one a little above
// the target, so that the mean is the target. The screen reads the socket's
// task once; every change (temperature, mode, air conditioner, switch)
// sends the whole task again, and a change made while the task is off
// switches it on. A failed send inverts the switch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutlet.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class ConstantTaskViewController : public ui::ViewController {
 public:
  // The temperature label and the control that opens the picker (its tag
  // less 100 is the label's).
  static constexpr int kTempLabelTag = 101;
  static constexpr int kTempButtonTag = 201;
  static constexpr double kSwitchCycle = 0.2;

  ConstantTaskViewController();
  ~ConstantTaskViewController() override;

  // The socket; its `_id` is the bound air-conditioner remote.
  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket);
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  bool enable() const { return enable_; }
  bool hotMode() const { return hotMode_; }
  // The target in tenths of a degree (275 for 27.5).
  int32_t tempTenths() const { return tempTenths_; }
  const std::vector<std::string>& numberList() const { return numberList_; }
  const std::vector<std::string>& decimalList() const { return decimalList_; }

  std::shared_ptr<ui::Label> airLabel() const { return airLabel_; }
  std::shared_ptr<ui::Label> tempLabel() const { return tempLabel_; }
  std::shared_ptr<ui::ImageView> switchImageView() const { return switchImageView_; }
  std::shared_ptr<ui::Button> modeButton() const { return modeButton_; }
  std::shared_ptr<ui::Button> tempButton() const { return tempButton_; }
  std::shared_ptr<ui::Button> airButton() const { return airButton_; }

  // The picker "温度" (whole degrees and tenths), opening on its first rows.
  void setTemperatureDidClicked(ui::View& origin);
  void changeAirModelAction();
  void setConstTmepEnable();
  void setConstTmepAction();
  void selectAirAction();

 private:
  class Picker;
  void pickerDidSucceed(const ui::ViewPtr& origin);
  void readTask();
  void showMode();

  std::shared_ptr<Picker> picker_;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  bool enable_ = false;
  bool hotMode_ = false;
  int32_t tempTenths_ = 275;
  std::vector<std::string> numberList_;
  std::vector<std::string> decimalList_;
  long numberIndex_ = 0;
  long decimalIndex_ = 0;
  std::vector<std::shared_ptr<ui::Label>> captions_;
  std::shared_ptr<ui::Label> airLabel_;
  std::shared_ptr<ui::Label> tempLabel_;
  std::shared_ptr<ui::ImageView> switchImageView_;
  std::shared_ptr<ui::Button> modeButton_;
  std::shared_ptr<ui::Button> tempButton_;
  std::shared_ptr<ui::Button> airButton_;
};
