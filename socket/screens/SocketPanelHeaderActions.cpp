// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: what a socket's header does besides connecting and
// opening its card: the power switch and the rename.
#include "socket/screens/SocketPanelSource.h"

#include <map>

#include "app/PeerActions.h"
#include "emitters/EmitterInUse.h"
#include "platform/MVStringUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/screens/SocketReadBack.h"
#include "store/MVDataManager.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TextField.h"

using namespace socketpanel;
using peer_actions::PeerAction;
using peer_actions::Said;
using socket_screens::lockPanel;

void SocketViewController::operateSocketPower(bool on, int64_t section) {
  auto socket = socketAt(section);
  if (!socket || socket->_connectState == kSwitching) return;
  socket->_connectState = kSwitching;
  updateSocket(socket, section, kMaskHeader);
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (!service) return;
  auto weak = weakSelf();
  service->setSwicth(1302, on ? 1 : 0, [weak, socket, on](int32_t code) {
    auto self = lockPanel(weak);
    if (!self) return;
    const int64_t at = self->sectionOf(socket);
    if (at == kNoSection) return;
    // No answer: the socket cannot be reached.
    if (MVWiFiSocketOutletResponseUtil::noReply(code)) {
      self->markUnreachable(socket);
      return self->checkStillListed(socket);
    }
    if (code != 0) {
      // Refused: the socket answered and keeps its power.
      socket->_connectState = socket->_power ? kPowerOn : kPowerOff;
      self->updateSocket(socket, at, kMaskHeader);
      self->toast(platform::localized("设置失败"));
      return;
    }
    socket->_power = on;
    socket->_connectState = on ? kPowerOn : kPowerOff;
    self->updateSocket(socket, at, kMaskHeader);
  });
}

// ------------------------------------------------------------------ rename

void SocketViewController::editNameDidClick(int64_t section) {
  auto socket = socketAt(section);
  if (!socket) return;
  editSection_ = section;
  auto alert = ui::make<ui::AlertView>("", platform::localized("名称"), source_, platform::localized("Cancel"),
                                       std::vector<std::string>{platform::localized("OK")});
  alert->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
  if (auto field = alert->textFieldAtIndex(0)) {
    field->setText(socket->_name.value_or(std::string()));
    field->setReturnKeyType(ui::TextField::ReturnKey::Done);
  }
  alert->setTag(kRenameAlertTag);
  alert->show();
}

namespace {

// A rename the socket and the cloud may not agree on yet, by socket token:
// the name typed, the socket's own name before it (as the socket sent it)
// and the name the cloud held. Kept for the process, so that the panel
// opened again still settles it. Each rename has a tag of its own; only the
// newest rename of a socket acts on its answers.
struct UnsettledRename {
  uint64_t tag = 0;
  std::string typed;
  std::optional<std::string> former;
  std::optional<std::string> cloudName;
  bool settling = false;  // the socket or the cloud is being asked
  int tries = 0;          // reads of the socket and put-backs spent on it
};

std::map<std::string, UnsettledRename>& unsettledRenames() {
  static std::map<std::string, UnsettledRename> renames;
  return renames;
}

// The newest rename's tag, by socket token.
std::map<std::string, uint64_t>& renameTags() {
  static std::map<std::string, uint64_t> tags;
  return tags;
}

uint64_t newRenameTag(const std::string& token) {
  static uint64_t last = 0;
  return renameTags()[token] = ++last;
}

bool isNewestRename(const std::string& token, uint64_t tag) {
  auto it = renameTags().find(token);
  return it != renameTags().end() && it->second == tag;
}

// The entry of the rename `tag`, or null when a newer rename replaced it or
// it has ended.
UnsettledRename* renameEntry(const std::string& token, uint64_t tag) {
  auto it = unsettledRenames().find(token);
  return it != unsettledRenames().end() && it->second.tag == tag ? &it->second : nullptr;
}

// The socket's own name as it last reported it, by socket token.
std::map<std::string, std::string>& reportedNames() {
  static std::map<std::string, std::string> names;
  return names;
}

}  // namespace

void SocketViewController::noteReportedName(const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info) {
  if (info && info->_token && info->_sentName) reportedNames()[*info->_token] = *info->_sentName;
}

void SocketViewController::armRenameReadBack(const std::weak_ptr<ui::ViewController>& weak,
                                             const std::optional<std::string>& user, const SocketPtr& socket,
                                             uint64_t tag) {
  using Answer = socket_screens::SocketReadBack::Answer;
  if (!socket || !socket->_token) return;
  const std::string token = *socket->_token;
  // Each time the socket is heard from, its name is read, up to
  // kRenameTries times, and the rename settled on it, the panel open or not.
  auto read = [weak, user, socket, token, tag](std::function<void(Answer)> done) {
    UnsettledRename* entry = renameEntry(token, tag);
    if (!entry) return done(Answer::Settled);
    if (entry->settling) return done(Answer::NotYet);
    if (++entry->tries > kRenameTries) {
      // Never heard back with a name: it ends.
      unsettledRenames().erase(token);
      return done(Answer::Settled);
    }
    auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(user, socket);
    if (!service) return done(Answer::Unanswered);
    entry->settling = true;
    service->getDeviceInfo([weak, socket, token, tag, done](int32_t code,
                                                            std::shared_ptr<MVWiFiSocketOutletDeviceInfo> info) {
      UnsettledRename* held = renameEntry(token, tag);
      if (!held) return done(Answer::Settled);
      held->settling = false;
      if (code != 0 || !info) return done(Answer::Unanswered);
      noteReportedName(info);
      settleRename(weak, socket, info);
      done(renameEntry(token, tag) ? Answer::NotYet : Answer::Settled);
    });
  };
  // It outlives the panel; a newer rename's replaces it.
  socket_screens::SocketReadBack::armFor(socket, PeerAction::SocketRename, std::move(read));
}

