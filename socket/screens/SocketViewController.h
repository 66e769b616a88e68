// SPDX-License-Identifier: GPL-3.0-or-later
// The smart-socket panel, the only tab of the home screen while a socket is
// the current item. It lists the logged-in user's sockets as sections (a
// header each, and the control card under the one open header), connects
// them, switches power, USB and repeat, follows their heartbeats, upgrades
// their firmware, and offers the refresh from the cloud (the home screen's
// menu button), rename, delete, the remote button, the entries to the task
// and rights screens, and a guide while the user has no socket.
//
// The decisions sit in socket/SocketPanelRules; this class applies them to
// its views. Completions find their socket's section again when they arrive
// (sections move when sockets are removed); one whose socket has left the
// list changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MainQueue.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/SocketPanelRules.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/TabOperations.h"

class MVRemote;
class MVWiFiSocketOutletDeviceInfo;
class MVWiFiSocketOutletHeartBeatData;
class MVWiFiSocketOutletHeartBeatDataListener;
class MVWiFiSocketOutletService;
class SocketHeaderView;
class SocketTableViewCell;

namespace ui {
class JSPopupView;
}

class SocketViewController : public ui::ViewController, public ui::ShowMenuHandler {
 public:
  using SocketPtr = std::shared_ptr<MVWiFiSocketOutlet>;

  // Tags of the dialogs.
  static constexpr int kRemoteSheetTag = 101;  // no remote downloaded
  static constexpr int kAirSheetTag = 0;       // no air-conditioner remote downloaded
  static constexpr int kRenameAlertTag = 102;
  // How many times an unsettled rename reads the socket's name, or gives
  // it back, before it ends.
  static constexpr int kRenameTries = 3;
  // How long a tapped "Connect" shows connecting at least before it says
  // that the socket cannot be reached.
  static constexpr int64_t kConnectingShownMs = 1000;
  static constexpr int64_t kNoSection = socketpanel::kNoSection;
  static constexpr const char* kCellIdentifier = "socketCell";
  // How often the panel looks at its sockets' broker connections: a socket
  // shown connected whose connection has dropped reads as unreachable at the
  // next look, and an unreachable one whose connection is up is asked again
  // (one question at a time), quietly, until it answers.
  static constexpr int64_t kWatchMs = 2'000;
  // How long the panel's toasts show.
  static constexpr int64_t kToastMs = 2'000;
  // What a refresh that got no list from the socket cloud says.
  static constexpr const char* kCloudUnreachable = "无法连接插座云端，插座列表未改变";

  SocketViewController();
  ~SocketViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The refresh from the socket cloud.
  void showMenuHandler() override;

  // ---- state, for the views and tests
  const std::vector<SocketPtr>& socketList() const { return socketList_; }
  int64_t openSection() const { return openSection_; }
  int64_t editSection() const { return editSection_; }
  bool connectAll() const { return connectAll_; }
  const std::map<std::string, std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener>>& listenerMap() const {
    return listenerMap_;
  }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // The guide shown instead of the table while there is no socket, or null.
  const ui::ViewPtr& blankView() const { return blankView_; }
  // The header of a section while the table shows it, else null.
  std::shared_ptr<SocketHeaderView> headerView(int64_t section) const;
  // The card of the open section while the table shows it, else null.
  std::shared_ptr<SocketTableViewCell> openCard() const;

  // ---- operations (header, card and pop-up actions arrive here)
  void connectSocket(int64_t section);
  void operateSocketPower(bool on, int64_t section);
  void toggleOpenSection(int64_t section);
  void editNameDidClick(int64_t section);
  void usbImageDidClicked();
  void repeatImageDidClicked();
  void remoteDidClicked();
  void setTimeDidClicked();
  void authorizeDidClicked();
  void constantTaskAction();
  void sleepChartDidClicked();
  // Refreshes the visible views of one socket (mask bits of SocketPanelRules).
  void updateSocket(const SocketPtr& socket, int64_t section, uint32_t mask);
  // The socket is deleted (by this copy, or by another as the socket cloud
  // shows): its orders end before anything else (nothing more is said about
  // it), it leaves the list, its heartbeat listener and its services close
  // (the emitter in use is let go when it was one of them), its pop-up goes
  // and the bar no longer names it; the open and edited sections follow.
  void deleteSocket(const SocketPtr& socket);
  void addBeatDataListenerForSocket(const SocketPtr& socket);
  // Logged in with a user id; otherwise the login screen is pushed.
  bool checkUserLogin();
  // One look at the sockets' connections (the watch runs it every kWatchMs
  // while the panel is on screen).
  void watchConnections();
  // The socket shows unreachable: its card closes and its header greys with
  // the unreachable text.
  void markUnreachable(const SocketPtr& socket);

  // The guide's actions.
  void demoHandler();
  void imageDemoHandler();
  void configAction();
  void socketScanCodeAction();

 private:
  class Source;
  friend class Source;

