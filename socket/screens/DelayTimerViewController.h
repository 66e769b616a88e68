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

#include "model/MVInfrared.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/SocketTaskTime.h"
#include "socket/screens/SelectRemoteViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class DelayTimerViewController : public ui::ViewController,
                                 public SelectRemoteKeyDelegate,
                                 public SelectRemoteAirPowerDelegate {
 public:
  using TaskList = SocketTaskTime::TaskList;

  // The three target sections; a section's check box is its tag + 1, its
  // on/off row + 2, that row's label + 3 and its toggle + 4.
  static constexpr int kPowerSection = 100;
  static constexpr int kUsbSection = 200;
  static constexpr int kInfraredSection = 300;
  static constexpr double kInfraredRowHeight = 54;

  DelayTimerViewController();
  ~DelayTimerViewController() override;

  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) { socket_ = std::move(socket); }
  void setServiceTimerTasks(std::shared_ptr<TaskList> tasks) { serviceTimerTasks_ = std::move(tasks); }
  void setEditTasks(std::optional<TaskList> tasks) { editTasks_ = std::move(tasks); }
  const std::optional<TaskList>& editTasks() const { return editTasks_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  int32_t minute() const { return minute_; }
  std::optional<int32_t> command() const { return command_; }
  uint32_t power() const { return power_; }
  const std::shared_ptr<MVInfrared>& infrared() const { return infrared_; }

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
  void btnDeleteAction();

  void didSelectRemote(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key) override;
  void didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                                   int power) override;

 private:
  // The chosen signal shows and is kept; the picker closes.
  void adoptSignal(const socket_screens::ChosenSignal& signal);
  class FieldDelegate;
  void setUp();
  void showMinute();
  void leaveSection(int section);
  void send(const std::string& success, const std::string& failure);
  // When the keyboard would cover the minutes, the page moves up.
  void keepFieldAboveKeyboard();
  void handleKeyboardWillHide();
  static int32_t streamOf(int section);

  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<TaskList> serviceTimerTasks_ = std::make_shared<TaskList>();
  std::optional<TaskList> editTasks_;
  int32_t minute_ = 10;
  std::optional<int32_t> command_;
  uint32_t power_ = 0;
  std::shared_ptr<MVInfrared> infrared_;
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
