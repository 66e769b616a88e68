// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/AfterLogin.h"

#include <string>
#include <utility>

#include "family/MVFamilyClient.h"
#include "family/MVFamilyIdentity.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "net/MVDoVavClient.h"
#include "net/MVDoVavSdk.h"
#include "net/MVWebService.h"
#include "platform/UserDefaults.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletNetClient.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "store/MVDataManager.h"

namespace {

bool given(const std::optional<std::string>& text) { return text && !text->empty(); }

// Whether a remote of the list has this id, ignoring case.
bool listed(const std::string& remoteId) {
  for (const auto& item : MVDataManager::sharedManager()->remoteList()) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(item);
    if (remote && remote->_id && MVRemoteUtil::equalsIgnoringCase(*remote->_id, remoteId)) return true;
  }
  return false;
}

// Asks for the remote bound to a socket; its answers are its own.
void download(const std::string& remoteId, const AfterLogin::Steps& steps) {
  auto user = MVDataManager::sharedManager()->curUser();
  const std::string userId = user && user->_id ? *user->_id : std::string();
  WebServiceAnswers answers;
  auto stored = steps.remoteStored;
  answers.downloadRemoteFinished = [stored](MVWebService&, std::shared_ptr<MVRemote> remote) {
    if (!remote) return;
    AfterLogin::storeDownloadedRemote(remote);
    if (stored) stored(remote);
  };
  auto failed = steps.downloadFailed;
  answers.requestFailed = [failed](MVWebService&, int64_t type, int64_t code) {
    if (failed) failed(type, code);
  };
  MVWebService::sharedWebService().downloadRemote(remoteId, userId, std::move(answers));
}

// Records the session; tells the caller when it could not be.
bool recorded(const std::shared_ptr<MVUser>& user, const AfterLogin::Steps& steps) {
  auto store = MVDataManager::sharedManager();
  if (store->login(user)) {
    // The family accounts of an earlier session are not carried into this
    // one: the family roads ask the service for them again.
    MVFamilyIdentity::forgetAccount();
    return true;
  }
  if (steps.notRecorded) steps.notRecorded(store->lastWriteFaultText());
  return false;
}

}  // namespace

void AfterLogin::afterLogin(const std::shared_ptr<MVUser>& user, Steps steps) {
  if (!user || !recorded(user, steps)) return;
  mapUserId(user, NotSubmitTaskList::Removal::EveryEntryOfItsBrief, steps);
  loadAuthorisedSockets(user->_token, steps);
}

void AfterLogin::afterSignUpLogin(const std::shared_ptr<MVUser>& user, Steps steps) {
  if (!user || !recorded(user, steps)) return;
  mapUserId(user, NotSubmitTaskList::Removal::FirstEntryOfItsBrief, std::move(steps));
}

void AfterLogin::mapUserId(const std::shared_ptr<MVUser>& user, NotSubmitTaskList::Removal removal, Steps steps) {
  MVFamilyClient::sharedClient().getNewUserIdByOldId(user->_id, [removal, steps](int32_t code, uint64_t userId) {
    if (steps.userIdAnswered) steps.userIdAnswered(code, userId);
    storeUserId(userId);
    submitAndRegister(removal, steps);
  });
}

void AfterLogin::storeUserId(uint64_t userId) {
  if (auto user = MVDataManager::sharedManager()->curUser()) user->_user_id = static_cast<int64_t>(userId);
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.setString(kUserIdKey, std::to_string(userId))) {
    // Silence is right: the cloud's id, fetched again at the next login.
  }
}

void AfterLogin::submitAndRegister(NotSubmitTaskList::Removal removal, const Steps& steps) {
  auto user = MVDataManager::sharedManager()->curUser();
  const int64_t userId = user ? user->_user_id : 0;
  // Nobody to credit: the list stays for the next login, nothing registers.
  if (userId == 0) {
    if (steps.tasksSent) steps.tasksSent(0);
    return;
  }
  const size_t sent = NotSubmitTaskList::submit(userId, removal, steps.taskAnswered);
  if (steps.tasksSent) steps.tasksSent(sent);
  MVDoVavClient::sharedClient().setUmengPushToken(userId, MVDoVavSdk::getDeviceId(), [](int32_t) {});
}

void AfterLogin::loadAuthorisedSockets(const std::optional<std::string>& userToken, const Steps& steps) {
  MVWiFiSocketOutletNetClient::sharedClient().loadUserAuthedDevices(
      userToken, [steps](int32_t code, const MVWiFiSocketOutletNetClient::List<MVWiFiSocketOutletAuthDevice>& list) {
        if (code == MVWiFiSocketOutletNetClient::kSuccess && list) {
          auto store = MVDataManager::sharedManager();
          MVDataManager::List<MVWiFiSocketOutlet> sockets;
          for (const auto& device : *list) {
            // Without a device token there is no socket to speak to.
            if (!device || !given(device->_device_token)) continue;
            auto socket = std::make_shared<MVWiFiSocketOutlet>();
            socket->_token = device->_device_token;
            socket->_id = device->_remote_id;
            socket->_group = device->_group;
            socket->_name = given(device->_device_name) ? *device->_device_name
                                                        : std::string(MVWiFiSocketOutletResponseUtil::kProductName);
            sockets.push_back(std::move(socket));
          }
          // The sockets in one write of the settings (their networks are in
          // the map already, written as the cloud client heard them).
          if (!store->addWifiSockets(sockets)) {
            // Silence is right: a reload from the cloud, which keeps the sockets and gives
            // them again at the next login; the window's notice says the data folder.
          }
          for (const auto& socket : sockets)
            if (given(socket->_id) && !listed(*socket->_id)) download(*socket->_id, steps);
        }
        if (steps.socketsLoaded) steps.socketsLoaded(code);
      });
}

void AfterLogin::storeDownloadedRemote(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return;
  auto store = MVDataManager::sharedManager();
  remote->_ctr_source_type = 1;
  // The remote and its scene link: both or neither.
  if (!store->runInTransaction([&] {
        return store->saveCompletedRemote(remote) && store->addWifiSocketDownloadRemote(remote, store->curScene());
      }))
    return;
  auto machine = remote->machine();
  if (machine && machine->_serialnumber && machine->_serialnumber->rfind("mv", 0) == 0) {
    machine->_serialnumber = "001";
    if (!store->updateMachine(machine)) {
      // Silence is right: a reload from the cloud; the model name is given again
      // at the next login.
    }
  }
}
