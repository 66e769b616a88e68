// SPDX-License-Identifier: GPL-3.0-or-later
// A socket's sleep curve: five timed codes of the bound air conditioner that
// ease the setting away from the bedtime temperature during the first two
// hours of the night and bring it back before the end. The user chooses
// cooling or heating, the bedtime temperature and the night's length (a
// slider from 1 to 12 hours in half hours). The screen reads the socket's
// curve when it opens and after a send said to fail; every change sends the whole curve with fresh times, and a
// change made while the curve is off switches it on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/screens/AirTaskViewController.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/Slider.h"

class SleepChartViewController : public AirTaskViewController {
 public:
  static constexpr double kMinHours = 1.0;
  static constexpr double kMaxHours = 12.0;
  static constexpr double kSwitchCycle = 0.3;

  SleepChartViewController();
  ~SleepChartViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  double sleepTimer() const { return sleepTimer_; }
  long typeIndex() const { return typeIndex_; }  // 0 cooling, 1 heating
  long tempIndex() const { return tempIndex_; }  // bedtime temperature less 16

  std::shared_ptr<ui::Label> sleepTimerLabel() const { return sleepTimerLabel_; }
  std::shared_ptr<ui::Label> typeLabel() const { return typeLabel_; }
  std::shared_ptr<ui::Label> tempLabel() const { return tempLabel_; }
  std::shared_ptr<ui::ImageView> modeImageView() const { return modeImageView_; }
  std::shared_ptr<ui::Slider> sleepTimerSlider() const { return sleepTimerSlider_; }
  std::shared_ptr<ui::Button> editButton() const { return editButton_; }

  void sliderValueChanged();
  void sliderFinished();
  // The three-column picker: picture, "Cool"/"Hot", temperature.
  void editSleepChartDidClicked();
  void setSleepChartEnable();
  void addSleepCurveAction();

 protected:
  void sendTask() override { addSleepCurveAction(); }
  FetchAirTask fetchTask() const override;
  std::string readFailedWords() const override;
  std::string shownTask() const override;
  std::function<void()> shownNow() override;

 private:
  class Picker;
  void pickerDidSucceed();
  // The socket's curves as read.
  void showCurves(const std::optional<MVWiFiSocketOutletSleepCurveList>& curves);
  void showType();

  std::shared_ptr<Picker> picker_;
  double sleepTimer_ = 8.0;
  long typeIndex_ = 0;
  long tempIndex_ = 0;
  std::shared_ptr<ui::Label> sleepTimerLabel_;
  std::shared_ptr<ui::Label> typeLabel_;
  std::shared_ptr<ui::Label> tempLabel_;
  std::shared_ptr<ui::ImageView> modeImageView_;
  std::shared_ptr<ui::Slider> sleepTimerSlider_;
  std::shared_ptr<ui::Button> editButton_;
};