void SocketViewController::renameConfirmed(const std::string& entered) {
  const std::string name = mvstring::trim(entered);
  if (name.empty()) {
    toast(platform::localized("未输入插座名称!"));
    return;
  }
  auto socket = socketAt(editSection_);
  if (!socket || !socket->_token) return;
  auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(userToken(), socket);
  if (!service) return;
  // The folder keeps the name before the socket and the cloud are asked: a
  // name they took that the next start does not show would come back from
  // them unasked. Refused, nothing is sent (said, the stored name shown);
  // until they answer, the panel shows the former name.
  const std::optional<std::string> shownName = socket->_name;
  socket->_name = name;
  if (!storeUsersChange(socket)) return;
  socket->_name = shownName;
  // A rename that failed leaves the former name stored, as the socket keeps it.
  const auto keepFormer = [socket] {
    if (!storeSocket(socket)) {
      // Silence is right: the folder took the new name a moment ago; what it
      // holds now is what the cloud's list puts right at the next refresh.
    }
  };
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  const std::string token = *socket->_token;
  const std::optional<std::string> cloudName = socket->_name;
  std::optional<std::string> former;
  if (auto it = reportedNames().find(token); it != reportedNames().end()) former = it->second;
  // A newer rename replaces what an older one left unsettled, and the older
  // one's answers change nothing from now on.
  unsettledRenames().erase(token);
  const uint64_t tag = newRenameTag(token);
  const std::optional<std::string> user = userToken();
  service->setDeviceName(name, [weak, user, socket, token, tag, name, former, cloudName, keepFormer](int32_t code) {
    auto self = lockPanel(weak);
    if (!isNewestRename(token, tag)) return;
    if (MVWiFiSocketOutletResponseUtil::noReply(code)) {
      // No answer: the socket may still take the name later (the broker
      // keeps the request); it is settled when the socket is heard again,
      // the panel open or not.
      unsettledRenames()[token] = UnsettledRename{tag, name, former, cloudName};
      armRenameReadBack(weak, user, socket, tag);
    }
    if (code != 0) keepFormer();
    if (!self) return;
    ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
    if (code != 0) {
      // Sent without an answer, the socket may still take it: not said to fail.
      self->toast(socket_screens::failedWords(PeerAction::SocketRename, code));
      return;
    }
    MVWiFiSocketOutletNetClient::sharedClient().modifyDevice(token, name, [weak, user, socket, token, tag, name,
                                                                           former, cloudName,
                                                                           keepFormer](int32_t cloud) {
      if (cloud != 10000 && isNewestRename(token, tag)) keepFormer();
      auto panel = lockPanel(weak);
      if (!panel || !isNewestRename(token, tag)) return;
      if (cloud != 10000) {
        // The cloud refused it or could not be reached: the rename failed,
        // and the socket, which took the name, is given its own back.
        panel->toastAbout(socket, peer_actions::said(PeerAction::SocketRename, Said::Failed));
        unsettledRenames()[token] = UnsettledRename{tag, name, former, cloudName};
        armRenameReadBack(weak, user, socket, tag);
        panel->putFormerNameBack(socket, tag);
        return;
      }
      // Said renamed once the name is kept; else the stored name is shown
      // again with the refusal.
      if (panel->showAcceptedName(socket, name))
        panel->toast(peer_actions::said(PeerAction::SocketRename, Said::Succeeded));
    });
  });
}

bool SocketViewController::showAcceptedName(const SocketPtr& socket, const std::string& name) {
  socket->_name = name;
  if (!storeUsersChange(socket)) return false;
  showNameAround(socket, name);
  const int64_t section = sectionOf(socket);
  if (section != kNoSection) updateSocket(socket, section, kMaskHeader);
  return true;
}

void SocketViewController::showNameAround(const SocketPtr& socket, const std::string& name) {
  // The screens that name the emitter in use, when it is this socket.
  emitters::socketRenamed(socket->_token.value_or(std::string()), name);
  if (titledToken_ && titledToken_ == socket->_token) {
    platform::NotificationCenter::defaultCenter().post(
        "updateTitleNotification", {}, {{"type", std::any(std::string("remote"))}, {"title", std::any(name)}});
  }
}

