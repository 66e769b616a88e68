// SPDX-License-Identifier: GPL-3.0-or-later
// What the socket's two air-conditioner tasks share (the constant
// temperature and the sleep curve): the socket and the row of its bound
// air conditioner, the left-hand captions, and the switch that turns the
// task on and off. Every change sends the whole task again, and a change
// made while the task is off switches it on; while a task is sent the
// switch cycles its loading pictures, and a failed send puts the page back
// as the socket last showed it (read from it, or taken by it): a failed
// temperature change leaves a task that was on shown on, at its old
// temperature. After
// a send said to fail (refused, or answered late or never) the socket's task
// is read again when the socket is next heard from, and shown as it is; when
// it is the task that was sent (the socket took it late), the screen in front
// says the change was made after all: the read-back runs on when the page is
// closed, and a page opened again reads the socket as it opens. One change
// at a time reaches the page: a read issued before a newer change, or while
// one is out, is not drawn over it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PeerActions.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/SocketReadBack.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

class MVAirRemoteState;
class MVRemote;

namespace socket_screens {
class SocketReadBack;
}
class AirTaskViewController;

// What a read of the socket's task found: the task in the form the page's
// shownTask() gives once it shows it, and how a page shows it.
struct HeldAirTask {
  std::string shown;
  std::function<void(AirTaskViewController&)> show;
};
// Reads the socket's task without a page: `done` has what it holds, or
// nothing when the socket did not answer.
using FetchAirTask = std::function<void(const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                        std::function<void(std::optional<HeldAirTask>)> done)>;

class AirTaskViewController : public ui::ViewController {
 public:
  static constexpr double kRowHeight = 56;
  static constexpr double kMargin = 15;
  static constexpr double kToastSeconds = 2;

  ~AirTaskViewController() override;

  // The navigation bar shows (the panel that pushes the screen hides it),
  // with the back button.
  void viewWillAppear(bool animated) override;

  // The socket; its `_id` is the bound air-conditioner remote.
  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) { socket_ = std::move(socket); }
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }

  bool enable() const { return enable_; }
  // The second look at the socket after a failed send, once there was one.
  const std::shared_ptr<socket_screens::SocketReadBack>& readBack() const { return readBack_; }
  std::shared_ptr<ui::Label> airLabel() const { return airLabel_; }
  std::shared_ptr<ui::ImageView> switchImageView() const { return switchImageView_; }
  std::shared_ptr<ui::Button> airButton() const { return airButton_; }

  // Binds another of the downloaded air conditioners and sends the task
  // again with it.
  void selectAirAction();

 protected:
  AirTaskViewController();

  // The captions (one a row) and the air-conditioner row.
  void addAirTaskRows(std::initializer_list<std::string> captions);
  // The switch, added last.
  void addTaskSwitch();
  // The bound remote's name in its row, and the switch off.
  void showBoundRemote();
  // The captions `captionWidth` wide, the air-conditioner row first and the
  // switch in the fourth row.
  void layoutAirTaskRows(double captionWidth);
  // Where the values of row `row` may start: past its caption, with a gap.
  double valuesStart(size_t row) const;
  // The caption of row `row` made to end before `limit` where it reaches
  // past it, taking two lines; returns where the row's values may start.
  double captionBefore(size_t row, double limit);

  // The bound remote and its shared state, for building the task.
  std::shared_ptr<MVRemote> boundRemote() const;
  std::shared_ptr<MVAirRemoteState> boundRemoteState() const;

  // Builds and sends the task as it now stands.
  virtual void sendTask() = 0;
  // How the socket's task is read (it needs no page).
  virtual FetchAirTask fetchTask() const = 0;
  // The words of an opening read that went unanswered; none by default.
  virtual std::string readFailedWords() const { return {}; }
  // Reads the socket's task under a spinner (the screen opening) and shows
  // it, unless a change was sent meanwhile.
  void readTask();
  // The task as the screen shows it (switch, mode, temperature ...), in a
  // form two showings compare by.
  virtual std::string shownTask() const = 0;
  // A way back to the page as it shows now (switch, mode, temperature ...).
  virtual std::function<void()> shownNow() = 0;
  // What the page shows is what the socket holds (read from it, or taken by
  // it): a failed send goes back to it.
  void holdShown() { held_ = shownNow(); }
  // The switch: the task turns on or off and is sent.
  virtual void switchTask();
  // After a change: the task is sent, switched on first when it is off.
  void taskChanged();
  // The switch cycles its loading pictures (a cycle of `cycleSeconds`)
  // while `send` puts the task to the socket's service; the answer shows on
  // the switch and as a toast of `action`'s success or failure (also
  // without a service). When the socket shows the sent task after a
  // failure, the toast of its late answer, on the screen in front. A page
  // closed before the answer has it said on the screen in front too; an
  // older send's answer that comes after a newer send is left to the newer
  // one (it sent the whole task again). `settled` is what the bound
  // remote's state becomes once the socket has the task: written into the
  // remote's own state (and kept) only when the socket took it, at once or
  // late.
  void sendWithLoading(double cycleSeconds, peer_actions::PeerAction action,
                       std::shared_ptr<MVAirRemoteState> settled,
                       std::function<void(MVWiFiSocketOutletService&, MVWiFiSocketOutletService::CodeCallback)> send);

  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  bool enable_ = false;

 private:
  std::vector<std::shared_ptr<ui::Label>> captions_;
  std::shared_ptr<ui::Label> airLabel_;
  std::shared_ptr<ui::ImageView> switchImageView_;
  std::shared_ptr<ui::Button> airButton_;
  // What the page's changes wait for, kept by the read-back too (it runs
  // on when the page is gone).
  struct Pending {
    socket_screens::ChangeSequence changes;
    // The task last said to fail, as it was sent, and what to say when the
    // socket shows it after all.
    std::optional<std::string> unconfirmed;
    std::string madeLate;
    // The remote's state once the socket has the task last said to fail.
    std::shared_ptr<MVAirRemoteState> settled;
    // The read-back of the page's changes, while it runs.
    std::weak_ptr<socket_screens::SocketReadBack> readBack;
  };
  // The read-back of `pending`'s changes on `socket`, showing what it reads
  // on the page `page` while that is open.
  static std::shared_ptr<socket_screens::SocketReadBack> makeReadBack(
      const std::shared_ptr<MVWiFiSocketOutlet>& socket, peer_actions::PeerAction action, FetchAirTask fetch,
      const std::shared_ptr<Pending>& pending, std::weak_ptr<ui::ViewController> page);

  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
  std::shared_ptr<socket_screens::SocketReadBack> readBack_;
  // The page as the socket last showed it; nothing before the first answer.
  std::function<void()> held_;
};
