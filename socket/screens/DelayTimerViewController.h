// SPDX-License-Identifier: GPL-3.0-or-later
// A delay task of a smart socket: after a number of minutes the socket turns
// its power or its USB port on or off, or sends one infrared signal. A delay
// is a once-only task whose `id_seq` carries the delay marker. Saving appends
// the task to the socket's list (the list screen's own list, changed in
// place) and sends the whole list; deleting sends it without the delay.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "socket/screens/TimerEditorViewController.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"

class DelayTimerViewController : public TimerEditorViewController {
 public:
  // The three target sections; a section's check box is its tag + 1, its
  // on/off row + 2, that row's label + 3 and its toggle + 4.
  static constexpr int kPowerSection = 100;
  static constexpr int kUsbSection = 200;
  static constexpr int kInfraredSection = 300;
  static constexpr double kInfraredRowHeight = 54;

  DelayTimerViewController();
  ~DelayTimerViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  int32_t minute() const { return minute_; }
  std::optional<int32_t> command() const { return command_; }
  uint32_t power() const { return power_; }

  std::shared_ptr<ui::TextField> minuteTextField() const { return minuteTextField_; }
  std::shared_ptr<ui::View> infraredView() const { return infraredView_; }
  std::shared_ptr<ui::Label> infraredLabel() const { return infraredLabel_; }
  double infraredViewHeight() const { return infraredViewHeight_; }
  std::shared_ptr<ui::Button> minusButton() const { return minusButton_; }
  std::shared_ptr<ui::Button> plusButton() const { return plusButton_; }
  std::shared_ptr<ui::Button> saveButton() const { return saveButton_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }

  // A section's check box and toggle, by the section's tag.
  void checkBoxDidChecked(int section);
  void changePowerState(int section);
  void delayAddHandler();
  void delaySubHandler();
  void selectInfraredHandler();
  void carryTimerHandler();
  void btnDeleteAction() override;

 protected:
  void showSignalText(const std::string& text) override;

 private:
  class FieldDelegate;
  void setUp();
  void showMinute();
  void leaveSection(int section);
  // When the keyboard would cover the minutes, the page moves up.
  void keepFieldAboveKeyboard();
  void handleKeyboardWillHide();
  static int32_t streamOf(int section);

  std::shared_ptr<FieldDelegate> fieldDelegate_;
  int32_t minute_ = 10;
  std::optional<int32_t> command_;
  uint32_t power_ = 0;
  double infraredViewHeight_ = 0;

  std::shared_ptr<ui::TextField> minuteTextField_;
  std::shared_ptr<ui::View> infraredView_;
  std::shared_ptr<ui::Label> infraredLabel_;
  std::shared_ptr<ui::ImageView> popupLogoView_;
  std::shared_ptr<ui::Button> minusButton_;
  std::shared_ptr<ui::Button> plusButton_;
  std::shared_ptr<ui::Button> saveButton_;
  std::shared_ptr<ui::View> cover_;
  std::shared_ptr<ui::ScrollView> scrollView_;
};
