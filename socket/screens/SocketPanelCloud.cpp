// SPDX-License-Identifier: GPL-3.0-or-later
// The socket panel: the refresh from the socket cloud (the home screen's
// menu button) replaces the list with the sockets the cloud names, and
// downloads the remotes bound to them that the phone lacks.
#include "socket/screens/SocketPanelSource.h"

#include <algorithm>

#include "finding/FoundRemoteAdder.h"
#include "finding/screens/ModelNameAlert.h"
#include "net/MVWebService.h"
#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/screens/SocketReadBack.h"
#include "store/MVDataManager.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/SharedViewHelpers.h"

using namespace socketpanel;
using socket_screens::lockPanel;

namespace {

bool remoteListHas(const std::string& remoteId) {
  auto store = MVDataManager::sharedManager();
  if (!store) return false;
  for (const auto& item : store->remoteList()) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(item);
    if (remote && remote->_id && *remote->_id == remoteId) return true;
  }
  return false;
}

}  // namespace

void SocketViewController::showMenuHandler() {
  if (!checkUserLogin()) return;
  ui::ProgressHUD::showHUDAddedTo(view().get(), true);
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().loadUserAuthedDevices(
      userToken(), [weak](int32_t code, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>>& devices) {
        auto self = lockPanel(weak);
        if (!self) return;
        ui::ProgressHUD::hideAllHUDsForView(self->view().get(), true);
        if (code != 10000) {
          // The user's sockets stay until the cloud names them again.
          self->tableView_->reloadData();
          self->toast(platform::localized(kCloudUnreachable));
          return;
        }
        auto store = MVDataManager::sharedManager();
        for (const auto& old : self->socketList_) {
          if (store && !store->removeWifiSocket(old)) {
            // Silence is right: a reload from the cloud; the window's notice
            // says the data folder, and the next refresh tries again.
          }
        }
        // A socket the cloud no longer names was deleted (by another copy):
        // it goes everywhere, its name from the bar too.
        const auto named = devices.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>{});
        for (const auto& old : std::vector<SocketPtr>(self->socketList_)) {
          const bool listed = std::any_of(named.begin(), named.end(), [&old](const auto& device) {
            return device && device->_device_token == old->_token;
          });
          if (!listed) self->deleteSocket(old);
        }
        self->socketList_.clear();
        self->openSection_ = kNoSection;
        self->editSection_ = kNoSection;
        auto user = store ? store->curUser() : nullptr;
        for (const auto& device : devices.value_or(std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>{})) {
          if (!device) continue;
          auto socket = socketFromAuthDevice(*device);
          if (!socket) continue;
          if (socket->_id && !remoteListHas(*socket->_id)) self->downloadRemote(*socket->_id);
          MVWiFiSocketOutletHelper::sharedInstance()->updateDeviceWiFi(device->_device_token, device->_wifi_name);
          self->socketList_.push_back(socket);
          socket_screens::socketListed(socket->_token.value_or(std::string()));
          if (store && !store->addWifiSocket(socket)) {
            // Silence is right: a reload from the cloud, which gives the
            // socket again at the next refresh.
          }
          socket->_connectState = kNotConnected;
          self->removePilotView();
        }
        self->headers_.clear();
        self->tableView_->reloadData();
      });
}

void SocketViewController::checkStillListed(const SocketPtr& socket) {
  if (!socket || !socket->_token || !userToken()) return;
  auto weak = weakSelf();
  MVWiFiSocketOutletNetClient::sharedClient().loadUserAuthedDevices(
      userToken(), [weak, socket](int32_t code, const std::optional<std::vector<std::shared_ptr<MVWiFiSocketOutletAuthDevice>>>& devices) {
        auto self = lockPanel(weak);
        // Only a list the cloud gave says that the socket is gone.
        if (!self || code != 10000 || !devices || self->sectionOf(socket) == kNoSection) return;
        for (const auto& device : *devices)
          if (device && device->_device_token == socket->_token) return;
        auto store = MVDataManager::sharedManager();
        if (store && !store->removeWifiSocket(socket)) {
          // Silence is right: the socket goes from the panel all the same
          // (the cloud no longer lets the user use it), the window's notice
          // says the data folder, and the next refresh tries again.
        }
        self->deleteSocket(socket);
      });
}

void SocketViewController::downloadRemote(const std::string& remoteId) {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->curUser() : nullptr;
  const std::string userId = user && user->_id ? *user->_id : std::string();
  WebServiceAnswers answers;
  auto weak = weakSelf();
  answers.downloadRemoteFinished = [weak](MVWebService&, std::shared_ptr<MVRemote> remote) {
    if (!remote) return;
    // The remote is stored and linked even when the panel has gone.
    auto manager = MVDataManager::sharedManager();
    if (!manager) return;
    remote->_ctr_source_type = 1;
    // The remote and its scene link: both or neither.
    if (!manager->runInTransaction([&] {
          return manager->saveCompletedRemote(remote) && manager->addWifiSocketDownloadRemote(remote, manager->curScene());
        }))
      return;
    if (!FoundRemoteAdder::needsModelName(remote)) return;
    auto self = lockPanel(weak);
    if (!self || !self->isViewLoaded() || !self->view()->window()) return;
    finding::presentModelNameAlert(self.get(), [remote, weak](const std::string& text) {
      if (FoundRemoteAdder::setModelName(remote, text)) return;
      if (auto panel = lockPanel(weak); panel && panel->isViewLoaded())
        MVDataManager::showToast(MVDataManager::sharedManager()->lastWriteFaultText(), ui::stackHost(*panel));
    });
  };
  answers.requestFailed = [weak](MVWebService&, int64_t, int64_t) {
    if (auto self = lockPanel(weak)) self->toast(platform::localized("Download remote failed"));
  };
  MVWebService::sharedWebService().downloadRemote(remoteId, userId, std::move(answers));
}
