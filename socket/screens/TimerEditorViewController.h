// SPDX-License-Identifier: GPL-3.0-or-later
// What the two timer editors of a smart socket share (the switch and
// infrared timer, and the delay): the socket, the socket's task list that a
// save or delete changes, the edited tasks with their "Delete" button, a
// signal chosen through the remote picker, and sending the socket's list.
// A save or delete is a change made over the list the socket holds at that
// moment: the list is read first and the change applied to it, so that what
// another phone changed meanwhile is kept; a timer being edited that the
// socket no longer has is said and not brought back, and the task limit is
// checked on the list that would be sent. After a send said to fail the
// socket's list is read again when the socket is next heard from: when it
// is the list that was sent (the socket took it late) the editor says the
// change was made after all and closes to the list; when the socket no
// longer has the edited timer, it says so and closes to the list as well.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PeerActions.h"
#include "model/MVInfrared.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/SocketTaskTime.h"
#include "socket/screens/SelectRemoteViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketReadBack.h"
#include "ui/kit/ViewController.h"

namespace ui {
class ProgressHUD;
}

class TimerEditorViewController : public ui::ViewController,
                                  public SelectRemoteKeyDelegate,
                                  public SelectRemoteAirPowerDelegate {
 public:
  using TaskList = SocketTaskTime::TaskList;

  static constexpr double kToastSeconds = 2;

  ~TimerEditorViewController() override;

  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) { socket_ = std::move(socket); }
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }
  // The list screen's own list, which a save or delete changes.
  void setServiceTimerTasks(std::shared_ptr<TaskList> tasks) { serviceTimerTasks_ = std::move(tasks); }
  void setEditTasks(std::optional<TaskList> tasks) { editTasks_ = std::move(tasks); }
  const std::optional<TaskList>& editTasks() const { return editTasks_; }
  // The signal chosen through the remote picker, if any.
  const std::shared_ptr<MVInfrared>& infrared() const { return infrared_; }
  // The second look at the socket after a failed send, once there was one.
  const std::shared_ptr<socket_screens::SocketReadBack>& readBack() const { return readBack_; }

  // "Delete" of the navigation bar, offered while tasks are edited.
  virtual void btnDeleteAction() = 0;

  // The chosen signal shows and is kept; the picker closes.
  void didSelectRemote(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key) override;
  void didSelectAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote, const std::shared_ptr<MVIrKey>& key,
                                   int power) override;

 protected:
  TimerEditorViewController();

  // The first edited task, or null for a new timer.
  SocketTaskTime::TaskPtr firstEditTask() const;
  // While tasks are edited, "Delete" on the right of the bar.
  void offerDelete();
  // Opens the remote and key picker, or says that no remote is downloaded.
  void chooseSignal();
  // Where the editor shows the text of a chosen signal.
  virtual void showSignalText(const std::string& text) = 0;
  // What a save or delete does to the socket's list: the tasks `edited`
  // picks (the edited timer's; none when it is empty) are taken out, and
  // `added` put in front of the others or after them.
  struct ListChange {
    std::function<bool(const SocketTaskTime::TaskPtr&)> edited;
    TaskList added;
    bool addedFirst = true;
  };
  // Whether `task` belongs to the timer being edited (by its id, so that it
  // is found in a list read again from the socket).
  bool isEditedTask(const SocketTaskTime::TaskPtr& task) const;
  // Reads the socket's list under a spinner and sends `change` made over it
  // as the socket's whole list. Unread, a toast `failure` and nothing is
  // sent. A timer being edited that the socket no longer has is said and the
  // editor closes to the socket's list; a list over the socket's limit is
  // said and not sent. On 0 a toast of `action`'s success, the list
  // screen's list becomes the one sent, which is also stored as the socket's
  // local list, and the editor closes; otherwise a toast of its failure and
  // nothing changes until the socket is read again (then its late answer's
  // words when it holds the sent list after all).
  void sendChange(ListChange change, peer_actions::PeerAction action);
  // `change` made over `held`.
  static TaskList changed(const TaskList& held, const ListChange& change);

  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<TaskList> serviceTimerTasks_ = std::make_shared<TaskList>();
  std::optional<TaskList> editTasks_;
  std::shared_ptr<MVInfrared> infrared_;

 private:
  void adoptSignal(const socket_screens::ChosenSignal& signal);
  // Sends `tasks` (the change made over what the socket held) under `spinner`.
  void sendTasks(TaskList tasks, std::shared_ptr<ui::ProgressHUD> spinner, const std::string& success,
                 const std::string& failure, const std::string& madeLate);
  // What the editor's sends wait for, kept by the read-back too (it runs on
  // when the editor is gone).
  struct Pending {
    socket_screens::ChangeSequence changes;
    // The list last said to fail, as it was sent, and what to say when the
    // socket holds it after all.
    std::shared_ptr<const TaskList> unconfirmed;
    std::string madeLate;
    // The list screen's list, while it is open.
    std::weak_ptr<TaskList> listShown;
    // The timers edited (none: a new one).
    std::vector<int32_t> editedIds;
    std::weak_ptr<socket_screens::SocketReadBack> readBack;
  };
  static std::shared_ptr<socket_screens::SocketReadBack> makeReadBack(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                                                      const std::shared_ptr<Pending>& pending,
                                                                      std::weak_ptr<ui::ViewController> editor);
  // The socket holds the list sent after all.
  static bool takenLate(const Pending& pending, const TaskList& held);
  // The socket no longer holds the timer edited.
  static bool editedGone(const Pending& pending, const TaskList& held);
  // The socket's list read after a failed send: true when it settles the
  // send (taken late, or the timer edited is gone), false while the socket
  // holds neither.
  bool readAfterFailure(const TaskList& held);
  // The same once the editor is gone: the late answer said in front.
  static bool settleWithoutEditor(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                  const std::shared_ptr<Pending>& pending, const TaskList& held);
  // The list screen's list (while open) becomes the socket's `held`, kept
  // as its local list too.
  static void keepList(const std::shared_ptr<MVWiFiSocketOutlet>& socket, const std::shared_ptr<Pending>& pending,
                       const TaskList& held);
  // The list screen's list becomes `held` (kept as the local list too), the
  // editor closes and the list screen says `said`.
  void closeOn(const TaskList& held, const std::string& said);

  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
  std::shared_ptr<socket_screens::SocketReadBack> readBack_;
};
