// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: the actions of the open socket's card: the USB and
// repeat switches, the remote button, and the entries to the timer, rights,
// constant-temperature and sleep-curve screens.
#include "socket/screens/SocketPanelSource.h"

#include <algorithm>

#include "app/PeerActions.h"
#include "emitters/MVIrSender.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/screens/AuthorizeViewController.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketAirChoice.h"
#include "socket/screens/SocketReadBack.h"
#include "socket/screens/TimerTaskViewController.h"
#include "store/MVDataManager.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/SharedViewHelpers.h"

using namespace socketpanel;
using socket_screens::lockPanel;

void SocketViewController::usbImageDidClicked() { switchCard(true); }
void SocketViewController::repeatImageDidClicked() { switchCard(false); }

namespace {

using peer_actions::PeerAction;

// After a USB or repeater change said to fail: the socket's switches are
// read each time it is heard from; one that shows the change sent (the
// socket took it late) is said on the screen in front, the panel open or
// not. A read of the former state says nothing (it may have left the socket
// before it came to the change).
void armSwitchReadBack(const std::shared_ptr<MVWiFiSocketOutlet>& socket, std::optional<std::string> userToken,
                       PeerAction action, bool sent, int32_t code) {
  auto read = [socket, userToken, action, sent](std::function<void(socket_screens::SocketReadBack::Answer)> done) {
    using Answer = socket_screens::SocketReadBack::Answer;
    auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken, socket);
    if (!service) {
      done(Answer::Unanswered);
      return;
    }
    service->getSwicthStatus([socket, done, action, sent](int32_t code,
                                                          std::shared_ptr<MVWiFiSocketOutletSwitchStatus> status) {
      const int32_t shown = !status ? -1 : action == PeerAction::SocketUsb ? status->_usb : status->_repeat;
      if (code != 0 || shown < 0) {
        done(Answer::Unanswered);
        return;
      }
      if ((shown != 0) != sent) {
        done(Answer::NotYet);
        return;
      }
      done(Answer::Settled);
      socket_screens::sayInFront(*socket, peer_actions::said(action, peer_actions::Said::MadeLate));
    });
  };
  socket_screens::SocketReadBack::armFor(socket, action, std::move(read), code);
}

}  // namespace

void SocketViewController::switchCard(bool usb) {
  auto socket = openSocket();
  if (!socket) return;
  auto helper = MVWiFiSocketOutletHelper::sharedInstance();
  auto service = usb ? helper->connect(userToken(), socket) : helper->connectMQTT(userToken(), socket);
  if (!service) return;
  const PeerAction action = usb ? PeerAction::SocketUsb : PeerAction::SocketRepeat;
  const bool wanted = usb ? !socket->_usb : !socket->_repeat;
  const uint32_t mask = usb ? kMaskUsb : kMaskRepeat;
  // A newer change replaces what an older one left unsettled.
  if (socket->_token) socket_screens::SocketReadBack::disarmFor(*socket->_token, action);
  auto weak = weakSelf();
  const std::optional<std::string> user = userToken();
  service->setSwicth(usb ? 1301 : 1303, wanted ? 1 : 0, [weak, socket, usb, action, wanted, mask, user](int32_t code) {
    // The socket may still take it (a late answer): read again when it is
    // next heard from, the panel open or not.
    if (code != 0 && socket->_token) armSwitchReadBack(socket, user, action, wanted, code);
    auto self = lockPanel(weak);
    // Deleted meanwhile: nothing more is said about it.
    if (!self || self->sectionOf(socket) == kNoSection) return;
    if (code == 0) {
      (usb ? socket->_usb : socket->_repeat) = wanted;
    } else {
      // Sent without an answer, the socket may still take it: not said to fail.
      self->toastAbout(socket, socket_screens::failedWords(action, code));
    }
    self->updateSocket(socket, self->sectionOf(socket), mask);
    // No answer at all: the socket cannot be reached.
    if (MVWiFiSocketOutletResponseUtil::noReply(code)) {
      self->markUnreachable(socket);
      self->checkStillListed(socket);
    }
  });
}

// ------------------------------------------------------------------ card entries