void SocketViewController::putFormerNameBack(const SocketPtr& socket, uint64_t tag) {
  const std::string token = socket->_token.value_or(std::string());
  UnsettledRename* entry = renameEntry(token, tag);
  if (!entry) return;
  if (++entry->tries > kRenameTries) {
    // It cannot settle: it ends, the panel showing what it showed.
    unsettledRenames().erase(token);
    return;
  }
  entry->settling = true;
  auto weak = weakSelf();
  // The socket's own former name, as it sent it, when it reported one;
  // else the cloud's name (asked for), else the name shown before.
  auto giveBack = [weak, socket, token, tag](const std::string& sent) {
    auto panel = lockPanel(weak);
    UnsettledRename* held = renameEntry(token, tag);
    if (!held) return;
    if (!panel) {
      held->settling = false;
      return;
    }
    const std::string shown = MVWiFiSocketOutletResponseUtil::shownName(sent);
    held->cloudName = shown;
    socket->_name = shown;
    panel->storeReport(socket);
    panel->showNameAround(socket, shown);
    const int64_t section = panel->sectionOf(socket);
    if (section != kNoSection) panel->updateSocket(socket, section, kMaskHeader);
    auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(panel->userToken(), socket);
    if (!service) {
      held->settling = false;
      return;
    }
    service->setDeviceName(sent, [weak, token, tag](int32_t given) {
      UnsettledRename* after = renameEntry(token, tag);
      if (!after) return;
      if (given == 0) {
        unsettledRenames().erase(token);
        return;
      }
      // The socket keeps the refused name for now: tried again when it
      // is next heard from, and said.
      after->settling = false;
      if (auto later = lockPanel(weak)) later->toast(peer_actions::said(PeerAction::SocketRename, Said::Failed));
    });
  };
  if (entry->former) {
    giveBack(*entry->former);
    return;
  }
  const std::optional<std::string> known = entry->cloudName;
  MVWiFiSocketOutletNetClient::sharedClient().loadUserAuthedDevices(
      userToken(), [token, tag, known, giveBack](
                       int32_t code, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>>& devices) {
        std::optional<std::string> cloudName = known;
        if (code == 10000) {
          for (const auto& device : devices.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>{})) {
            if (device && device->_device_token == token && device->_device_name) cloudName = device->_device_name;
          }
        }
        if (!cloudName) {
          if (UnsettledRename* held = renameEntry(token, tag)) held->settling = false;
          return;
        }
        giveBack(*cloudName);
      });
}

void SocketViewController::settleRename(const std::weak_ptr<ui::ViewController>& weak,
                                        const std::shared_ptr<MVWiFiSocketOutlet>& socket,
                                        const std::shared_ptr<MVWiFiSocketOutletDeviceInfo>& info) {
  if (!socket || !socket->_token || !info) return;
  const std::string token = *socket->_token;
  auto found = unsettledRenames().find(token);
  if (found == unsettledRenames().end() || found->second.settling) return;
  const uint64_t tag = found->second.tag;
  const UnsettledRename rename = found->second;
  if (info->_sentName != rename.typed && info->_name != rename.typed) {
    // Still its name from before: the name sent may reach it after this
    // read (an order kept for it while it was away, or one it comes to
    // behind the read), so it is read again the next time it is heard
    // from, until the tries run out.
    const bool unchanged = rename.former ? (info->_sentName == rename.former || info->_name == rename.former)
                                         : info->_name == rename.cloudName;
    if (unchanged && found->second.tries < kRenameTries) return;
    // Another name, given since, or no more tries: nothing of this rename
    // landed.
    unsettledRenames().erase(found);
    return;
  }
  // The socket took the name after all: the cloud follows it.
  found->second.settling = true;
  MVWiFiSocketOutletNetClient::sharedClient().modifyDevice(token, rename.typed, [weak, socket, token, tag,
                                                                                 rename](int32_t cloud) {
    UnsettledRename* entry = renameEntry(token, tag);
    if (!entry) return;
    auto panel = lockPanel(weak);
    if (cloud == 10000) {
      unsettledRenames().erase(token);
      // Settled: its read-back has nothing left to read.
      socket_screens::SocketReadBack::disarmFor(token, PeerAction::SocketRename);
      std::string words = peer_actions::said(PeerAction::SocketRename, Said::MadeLate);
      if (panel) {
        if (!panel->showAcceptedName(socket, rename.typed)) return;
      } else {
        // The panel is gone: the store keeps the name the socket and the
        // cloud now hold; the panel opened again shows it. A refusal is said
        // with the late words: the phone's list keeps the former name.
        socket->_name = rename.typed;
        emitters::socketRenamed(token, rename.typed);
        if (!storeSocket(socket)) {
          auto store = MVDataManager::sharedManager();
          words += "\n" + (store ? store->lastWriteFaultText() : platform::localized("Save failed"));
        }
      }
      socket_screens::sayInFront(*socket, words);
      return;
    }
    entry->settling = false;
    if (!panel) return;
    panel->toast(peer_actions::said(PeerAction::SocketRename, Said::Failed));
    panel->putFormerNameBack(socket, tag);
  });
}