  void setUp();
  void initPilotView();
  void removePilotView();
  int64_t sectionOf(const SocketPtr& socket) const;
  SocketPtr socketAt(int64_t section) const;
  SocketPtr openSocket() const;
  // Stores the socket in the user's socket lists (the panel's and the
  // emitters'), keeping the state the panel shows. Whether both were
  // written; when not, the socket takes back the name and the bound remote
  // the panel's list holds (what a restart shows) and lastWriteFault() of
  // the store says why.
  [[nodiscard]] static bool storeSocket(const SocketPtr& socket);
  // storeSocket for a change the user made (a name, a binding): a refusal
  // shows the stored name again and is said on the panel's stack, where it
  // outlives a screen pushed or popped.
  [[nodiscard]] bool storeUsersChange(const SocketPtr& socket);
  // storeSocket for what the socket reported (its address, firmware,
  // temperature): no refusal is said, see the definition.
  void storeReport(const SocketPtr& socket);
  void completeConnection(const SocketPtr& socket, const std::shared_ptr<MVWiFiSocketOutletService>& service,
                          const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info);
  void onSocketConnected(const SocketPtr& socket, const std::shared_ptr<MVWiFiSocketOutletService>& service);
  void startWatching();
  void stopWatching();
  // Asks an unreachable socket for its information without changing its
  // look; an answer connects it as a tap on "Connect" would.
  // `anew`: asked even while an earlier question is out.
  // Asks an unreachable socket, and connects it again when it answers, with
  // `power` when its heartbeat reported it. `anew` asks even while a
  // question is out.
  void probeSocket(const SocketPtr& socket, bool anew = false, std::optional<bool> power = std::nullopt);
  void upgradeFirmware(const SocketPtr& socket, const std::shared_ptr<MVWiFiSocketOutletService>& service);
  void showConnectFailedPopup(int64_t section);
  void deleteFromAccount(const SocketPtr& socket);
  // An action on the socket failed: the socket cloud is asked for the
  // user's sockets, and the socket is deleted here when the cloud answers
  // without it (another copy deleted it).
  void checkStillListed(const SocketPtr& socket);
  // Words about the socket on the panel, as socket_screens::sayAbout lets
  // them (held while its delete is out, dropped once it is deleted).
  void toastAbout(const SocketPtr& socket, const std::string& text);
  void renameConfirmed(const std::string& entered);
  // A rename the socket may have taken after the phone said it failed (its
  // answer did not come, or the cloud refused the name and the socket kept
  // it): once the socket is heard from again, its name is read (`info`, by
  // the rename's read-back or the panel connecting) and the cloud follows
  // it, saying so on the screen in front, the panel open or not; or the
  // panel, when open, gives the socket its former name back. Nothing without
  // such a rename; one that has not settled after kRenameTries reads or
  // put-backs ends.
  static void settleRename(const std::weak_ptr<ui::ViewController>& weak, const SocketPtr& socket,
                           const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info);
  // The rename `tag` went unsettled: its read-back (SocketReadBack), which
  // outlives the panel, reads the socket's name each time it is heard from.
  static void armRenameReadBack(const std::weak_ptr<ui::ViewController>& weak,
                                const std::optional<std::string>& user, const SocketPtr& socket, uint64_t tag);
  // The rename `tag` failed at the cloud after the socket took it: the
  // socket is given back its own former name as it sent it (else the
  // cloud's, asked for, else the name shown before), and the panel shows it
  // in its shown form. Nothing once a newer rename was made.
  void putFormerNameBack(const SocketPtr& socket, uint64_t tag);
  // The socket's own name as it reports it, kept for a put-back.
  static void noteReportedName(const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info);
  // The cloud took `name`: the store keeps it and the panel and the emitter
  // show it. When it cannot be kept the stored name is shown again and the
  // refusal said: false.
  [[nodiscard]] bool showAcceptedName(const SocketPtr& socket, const std::string& name);
  // The socket renamed to `name`: the emitter's record when the emitter
  // serves it, and the home's bar when the bar names it.
  void showNameAround(const SocketPtr& socket, const std::string& name);
  // The USB or repeat switch of the open card: sent, and shown as the
  // socket answered. A change said to fail has its read-back
  // (SocketReadBack), which outlives the panel: when the socket shows the
  // change within the read-back's lifetime (it took it late), that is said
  // on the screen in front.
  void switchCard(bool usb);
  void airTaskEntry(bool constant);
  void pushTaskScreen(bool constant, const SocketPtr& socket);
  void downloadRemote(const std::string& remoteId);
  void onHeartbeat(const SocketPtr& reporting,
                   const std::vector<std::shared_ptr<MVWiFiSocketOutletHeartBeatData>>& data);
  void toast(const std::string& text);
  void push(const ui::ViewControllerPtr& screen);
  std::optional<std::string> userToken() const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<SocketPtr> socketList_;
  std::map<std::string, std::shared_ptr<MVWiFiSocketOutletHeartBeatDataListener>> listenerMap_;
  std::map<int64_t, std::weak_ptr<SocketHeaderView>> headers_;
  int64_t openSection_ = kNoSection;
  int64_t editSection_ = kNoSection;
  // The socket whose name the home's bar was last given (on connecting).
  std::optional<std::string> titledToken_;
  bool connectAll_ = false;
  ui::ViewPtr blankView_;
  std::shared_ptr<ui::JSPopupView> popup_;
  // The socket the "could not connect" popup (with its delete) is about.
  SocketPtr popupSocket_;
  std::shared_ptr<platform::Timer> watch_;
  std::set<std::string> probing_;  // tokens of the sockets being asked quietly
};
