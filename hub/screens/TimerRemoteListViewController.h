// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's timed infrared tasks. Each time it comes on screen the page
// shows the tasks last stored for the user and asks the hub for its list;
// the hub's answer replaces the shown list and the stored one. A switch
// changes a task on the hub; its row shows a cycling picture until the hub
// answers. Every order waits 20 s for its own answer: a newer order makes
// an older one's time-out silent. A reply to an add or change order that
// had timed out is said as the hub's late answer, and the list read again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/MVManagerData.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVManager;
class MVMessage;

class TimerRemoteListViewController : public ui::ViewController {
 public:
  static constexpr int kListOrder = 1;
  static constexpr int kSwitchOrder = 3;
  static constexpr int64_t kReplyTimeoutMs = 20000;
  static constexpr double kRowHeight = 90;
  static constexpr int kLoadingTagBase = 100;

  TimerRemoteListViewController();
  ~TimerRemoteListViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void refreshViews();
  void timerTaskInfraredSwitchChanged(bool on, ui::IndexPath indexPath);
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message);
  void openAddPage(const std::shared_ptr<MVManagerTimerRemote>& task);

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Button> addSetTimeBtn() const { return addSetTimeBtn_; }
  std::shared_ptr<ui::Label> addTimerLabel() const { return addTimerLabel_; }
  std::shared_ptr<ui::Label> hintLabel() const { return hint_; }
  const std::vector<std::shared_ptr<MVManagerTimerRemote>>& timeRemotes() const { return timeRemotes_; }
  std::shared_ptr<MVMessage> orderMessage() const { return orderMessage_; }
  bool receive() const { return receive_; }
  int commandType() const { return commandType_; }

 private:
  class Listener;
  void sendListOrder();
  void readHubAgain();
  void sayLate();
  void takeList(const std::shared_ptr<MVMessage>& message);
  void endCycling();
  void armTimeout(const std::string& commandId, std::function<void()> report);
  void toast(const std::string& text);

  std::shared_ptr<Listener> listener_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> hint_;
  std::shared_ptr<ui::Button> addSetTimeBtn_;
  std::shared_ptr<ui::Label> addTimerLabel_;
  std::vector<std::shared_ptr<MVManagerTimerRemote>> timeRemotes_;
  std::shared_ptr<MVMessage> orderMessage_;
  bool receive_ = true;
  int commandType_ = 0;
  std::shared_ptr<MVManager> manager_;
  // The task whose switch change waits for the hub.
  std::optional<std::string> pendingTaskId_;
  // The hub's list is to be read once the waiting switch is answered.
  bool readAfterSwitch_ = false;
  // The hub's late answer, said when the list read after it ends.
  std::optional<std::string> lateWord_;
};