void SocketViewController::remoteDidClicked() {
  auto socket = openSocket();
  if (!socket) return;
  auto store = MVDataManager::sharedManager();
  const auto remotes = store ? store->getDownloadRemotes() : std::vector<std::shared_ptr<MVRemote>>{};
  if (remotes.empty()) {
    auto sheet = ui::make<ui::ActionSheet>(platform::localized("未发现遥控器"), source_, platform::localized("Cancel"),
                                           platform::localized("新增遥控器"), std::vector<std::string>{});
    sheet->setTag(kRemoteSheetTag);
    sheet->showInView(view().get());
    return;
  }
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (service && store->irSender()) store->irSender()->setDevice(service);
  platform::NotificationCenter::defaultCenter().post(
      "updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(remotes.front()))}});
  if (auto* navigation = navigationController()) navigation->popToRoot(true);
  bool listed = false;
  for (const auto& device : store->getLocalWiFiSocketDeviceList()) {
    if (device && device->_token == socket->_token) listed = true;
  }
  // The socket serves as the emitter this run; one the emitter list cannot
  // keep is said on the stack, where it outlives the return to the root.
  if (!listed && !store->addWifiSocketDevice(socket) && isViewLoaded())
    MVDataManager::showToast(store->lastWriteFaultText(), ui::stackHost(*this));
}

void SocketViewController::setTimeDidClicked() {
  auto socket = openSocket();
  if (!socket) return;
  auto screen = ui::make<TimerTaskViewController>();
  screen->setSocket(socket);
  push(screen);
}

void SocketViewController::authorizeDidClicked() {
  auto socket = openSocket();
  if (!socket) return;
  auto screen = ui::make<AuthorizeViewController>();
  screen->setSocket(socket);
  push(screen);
}

void SocketViewController::constantTaskAction() { airTaskEntry(true); }
void SocketViewController::sleepChartDidClicked() { airTaskEntry(false); }

void SocketViewController::pushTaskScreen(bool constant, const SocketPtr& socket) {
  if (constant) {
    auto screen = ui::make<ConstantTaskViewController>();
    screen->setSocket(socket);
    push(screen);
  } else {
    auto screen = ui::make<SleepChartViewController>();
    screen->setSocket(socket);
    push(screen);
  }
}

void SocketViewController::airTaskEntry(bool constant) {
  auto socket = openSocket();
  if (!socket) return;
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  if (socket->_id) {
    auto bound = store->getRemote(socket->_id);
    const auto downloaded = store->getDownloadRemotes();
    const bool present = bound && std::any_of(downloaded.begin(), downloaded.end(), [&](const auto& remote) {
                           return remote && remote->_id == bound->_id;
                         });
    if (present) {
      pushTaskScreen(constant, socket);
      return;
    }
  }
  const auto remotes = socket_screens::airRemotes();
  if (remotes.empty()) {
    auto sheet =
        ui::make<ui::ActionSheet>(platform::localized("未发现空调遥控器"), source_, platform::localized("Cancel"),
                                  platform::localized("新增空调遥控器"), std::vector<std::string>{});
    sheet->setTag(kAirSheetTag);
    sheet->showInView(view().get());
    return;
  }
  std::vector<std::string> rows;
  for (const auto& remote : remotes) rows.push_back(remote->localeName());
  auto weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, rows, 0, platform::localized("OK"), platform::localized("新增空调遥控器"),
      [weak, socket, remotes, constant](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
        if (index < 0 || static_cast<size_t>(index) >= remotes.size()) return;
        auto chosen = remotes[static_cast<size_t>(index)];
        const auto formerId = socket->_id;
        if (constant) {
          // The folder keeps the binding before the cloud is asked, as a
          // rename: refused, nothing is sent (said, the stored binding shown).
          auto self = lockPanel(weak);
          if (!self) return;
          socket->_id = chosen->_id;
          if (!self->storeUsersChange(socket)) return;
          socket->_id = formerId;
        }
        MVWiFiSocketOutletNetClient::sharedClient().saveDeviceRemote(
            socket->_token, chosen->_id, [weak, socket, chosen, constant](int32_t code) {
              auto self = lockPanel(weak);
              if (code != 10000) {
                // The cloud keeps the former binding: so does the folder.
                if (constant && !SocketViewController::storeSocket(socket)) {
                  // Silence is right: the folder took the binding a moment
                  // ago; the cloud's list puts it right at the next refresh.
                }
                if (self) socket_screens::sayCloudFailed(*self);
                return;
              }
              socket->_id = chosen->_id;
              // The constant-temperature entry stores the binding; the sleep
              // curve keeps it in memory until the next store or refresh.
              if (constant) {
                if (self) {
                  // Not kept: the panel shows the stored binding and says
                  // why; the task screen, which would show the new one,
                  // stays closed.
                  if (!self->storeUsersChange(socket)) return;
                } else if (auto store = MVDataManager::sharedManager()) {
                  const int32_t state = socket->_connectState;
                  if (!store->updateWifiSocket(socket)) {
                    // No panel is left to say it: the window's notice of the
                    // data folder says the first refusal of the run.
                  }
                  socket->_connectState = state;
                }
              }
              if (self) self->pushTaskScreen(constant, socket);
            });
      },
      [weak](ui::HQActionSheetStringPicker&) {
        if (auto self = lockPanel(weak)) socket_screens::openAirBrandList(*self);
      });
}
