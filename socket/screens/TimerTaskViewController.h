// SPDX-License-Identifier: GPL-3.0-or-later
// The timed tasks of one smart socket. Each time the screen shows it asks the
// socket for its task list, shows it as answered (an empty list too) and
// keeps it on the phone; without an answer, or refused, it shows the copy
// kept on the phone and reads the socket again when the socket is next
// heard from (also after a switch said to fail). It groups the tasks into timers, one row each, done
// timers first, and offers switching a timer on or off, opening it in the
// timer editor or the delay screen, and adding a new one through a pop-up.
//
// The socket keeps one flat task list; every change sends the whole list,
// made over the list read from the socket just before. The list object is
// shared with the editors, which change it in place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/SocketTaskTime.h"
#include "socket/screens/SocketReadBack.h"
#include "socket/screens/TimerTaskCells.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/JSPopupView.h"


class TimerTaskViewController : public ui::ViewController,
                                public TimerTaskNormalCellDelegate,
                                public TimerTaskInfraredCellDelegate,
                                public DelayTimerTaskCellDelegate {
 public:
  using TaskList = SocketTaskTime::TaskList;

  static constexpr double kRowHeight = 90;
  // The radio picture of an add pop-up row.
  static constexpr int kRadioTag = 124;
  static constexpr double kSwitchCycle = 0.3;

  TimerTaskViewController();
  ~TimerTaskViewController() override;

  // The socket whose tasks the screen shows.
  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket);
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The socket's whole task list as last loaded; the editors get this very list.
  const std::shared_ptr<TaskList>& tasks() const { return tasks_; }
  const std::vector<TaskList>& groupTasks() const { return groupTasks_; }
  // The second look at the socket after an unanswered read or a failed
  // switch, once there was one.
  const std::shared_ptr<socket_screens::SocketReadBack>& readBack() const { return readBack_; }

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Label> hintLabel() const { return hintLabel_; }
  std::shared_ptr<ui::Button> addSetTimeBtn() const { return addSetTimeBtn_; }
  std::shared_ptr<ui::Label> addTimerLabel() const { return addTimerLabel_; }
  std::shared_ptr<ui::JSPopupView> popupView() const { return popupView_; }

  // The add pop-up and its two rows.
  void addSetTimeAction();
  void socketTimerAction();
  void socketDelayAction();
  // Opens the row's timer in the editor or the delay screen.
  void didSelectRow(int row);

  void timerTaskNormalSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) override;
  void timerTaskInfraredSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) override;
  void delayTimerSwitchChanged(ui::Switch& taskSwitch, ui::IndexPath indexPath) override;

 private:
  class Source;
  // Asks the socket for its list; `done(answered)` for a read-back.
  void load(std::function<void(bool answered)> done);
  void loaded(int32_t code, const std::optional<TaskList>& list);
  // What the list's switches wait for, kept by the read-back too (it runs
  // on when the list is gone).
  struct Pending {
    socket_screens::ChangeSequence changes;
    // A timer's switch said to fail (its first task's id, the state sent),
    // until a read shows it made or another switch is sent.
    std::optional<std::pair<int32_t, bool>> unsettledSwitch;
    std::weak_ptr<socket_screens::SocketReadBack> readBack;
  };
  void armReadBack();
  static std::shared_ptr<socket_screens::SocketReadBack> armReadBack(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                                                     const std::shared_ptr<Pending>& pending,
                                                                     std::weak_ptr<ui::ViewController> page,
                                                                     int32_t code = MVWiFiSocketOutletResponseUtil::kNoReply);
  // Says, on the screen in front, a switch said to fail that the socket's
  // list `held` now shows made: false while it shows the timer not
  // switched yet.
  static bool sayLateSwitch(const MVWiFiSocketOutlet& socket, Pending& pending, const TaskList& held);
  void setUp();
  void switchGroup(ui::Switch& taskSwitch, ui::IndexPath indexPath, bool wholeGroup);
  // The timer `idSeq` (its tasks, or the first of them) switched `on` over
  // the list the socket holds now, read first: what another phone changed
  // meanwhile is kept, and a timer the socket no longer has is said.
  void sendSwitch(ui::Switch& taskSwitch, int32_t idSeq, bool wholeGroup, bool on);
  std::shared_ptr<ui::View> popupRow(const char* icon, const std::string& title, const std::string& example,
                                     std::function<void()> action);

  std::shared_ptr<Source> source_;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<TaskList> tasks_ = std::make_shared<TaskList>();
  std::vector<TaskList> groupTasks_;
  std::string zone_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> hintStrip_;  // the hint's grey strip
  std::shared_ptr<ui::Label> hintLabel_;
  std::shared_ptr<ui::Button> addSetTimeBtn_;
  std::shared_ptr<ui::Label> addTimerLabel_;
  std::shared_ptr<ui::JSPopupView> popupView_;
  std::shared_ptr<ui::ProgressHUD> spinner_;
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
  std::shared_ptr<socket_screens::SocketReadBack> readBack_;
};
